#include "CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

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
    "Qt's own options (-platform, -style, -stylesheet, -reverse and the like) work as in\n"
    "every Qt program.\n"
    "\n"
    "Settings: config.ini beside the program when it is there or the program folder is\n"
    "writable; otherwise $XDG_CONFIG_HOME/lanye-camera/config.ini (~/.config when unset).\n"
    "Photos go to the photo folder of the settings; when it is blank, to the program folder\n"
    "if writable, else to your Pictures folder.\n";

// The options QGuiApplication, QApplication and the X11 platform take, with a value or
// without.
const char* const ToolkitOptionsWithValue[] = {"platform",      "platformpluginpath",
                                               "platformtheme", "plugin",
                                               "qmljsdebugger", "qwindowgeometry",
                                               "qwindowicon",   "qwindowtitle",
                                               "session",       "style",
                                               "stylesheet",    "display",
                                               "geometry",      "title",
                                               "name",          "icon",
                                               "visual",        "dialogs",
                                               "fontengine"};
const char* const ToolkitFlags[] = {"reverse", "widgetcount", "nograb",
                                    "dograb",  "sync",        "testability"};

struct TOptions {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")}};
    QCommandLineOption listCameras{QStringLiteral("list-cameras")};
};

void AddToolkitOptions(QCommandLineParser& parser) {
    for (const char* name : ToolkitOptionsWithValue)
        parser.addOption(
            QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
    for (const char* name : ToolkitFlags)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name)));
}

} // namespace

TCommandLine ReadCommandLine(int argc, const char* const argv[], std::FILE* out, std::FILE* err) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const TOptions options;
    parser.addOptions({options.help, options.version, options.listCameras});
    AddToolkitOptions(parser);
    TCommandLine command;
    if (!parser.parse(arguments)) {
        std::fprintf(err, "lanye-camera: %s\n%sTry 'lanye-camera --help' for more information.\n",
                     qPrintable(parser.errorText()), Usage);
        command.exitCode = 2;
    } else if (parser.isSet(options.help)) {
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
