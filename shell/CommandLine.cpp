/*
 * Turns the program's arguments into a TCommandLine and answers help, version and errors on the
 * streams it is given. The program's own options and the toolkit's are registered with one parser,
 * so that a toolkit option passes instead of counting as unknown. After parsing, the photo options
 * are checked to stand with --photo, and an exit code is set when nothing is left to do. Option
 * values are only copied as text here; the code that makes the photos judges them.
 */
#include "CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

namespace {

// Ends in a newline, because the help text or the "Try" line is printed straight after it.
constexpr const char* Usage = "Usage: lanye-camera [OPTION]\n"
                              "  or:  lanye-camera --photo PICTURE... [PHOTO OPTION]...\n";

// Written by hand, not generated by the parser, whose options carry no descriptions. An option
// added to TOptions has to be described here as well.
constexpr const char* HelpText =
    "Takes a portrait photo with a webcam: a live picture of the first camera, a snapshot\n"
    "that you cut to a frame and save under a name.\n"
    "\n"
    "  -h, --help          show this help and exit\n"
    "  -v, --version       show the version and exit\n"
    "      --list-cameras  list the cameras in the order the program chooses from\n"
    "\n"
    "ID photos from picture files (JPEG, PNG or BMP; a folder: its pictures), without a\n"
    "display, one photo a picture, on every core:\n"
    "      --photo         make photos of the PICTUREs that follow the options\n"
    "      --size SIZE     1inch, 2inch, small1inch, idcard, passport, visa or us\n"
    "      --background B  original, white, blue, red or #RRGGBB\n"
    "      --sheet         save the six-inch print sheet beside each photo\n"
    "      --max-kb KB     the largest JPG photo file, in KB of 1000 bytes; 0: none\n"
    "      --type TYPE     jpg or bmp\n"
    "      --output OUT    the photo's file for one picture; a folder for several, each\n"
    "                      photo named after its picture (made when missing)\n"
    "      --roster CSV    name each photo after the person: columns file,name, UTF-8 or\n"
    "                      GB18030; file is a picture's path as given or its file name\n"
    "      --force         overwrite photos already there (never without it)\n"
    "      --check         make no photo; only measure each picture's photo\n"
    "  Without --size, --background, --sheet, --max-kb or --type, the settings' choice.\n"
    "  One line a picture on standard output, tab-separated: the picture, the photo ('-'\n"
    "  when none was made), then each check of the document as name=value:ok|fail, in the\n"
    "  photo's pixels (头部高度, 头顶距离, 脸宽, 眼睛位置, 下巴距离 where the document\n"
    "  sets them) and 头部姿态=yaw/pitch/roll within 5/5/8 degrees.\n"
    "  Exit status: 0 all photos made and every check passed; 3 all made, some check\n"
    "  failed; 1 some picture could not be made (the others are); 2 a usage error.\n"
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
// These take no value, so the parser leaves the next argument alone: in "-reverse x" the x is a
// positional argument, while in "-style x" it is the style.
const char* const ToolkitFlags[] = {"reverse", "widgetcount", "nograb",
                                    "dograb",  "sync",        "testability"};

// The same objects register the options and later ask whether they were given, so the two uses
// cannot differ in a name. An option with a third argument, the value's name, takes a value; the
// others are switches.
struct TOptions {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")}};
    QCommandLineOption listCameras{QStringLiteral("list-cameras")};
    QCommandLineOption photo{QStringLiteral("photo")};
    QCommandLineOption size{QStringLiteral("size"), QString(), QStringLiteral("size")};
    QCommandLineOption background{QStringLiteral("background"), QString(),
                                  QStringLiteral("background")};
    QCommandLineOption sheet{QStringLiteral("sheet")};
    QCommandLineOption maxKB{QStringLiteral("max-kb"), QString(), QStringLiteral("kb")};
    QCommandLineOption type{QStringLiteral("type"), QString(), QStringLiteral("type")};
    QCommandLineOption output{QStringLiteral("output"), QString(), QStringLiteral("output")};
    QCommandLineOption force{QStringLiteral("force")};
    QCommandLineOption check{QStringLiteral("check")};
    QCommandLineOption roster{QStringLiteral("roster"), QString(), QStringLiteral("roster")};
};

// Keeps an option that was not given apart from one given an empty text. The first later falls
// back on the settings, while an empty --size does not. When an option is repeated, the last value
// counts.
std::optional<QString> ValueOf(const QCommandLineParser& parser, const QCommandLineOption& option) {
    return parser.isSet(option) ? std::optional(parser.value(option)) : std::nullopt;
}

// The pictures may stand anywhere among the options: "--photo a.jpg --size us b.jpg" gives the
// inputs a.jpg and b.jpg, since "us" belongs to --size.
TPhotoArguments PhotoArguments(const QCommandLineParser& parser, const TOptions& options) {
    return {.inputs = parser.positionalArguments(),
            .size = ValueOf(parser, options.size),
            .background = ValueOf(parser, options.background),
            .maxKB = ValueOf(parser, options.maxKB),
            .type = ValueOf(parser, options.type),
            .output = ValueOf(parser, options.output),
            .roster = ValueOf(parser, options.roster),
            .sheet = parser.isSet(options.sheet),
            .force = parser.isSet(options.force),
            .check = parser.isSet(options.check)};
}

// An option of --photo's given without it would be ignored by the window.
QString PhotoOptionWithoutPhoto(const QCommandLineParser& parser, const TOptions& options) {
    // An empty result means no complaint.
    if (parser.isSet(options.photo))
        return {};
    // With several stray options the first in this list is named, not the first typed: "--force
    // --size us" complains about size.
    for (const QCommandLineOption* option :
         {&options.size, &options.background, &options.sheet, &options.maxKB, &options.type,
          &options.output, &options.force, &options.check, &options.roster})
        if (parser.isSet(*option))
            return QStringLiteral("Option '%1' needs --photo.").arg(option->names().front());
    return {};
}

// The parser has to know which options take a value. Otherwise "offscreen" in "-platform
// offscreen" would be left over as a positional argument. The values themselves are not used here.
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
    // The program's name stays in front, because the parser skips the first argument.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    // Has to be set before parsing. -h and -v still work, as a one-letter name is then looked up
    // like a long one.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const TOptions options;
    parser.addOptions({options.help, options.version, options.listCameras, options.photo,
                       options.size, options.background, options.sheet, options.maxKB, options.type,
                       options.output, options.force, options.check, options.roster});
    AddToolkitOptions(parser);
    TCommandLine command;
    // Unlike process(), parse() neither prints nor ends the program, so the messages go to the
    // caller's streams and the caller decides when to end.
    const bool parsed = parser.parse(arguments);
    // The parser's own error comes first; misplaced photo options are looked for only after a
    // parse that succeeded.
    const QString error = !parsed ? parser.errorText() : PhotoOptionWithoutPhoto(parser, options);
    // An error wins over --help: "--help --size us" reports the missing --photo and gives code 2.
    if (!error.isEmpty()) {
        std::fprintf(err, "lanye-camera: %s\n%sTry 'lanye-camera --help' for more information.\n",
                     qPrintable(error), Usage);
        command.exitCode = 2;
    } else if (parser.isSet(options.help)) {
        std::fputs(Usage, out);
        std::fputs(HelpText, out);
        command.exitCode = 0;
    } else if (parser.isSet(options.version)) {
        // LANYE_VERSION has to be a string literal, since it is joined to its neighbours at
        // compile time.
        std::fputs("lanye-camera " LANYE_VERSION "\n", out);
        command.exitCode = 0;
    }
    // Filled in even when an exit code is set, so the caller has to look at exitCode first.
    command.listCameras = parser.isSet(options.listCameras);
    // The photo arguments exist exactly when --photo was given, which is how the caller tells a
    // photo run from the window.
    if (parser.isSet(options.photo))
        command.photo = PhotoArguments(parser, options);
    return command;
}
