// The account-set flag: every account set of the package's region gets bUpdate='1' in BT_ZTINFO,
// the column added first wherever it is missing.
#include "db/ado.h"
#include "installer/Unt_Main.h"
#include "installer/host/host_facts.h"
#include "pub/Unt_Pub.h"
#include "win/text.h"

void TfrmMain::MarkAccountSetsForUpdate() {
  db::TADOQuery query;
  AccountQuery->First();
  for (; !AccountQuery->Eof(); AccountQuery->Next()) {
    const std::string catalog = host::kAccountCatalogPrefix + AccountQuery->FieldAsString(host::kAccountIdColumn);
    if (!ConnectAccountDB(catalog)) continue;
    query.Close();
    query.Connection = DBConnection.get();
    query.SQL.Clear();
    query.SQL.Add("if not exists(select * from syscolumns  where id=object_id(N'[dbo].[BT_ZTINFO]') and name in('bUpdate'))");
    query.SQL.Add("alter table BT_ZTINFO add bUpdate varchar(1)");
    try {
      query.ExecSQL();
    } catch (const std::exception& e) {
      WriteLog(catalog + ":" + e.what());
      continue;
    }
    query.SQL.Clear();
    query.SQL.Add("select *  from ST_DQ");
    query.Open();
    const std::string region = win::Trim(query.FieldAsString(host::kRegionColumn));
    if (region != win::Trim(AreaCode)) continue;
    query.Close();
    query.SQL.Clear();
    query.SQL.Add("update BT_ZTINFO set bUpdate='1'");
    query.ExecSQL();
  }
}
