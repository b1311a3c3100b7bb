#include "Application.h"
#include "BoxLog.h"
#include "Camera.h"
#include "CaptureDrivers.h"
#include "ListCameras.h"
#include "MemoryReuse.h"
#include "UntConfig.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    ReuseFreedMemory();
    if (AsksForCameraList(argc, argv))
        return ListCameras();
    QApplication toolkit(argc, argv);
    TApplication application;
    const UntConfigUnit untConfig;
    SetPreferredCamera(AppConfig->Camera);

    Application->Initialize();
    Application->Title = QStringLiteral("澜页软件");
    LogBoxesWhenAsked(*Application);
    Application->CreateForm(FormCamera);
    return Application->Run();
}
