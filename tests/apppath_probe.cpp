// Runs the settings unit's start-up and shutdown as the program does and prints what it
// found: the program folder, both settings, and that shutdown emptied the folder.
#include "UntConfig.h"

#include <cstdio>

int main() {
    {
        const UntConfigUnit untConfig;
        std::printf("%s\n%s\n%s\n", qPrintable(AppPath), qPrintable(AppConfig->PhotoPath),
                    qPrintable(AppConfig->PhotoType));
    }
    std::printf("%s\n", AppPath.isEmpty() && !AppConfig ? "finalized" : "left over");
    return 0;
}
