#pragma once

#include <QString>
#include <QStringList>
#include <cstdio>
#include <optional>

// --photo: ID photos made from picture files, as given, before any check of the values.
struct TPhotoArguments {
    QStringList inputs;
    std::optional<QString> size;
    std::optional<QString> background;
    std::optional<QString> maxKB;
    std::optional<QString> type;
    std::optional<QString> output;
    std::optional<QString> roster;
    bool sheet = false;
    bool force = false;
    bool check = false;
};

// What the command line asks for, read before the toolkit starts so that it needs no
// display.
struct TCommandLine {
    std::optional<int> exitCode; // answered already (--help, --version, an error): end so
    bool listCameras = false;    // --list-cameras
    std::optional<TPhotoArguments> photo;
};

// Reads every option, single-dash ones as long options (-reverse is the toolkit's
// "reverse", not -r -e -v ...). The toolkit's own options (-platform, -style, -reverse,
// -stylesheet and the like) are accepted and left for it. Answers --help and --version on
// out; an option neither knows is an error, written to err with a usage line, for exit
// code 2.
TCommandLine ReadCommandLine(int argc, const char* const argv[], std::FILE* out, std::FILE* err);
