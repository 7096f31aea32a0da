#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "installer/Unt_Pb.h"
#include "vcl/application.h"

namespace {

constexpr WPARAM kDragMove = 0xF012;  // SC_MOVE + HTCAPTION

// Records what reaches the form's window procedure: WM_SYSCOMMAND and the move loop's enter and exit.
// With `passOn` false the command stops here, so no move loop runs.
class FormRecorder {
 public:
  FormRecorder(HWND form, bool passOn) : form_(form), passOn_(passOn) {
    ::SetWindowSubclass(form_, Proc, 1, reinterpret_cast<DWORD_PTR>(this));
  }
  ~FormRecorder() { ::RemoveWindowSubclass(form_, Proc, 1); }
  const std::vector<WPARAM>& commands() const { return commands_; }
  int entered = 0, exited = 0;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) noexcept {
    auto* self = reinterpret_cast<FormRecorder*>(data);
    if (message == WM_SYSCOMMAND) {
      self->commands_.push_back(wp);
      if (!self->passOn_) return 0;
    }
    if (message == WM_ENTERSIZEMOVE) ++self->entered;
    if (message == WM_EXITSIZEMOVE) ++self->exited;
    return ::DefSubclassProc(hwnd, message, wp, lp);
  }
  HWND form_;
  bool passOn_;
  std::vector<WPARAM> commands_;
};

class ProgressWindowDrag : public ::testing::Test {
 protected:
  void SetUp() override {
    ::SetCursorPos(0, 0);
    form_.Show();
    vcl::Application.ProcessMessages();
  }

 public:
  HWND Form() const { return form_.Handle(); }
  HWND Pnl1() const { return ::GetDlgItem(Form(), kPnl1Id); }
  HWND Pnl2() const { return ::GetDlgItem(Form(), kPnl2Id); }
  HWND Pb1() const { return ::GetDlgItem(Pnl2(), kPb1Id); }

 protected:
  TPbFrm form_;
};

TEST_F(ProgressWindowDrag, MouseEventsThatStartTheMove) {
  const struct {
    const char* why;
    HWND (ProgressWindowDrag::*target)() const;
    UINT message;
    WPARAM keys;
    int x, y;
    bool moves;
  } kCases[] = {
      {"move over pnl2, no button", &ProgressWindowDrag::Pnl2, WM_MOUSEMOVE, 0, 5, 5, false},
      {"move over pnl2, left button held", &ProgressWindowDrag::Pnl2, WM_MOUSEMOVE, MK_LBUTTON, 5, 5, true},
      {"move over pnl2, right button held", &ProgressWindowDrag::Pnl2, WM_MOUSEMOVE, MK_RBUTTON, 5, 5, false},
      {"move over pnl1, no button", &ProgressWindowDrag::Pnl1, WM_MOUSEMOVE, 0, 100, 10, false},
      {"move over pnl1, left button held", &ProgressWindowDrag::Pnl1, WM_MOUSEMOVE, MK_LBUTTON, 100, 10, true},
      {"left press on the form", &ProgressWindowDrag::Form, WM_LBUTTONDOWN, MK_LBUTTON, 5, 5, true},
      {"right press on the form", &ProgressWindowDrag::Form, WM_RBUTTONDOWN, MK_RBUTTON, 5, 5, false},
      {"middle press on the form", &ProgressWindowDrag::Form, WM_MBUTTONDOWN, MK_MBUTTON, 5, 5, false},
      {"left press over bvl1", &ProgressWindowDrag::Form, WM_LBUTTONDOWN, MK_LBUTTON, 100, 46, false},
      {"move over pb1", &ProgressWindowDrag::Pb1, WM_MOUSEMOVE, 0, 5, 5, false},
      {"left press on pb1", &ProgressWindowDrag::Pb1, WM_LBUTTONDOWN, MK_LBUTTON, 5, 5, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    FormRecorder recorder(Form(), false);
    ::SendMessageW((this->*c.target)(), c.message, c.keys, MAKELPARAM(c.x, c.y));
    EXPECT_EQ(recorder.commands(), c.moves ? std::vector<WPARAM>{kDragMove} : std::vector<WPARAM>{});
  }
}

// The pointer itself, through the message queue: passing over pnl2 starts nothing, so the install
// goes on; pressing the left button there and dragging starts the move.
// The window goes to a place of its own first, away from the centre where other tests show theirs.
TEST_F(ProgressWindowDrag, PointerOverPanelMovesOnlyWithTheLeftButton) {
  ::SetWindowPos(Form(), nullptr, 40, 600, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  FormRecorder recorder(Form(), false);
  RECT panel;
  ::GetWindowRect(Pnl2(), &panel);
  const auto moveOver = [&] {
    for (int i = 0; i < 50 && recorder.commands().empty(); ++i) {
      ::SetCursorPos(panel.left + 5 + i % 2, panel.top + 5);
      ::Sleep(20);
      vcl::Application.ProcessMessages();
    }
  };
  moveOver();
  EXPECT_TRUE(recorder.commands().empty());

  const auto button = [](DWORD flag) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flag;
    ::SendInput(1, &input, sizeof(input));
  };
  button(MOUSEEVENTF_LEFTDOWN);
  moveOver();
  button(MOUSEEVENTF_LEFTUP);
  vcl::Application.ProcessMessages();
  ::SetCursorPos(0, 0);
  ASSERT_FALSE(recorder.commands().empty());
  EXPECT_EQ(recorder.commands().front(), kDragMove);
}

// Passed on, the command runs the system's move loop, and the caller waits until it ends: at the
// button's release, or at Esc.
TEST_F(ProgressWindowDrag, MoveLoopRunsUntilItEnds) {
  const struct {
    const char* why;
    WPARAM keys;
    UINT endMessage;
    WPARAM endParam;
  } kCases[] = {
      {"left button held, then released", MK_LBUTTON, WM_LBUTTONUP, 0},
      {"left button held, then Esc", MK_LBUTTON, WM_KEYDOWN, VK_ESCAPE},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    FormRecorder recorder(Form(), true);
    HWND form = Form();
    std::atomic<bool> ended{false};
    std::thread end([&] {
      ::Sleep(300);
      ended = true;
      ::PostMessageW(form, c.endMessage, c.endParam, 0);
    });
    ::SendMessageW(Pnl2(), WM_MOUSEMOVE, c.keys, MAKELPARAM(5, 5));
    const bool returnedAfterEnd = ended;
    end.join();
    EXPECT_TRUE(returnedAfterEnd);
    EXPECT_EQ(recorder.commands(), std::vector<WPARAM>{kDragMove});
    EXPECT_EQ(recorder.entered, 1);
    EXPECT_EQ(recorder.exited, 1);
  }
}

}  // namespace
