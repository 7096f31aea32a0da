// boxwatch.exe <record file> <count> <timeout ms> [yes|no] [process id]
//
// Watches for message boxes (top-level windows of the standard dialog class "#32770"; with a process
// id other than 0, only that process's) and answers each one: a box with a Yes button gets Yes or No
// as the fourth argument says (default yes), any other box OK (or Cancel when it has no OK button).
// Before answering, it appends one record per box to <record file>, UTF-8, one line each:
//   <process id> TAB <icon> TAB <answer> TAB <caption> TAB <text> CR LF
// <icon> is information, warning, question, error or none: the system icon that the box's icon
// control holds, compared inside the box's process by boxhook.dll, which must lie beside this program;
// <answer> is ok, cancel, yes or no.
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

// The system icon that the box shows, asked inside the box's process: a message hook there loads
// boxhook.dll (beside this program), which compares the icon control's icon with the system icons and
// leaves the answer as a property of the box. Empty when no answer came.
std::wstring IconKind(HWND box) {
  wchar_t pathW[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, pathW, MAX_PATH);
  std::wstring dllW(pathW, length);
  dllW = dllW.substr(0, dllW.rfind(L'\\') + 1) + L"boxhook.dll";
  HMODULE hookModule = ::LoadLibraryW(dllW.c_str());
  if (!hookModule) return std::wstring();
  const auto proc = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(::GetProcAddress(hookModule, "BoxHookProc")));
  HHOOK hook = proc ? ::SetWindowsHookExW(WH_GETMESSAGE, proc, hookModule, ::GetWindowThreadProcessId(box, nullptr))
                    : nullptr;
  INT_PTR kind = 0;
  if (hook) {
    ::RemovePropW(box, L"boxwatch icon");
    ::PostMessageW(box, ::RegisterWindowMessageW(L"boxwatch icon query"), 0, 0);
    for (int i = 0; i < 50 && kind == 0; ++i) {
      ::Sleep(50);
      kind = reinterpret_cast<INT_PTR>(::GetPropW(box, L"boxwatch icon"));
    }
    ::UnhookWindowsHookEx(hook);
  }
  ::FreeLibrary(hookModule);
  const wchar_t* const kKinds[] = {L"", L"information", L"warning", L"question", L"error", L"none"};
  return kind >= 0 && kind <= 5 ? kKinds[kind] : L"none";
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

// Records and answers one box; false when its icon could not be told yet.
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
