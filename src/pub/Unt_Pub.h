// The support library: plain routines for the monthly log, folder macros, registry values under
// HKEY_LOCAL_MACHINE, INI values, a time-stamped line appender, COM-server self-registration and the
// lookup, start, wait and termination of processes. Texts are code page 936. The routines raise the
// platform's exceptions (vcl/exceptions.h) where their contract says so.
#pragma once

#include <functional>
#include <string>

// Appends one entry (CR LF, CR LF, time stamp, four blanks, message) to
// <Windows folder>\MVTaxlog\<YYYYMM>log.txt. EFOpenError / EFCreateError reach the caller.
void WriteLog(std::string message);
// Appends "<time stamp>    <text>" as the last CR LF line of a text file. Save errors are ignored;
// EFOpenError when the existing file cannot be read.
void AppendStampedLine(std::string fileName, std::string text);
// EIniFileException "Unable to write to <file>" when the profile function fails.
void WriteIniString(std::string fileName, std::string section, std::string ident, std::string value);
// "$WINDIR$", "$SYSTEMDIR$" or "$PROGRAMDIR$" to its folder.
std::string GetSpecialFolder(std::string macro);
// Empty for a missing key or value; ERegistryException "Invalid data type for '<value>'".
std::string ReadRegString(std::string keyPath, std::string valueName);
bool RegKeyExists(std::string keyPath);
// Creates missing keys; ERegistryException "Failed to set data for '<value>'".
void WriteRegString(std::string keyPath, std::string valueName, std::string value);
bool IsProcessRunning(std::string name);
// Terminates every matching process; the outcome of the last termination, 0 when none matched.
int KillProcess(std::string name);
// The started process's handle (the caller may close it), nullptr when nothing was started.
void* RunProgram(std::string commandLine, bool wait, bool hidden);
bool IsProcessActive(void* process);
void RegisterServerDll(std::string fileName);
void UnregisterServerDll(std::string fileName);

namespace pub {
// The name rule of the process routines: after ASCII upper-casing, the file-name part of the
// executable text, or the whole text, equals the name.
bool MatchesProcessName(const std::string& exeText, const std::string& name);
// The wait of RunProgram: tests the process and calls `pump` while it is active, without sleeping.
// A process whose handle is signalled has ended, also when its exit code is STILL_ACTIVE (259).
void AwaitProcess(void* process, const std::function<void()>& pump);
}  // namespace pub
