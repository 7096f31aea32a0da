// The template data update: the region's rows of every table that the index file names are replaced
// by the rows of the table's data file in Acc_System, and the tables are recorded in ST_UPDATETAB.
#include <algorithm>
#include <optional>
#include <vector>

#include "db/ado.h"
#include "db/quote.h"
#include "db/recordset/recordset.h"
#include "installer/Unt_Main.h"
#include "installer/Unt_Pb.h"
#include "installer/database/connection_strings.h"
#include "installer/database/template_rules.h"
#include "installer/host/host_facts.h"
#include "installer/messages.h"
#include "installer/step_error.h"
#include "pub/Unt_Pub.h"
#include "vcl/application.h"
#include "vcl/exceptions.h"
#include "vcl/memory_stream.h"
#include "win/file.h"
#include "win/text.h"

namespace {

// Rows are counted per table, and messages are pumped when the count reaches this value, besides
// the pumps before and after each table's inserts.
constexpr int kPumpAtRow = 100;

// The saved recordset of a data file; a file that cannot be read ends the run.
rs::Recordset OpenDataFile(const std::string& fileName) {
  vcl::TMemoryStream file;
  file.LoadFromFile(fileName);
  std::string error;
  // A failed read becomes an exception naming the file and the reader's error text;
  // UpdateTemplateData does not catch it, so it ends the whole update.
  std::optional<rs::Recordset> recordset = rs::ReadSavedRecordset(file.Bytes(), error);
  if (!recordset) throw vcl::EDatabaseError(fileName + ": " + error);
  return std::move(*recordset);
}

// Where a source column's value goes: the target column's position in the insert.
struct ColumnPlan {
  std::vector<std::string> targetColumns;  // the insert's columns
  // Indexed like the source's columns, so it has the same size and order.
  std::vector<int> slotOfSource;           // per source column: its insert column, -1 when skipped
  int areaSlot = -1;                       // the area column's insert column
};

// Source columns are matched to target columns by name, ignoring a to z case, and the insert takes
// the target's spelling in first-match order. Example: source ID, name, Extra against target NAME,
// ID gives insert columns ID, NAME and slots 0, 1, -1.
ColumnPlan PlanColumns(const rs::Recordset& source, const db::TADOQuery& target) {
  ColumnPlan plan;
  // Returns the slot of a name already planned, so two source columns whose names differ only in
  // case share one slot, and the later one's value wins in each row.
  const auto slotOf = [&plan](const std::string& name) {
    for (std::size_t i = 0; i < plan.targetColumns.size(); ++i)
      if (win::SameTextAscii(plan.targetColumns[i], name)) return static_cast<int>(i);
    plan.targetColumns.push_back(name);
    return static_cast<int>(plan.targetColumns.size() - 1);
  };
  for (const rs::Column& column : source.columns) {
    int slot = -1;
    for (const db::Column& targetColumn : target.Columns())
      if (win::SameTextAscii(targetColumn.name, column.name)) {
        slot = slotOf(targetColumn.name);
        break;
      }
    plan.slotOfSource.push_back(slot);
  }
  // The area column reuses the slot the source gave it, or is appended after all matched columns.
  for (const db::Column& targetColumn : target.Columns())
    if (win::SameTextAscii(targetColumn.name, host::kAreaColumn)) plan.areaSlot = slotOf(targetColumn.name);
  return plan;
}

}  // namespace

void TfrmMain::UpdateTemplateData(TPbFrm& progress, std::string& error) {
  DBConnection->Close();
  DBConnection->ConnectionString = database::SystemConnectionString(DBServer);
  DBConnection->ConnectionTimeout = 15;
  try {
    DBConnection->Open();
  } catch (const std::exception& e) {
    // A failed connection is recorded and logged before anything is changed.
    SetError(error, std::string(msg::kConnectSystemFailed) + e.what());
    WriteLog(error);
    return;
  }
  if (IndexFileName.empty()) return;

  db::TADOQuery target;
  target.Connection = DBConnection.get();
  // ST_UPDATETAB is emptied first, so afterwards it lists only the tables whose delete-and-record
  // batch ran in this update.
  target.SQL.Add("Truncate table ST_UPDATETAB");
  target.ExecSQL();

  vcl::TMemoryStream indexFile;
  indexFile.LoadFromFile(IndexFileName);
  const std::vector<std::string> tables = database::IndexTableNames(indexFile.Bytes());
  progress.SetRange(static_cast<int>(tables.size()) + 1);
  const std::string folder = win::ExtractFilePath(IndexFileName);
  // Quoted once here and reused in the SQL text for every table.
  const std::string area = db::QuotedStr(AreaCode);

  for (std::size_t n = 0; n < tables.size(); ++n) {
    progress.SetStep(msg::kTemplateStep, static_cast<int>(n) + 1);
    const std::string& table = tables[n];

    target.Close();
    target.SQL.Clear();
    // The table name goes into the SQL as the index file gives it. On an exception the table is
    // only logged and skipped.
    target.SQL.Add("delete " + table + " where DQID=" + area);
    target.SQL.Add("insert ST_UPDATETAB(TAB_NAME)values(" + db::QuotedStr(table) + ")");
    try {
      target.ExecSQL();
    } catch (const std::exception& e) {
      WriteLog(table + e.what());
      continue;
    }

    target.Close();
    target.SQL.Clear();
    // No rows are read from this query; it supplies the target's column list for PlanColumns.
    target.SQL.Add("select * from " + table + " where DQID=" + area);
    try {
      target.Open();
    } catch (const std::exception& e) {
      WriteLog(table + e.what());
      continue;
    }

    int rowCounter = 0;
    const std::string dataFile = folder + table + ".CDS";
    // The table's area rows are already deleted and it is already recorded in ST_UPDATETAB, so a
    // missing data file leaves it empty for the area.
    if (!win::FileExists(dataFile)) continue;
    const rs::Recordset source = OpenDataFile(dataFile);
    vcl::Application.ProcessMessages();

    const ColumnPlan plan = PlanColumns(source, target);
    std::vector<std::string> places;  // named by a value that is refused before it is sent
    for (const std::string& column : plan.targetColumns) places.push_back("column " + column + " of table " + table);
    db::PreparedCommand insert(*DBConnection, database::TemplateInsert(table, plan.targetColumns), std::move(places));
    // Reused for every row and reset to default parameters, so a slot that no source column fills
    // does not keep the previous row's value.
    std::vector<db::Parameter> values(plan.targetColumns.size());
    for (const rs::Row& row : source.rows) {
      if (++rowCounter == kPumpAtRow) vcl::Application.ProcessMessages();
      std::fill(values.begin(), values.end(), db::Parameter());
      for (std::size_t c = 0; c < source.columns.size(); ++c) {
        const int slot = plan.slotOfSource[c];
        // The error is set and logged once per row for each unmatched column; the row is still
        // inserted with its other values.
        if (slot < 0) {
          SetError(error, msg::kStructureMismatch);
          WriteLog(msg::kColumnMissingPrefix + table + "." + source.columns[c].name + msg::kColumnMissingSuffix);
          continue;
        }
        values[static_cast<std::size_t>(slot)] = database::TemplateValue(source.columns[c].adoType, row[c]);
      }
      // The area column always receives the run's area code as text, replacing any value that the
      // data file gave it.
      if (plan.areaSlot >= 0) values[static_cast<std::size_t>(plan.areaSlot)] = {db::ParamType::kText, AreaCode};
      // An exception from the insert is not caught here, so it ends the whole update.
      insert.Execute(values);
    }
    vcl::Application.ProcessMessages();
  }
}
