#pragma once

#include <cstdio>
#include <optional>

// The options answered before the toolkit starts, so that they need no display: --help and
// --version print to out and give the exit code; anything else is left to the program.
std::optional<int> AnswerCommandLine(int argc, const char* const argv[], std::FILE* out);
