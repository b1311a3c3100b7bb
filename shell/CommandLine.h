#pragma once

#include <cstdio>
#include <optional>

// What the command line asks for, read before the toolkit starts so that it needs no
// display.
struct TCommandLine {
    std::optional<int> exitCode; // answered already (--help, --version, an error): end so
    bool listCameras = false;    // --list-cameras
};

// Reads every option, single-dash ones as long options (-reverse is the toolkit's
// "reverse", not -r -e -v ...). The toolkit's own options (-platform, -style, -reverse,
// -stylesheet and the like) are accepted and left for it. Answers --help and --version on
// out; an option neither knows is an error, written to err with a usage line, for exit
// code 2.
TCommandLine ReadCommandLine(int argc, const char* const argv[], std::FILE* out, std::FILE* err);
