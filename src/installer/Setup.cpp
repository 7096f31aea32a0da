// Program entry: the single-instance guard named after the program file, then the patch procedure.
#include <windows.h>

#include <exception>

#include "installer/Unt_Main.h"
#include "installer/single_instance.h"
#include "vcl/application.h"
#include "win/text.h"

namespace {

// An exception that no step turned into an error text: its message is shown and the program ends.
void ShowException(const char* message) noexcept {
  try {
    vcl::Application.MsgBox(message, vcl::Application.Title(), MB_OK | MB_ICONSTOP);
  } catch (...) {
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    vcl::Application.Initialize();
    if (ClaimSingleInstance(win::ExtractFileName(vcl::Application.ExeName()))) RunPatch();
  } catch (const std::exception& e) {
    ShowException(e.what());
    return 1;
  } catch (...) {
    ShowException("Unknown exception");
    return 1;
  }
  return 0;
}
