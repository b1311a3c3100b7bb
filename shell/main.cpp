#include "Application.h"
#include "BoxLog.h"
#include "Camera.h"
#include "MemoryReuse.h"
#include "UntConfig.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    ReuseFreedMemory();
    QApplication toolkit(argc, argv);
    TApplication application;
    const UntConfigUnit untConfig;

    Application->Initialize();
    Application->Title = QStringLiteral("澜页软件");
    LogBoxesWhenAsked(*Application);
    Application->CreateForm(FormCamera);
    return Application->Run();
}
