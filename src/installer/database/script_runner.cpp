// The patch scripts on every account set: one connection per account set, one transaction per batch,
// a failed batch rolled back and logged, a refused connection recorded in the error text.
#include "db/ado.h"
#include "installer/Unt_Main.h"
#include "installer/Unt_Pb.h"
#include "installer/database/connection_strings.h"
#include "installer/database/script_format.h"
#include "installer/host/host_facts.h"
#include "installer/messages.h"
#include "installer/step_error.h"
#include "pub/Unt_Pub.h"
#include "vcl/application.h"
#include "vcl/exceptions.h"
#include "vcl/memory_stream.h"

void TfrmMain::UpdateAccountSets(TPbFrm& progress, const vcl::TStringList& scripts, std::string& error) {
  if (!AccountQuery->Active()) return;
  AccountQuery->First();
  progress.SetRange(AccountQuery->RecordCount() + 1);
  int counter = 0;
  for (; !AccountQuery->Eof(); AccountQuery->Next()) {
    const std::string id = AccountQuery->FieldAsString(host::kAccountIdColumn);
    const std::string name = AccountQuery->FieldAsString(host::kAccountNameColumn);
    ++counter;
    progress.SetStep(msg::kAccountStepPrefix + id + msg::kAccountStepMiddle + name + msg::kAccountStepSuffix, counter);
    if (DBConnection->Connected()) DBConnection->Close();
    DBConnection->ConnectionString = database::AccountConnectionString(host::kAccountCatalogPrefix + id, DBServer);
    try {
      DBConnection->Open();
    } catch (const std::exception& e) {
      AppendError(error, "\r" + id + name + ":" + e.what());
      continue;
    }
    for (const std::string& script : scripts.Items()) {
      RunScriptFile(id, name, script);
      vcl::Application.ProcessMessages();
    }
  }
}

namespace {

// One batch in a transaction of its own; a failure is rolled back and logged three times over.
void ExecuteBatch(db::TADOConnection& connection, db::TADOQuery& query, const std::string& id,
                  const std::string& name) {
  try {
    connection.BeginTrans();
    query.ExecSQL();
    connection.CommitTrans();
  } catch (const std::exception& e) {
    try {
      connection.RollbackTrans();
    } catch (const std::exception&) {
      // the connection dropped the transaction already; the batch is logged all the same
    }
    WriteLog(e.what());
    WriteLog(msg::kBatchOpen + id + name + msg::kBatchClose + query.SQL.Text());
    WriteLog(e.what());
  }
}

}  // namespace

void TfrmMain::RunScriptFile(const std::string& id, const std::string& name, const std::string& scriptFile) {
  vcl::TMemoryStream file;
  try {
    file.LoadFromFile(scriptFile);
  } catch (const vcl::Exception& e) {
    WriteLog(e.Message());  // an unreadable script is logged and passed over
    return;
  }
  db::TADOQuery query;
  query.Connection = DBConnection.get();
  for (const database::ScriptBatch& batch : database::SplitScript(file.Bytes())) {
    query.SQL.Clear();
    for (const std::string& line : batch.lines) query.SQL.Add(line);
    ExecuteBatch(*DBConnection, query, id, name);
    if (batch.endsAtSeparator) vcl::Application.ProcessMessages();
  }
}
