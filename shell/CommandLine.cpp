#include "CommandLine.h"

#include <string_view>

namespace {

constexpr const char* HelpText =
    "Usage: lanye-camera [OPTION]\n"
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

} // namespace

std::optional<int> AnswerCommandLine(int argc, const char* const argv[], std::FILE* out) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(HelpText, out);
            return 0;
        }
        if (argument == "--version" || argument == "-v") {
            std::fputs("lanye-camera " LANYE_VERSION "\n", out);
            return 0;
        }
    }
    return std::nullopt;
}
