// The form resource of frmMain, an RCDATA resource of the program image.
#include <windows.h>

#include "installer/main_form.h"
#include "vcl/exceptions.h"
#include "win/text.h"

std::unique_ptr<TSaveObject> ReadMainFormResource(void* owner) {
  const HMODULE module = ::GetModuleHandleW(nullptr);
  const std::wstring nameW = win::Wide(kMainFormResourceName);
  HRSRC info = ::FindResourceW(module, nameW.c_str(), RT_RCDATA);
  if (!info) throw vcl::Exception("Resource " + std::string(kMainFormResourceName) + " not found");
  HGLOBAL loaded = ::LoadResource(module, info);
  const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
  if (!bytes) throw vcl::Exception("Resource " + std::string(kMainFormResourceName) + " not found");
  return ReadMainForm(std::string_view(static_cast<const char*>(bytes), ::SizeofResource(module, info)), owner);
}
