// The database access of a pass: the probe of the system catalog, the version check, the account-set
// list and the connection to one account set's catalog.
#include "db/quote.h"
#include "installer/Unt_Main.h"
#include "installer/database/connection_strings.h"
#include "installer/host/host_facts.h"
#include "installer/messages.h"
#include "installer/step_error.h"
#include "pub/Unt_Pub.h"
#include "vcl/exceptions.h"
#include "win/text.h"

void TfrmMain::ConnectSystemDB() {
  DBConnection->ConnectionString = database::SystemConnectionString(DBServer);
  try {
    DBConnection->ConnectionTimeout = 1;
    DBConnection->Open();
  } catch (const std::exception&) {
    // an instance that does not answer is skipped without a trace
  }
  SystemDBConnected = DBConnection->Connected();
}

void TfrmMain::ReadSystemVersion(std::string& dbVersion, std::string& softVersion) {
  AccountQuery->Close();
  AccountQuery->ConnectionString = database::SystemConnectionString(DBServer);
  AccountQuery->SQL.Clear();
  AccountQuery->SQL.Add("select * from ST_Version");
  try {
    AccountQuery->Open();
    dbVersion = win::Trim(AccountQuery->FieldAsString(host::kDbVersionColumn));
    softVersion = win::Trim(AccountQuery->FieldAsString(host::kSoftVersionColumn));
  } catch (const std::exception& e) {
    WriteLog(std::string(msg::kReadVersionFailed) + e.what());
    dbVersion.clear();
    softVersion.clear();
  }
}

void TfrmMain::CheckVersion(std::string& error) {
  error.clear();
  if (!SystemDBConnected) return;
  std::string dbVersion, softVersion;
  ReadSystemVersion(dbVersion, softVersion);
  const std::string prefix = TemplateMode ? msg::kTemplateVersionPrefix : msg::kPatchVersionPrefix;
  if (dbVersion.empty()) return SetError(error, prefix + ProductSoftVersion + msg::kVersionEmptySuffix);
  if (ProductVersion != dbVersion)
    return SetError(error, prefix + ProductSoftVersion + msg::kVersionSoftware + softVersion + msg::kVersionDiffersSuffix);
}

void TfrmMain::OpenAccountList(std::string& error) {
  if (AccountQuery->Active()) AccountQuery->Close();
  AccountQuery->ConnectionString = database::SystemConnectionString(DBServer);
  AccountQuery->SQL.Clear();
  if (TemplateMode)
    AccountQuery->SQL.Add("select CACC_ID,CACC_NAME from ST_ACCOUNT where ");
  else
    AccountQuery->SQL.Add("select CACC_ID,CACC_NAME from ST_ACCOUNT where cProductType=" + db::QuotedStr(ProductType) +
                          " and ");
  AccountQuery->SQL.Add("FVersion <= " + db::QuotedStr(ProductVersion));
  AccountQuery->SQL.Add("and exists(select 1 from master.dbo.sysdatabases  where   name= 'ACC_'+CACC_ID)");
  try {
    AccountQuery->Open();
  } catch (const std::exception& e) {
    SetError(error, std::string(msg::kAccountListFailed) + e.what());
    WriteLog(error);
  }
}

bool TfrmMain::ConnectAccountDB(const std::string& catalog) {
  DBConnection->Close();
  DBConnection->ConnectionString = database::AccountConnectionString(catalog, DBServer);
  try {
    DBConnection->Open();
  } catch (const std::exception& e) {
    WriteLog(std::string(msg::kConnectAccountPrefix) + catalog + msg::kConnectAccountFailed + e.what());
  }
  return DBConnection->Connected();
}
