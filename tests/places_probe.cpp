// Runs as a copy of the program would, from whatever folder it was copied into: the settings
// unit's start-up, a save of the settings with photo type "BMP", and a cut photo saved under
// the name in argv[1] with a blank photo folder. Prints the settings file's name, then every
// box the two saves showed, one a line.
#include "Application.h"
#include "Photo.h"
#include "TEdit.h"
#include "TImage.h"
#include "TPicture.h"
#include "UntConfig.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication toolkit(argc, argv);
    TApplication application;
    application.Initialize();
    application.Title = QStringLiteral("澜页软件");
    const auto print = [](const QString&, const QString& text) {
        std::printf("%s\n", qPrintable(text));
    };
    application.MessageBoxSeam = print;
    application.ErrorBoxSeam = print;

    const UntConfigUnit untConfig;
    std::printf("%s\n", qPrintable(AppConfig->IniFile->FileName()));
    AppConfig->PhotoType = QStringLiteral("BMP");
    Dispatch([] { AppConfig->Save(); });

    QTemporaryDir scratch;
    const QString picture = scratch.filePath(QStringLiteral("cut.bmp"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    if (!image.save(picture, "BMP"))
        return 1;
    TFormPhotoOk form;
    form.img2->Picture()->LoadFromFile(picture);
    form.edtName->setText(QString::fromLocal8Bit(argc > 1 ? argv[1] : "photo"));
    Dispatch([&form] { form.btn1Click(nullptr); });
    return 0;
}
