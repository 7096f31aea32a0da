// Values of the XML form, from the text that ADO writes to the canonical text of recordset.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rs {

// `text` is UTF-8 as it stands in the attribute; `scale` is the column's scale (-1 when not given),
// which numeric and decimal values are padded to. nullopt when the text is no value of that type.
std::optional<std::string> XmlValueText(std::string_view text, int adoType, int scale);

}  // namespace rs
