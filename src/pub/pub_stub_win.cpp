// Placeholder until the support library lands.
#include <stdexcept>

#include "pub/Unt_Pub.h"

void WriteLog(std::string) {}
void AppendStampedLine(std::string, std::string) {}
void WriteIniString(std::string, std::string, std::string, std::string) {}
std::string GetSpecialFolder(std::string) { return std::string(); }
std::string ReadRegString(std::string, std::string) { return std::string(); }
bool RegKeyExists(std::string) { return false; }
void WriteRegString(std::string, std::string, std::string) {}
bool IsProcessRunning(std::string) { return false; }
int KillProcess(std::string) { return 0; }
void* RunProgram(std::string, bool, bool) { return nullptr; }
bool IsProcessActive(void*) { return false; }
void RegisterServerDll(std::string) {}
void UnregisterServerDll(std::string) {}
