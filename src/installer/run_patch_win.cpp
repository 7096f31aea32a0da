// RunPatch: the taskbar entry, the main window for one run, and the closing message.
#include <windows.h>

#include "installer/Unt_Main.h"
#include "installer/messages.h"
#include "pub/Unt_Pub.h"
#include "vcl/application.h"

namespace {
constexpr unsigned kClosingFlags = MB_OK | MB_ICONINFORMATION | MB_TOPMOST;  // 0x40040
}

void RunPatch() {
  ::ShowWindow(vcl::Application.Handle(), SW_SHOW);
  // The package is the running program's own file.
  const std::string packagePath = vcl::Application.ExeName();
  std::string error;
  TfrmMain form;
  frmMain = &form;
  // It is declared after `form`, so it is destroyed first. The global is cleared before the form
  // is destroyed, also when InstallPackage throws.
  struct ClearGlobal {
    ~ClearGlobal() { frmMain = nullptr; }
  } clearGlobal;
  form.InstallPackage(packagePath, error);
  // An error is logged and shown. Otherwise a template or patch success message appears, unless
  // the run is quiet.
  if (!error.empty()) {
    WriteLog(error);
    vcl::Application.MsgBox(error, msg::kPromptCaption, kClosingFlags);
  } else if (!form.QuietMode) {
    vcl::Application.MsgBox(form.TemplateMode ? msg::kTemplateSuccess : msg::kPatchSuccess, msg::kPromptCaption,
                            kClosingFlags);
  }
}
