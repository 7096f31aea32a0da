#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/Unt_Pb.h"
#include "installer/messages.h"
#include "vcl/application.h"
#include "vcl/exceptions.h"
#include "win/text.h"

namespace {

HWND Pnl1(const TPbFrm& form) { return ::GetDlgItem(form.Handle(), kPnl1Id); }
HWND Pnl2(const TPbFrm& form) { return ::GetDlgItem(form.Handle(), kPnl2Id); }
HWND Pb1(const TPbFrm& form) { return ::GetDlgItem(Pnl2(form), kPb1Id); }

std::string TextOf(HWND hwnd) {
  wchar_t buffer[512];
  const int length = ::GetWindowTextW(hwnd, buffer, 512);
  return win::Narrow(std::wstring_view(buffer, static_cast<std::size_t>(length)));
}

// A child's bounds in its parent's client coordinates.
RECT BoundsOf(HWND child) {
  RECT r;
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::string Counter(int position, int total) {
  return msg::kProgressFilePrefix + std::to_string(position) + msg::kProgressFileMiddle + std::to_string(total) +
         msg::kProgressFileSuffix;
}

class ProgressWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ::SetCursorPos(0, 0);  // the pointer stays off the window unless a test moves it there
    vcl::Application.ProcessMessages();
  }
};

TEST_F(ProgressWindow, CreatedHiddenWithItsLayout) {
  TPbFrm form;
  HWND hwnd = form.Handle();
  ASSERT_TRUE(hwnd);
  EXPECT_FALSE(::IsWindowVisible(hwnd));
  const LONG_PTR style = ::GetWindowLongPtrW(hwnd, GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_BORDER | WS_DLGFRAME));
  EXPECT_TRUE(::GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
  RECT client;
  ::GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, 354);
  EXPECT_EQ(client.bottom, 70);
  RECT window;
  ::GetWindowRect(hwnd, &window);
  EXPECT_EQ(window.right - window.left, 354);  // no frame

  const RECT pnl1 = BoundsOf(Pnl1(form)), pnl2 = BoundsOf(Pnl2(form)), pb1 = BoundsOf(Pb1(form));
  EXPECT_EQ(std::vector<LONG>({pnl1.left, pnl1.top, pnl1.right, pnl1.bottom}), std::vector<LONG>({0, 48, 354, 70}));
  EXPECT_EQ(std::vector<LONG>({pnl2.left, pnl2.top, pnl2.right, pnl2.bottom}), std::vector<LONG>({0, 0, 354, 45}));
  EXPECT_EQ(std::vector<LONG>({pb1.left, pb1.top, pb1.right, pb1.bottom}), std::vector<LONG>({18, 17, 340, 36}));
  wchar_t className[64];
  ::GetClassNameW(Pb1(form), className, 64);
  EXPECT_EQ(std::wstring(className), PROGRESS_CLASSW);

  EXPECT_EQ(TextOf(Pnl1(form)), msg::kProgressInitial);
  EXPECT_EQ(::SendMessageW(Pb1(form), PBM_GETRANGE, TRUE, 0), 0);
  EXPECT_EQ(::SendMessageW(Pb1(form), PBM_GETRANGE, FALSE, 0), 100);
  EXPECT_EQ(::SendMessageW(Pb1(form), PBM_GETPOS, 0, 0), 100);
  EXPECT_EQ(form.Total, 0);

  LOGFONTW font{};
  ASSERT_TRUE(::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(Pnl1(form), WM_GETFONT, 0, 0)), sizeof font, &font));
  EXPECT_EQ(font.lfHeight, -12);
  EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET);
  EXPECT_EQ(win::Narrow(font.lfFaceName), "宋体");
  // under code page 936 the default character set is the Chinese one
  HDC dc = ::GetDC(Pnl1(form));
  const HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(Pnl1(form), WM_GETFONT, 0, 0)));
  EXPECT_EQ(::GetTextCharset(dc), GB2312_CHARSET);
  ::SelectObject(dc, old);
  ::ReleaseDC(Pnl1(form), dc);
}

TEST_F(ProgressWindow, ShownCentredOnTheDesktopAndTopmost) {
  TPbFrm form;
  form.Show();
  vcl::Application.ProcessMessages();
  EXPECT_TRUE(::IsWindowVisible(form.Handle()));
  RECT window;
  ::GetWindowRect(form.Handle(), &window);
  EXPECT_EQ(window.left, (::GetSystemMetrics(SM_CXVIRTUALSCREEN) - 354) / 2);
  EXPECT_EQ(window.top, (::GetSystemMetrics(SM_CYVIRTUALSCREEN) - 70) / 2);
  EXPECT_TRUE(::GetWindowLongPtrW(form.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(ProgressWindow, RangeStepAndText) {
  const struct {
    const char* why;
    int range;  // -1: no SetRange
    std::string text;
    int position;
    int barMax, barPos;
    std::string shown;
  } kCases[] = {
      {"12 then 3 with empty text", 12, "", 3, 12, 3, Counter(3, 12)},
      {"empty text before any range", -1, "", 5, 100, 5, Counter(5, 0)},
      {"non-empty text shown exactly", 10, "  正在更新帐套[001]测试", 4, 10, 4, "  正在更新帐套[001]测试"},
      {"position beyond the range", 12, "", 20, 12, 12, Counter(20, 12)},
      {"range 0", 0, "", 0, 0, 0, Counter(0, 0)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    TPbFrm form;
    form.Show();
    if (c.range >= 0) form.SetRange(c.range);
    form.SetStep(c.text, c.position);
    EXPECT_EQ(::SendMessageW(Pb1(form), PBM_GETRANGE, FALSE, 0), c.barMax);
    EXPECT_EQ(::SendMessageW(Pb1(form), PBM_GETPOS, 0, 0), c.barPos);
    EXPECT_EQ(TextOf(Pnl1(form)), c.shown);
    EXPECT_EQ(form.Total, c.range >= 0 ? c.range : 0);
  }
}

TEST_F(ProgressWindow, NegativeTotalRaises) {
  TPbFrm form;
  form.SetRange(7);
  try {
    form.SetRange(-1);
    FAIL() << "no exception";
  } catch (const vcl::Exception& e) {
    EXPECT_EQ(e.Message(), "TProgressBar property out of range");
  }
  EXPECT_EQ(::SendMessageW(Pb1(form), PBM_GETRANGE, FALSE, 0), 7);  // the bar keeps its range
}

TEST_F(ProgressWindow, StepBringsTheWindowToTheTop) {
  TPbFrm form;
  form.Show();
  HWND other = ::CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                                 nullptr, nullptr);
  ::SetForegroundWindow(other);
  vcl::Application.ProcessMessages();
  form.SetStep("", 1);
  EXPECT_EQ(::GetActiveWindow(), form.Handle());
  EXPECT_TRUE(::GetWindowLongPtrW(form.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  ::DestroyWindow(other);
}

}  // namespace
