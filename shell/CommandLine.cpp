#include "CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace {

constexpr const char* Usage = "Usage: lanye-camera [OPTION]\n";

constexpr const char* HelpText =
    "Takes a portrait photo with a webcam: a live picture of the first camera, a snapshot\n"
    "that you cut to a frame and save under a name.\n"
    "\n"
    "  -h, --help          show this help and exit\n"
    "  -v, --version       show the version and exit\n"
    "      --list-cameras  list the cameras in the order the program chooses from\n"
    "\n"
    "Settings: config.ini beside the program when it is there or the program folder is\n"
    "writable; otherwise $XDG_CONFIG_HOME/lanye-camera/config.ini (~/.config when unset).\n"
    "Photos go to the photo folder of the settings; when it is blank, to the program folder\n"
    "if writable, else to your Pictures folder.\n";

struct TOptions {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")}};
    QCommandLineOption listCameras{QStringLiteral("list-cameras")};
};

// Parses arguments (the program's name first); false when an option is unknown.
bool Parse(QCommandLineParser& parser, const TOptions& options, const QStringList& arguments) {
    parser.addOptions({options.help, options.version, options.listCameras});
    return parser.parse(arguments);
}

} // namespace

TCommandLine ReadCommandLine(int argc, const char* const argv[], std::FILE* out) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    const TOptions options;
    Parse(parser, options, arguments);
    TCommandLine command;
    if (parser.isSet(options.help)) {
        std::fputs(Usage, out);
        std::fputs(HelpText, out);
        command.exitCode = 0;
    } else if (parser.isSet(options.version)) {
        std::fputs("lanye-camera " LANYE_VERSION "\n", out);
        command.exitCode = 0;
    }
    command.listCameras = parser.isSet(options.listCameras);
    return command;
}

std::optional<int> CheckOptions(const QStringList& arguments, std::FILE* err) {
    QCommandLineParser parser;
    const TOptions options;
    if (Parse(parser, options, arguments))
        return std::nullopt;
    std::fprintf(err, "lanye-camera: %s\n%sTry 'lanye-camera --help' for more information.\n",
                 qPrintable(parser.errorText()), Usage);
    return 2;
}
