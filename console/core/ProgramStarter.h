#pragma once

#include <functional>
#include <string>
#include <vector>

// Starting the console's companion programs: one argument vector for each, whoever starts it.

// Starts a program detached (its path, its arguments with the program first, its folder); 1 when
// it started. Tests record the start instead.
using ProgramStarter = std::function<int(
    const std::string& program, const std::vector<std::string>& arguments, const std::string& folder)>;

// The starter of the running console: the program path is resolved (a ".exe" name finds the program
// without it), nothing is started when the folder has no such program, and the child is not waited for.
int StartDetachedProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& folder);

// Starts the updater of the program folder (which ends in "/") with its one argument "BrisqPay", in
// that folder, not waited for; 1 when it started.
int StartUpdater(const ProgramStarter& starter, const std::wstring& programFolder);
