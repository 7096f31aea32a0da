// Tells the two saved forms apart by their first bytes, and what each ADO type's values are.
#include "db/recordset/forms.h"

namespace rs {
namespace {

// ReadSavedRecordset tests these five leading bytes before any XML check, and their count also
// decides which failure message is given.
constexpr std::string_view kAdtgSignature("\x01\x07TG!", 5);

// A byte-order mark alone marks XML (UTF-8, UTF-16LE or UTF-16BE), with nothing after it checked.
// Otherwise the first byte that is not a space, tab, CR or LF must be '<'. Leading blank lines are
// therefore allowed, and content that is all blank is not XML.
bool LooksLikeXml(std::string_view content) {
  if (content.starts_with("\xEF\xBB\xBF") || content.starts_with("\xFF\xFE") || content.starts_with("\xFE\xFF"))
    return true;
  const std::size_t first = content.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && content[first] == '<';
}

}  // namespace

std::optional<Recordset> ReadSavedRecordset(std::string_view content, std::string& error) {
  // Cleared first, so a successful read leaves `error` empty.
  error.clear();
  if (content.starts_with(kAdtgSignature)) return ReadAdtgForm(content, error);
  if (LooksLikeXml(content)) return ReadXmlForm(content, error);
  // Example: a three-byte file "abc" fails both tests and is shorter than the five-byte signature,
  // so it gets the "empty or too short" message.
  error = content.size() < kAdtgSignature.size() ? "Saved recordset: the file is empty or too short"
                                                 : "Saved recordset: the file holds neither the ADTG nor the XML form";
  return std::nullopt;
}

ValueKind KindOf(int adoType) {
  switch (adoType) {
    case adSmallInt: case adInteger: case adTinyInt: case adUnsignedTinyInt: case adUnsignedSmallInt:
    case adUnsignedInt: case adBigInt: case adUnsignedBigInt:
      return ValueKind::kInteger;
    // adVarNumeric is a decimal kind, but FixedWidth gives it 0, so its values are not read as a
    // fixed-size field.
    case adCurrency: case adDecimal: case adNumeric: case adVarNumeric:
      return ValueKind::kDecimal;
    case adSingle: case adDouble:
      return ValueKind::kFloat;
    case adBoolean:
      return ValueKind::kBoolean;
    case adDate: case adFileTime: case adDBTimeStamp:
      return ValueKind::kTimestamp;
    case adDBDate:
      return ValueKind::kDate;
    case adDBTime:
      return ValueKind::kTime;
    case adGUID:
      return ValueKind::kGuid;
    case adBinary: case adVarBinary: case adLongVarBinary:
      return ValueKind::kBinary;
    case adLongVarWChar:
      return ValueKind::kWideText;
    // Every type not listed goes here: adBSTR, adChar, adWChar, adVarChar, adLongVarChar,
    // adVarWChar and any unknown number.
    default:
      return ValueKind::kText;
  }
}

std::size_t FixedWidth(int adoType) {
  switch (adoType) {
    case adTinyInt: case adUnsignedTinyInt:
      return 1;
    case adSmallInt: case adUnsignedSmallInt: case adBoolean:
      return 2;
    case adInteger: case adUnsignedInt: case adSingle:
      return 4;
    case adDBDate: case adDBTime:
      return 6;
    case adBigInt: case adUnsignedBigInt: case adDouble: case adCurrency: case adDate: case adFileTime:
      return 8;
    case adDecimal: case adDBTimeStamp: case adGUID:
      return 16;
    case adNumeric:
      return 19;
    // 0 marks variable-length or unknown types; for those, ReadColumn in the XML reader takes the
    // column's maxLength as its defined size.
    default:
      return 0;
  }
}

}  // namespace rs
