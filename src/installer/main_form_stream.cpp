// frmMain's form stream: svbjct1 read from it, and the whole form written for the build.
#include "installer/main_form.h"
#include "vcl/form_stream.h"

namespace {

constexpr char kComponentName[] = "svbjct1";

const vcl::FormObject* FindComponent(const vcl::FormObject& parent, std::string_view name) {
  for (const vcl::FormObject& child : parent.children) {
    if (child.name == name) return &child;
    if (const vcl::FormObject* found = FindComponent(child, name)) return found;
  }
  return nullptr;
}

using vcl::ValueType;

vcl::FormProperty Int(const char* name, int value) {
  const ValueType type = (value >= -128 && value < 128) ? ValueType::Int8 : ValueType::Int16;
  return {name, vcl::IntValue(type, value)};
}
vcl::FormProperty Ident(const char* name, const char* ident) { return {name, vcl::TextValue(ValueType::Ident, ident)}; }
vcl::FormProperty Text(const char* name, const char* text) {
  return {name, vcl::TextValue(ValueType::WString, vcl::Utf16Bytes(text))};
}

vcl::FormObject Control(const char* className, const char* name, int left, int top, int width, int height,
                        std::vector<vcl::FormProperty> more) {
  vcl::FormObject control;
  control.className = className;
  control.name = name;
  control.properties = {Int("Left", left), Int("Top", top), Int("Width", width), Int("Height", height)};
  for (vcl::FormProperty& property : more) control.properties.push_back(std::move(property));
  return control;
}

}  // namespace

std::unique_ptr<TSaveObject> ReadMainForm(std::string_view stream, void* owner) {
  const vcl::FormObject form = vcl::ReadFormStream(stream);
  const vcl::FormObject* record = FindComponent(form, kComponentName);
  if (!record) throw vcl::EReadError("Form resource holds no " + std::string(kComponentName));
  auto component = std::make_unique<TSaveObject>(owner);
  ReadSaveObject(*component, *record);
  return component;
}

// The dialog layout of the designer; no code touches its controls and the window is never shown.
std::string WriteMainForm(const TSaveObject& svbjct1) {
  vcl::FormObject form;
  form.className = "TfrmMain";
  form.name = "frmMain";
  form.properties = {
      Int("Left", 192),
      Int("Top", 114),
      Ident("BorderStyle", "bsDialog"),
      Text("Caption", "frmMain"),
      Int("ClientHeight", 120),
      Int("ClientWidth", 320),
      Ident("Color", "clBtnFace"),
      Ident("Font.Charset", "GB2312_CHARSET"),
      Ident("Font.Color", "clWindowText"),
      Int("Font.Height", -12),
      Text("Font.Name", "宋体"),
      {"Font.Style", vcl::SetValue({})},
      {"OldCreateOrder", vcl::BoolValue(false)},
      Ident("Position", "poScreenCenter"),
      Ident("OnCreate", "FormCreate"),
      Ident("OnDestroy", "FormDestroy"),
      Int("PixelsPerInch", 96),
      Int("TextHeight", 12),
  };
  form.children.push_back(Control("TLabel", "lbl1", 16, 24, 288, 12, {Text("Caption", "lbl1")}));
  form.children.push_back(Control("TButton", "btn1", 232, 80, 75, 25,
                                  {Text("Caption", "OK"), Int("TabOrder", 0), {"Default", vcl::BoolValue(true)}}));
  form.children.push_back(WriteSaveObject(svbjct1, kComponentName, 24, 72));
  return vcl::WriteFormStream(form);
}
