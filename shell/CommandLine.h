#pragma once

#include <QStringList>
#include <cstdio>
#include <optional>

// What the command line asks for before the toolkit starts, so that it needs no display.
struct TCommandLine {
    std::optional<int> exitCode; // answered already (--help, --version): end with this code
    bool listCameras = false;    // --list-cameras
};

// Answers --help and --version on out. The toolkit's own options (-style fusion and the
// like) are not known yet here, so an unknown option is left to CheckOptions.
TCommandLine ReadCommandLine(int argc, const char* const argv[], std::FILE* out);

// The arguments that are left once the toolkit has taken its own: an option the program
// does not know is an error, written to err with a usage line; gives exit code 2 then.
std::optional<int> CheckOptions(const QStringList& arguments, std::FILE* err);
