/*
 * Installs an observer that appends each box's caption and text to the file an environment
 * variable names.
 */
#include "BoxLog.h"

#include "Application.h"

#include <QFile>

void LogBoxesWhenAsked(TApplication& application) {
    const QString path = qEnvironmentVariable("LANYE_BOX_LOG");
    if (path.isEmpty())
        return;
    // The path is captured by value because the observer outlives this call.
    application.BoxObserver = [path](const QString& caption, const QString& text) {
        QFile log(path);
        if (log.open(QIODevice::WriteOnly | QIODevice::Append))
            log.write((caption + u'\t' + QString(text).replace(u'\n', u' ') + u'\n').toUtf8());
    };
}
