#pragma once

#include "Application.h"

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class TConfig;
struct TBenchSource;

// What the program's main() does before it starts the toolkit.
void StartAsMain();

// The real program as its main() starts it, with driver 0 a test source, the settings and
// photos in a temporary folder, and both boxes recorded instead of shown; photos at the
// camera's resolution when fullResolution, of the standard size photoSize (its id) when
// given. Watches the capture window paint its frames.
class TProgramSession : public QObject {
public:
    explicit TProgramSession(const TBenchSource& source, bool fullResolution = false,
                             const QString& photoSize = {});
    ~TProgramSession() override;

    // Runs once on the GUI thread when the first frame has been painted.
    std::function<void()> OnFirstFramePainted;

    // Creates the main window and runs the message loop until it closes.
    void Run();
    void Close();

    // Frames the capture window has painted so far.
    long FramesPainted() const { return FFramesPainted; }
    QString PhotoFolder() const { return FFolder.path(); }
    QStringList Messages;
    QStringList Errors;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTemporaryDir FFolder;
    TApplication FApplication;
    std::unique_ptr<TConfig> FConfig;
    long FFramesPainted = 0;
};
