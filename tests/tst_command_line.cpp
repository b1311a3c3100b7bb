// --help and --version of the built program answer and end without a display, before any
// window could be made; an option the program does not know ends it with exit code 2.
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void answersWithoutDisplay_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("firstLine");
        const QString usage = u"Usage: lanye-camera [OPTION]"_s;
        const QString version = u"lanye-camera "_s + QStringLiteral(LANYE_VERSION);
        QTest::newRow("--help") << QStringList{u"--help"_s} << usage;
        QTest::newRow("-h") << QStringList{u"-h"_s} << usage;
        QTest::newRow("--version") << QStringList{u"--version"_s} << version;
        QTest::newRow("-v") << QStringList{u"-v"_s} << version;
        QTest::newRow("after a toolkit option")
            << QStringList{u"-style"_s, u"fusion"_s, u"--version"_s} << version;
    }
    void answersWithoutDisplay() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, firstLine);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s})
            env.remove(name);
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(LANYE_EXECUTABLE), arguments);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(program.readAllStandardError(), QByteArray());
        const QString output = QString::fromUtf8(program.readAllStandardOutput());
        QCOMPARE(output.section(u'\n', 0, 0), firstLine);
        if (firstLine.startsWith(u"Usage"_s)) {
            for (const QString& option : {u"--help"_s, u"--version"_s, u"--list-cameras"_s})
                QVERIFY2(output.contains(option), qPrintable(option));
        }
    }

    // The toolkit's own options are the toolkit's; anything else unknown is refused.
    void unknownOptionIsAnError_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        QTest::newRow("--bogus") << QStringList{u"--bogus"_s} << u"Unknown option 'bogus'."_s;
        QTest::newRow("-x") << QStringList{u"-x"_s} << u"Unknown option 'x'."_s;
        QTest::newRow("after a toolkit option")
            << QStringList{u"-style"_s, u"fusion"_s, u"--bogus"_s} << u"Unknown option 'bogus'."_s;
    }
    void unknownOptionIsAnError() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"DISPLAY"_s);
        env.remove(u"WAYLAND_DISPLAY"_s);
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(LANYE_EXECUTABLE), arguments);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 2);
        QCOMPARE(program.readAllStandardOutput(), QByteArray());
        const QStringList lines = QString::fromUtf8(program.readAllStandardError()).split(u'\n');
        QVERIFY2(lines.contains(u"lanye-camera: "_s + error), qPrintable(lines.join(u'|')));
        QVERIFY(lines.contains(u"Usage: lanye-camera [OPTION]"_s));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
