// The progress window: a borderless, topmost box with a progress bar and one line of text, driven by
// SetRange and SetStep; the user drags it by its body.
#pragma once

#include <memory>
#include <string>

struct HWND__;

class TPbFrm {
 public:
  TPbFrm();  // created hidden, with the layout of its form
  ~TPbFrm();
  TPbFrm(const TPbFrm&) = delete;
  TPbFrm& operator=(const TPbFrm&) = delete;

  void Show();  // centred on the desktop
  void SetRange(int total);
  void SetStep(const std::string& text, int position);

  int Total = 0;

  HWND__* Handle() const;
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};
