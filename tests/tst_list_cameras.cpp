// "lanye-camera --list-cameras" as a user runs it: the built program in a program folder of
// its own, with no display, listing the cameras of the test's device provider plugin.
#include "GStreamer.h"
#include "support/FakeCameras.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs the built program once per data row with "--list-cameras" and compares its output, line by
// line, with the tab-separated lines below. The cameras reach the program through the environment,
// and the Camera key through a config.ini written beside its copy. initTestCase makes that copy
// once, and the rows share it, so each row rewrites config.ini first. After the run the file is
// read back to show that listing did not change it.
const QList<TFakeCamera> cameras{
    {"/dev/video2", "Integrated IR Camera", "video/x-raw,format=GRAY8,width=640,height=360"},
    {"/dev/video4", "USB HD Webcam",
     "video/x-raw,format=YUY2,width=640,height=480; image/jpeg,width=1280,height=720"},
    {"/dev/video0", "ipu6 0", "video/x-bayer,format=grbg,width=1920,height=1080"},
};

// The last column is the largest size, streamed for photos at the camera's resolution.
const QString webcamLine =
    QStringLiteral("/dev/video4\tUSB HD Webcam\tcolour\tvideo/x-raw 640x480\timage/jpeg 1280x720");
// One grey format is still listed with its size; being the only one, it fills both the preview and
// the photo column.
const QString irLine = QStringLiteral(
    "/dev/video2\tIntegrated IR Camera\tno colour\tvideo/x-raw 640x360\tvideo/x-raw 640x360");
// Caps of video/x-bayer alone give "none" in both columns, yet the camera keeps its line.
const QString bayerLine = QStringLiteral("/dev/video0\tipu6 0\tno colour\tnone\tnone");

} // namespace

class TestListCameras : public QObject {
    Q_OBJECT
    QTemporaryDir FRoot;
    QString FProgram;

    // The environment of a terminal without a display, where GStreamer knows only the
    // test's cameras.
    QProcessEnvironment Environment(bool withCameras) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM goes too: an inherited "offscreen" would hide that the program needs a
        // display.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("HOME"), FRoot.filePath(QStringLiteral("home")));
        // Set beside HOME because inherited XDG values would take precedence over it and lead out
        // of the temporary folder.
        env.insert(QStringLiteral("XDG_CACHE_HOME"), FRoot.filePath(QStringLiteral("home/.cache")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"),
                   FRoot.filePath(QStringLiteral("home/.config")));
        FakeCameras::AddToEnvironment(env, withCameras ? cameras : QList<TFakeCamera>(),
                                      QStringLiteral(FAKE_CAMERAS_PLUGIN_DIR),
                                      FRoot.filePath(QStringLiteral("registry.bin")));
        return env;
    }

private slots:
    void initTestCase() {
        InitGStreamer();
        // A folder name outside ASCII, so the program also has to cope with such a path to itself
        // and its config.ini.
        const QString folder = FRoot.filePath(QStringLiteral("程序"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QDir().mkpath(FRoot.filePath(QStringLiteral("home"))));
        FProgram = folder + QStringLiteral("/lanye-camera");
        QVERIFY(QFile::copy(QStringLiteral(LANYE_EXECUTABLE), FProgram));
    }

    void listsInTheOrderTheProgramChoosesFrom_data() {
        QTest::addColumn<bool>("withCameras");
        QTest::addColumn<QByteArray>("key"); // the Camera key in config.ini; null: none
        QTest::addColumn<QStringList>("lines");
        // Neither the plugin's order nor the path alone decides: video4 comes first for its
        // colour, then video0 before video2, though the plugin is given video2 first.
        QTest::newRow("colour first")
            << true << QByteArray() << QStringList{webcamLine, bayerLine, irLine};
        // The camera named by the key moves to the front; the others keep the order of the first
        // row.
        QTest::newRow("Camera key by path")
            << true << QByteArray("/dev/video2") << QStringList{irLine, webcamLine, bayerLine};
        QTest::newRow("Camera key by name")
            << true << QByteArray("ipu6 0") << QStringList{bayerLine, webcamLine, irLine};
        QTest::newRow("Camera key naming a missing camera")
            << true << QByteArray("/dev/video9") << QStringList{webcamLine, bayerLine, irLine};
        QTest::newRow("no camera") << false << QByteArray() << QStringList{};
    }

    void listsInTheOrderTheProgramChoosesFrom() {
        QFETCH(bool, withCameras);
        QFETCH(QByteArray, key);
        QFETCH(QStringList, lines);
        QFile ini(QFileInfo(FProgram).dir().filePath(QStringLiteral("config.ini")));
        // WriteOnly truncates, so no key of the previous row remains.
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Config]\nPhotoPath=\n" + (key.isNull() ? "" : "Camera=" + key + "\n"));
        ini.close();

        QProcess program;
        program.setProcessEnvironment(Environment(withCameras));
        program.start(FProgram, {QStringLiteral("--list-cameras")});
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        // Printed before the comparison, since a failing QCOMPARE leaves the method at once.
        if (program.exitCode() != 0)
            qWarning().noquote() << program.readAllStandardError();
        QCOMPARE(program.exitCode(), 0);
        const QString output = QString::fromUtf8(program.readAllStandardOutput());
        // Skipping empty parts drops the one after the last newline, and turns empty output into
        // the empty list of the "no camera" row.
        QCOMPARE(output.split(QLatin1Char('\n'), Qt::SkipEmptyParts), lines);
        // Listing leaves the settings as they were.
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll(),
                 "[Config]\nPhotoPath=\n" + (key.isNull() ? "" : "Camera=" + key + "\n"));
    }
};

QTEST_GUILESS_MAIN(TestListCameras)
#include "tst_list_cameras.moc"
