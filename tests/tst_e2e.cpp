// The real program as a user runs it: the built executable in a program folder of its
// own, with a home of its own, on a virtual X server, driven by mouse and keys.
#include "GStreamer.h"
#include "support/FakeCameras.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A virtual X server on the first free display number.
class VirtualDisplay {
public:
    VirtualDisplay() {
        for (int number = 90; number < 140; ++number) {
            if (QFile::exists(u"/tmp/.X%1-lock"_s.arg(number)))
                continue;
            // -noreset: a server that resets when its last client leaves drops a program
            // that connects meanwhile, as the next case's does right after the last ended.
            FServer.start(u"Xvfb"_s, {u":%1"_s.arg(number), u"-screen"_s, u"0"_s, u"1280x800x24"_s,
                                      u"-nolisten"_s, u"tcp"_s, u"-noreset"_s});
            if (!FServer.waitForStarted(5000))
                return;
            const QString socket = u"/tmp/.X11-unix/X%1"_s.arg(number);
            for (int i = 0; i < 100 && !QFile::exists(socket); ++i)
                QThread::msleep(50);
            if (QFile::exists(socket) && FServer.state() == QProcess::Running) {
                FName = u":%1"_s.arg(number);
                return;
            }
            FServer.kill();
            FServer.waitForFinished();
        }
    }
    ~VirtualDisplay() {
        FServer.terminate();
        FServer.waitForFinished(5000);
    }
    const QString& name() const { return FName; }

private:
    QProcess FServer;
    QString FName;
};

} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT

    QTemporaryDir root;
    QString programFolder;
    QString boxLog;
    std::optional<VirtualDisplay> display;
    QProcess program;

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, display->name());
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        env.insert(u"LC_ALL"_s, u"C.UTF-8"_s); // xdotool matches Chinese window names
        env.insert(u"HOME"_s, root.filePath(u"home"_s));
        env.insert(u"XDG_CACHE_HOME"_s, root.filePath(u"home/.cache"_s));
        env.insert(u"XDG_CONFIG_HOME"_s, root.filePath(u"home/.config"_s));
        env.insert(u"LANYE_BOX_LOG"_s, boxLog);
        return env;
    }

    // Runs xdotool with the arguments; returns its output, trimmed.
    QString xdotool(const QStringList& arguments) {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(u"xdotool"_s, arguments);
        tool.waitForFinished(15000);
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }

    // Waits for a visible window with this exact name and returns its id.
    QString waitForWindow(const QString& name) {
        for (int i = 0; i < 100; ++i) {
            const QString ids = xdotool({u"search"_s, u"--onlyvisible"_s, u"--name"_s,
                                         u"^"_s + QRegularExpression::escape(name) + u'$'});
            if (!ids.isEmpty())
                return ids.split(u'\n').last();
            QThread::msleep(100);
        }
        return QString();
    }

    // No --sync: it waits for the pointer to leave where it stands, forever when a click
    // goes where the last one went. The server takes the move before the click anyway.
    void clickAt(int x, int y) {
        xdotool({u"mousemove"_s, QString::number(x), QString::number(y), u"click"_s, u"1"_s});
    }

    void pressKey(const QString& window, const QString& key) {
        xdotool({u"windowfocus"_s, u"--sync"_s, window});
        xdotool({u"key"_s, key});
    }

    QStringList boxes() const {
        QFile file(boxLog);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    bool waitForBoxes(qsizetype count) {
        for (int i = 0; i < 100 && boxes().size() < count; ++i)
            QThread::msleep(100);
        return boxes().size() >= count;
    }

private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty() ||
            QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
            QSKIP("Xvfb and xdotool are needed");
        display.emplace();
        QVERIFY2(!display->name().isEmpty(), "no virtual X server could be started");
        programFolder = root.filePath(u"程序"_s);
        QVERIFY(QDir().mkpath(programFolder));
        QVERIFY(QDir().mkpath(root.filePath(u"home"_s)));
        QVERIFY(QFile::copy(QStringLiteral(LANYE_EXECUTABLE), programFolder + u"/lanye-camera"_s));
        boxLog = root.filePath(u"boxes.log"_s);
    }

    void cleanupTestCase() {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    }

    void snapshotWithoutCameraThenSettingsThenClose() {
        program.setProcessEnvironment(environment());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(programFolder + u"/lanye-camera"_s, {});
        QVERIFY(program.waitForStarted(10000));
        const QString main = waitForWindow(u"澜页摄像头拍照软件1.0（永久免费）"_s);
        QVERIFY2(!main.isEmpty(), "the main window did not appear");

        // Without a window manager the client area stands at the stored place 465, 157.
        const QPoint client(465, 157);
        clickAt(client.x() + 170 + 52, client.y() + 334 + 8 + 12); // 拍下这个造型
        // The missing snapshot is reported while the dialog is being shown; it then opens.
        QVERIFY(waitForBoxes(1));
        QVERIFY2(boxes().at(0).startsWith(u"澜页软件\tCannot open file \""_s),
                 qPrintable(boxes().at(0)));
        QVERIFY(boxes().at(0).contains(u"SFPhoto.bmp\". "_s));
        pressKey(waitForWindow(u"澜页软件"_s), u"Return"_s);
        const QString cut = waitForWindow(u"定型照片"_s);
        QVERIFY2(!cut.isEmpty(), "the cut dialog did not open");
        clickAt(367 + 496 + 43, 165 + 287 + 11); // 取消退出
        for (int i = 0; i < 50 && !waitForWindow(u"定型照片"_s).isEmpty(); ++i)
            QThread::msleep(100);

        clickAt(client.x() + 123 + 37, client.y() + 334 + 48 + 12); // 设置
        const QString settings = waitForWindow(u"设置"_s);
        QVERIFY2(!settings.isEmpty(), "the settings dialog did not open");
        // Centred over the main window: (446 - 436) / 2 and (422 - 194) / 2.
        const QPoint dialog(client.x() + 5, client.y() + 114);
        clickAt(dialog.x() + 128 + 100, dialog.y() + 94 + 10); // the folder box
        pressKey(settings, u"Tab"_s);                          // the type list
        pressKey(settings, u"Down"_s);                         // JPG -> BMP
        pressKey(settings, u"Return"_s);                       // OK
        QVERIFY(waitForBoxes(2));
        QCOMPARE(boxes().at(1), u"澜页软件\t保存成功！"_s);
        pressKey(waitForWindow(u"澜页软件"_s), u"Return"_s);

        QFile ini(programFolder + u"/config.ini"_s);
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll(), QByteArray("[Config]\nPhotoPath=\nPhotoType=BMP\n"));

        clickAt(client.x() + 356 + 37, client.y() + 334 + 48 + 12); // 关闭
        QVERIFY2(program.waitForFinished(15000), "the program did not end");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }

    void closesAtOnceWhateverTheCamera_data() {
        QTest::addColumn<QString>("source");
        const QString bars = u"videotestsrc is-live=true pattern=smpte"_s;
        QTest::newRow("a camera that never opens") << u"lanyeslowopen open-delay=-1 "_s + bars;
        QTest::newRow("a camera that opens in 8 s") << u"lanyeslowopen open-delay=8000 "_s + bars;
        QTest::newRow("a working camera") << bars;
    }

    // "关闭" while the camera is still opening, or hangs for good: the program ends at
    // once all the same, with its exit code.
    void closesAtOnceWhateverTheCamera() {
        QFETCH(QString, source);
        InitGStreamer();
        QProcessEnvironment env = environment();
        FakeCameras::AddToEnvironment(
            env, {{u"/dev/video0"_s, u"USB Camera"_s, "video/x-raw,width=640,height=480", source}},
            QStringLiteral(FAKE_CAMERAS_PLUGIN_DIR), root.filePath(u"registry.bin"_s));
        QProcess camera;
        camera.setProcessEnvironment(env);
        camera.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        camera.start(programFolder + u"/lanye-camera"_s, {});
        QVERIFY(camera.waitForStarted(10000));
        QVERIFY2(!waitForWindow(u"澜页摄像头拍照软件1.0（永久免费）"_s).isEmpty(),
                 "the main window did not appear");
        QThread::msleep(1000); // the camera is being opened meanwhile

        const QPoint client(465, 157);
        QElapsedTimer closing;
        closing.start();
        clickAt(client.x() + 356 + 37, client.y() + 334 + 48 + 12); // 关闭
        QVERIFY2(camera.waitForFinished(15000), "the program did not end");
        // Seconds would be a wait for the camera; the end itself takes a moment.
        QVERIFY2(closing.elapsed() < 5000, qPrintable(QString::number(closing.elapsed())));
        QCOMPARE(camera.exitStatus(), QProcess::NormalExit);
        QCOMPARE(camera.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_e2e.moc"
