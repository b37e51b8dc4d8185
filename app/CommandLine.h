#pragma once
// The program's command line.

#include "base/AppOptions.h"

// Parses the command line. Returns false when the program should exit at
// once with `exitCode` (after --help, --version or a mistake, which is
// explained on standard error).
bool ParseCommandLine(int argc, char** argv, CAppOptions& options, int& exitCode);
