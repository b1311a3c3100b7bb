// What the built program has loaded, read from its memory map: with "自由剪切", the default,
// nothing of the face detector (its module, dlib, LAPACK, BLAS) nor of OpenCV once the first
// frame is shown; with a photo size chosen, the face module and its LAPACK and BLAS once the
// detector is built.
#include "GStreamer.h"
#include "support/FakeCameras.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QStringList faceLibraries{u"liblanye-face"_s, u"liblapack"_s, u"libblas"_s};
const QStringList heavyLibraries =
    faceLibraries + QStringList{u"libgfortran"_s, u"libopenblas"_s, u"libdlib"_s, u"libopencv"_s};

// The names of the files mapped into the process.
QSet<QString> MappedFiles(qint64 pid) {
    QFile maps(u"/proc/%1/maps"_s.arg(pid));
    QSet<QString> files;
    if (!maps.open(QIODevice::ReadOnly))
        return files;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype path = line.indexOf('/');
        if (path >= 0)
            files << QFileInfo(QString::fromUtf8(line.mid(path))).fileName();
    }
    return files;
}

// The mapped files whose names start with one of the prefixes.
QStringList Among(const QSet<QString>& files, const QStringList& prefixes) {
    QStringList found;
    for (const QString& file : files)
        for (const QString& prefix : prefixes)
            if (file.startsWith(prefix))
                found << file;
    found.sort();
    return found;
}

} // namespace

class TestLoadedLibraries : public QObject {
    Q_OBJECT
    QTemporaryDir FRoot;
    QString FProgram;

    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"HOME"_s, FRoot.filePath(u"home"_s));
        env.insert(u"XDG_CACHE_HOME"_s, FRoot.filePath(u"home/.cache"_s));
        env.insert(u"XDG_CONFIG_HOME"_s, FRoot.filePath(u"home/.config"_s));
        env.insert(u"QT_LOGGING_RULES"_s,
                   u"qt.qpa.*=false;lanye.camera.info=true;lanye.face.debug=true"_s);
        FakeCameras::AddToEnvironment(
            env, {{u"/dev/video0"_s, u"USB Camera"_s, "video/x-raw,width=640,height=480"}},
            QStringLiteral(FAKE_CAMERAS_PLUGIN_DIR), FRoot.filePath(u"registry.bin"_s));
        return env;
    }

private slots:
    void initTestCase() {
        // The registry the program reads, made here: a program that made it would load
        // every plugin of the machine into itself to scan it (GST_REGISTRY_FORK=no), some
        // of them linked with LAPACK. Scanned in this process too, not by a scanner helper,
        // so that a sanitizer build's test plugin loads where its runtime is.
        qputenv("GST_REGISTRY", QFile::encodeName(FRoot.filePath(u"registry.bin"_s)));
        qputenv("GST_PLUGIN_PATH", FAKE_CAMERAS_PLUGIN_DIR);
        qputenv("GST_REGISTRY_FORK", "no");
        InitGStreamer();
        const QString folder = FRoot.filePath(u"程序"_s);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QDir().mkpath(FRoot.filePath(u"home"_s)));
        FProgram = folder + u"/lanye-camera"_s;
        QVERIFY(QFile::copy(QStringLiteral(LANYE_EXECUTABLE), FProgram));
        // A portable copy keeps its modules beside it.
        QVERIFY(QFile::copy(QStringLiteral(FACE_MODULE),
                            folder + u'/' + QFileInfo(QStringLiteral(FACE_MODULE)).fileName()));
    }

    void onlyWhatTheChosenCutNeeds_data() {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("waitFor"); // what the program logs before its map is read
        QTest::addColumn<QStringList>("loaded");
        QTest::addColumn<QStringList>("notLoaded");
        QTest::newRow("自由剪切") << QByteArray("[Config]\nPhotoPath=\nPhotoType=JPG\n")
                                  << u"shows its first frame"_s << QStringList() << heavyLibraries;
        QTest::newRow("一寸（295×413）")
            << QByteArray("[Config]\nPhotoPath=\nPhotoType=JPG\nPhotoSize=1inch\n")
            << u"face detector built"_s << faceLibraries
            << QStringList{u"libdlib"_s, u"libopencv"_s};
    }

    void onlyWhatTheChosenCutNeeds() {
        QFETCH(QByteArray, config);
        QFETCH(QString, waitFor);
        QFETCH(QStringList, loaded);
        QFETCH(QStringList, notLoaded);
        QFile ini(QFileInfo(FProgram).dir().filePath(u"config.ini"_s));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(ini.write(config), config.size());
        ini.close();

        QProcess program;
        program.setProcessEnvironment(Environment());
        program.start(FProgram, {});
        QVERIFY(program.waitForStarted(10000));
        QByteArray log;
        const QDeadlineTimer giveUp(60000);
        while (!log.contains(waitFor.toUtf8()) && !giveUp.hasExpired() &&
               program.state() == QProcess::Running) {
            program.waitForReadyRead(1000);
            log += program.readAllStandardError();
        }
        const QSet<QString> mapped = MappedFiles(program.processId());
        program.kill();
        program.waitForFinished(10000);
        QVERIFY2(log.contains(waitFor.toUtf8()), log.constData());
        QVERIFY2(mapped.contains(u"lanye-camera"_s), "the program's map was not read");

        for (const QString& library : loaded)
            QVERIFY2(!Among(mapped, {library}).isEmpty(),
                     qPrintable(library + u" is not loaded"_s));
        const QStringList unwanted = Among(mapped, notLoaded);
        QVERIFY2(unwanted.isEmpty(), qPrintable(unwanted.join(u", "_s)));
    }
};

QTEST_GUILESS_MAIN(TestLoadedLibraries)
#include "tst_loaded_libraries.moc"
