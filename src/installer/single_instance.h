// The single-instance guard of the program: a named mutex per program file name.
#pragma once

#include <string>

// Creates and owns the mutex named `programFileName` (kept for the life of the process) and returns
// true; when a mutex of that name can be opened, or already existed at the create, shows the warning
// "already running" and returns false.
bool ClaimSingleInstance(const std::string& programFileName);
