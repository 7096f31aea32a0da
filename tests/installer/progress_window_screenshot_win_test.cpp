#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "installer/Unt_Pb.h"
#include "installer/messages.h"
#include "support/paths.h"
#include "support/scratch.h"
#include "vcl/application.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace {

// Pixels of pnl1 that are not its face colour: the caption was painted there.
int TextPixels(HWND panel) {
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  HDC dc = ::GetDC(panel);
  RECT client;
  ::GetClientRect(panel, &client);
  int painted = 0;
  for (int y = 0; y < client.bottom; ++y)
    for (int x = 0; x < client.right; ++x) {
      const COLORREF c = ::GetPixel(dc, x, y);
      if (c != CLR_INVALID && c != face) ++painted;
    }
  ::ReleaseDC(panel, dc);
  return painted;
}

// The X display, saved by ImageMagick's import as build/artifacts/<name>; the image's bytes.
std::string SaveScreen(const std::string& name) {
  const std::string folder = testing_support::SourcePath("build/artifacts");
  ::CreateDirectoryW(win::Wide(folder).c_str(), nullptr);
  const std::string png = folder + "\\" + name;
  ::DeleteFileW(win::Wide(png).c_str());
  std::wstring commandW = win::Wide("Z:\\usr\\bin\\import -window root " + name);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, commandW.data(), nullptr, nullptr, FALSE, 0, nullptr, win::Wide(folder).c_str(),
                        &startup, &process))
    return "";
  win::UniqueHandle processHandle{process.hProcess}, threadHandle{process.hThread};
  // a Unix process gives Wine no handle to wait on: wait for the image's last chunk instead
  const std::string kEnd("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
  std::string image;
  for (int i = 0; i < 300 && !image.ends_with(kEnd); ++i) {
    ::Sleep(100);
    image = testing_support::ReadFileBytes(png);
  }
  return image;
}

// The shown window, painted, with the form's own caption and with the counter text; screenshots in
// build/artifacts for a look at the Chinese text. The window goes to a place of its own, away from the
// centre where tests running beside this one show theirs.
TEST(ProgressWindowScreenshot, ShownWindowWithChineseText) {
  const struct {
    const char* why;
    bool step;
    const char* image;
  } kCases[] = {
      {"caption of the form, full bar", false, "progress-window-initial.png"},
      {"counter text after SetRange 12, SetStep 3", true, "progress-window.png"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    ::SetCursorPos(0, 0);
    TPbFrm form;
    form.Show();
    ::SetWindowPos(form.Handle(), nullptr, 600, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    if (c.step) {
      form.SetRange(12);
      form.SetStep("", 3);
    }
    for (int i = 0; i < 10; ++i) {
      ::Sleep(50);
      vcl::Application.ProcessMessages();
    }
    EXPECT_GT(TextPixels(::GetDlgItem(form.Handle(), kPnl1Id)), 100);
    const std::string image = SaveScreen(c.image);
    EXPECT_EQ(image.substr(0, 8), "\x89PNG\r\n\x1A\n");
    EXPECT_GT(image.size(), 1000u);
  }
}

}  // namespace
