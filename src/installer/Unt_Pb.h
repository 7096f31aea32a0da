// The progress window: a borderless, topmost box with a progress bar and one line of text, driven by
// SetRange and SetStep; the user drags it by its body.
#pragma once

#include <memory>
#include <string>

struct HWND__;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// Child window ids: pnl1 and pnl2 are children of the form, pb1 a child of pnl2.
inline constexpr int kPnl1Id = 1;
inline constexpr int kPnl2Id = 2;
inline constexpr int kPb1Id = 3;

class TPbFrm {
 public:
  TPbFrm();  // created hidden, with the layout of its form
  ~TPbFrm();
  TPbFrm(const TPbFrm&) = delete;
  TPbFrm& operator=(const TPbFrm&) = delete;

  void Show();  // centred on the desktop
  // The bar's range becomes 0 to `total`, remembered in Total. A negative total raises
  // vcl::Exception (after Total is set), as the platform's progress bar does.
  void SetRange(int total);
  // Brings the window to the top, moves the bar to `position` and shows `text` below it, or the file
  // counter text when `text` is empty; repaints and processes the pending window messages.
  void SetStep(const std::string& text, int position);

  // Mouse moves over pnl1 and pnl2 with the left button held, and left presses on the form outside
  // its controls: the system's move of the window.
  void pnl2MouseMove(bool leftButtonHeld);
  void FormMouseDown(TMouseButton button);

  int Total = 0;

  HWND__* Handle() const;
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};
