#include "Application.h"
#include "BoxLog.h"
#include "Camera.h"
#include "CameraChoice.h"
#include "CaptureThreads.h"
#include "CommandLine.h"
#include "GStreamer.h"
#include "ListCameras.h"
#include "MemoryReuse.h"
#include "PhotoCommand.h"
#include "QtTranslation.h"
#include "UntConfig.h"

#include <QApplication>
#include <QCoreApplication>

int main(int argc, char* argv[]) {
    const TCommandLine command = ReadCommandLine(argc, argv, stdout, stderr);
    if (command.exitCode)
        return *command.exitCode;
    ReuseFreedMemory();
    if (command.listCameras)
        return ListCameras();
    if (command.photo) {
        // No window, no display: pictures are drawn without one.
        const QCoreApplication toolkit(argc, argv);
        return RunPhotoCommand(*command.photo);
    }
    InitGStreamerSoon();
    QApplication toolkit(argc, argv);
    InstallQtTranslation(toolkit);
    TApplication application;
    const UntConfigUnit untConfig;
    TCameraChoice::SetPreferred(AppConfig->Camera);

    Application->Initialize();
    Application->Title = QStringLiteral("澜页软件");
    LogBoxesWhenAsked(*Application);
    Application->CreateForm(FormCamera);
    return LeaveCameras(Application->Run());
}
