// Saved recordsets of either form: any input gives a recordset whose rows fit its columns, or an error
// with a reason; never a crash or a read past the input.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "db/recordset/recordset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const auto recordset = rs::ReadSavedRecordset(std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (!recordset) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (!error.empty() || recordset->columns.empty()) std::abort();
  for (const rs::Row& row : recordset->rows)
    if (row.size() != recordset->columns.size()) std::abort();
  return 0;
}
