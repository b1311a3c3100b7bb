#include "ShellApi.h"

#include <QDesktopServices>
#include <cstring>

std::function<void(const QUrl& address)> ShellOpenUrlSeam;

namespace {

bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

// The owner, the parameters, the folder and the show command mean nothing for a web
// address handed to the browser.
int ShellExecuteA(QWidget* /*owner*/, const char* operation, const QString& file,
                  const char* /*parameters*/, const char* /*directory*/, int /*showCommand*/) {
    if (!operation || std::strcmp(operation, "open") != 0)
        return SE_ERR_NOASSOC;
    const QUrl address(file, QUrl::StrictMode);
    if (!isWebAddress(address))
        return SE_ERR_NOASSOC;
    if (ShellOpenUrlSeam) {
        ShellOpenUrlSeam(address);
        return SE_OPENED;
    }
    return QDesktopServices::openUrl(address) ? SE_OPENED : SE_ERR_NOASSOC;
}
