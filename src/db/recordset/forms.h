// The two saved forms, each read on its own; ReadSavedRecordset chooses between them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "db/recordset/recordset.h"

namespace rs {

// The binary Advanced Data TableGram, starting with its header token.
std::optional<Recordset> ReadAdtgForm(std::string_view content, std::string& error);
// The XML form: UTF-8 (with or without byte-order mark) or UTF-16 with a byte-order mark.
std::optional<Recordset> ReadXmlForm(std::string_view content, std::string& error);

// Bytes of a value of a fixed-size type (the DBTYPE of these types is their ADO number); 0 for the
// text and binary types and for types the reader does not know.
std::size_t FixedWidth(int adoType);

}  // namespace rs
