#pragma once

#include <string>

// Starting the console when the user logs in: the value under the machine's "Run" key of the key
// store, plus a desktop autostart entry (the autostart folder's "<value name>.desktop") that the
// session actually starts. The command line is the program's path, started as one argument.
// enable 1 writes both; any other value deletes both. 1 when the value was written or deleted (and
// the entry written or removed), else 0; a name or command with control characters gives 0.
int SetAutoRun(std::wstring name, std::wstring commandLine, int enable);
