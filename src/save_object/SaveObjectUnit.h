// The embedded file component: carries the bytes of one file inside a form resource and writes them
// back to disk on request.
#pragma once

#include <string>
#include <string_view>

#include "vcl/memory_stream.h"

namespace vcl {
struct FormObject;
}

// Holds the carried bytes; streamed with the form as the byte-block property "QZRComponent".
class TPXNDataObject {
 public:
  // `owner` is the form; nothing reads it, so it is not kept.
  explicit TPXNDataObject(void* /*owner*/) {}
  // Form reader: the byte store becomes exactly the stored bytes.
  void ReadData(std::string_view stored);
  // Form writer: the bytes to store.
  std::string WriteData() const;
  const vcl::TMemoryStream& Store() const { return store_; }

 private:
  vcl::TMemoryStream store_;
};

class TSaveObject {
 public:
  static constexpr char kComponentCNName[] = "保存文件对象数据到dfm中，以方便使用";

  // `owner` is the form; the data object gets the same owner.
  explicit TSaveObject(void* owner) : DataObject(owner) {}

  const std::string& ComponentCNName() const { return componentCNName_; }
  void SetComponentCNName(const std::string&) {}  // the property keeps its fixed text

  TPXNDataObject DataObject;
  std::string ObjectPath;  // informational
  int ObjectSize = 0;      // informational
  std::string StringData1;
  std::string StringData2;

  // Creates or replaces the file with the whole byte store (vcl::EFCreateError when it cannot be created).
  void SaveToFile(const std::string& fileName) const { DataObject.Store().SaveToFile(fileName); }

 private:
  std::string componentCNName_ = kComponentCNName;
};

// Form reader: applies the stored properties of a TSaveObject record in their stored order.
// vcl::EReadError for an unknown property or a value of the wrong type.
void ReadSaveObject(TSaveObject& object, const vcl::FormObject& record);
// Form writer: the record of `object` under `name`, with its place `left`, `top` in the designer.
vcl::FormObject WriteSaveObject(const TSaveObject& object, const std::string& name, int left, int top);
