// boxwatch.exe <record file> <count> <timeout ms> [yes|no] [process id]
//
// Watches for message boxes (top-level windows of the standard dialog class "#32770"; with a process
// id other than 0, only that process's) and answers each one: a box with a Yes button gets Yes or No
// as the fourth argument says (default yes), any other box OK (or Cancel when it has no OK button).
// Before answering, it appends one record per box to <record file>, UTF-8, one line each:
//   <process id> TAB <icon> TAB <answer> TAB <caption> TAB <text> CR LF
// <icon> is information, warning, question, error (the system icon closest to the pixels that the
// box's icon control shows, each drawn at that size on the box's background) or none (the control
// holds no icon); <answer> is ok, cancel, yes or no.
// In caption and text a backslash is written as \\, a tab as \t, CR as \r and LF as \n.
// Ends with exit code 0 once <count> boxes were answered, 1 when <timeout ms> passed first, 2 on a
// bad command line.
#include <windows.h>

#include <cstdlib>
#include <stdlib.h>
#include <cwchar>
#include <set>
#include <string>
#include <vector>

namespace {

struct Options {
  std::wstring recordFileW;
  int count = 0;
  ULONGLONG timeoutMs = 0;
  bool answerYes = true;
  DWORD processId = 0;
};

std::wstring ClassName(HWND hwnd) {
  wchar_t name[64] = {};
  ::GetClassNameW(hwnd, name, 64);
  return name;
}

std::wstring TextOf(HWND hwnd) {
  DWORD_PTR length = 0;
  if (!::SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) return std::wstring();
  std::wstring textW(static_cast<std::size_t>(length) + 1, L'\0');
  DWORD_PTR copied = 0;
  ::SendMessageTimeoutW(hwnd, WM_GETTEXT, textW.size(), reinterpret_cast<LPARAM>(textW.data()), SMTO_ABORTIFHUNG,
                        2000, &copied);
  textW.resize(static_cast<std::size_t>(copied));
  return textW;
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> children;
  ::EnumChildWindows(
      parent,
      [](HWND child, LPARAM param) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&children));
  return children;
}

bool IsIconStatic(HWND hwnd) {
  return ClassName(hwnd) == L"Static" && (::GetWindowLongW(hwnd, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
}

// Pixels (BGRA) of a screen rectangle, or of an icon drawn on a background colour.
std::vector<DWORD> Capture(int width, int height, const RECT* screen, HICON icon, COLORREF background) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screenDc = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screenDc);
  HBITMAP bitmap = ::CreateDIBSection(screenDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  if (screen) {
    ::BitBlt(memory, 0, 0, width, height, screenDc, screen->left, screen->top, SRCCOPY);
  } else {
    HBRUSH brush = ::CreateSolidBrush(background);
    const RECT all{0, 0, width, height};
    ::FillRect(memory, &all, brush);
    ::DeleteObject(brush);
    ::DrawIconEx(memory, 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
  }
  ::GdiFlush();
  std::vector<DWORD> pixels(static_cast<const DWORD*>(bits), static_cast<const DWORD*>(bits) + width * height);
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screenDc);
  return pixels;
}

unsigned long long Distance(const std::vector<DWORD>& a, const std::vector<DWORD>& b) {
  unsigned long long sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (int shift = 0; shift < 24; shift += 8)
      sum += static_cast<unsigned long long>(std::abs(static_cast<int>((a[i] >> shift) & 0xFF) -
                                                      static_cast<int>((b[i] >> shift) & 0xFF)));
  return sum;
}

// Whether a visible window above the box in the z-order overlaps the screen rectangle.
bool Covered(HWND box, const RECT& screen) {
  for (HWND above = ::GetWindow(box, GW_HWNDPREV); above; above = ::GetWindow(above, GW_HWNDPREV)) {
    RECT rect{}, overlap{};
    if (::IsWindowVisible(above) && ::GetWindowRect(above, &rect) && ::IntersectRect(&overlap, &rect, &screen))
      return true;
  }
  return false;
}

// The system icon that the box shows: the closest in pixels. Empty when the icon is not painted yet.
std::wstring IconKind(HWND box) {
  HWND iconControl = nullptr;
  for (HWND child : Children(box))
    if (IsIconStatic(child) && ::IsWindowVisible(child)) iconControl = child;
  DWORD_PTR icon = 0;  // the handle is the other process's; only whether there is one tells here
  if (!iconControl || !::SendMessageTimeoutW(iconControl, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 2000, &icon) || !icon)
    return L"none";
  RECT rect{};
  ::GetClientRect(iconControl, &rect);
  const int width = rect.right, height = rect.bottom;
  if (width <= 0 || height <= 0) return L"none";
  POINT origin{0, 0};
  ::ClientToScreen(iconControl, &origin);
  const RECT screen{origin.x, origin.y, origin.x + width, origin.y + height};
  if (Covered(box, screen)) {  // another window (say another box) lies over the icon: raise the box, try again
    ::SetWindowPos(box, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return std::wstring();
  }
  const std::vector<DWORD> shown = Capture(width, height, &screen, nullptr, 0);
  bool uniform = true;
  for (DWORD pixel : shown) uniform = uniform && (pixel & 0xFFFFFF) == (shown[0] & 0xFFFFFF);
  if (uniform) return std::wstring();  // not painted yet
  ::Sleep(200);
  if (Capture(width, height, &screen, nullptr, 0) != shown || Covered(box, screen))
    return std::wstring();  // still being painted, or covered meanwhile
  const DWORD corner = shown[0];
  const COLORREF background = RGB((corner >> 16) & 0xFF, (corner >> 8) & 0xFF, corner & 0xFF);
  const struct {
    LPCWSTR id;
    const wchar_t* kind;
  } kIcons[] = {{IDI_INFORMATION, L"information"}, {IDI_WARNING, L"warning"}, {IDI_QUESTION, L"question"},
                {IDI_ERROR, L"error"}};
  std::wstring best;
  unsigned long long bestDistance = ~0ull;
  for (const auto& icon : kIcons) {
    const unsigned long long distance =
        Distance(shown, Capture(width, height, nullptr, ::LoadIconW(nullptr, icon.id), background));
    if (distance < bestDistance) {
      bestDistance = distance;
      best = icon.kind;
    }
  }
  return best;
}

std::wstring Escaped(const std::wstring& textW) {
  std::wstring out;
  for (wchar_t c : textW) {
    switch (c) {
      case L'\\': out += L"\\\\"; break;
      case L'\t': out += L"\\t"; break;
      case L'\r': out += L"\\r"; break;
      case L'\n': out += L"\\n"; break;
      default: out += c;
    }
  }
  return out;
}

void AppendRecord(const std::wstring& fileW, const std::wstring& recordW) {
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, recordW.data(), static_cast<int>(recordW.size()), nullptr, 0,
                                           nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, recordW.data(), static_cast<int>(recordW.size()), utf8.data(), length, nullptr,
                        nullptr);
  HANDLE file = ::CreateFileW(fileW.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
  ::CloseHandle(file);
}

std::vector<HWND> VisibleBoxes(DWORD processId) {
  struct Search {
    DWORD processId;
    std::vector<HWND> boxes;
  } search{processId, {}};
  ::EnumWindows(
      [](HWND hwnd, LPARAM param) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(param);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(hwnd, &owner);
        if (::IsWindowVisible(hwnd) && ClassName(hwnd) == L"#32770" && (s.processId == 0 || owner == s.processId))
          s.boxes.push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.boxes;
}

// Records and answers one box; false when it is not ready yet (icon not painted).
bool Answer(HWND box, const Options& options) {
  HWND text = nullptr;
  HWND ok = nullptr, cancel = nullptr, yes = nullptr, no = nullptr;
  for (HWND child : Children(box)) {
    const std::wstring nameW = ClassName(child);
    const int id = ::GetDlgCtrlID(child);
    if (nameW == L"Static" && !IsIconStatic(child) && !text) text = child;
    if (nameW == L"Button") {
      if (id == IDOK) ok = child;
      if (id == IDCANCEL) cancel = child;
      if (id == IDYES) yes = child;
      if (id == IDNO) no = child;
    }
  }
  const std::wstring iconW = IconKind(box);
  if (iconW.empty()) return false;
  HWND button = yes ? (options.answerYes ? yes : no) : (ok ? ok : cancel);
  const wchar_t* answerW = button == yes ? L"yes" : button == no ? L"no" : button == ok ? L"ok" : L"cancel";
  DWORD owner = 0;
  ::GetWindowThreadProcessId(box, &owner);
  AppendRecord(options.recordFileW, std::to_wstring(owner) + L"\t" + iconW + L"\t" + answerW + L"\t" +
                                        Escaped(TextOf(box)) + L"\t" + Escaped(text ? TextOf(text) : L"") + L"\r\n");
  if (button) ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED),
                             reinterpret_cast<LPARAM>(button));
  return true;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const int argc = __argc;
  wchar_t** const argv = __wargv;
  if (argc < 4) return 2;
  Options options;
  options.recordFileW = argv[1];
  options.count = static_cast<int>(std::wcstol(argv[2], nullptr, 10));
  options.timeoutMs = std::wcstoull(argv[3], nullptr, 10);
  if (argc > 4) options.answerYes = std::wcscmp(argv[4], L"no") != 0;
  if (argc > 5) options.processId = static_cast<DWORD>(std::wcstoul(argv[5], nullptr, 10));

  const ULONGLONG start = ::GetTickCount64();
  std::set<HWND> answered;
  int done = 0;
  while (done < options.count) {
    if (::GetTickCount64() - start > options.timeoutMs) return 1;
    for (HWND box : VisibleBoxes(options.processId)) {
      if (answered.count(box) || done >= options.count) continue;
      if (Answer(box, options)) {
        answered.insert(box);
        ++done;
      }
    }
    ::Sleep(100);
  }
  return 0;
}
