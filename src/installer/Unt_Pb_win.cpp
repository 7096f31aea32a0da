// The progress window over Win32: a borderless topmost popup; pnl1 and pnl2 are child windows that
// paint their caption, bvl1 is painted by the form, pb1 is the system's progress bar.
#include <windows.h>
#include <commctrl.h>

#include "installer/Unt_Pb.h"
#include "installer/messages.h"
#include "vcl/application.h"
#include "vcl/exceptions.h"
#include "win/file.h"
#include "win/text.h"

namespace {

constexpr wchar_t kFormClass[] = L"TPbFrm";
constexpr wchar_t kPanelClass[] = L"TPanel";
// Layout at 96 pixels per inch.
constexpr int kDesignDpi = 96;
constexpr int kClientWidth = 354;
constexpr int kClientHeight = 70;
constexpr int kPnl1Height = 22;
constexpr int kBvl1Height = 3;
constexpr RECT kPb1Bounds{18, 17, 18 + 322, 17 + 19};
constexpr int kFontHeight = -12;
constexpr char kFontName[] = "宋体";
constexpr WPARAM kDragMove = 0xF012;  // SC_MOVE + HTCAPTION
constexpr char kRangeError[] = "TProgressBar property out of range";

}  // namespace

struct TPbFrm::Impl {
  HWND form = nullptr;
  HWND pnl1 = nullptr;
  HWND pnl2 = nullptr;
  HWND pb1 = nullptr;
  HFONT font = nullptr;
  RECT bvl1{};  // a graphic control: painted by the form, takes the mouse presses over it
  int dpi = kDesignDpi;

  ~Impl() {
    if (form) ::DestroyWindow(form);
    if (font) ::DeleteObject(font);
  }
  int Scale(int value) const { return ::MulDiv(value, dpi, kDesignDpi); }

  static void RegisterClasses();
  HWND CreateChild(const wchar_t* className, HWND parent, int id, RECT bounds, TPbFrm* owner);
  void Create(TPbFrm* owner);

  using Handler = LRESULT (Impl::*)(TPbFrm& owner, HWND hwnd, UINT message, WPARAM wp, LPARAM lp);
  template <Handler handler>
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) noexcept;
  LRESULT FormMessage(TPbFrm& owner, HWND hwnd, UINT message, WPARAM wp, LPARAM lp);
  LRESULT PanelMessage(TPbFrm& owner, HWND hwnd, UINT message, WPARAM wp, LPARAM lp);
  void PaintBevel(HDC dc) const;
  void PaintPanel(HWND hwnd) const;
};

void TPbFrm::Impl::RegisterClasses() {
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpfnWndProc = WindowProc<&Impl::FormMessage>;
    wc.lpszClassName = kFormClass;
    ::RegisterClassW(&wc);
    wc.lpfnWndProc = WindowProc<&Impl::PanelMessage>;
    wc.lpszClassName = kPanelClass;
    ::RegisterClassW(&wc);
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&icc);
    return true;
  }();
  (void)registered;
}

HWND TPbFrm::Impl::CreateChild(const wchar_t* className, HWND parent, int id, RECT bounds, TPbFrm* owner) {
  HWND hwnd = ::CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, bounds.left, bounds.top,
                                bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
  if (!hwnd) throw vcl::Exception("Error creating window: " + win::SysErrorMessage(::GetLastError()));
  if (owner) ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
  ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return hwnd;
}

// Hidden, with the layout of the form resource; pnl1 and bvl1 at the bottom, pnl2 above them.
void TPbFrm::Impl::Create(TPbFrm* owner) {
  RegisterClasses();
  if (HDC screen = ::GetDC(nullptr)) {
    dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
  }
  font = ::CreateFontW(Scale(kFontHeight), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, win::Wide(kFontName).c_str());
  const int width = Scale(kClientWidth);
  const int height = Scale(kClientHeight);
  constexpr DWORD kStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  RECT frame{0, 0, width, height};
  ::AdjustWindowRectEx(&frame, kStyle, FALSE, WS_EX_TOPMOST);
  form = ::CreateWindowExW(WS_EX_TOPMOST, kFormClass, L"", kStyle, 0, 0, frame.right - frame.left,
                           frame.bottom - frame.top, vcl::Application.Handle(), nullptr, ::GetModuleHandleW(nullptr),
                           nullptr);
  if (!form) throw vcl::Exception("Error creating window: " + win::SysErrorMessage(::GetLastError()));
  ::SetWindowLongPtrW(form, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
  const int pnl1Top = height - Scale(kPnl1Height);
  const int bvl1Top = pnl1Top - Scale(kBvl1Height);
  bvl1 = RECT{0, bvl1Top, width, pnl1Top};
  pnl1 = CreateChild(kPanelClass, form, kPnl1Id, RECT{0, pnl1Top, width, height}, owner);
  ::SetWindowTextW(pnl1, win::Wide(msg::kProgressInitial).c_str());
  pnl2 = CreateChild(kPanelClass, form, kPnl2Id, RECT{0, 0, width, bvl1Top}, owner);
  pb1 = CreateChild(PROGRESS_CLASSW, pnl2, kPb1Id,
                    RECT{Scale(kPb1Bounds.left), Scale(kPb1Bounds.top), Scale(kPb1Bounds.right),
                         Scale(kPb1Bounds.bottom)},
                    nullptr);
  ::SendMessageW(pb1, PBM_SETRANGE32, 0, 100);
  ::SendMessageW(pb1, PBM_SETPOS, 100, 0);
}

// A lowered line along the top edge: shadow, then highlight below it.
void TPbFrm::Impl::PaintBevel(HDC dc) const {
  RECT line{bvl1.left, bvl1.top, bvl1.right, bvl1.top + 1};
  ::FillRect(dc, &line, ::GetSysColorBrush(COLOR_BTNSHADOW));
  ::OffsetRect(&line, 0, 1);
  ::FillRect(dc, &line, ::GetSysColorBrush(COLOR_BTNHIGHLIGHT));
}

// Flat: the face colour and the caption at the left, vertically centred.
void TPbFrm::Impl::PaintPanel(HWND hwnd) const {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(hwnd, &ps);
  RECT client;
  ::GetClientRect(hwnd, &client);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
  const int length = ::GetWindowTextLengthW(hwnd);
  std::wstring textW(static_cast<std::size_t>(length) + 1, L'\0');
  ::GetWindowTextW(hwnd, textW.data(), length + 1);
  HGDIOBJ oldFont = ::SelectObject(dc, font);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
  ::DrawTextW(dc, textW.c_str(), length, &client, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_EXPANDTABS | DT_NOPREFIX);
  ::SelectObject(dc, oldFont);
  ::EndPaint(hwnd, &ps);
}

LRESULT TPbFrm::Impl::FormMessage(TPbFrm& owner, HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd, &ps);
      PaintBevel(dc);
      ::EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      const POINT at{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      if (::PtInRect(&bvl1, at)) return 0;  // over the line: the line has no handler
      owner.FormMouseDown(message == WM_LBUTTONDOWN   ? TMouseButton::mbLeft
                          : message == WM_RBUTTONDOWN ? TMouseButton::mbRight
                                                      : TMouseButton::mbMiddle);
      return 0;
    }
    default:
      return ::DefWindowProcW(hwnd, message, wp, lp);
  }
}

LRESULT TPbFrm::Impl::PanelMessage(TPbFrm& owner, HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  switch (message) {
    case WM_PAINT:
      PaintPanel(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font);
    case WM_SETTEXT: {
      const LRESULT result = ::DefWindowProcW(hwnd, message, wp, lp);
      ::InvalidateRect(hwnd, nullptr, FALSE);
      return result;
    }
    case WM_MOUSEMOVE:
      owner.pnl2MouseMove((wp & MK_LBUTTON) != 0);
      return 0;
    default:
      return ::DefWindowProcW(hwnd, message, wp, lp);
  }
}

// Exceptions must not cross user32 frames: parked here, rethrown by the next ProcessMessages.
template <TPbFrm::Impl::Handler handler>
LRESULT CALLBACK TPbFrm::Impl::WindowProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) noexcept {
  try {
    auto* owner = reinterpret_cast<TPbFrm*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (owner && owner->impl_) return (owner->impl_.get()->*handler)(*owner, hwnd, message, wp, lp);
  } catch (...) {
    vcl::ParkException(std::current_exception());
  }
  return ::DefWindowProcW(hwnd, message, wp, lp);
}

TPbFrm::TPbFrm() : impl_(std::make_unique<Impl>()) { impl_->Create(this); }

TPbFrm::~TPbFrm() {
  if (impl_->form) ::SetWindowLongPtrW(impl_->form, GWLP_USERDATA, 0);
  impl_.reset();
}

HWND__* TPbFrm::Handle() const { return impl_->form; }

void TPbFrm::Show() {
  RECT window;
  ::GetWindowRect(impl_->form, &window);
  const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int x = left + (::GetSystemMetrics(SM_CXVIRTUALSCREEN) - (window.right - window.left)) / 2;
  const int y = top + (::GetSystemMetrics(SM_CYVIRTUALSCREEN) - (window.bottom - window.top)) / 2;
  ::SetWindowPos(impl_->form, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::ShowWindow(impl_->form, SW_SHOW);
}

void TPbFrm::SetRange(int total) {
  ::UpdateWindow(impl_->form);
  Total = total;
  if (total < 0) throw vcl::Exception(kRangeError);
  ::SendMessageW(impl_->pb1, PBM_SETRANGE32, 0, total);
  ::UpdateWindow(impl_->form);
}

void TPbFrm::SetStep(const std::string& text, int position) {
  ::BringWindowToTop(impl_->form);
  ::SetWindowPos(impl_->form, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ::UpdateWindow(impl_->form);
  ::SendMessageW(impl_->pb1, PBM_SETPOS, static_cast<WPARAM>(position), 0);
  vcl::Application.ProcessMessages();
  const std::string caption = !text.empty() ? text
                                            : msg::kProgressFilePrefix + win::IntToStr(position) +
                                                  msg::kProgressFileMiddle + win::IntToStr(Total) +
                                                  msg::kProgressFileSuffix;
  ::SetWindowTextW(impl_->pnl1, win::Wide(caption).c_str());
  ::UpdateWindow(impl_->form);
  vcl::Application.ProcessMessages();
}

void TPbFrm::pnl2MouseMove(bool leftButtonHeld) {
  if (!leftButtonHeld) return;  // a pointer passing over must not start the move loop
  ::ReleaseCapture();
  ::SendMessageW(impl_->form, WM_SYSCOMMAND, kDragMove, 0);
}

// The press goes to the form's own window procedure, as Perform does it.
void TPbFrm::FormMouseDown(TMouseButton button) {
  if (button != TMouseButton::mbLeft) return;
  ::ReleaseCapture();
  ::SendMessageW(impl_->form, WM_SYSCOMMAND, kDragMove, 0);
}
