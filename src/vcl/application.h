// The application object: title and taskbar entry, the message pump, the program's own path and the
// one message-box function, which tests can redirect.
#pragma once

#include <exception>
#include <functional>
#include <string>

struct HWND__;

namespace vcl {

using MessageBoxHook = std::function<int(const std::string& text, const std::string& caption, unsigned flags)>;

class TApplication {
 public:
  // Initialises COM for the GUI thread (single-threaded apartment) and creates the application's own
  // window: zero size, hidden, carrying the title; shown, it is the run's taskbar entry.
  void Initialize();
  HWND__* Handle() const { return handle_; }

  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title);

  // Full path of the running program file.
  std::string ExeName() const;

  // Handles every pending window message of the thread; rethrows an exception that a window
  // procedure parked meanwhile.
  void ProcessMessages();

  // A message box owned by the application's window (or the hook's answer when one is set).
  int MsgBox(const std::string& text, const std::string& caption, unsigned flags);

 private:
  HWND__* handle_ = nullptr;
  std::string title_;
};

extern TApplication Application;

// Routes every MsgBox of the application to `hook` (nullptr: the real message box again).
void SetMessageBoxHook(MessageBoxHook hook);

// Window procedures must not let an exception cross user32 frames: they park it here and the next
// ProcessMessages rethrows it.
void ParkException(std::exception_ptr exception) noexcept;
void RethrowParkedException();

}  // namespace vcl
