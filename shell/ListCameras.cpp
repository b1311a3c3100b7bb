/*
 * Loads the settings, names the preferred camera and prints the capture drivers to standard
 * output, one tab-separated line each.
 */
#include "ListCameras.h"

#include "CameraChoice.h"
#include "CaptureDrivers.h"
#include "CaptureFormat.h"
#include "UntConfig.h"

#include <QStringList>
#include <cstdio>

namespace {

// The preview's size in the main window as laid out.
constexpr QSize previewSize(446, 334);

} // namespace

int ListCameras() {
    // Creates the AppConfig that the next line reads, and frees it on return.
    const UntConfigUnit untConfig;
    // Set before the list is asked for, as the printed order is to be the program's own.
    TCameraChoice::SetPreferred(AppConfig->Camera);
    const TCaptureDriverList drivers = CaptureDrivers();
    // Goes to standard error, so standard output stays empty; the exit code is still 0.
    if (drivers.empty())
        std::fputs("no camera found\n", stderr);
    for (const TCaptureDriver& driver : drivers) {
        QStringList fields;
        // The dash keeps the first column from being empty.
        fields << (driver.Path.isEmpty() ? QStringLiteral("-") : driver.Path) << driver.Name
               << (driver.Colour ? QStringLiteral("colour") : QStringLiteral("no colour"))
               << Describe(ChooseCaptureFormat(driver.OfferedCaps, previewSize))
               << Describe(ChooseFullFrameFormat(driver.OfferedCaps, previewSize));
        const QString line = fields.join(QLatin1Char('\t'));
        std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    }
    return 0;
}
