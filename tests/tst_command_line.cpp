// The built program reads its whole command line before it needs a display: --help and
// --version answer and end, an option neither the program nor the toolkit knows ends it
// with exit code 2 and the usage line, and single-dash words are options of their own.
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

class TestCommandLine : public QObject {
    Q_OBJECT

    // Where the toolkit, had it started, would have aborted for want of a display.
    static QProcessEnvironment withoutDisplay() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s})
            env.remove(name);
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        return env;
    }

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
        // Not bundles of -r -e -v ... or -s -t -y ... -h.
        QTest::newRow("after -reverse") << QStringList{u"-reverse"_s, u"--help"_s} << usage;
        QTest::newRow("after -stylesheet")
            << QStringList{u"-stylesheet"_s, u"a.qss"_s, u"-platform"_s, u"xcb"_s, u"-v"_s}
            << version;
    }
    void answersWithoutDisplay() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, firstLine);
        QProcess program;
        program.setProcessEnvironment(withoutDisplay());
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
        QTest::newRow("with --list-cameras")
            << QStringList{u"--list-cameras"_s, u"--bogus"_s} << u"Unknown option 'bogus'."_s;
        QTest::newRow("a bundle of known letters")
            << QStringList{u"-hv"_s} << u"Unknown option 'hv'."_s;
        QTest::newRow("a toolkit option without its value")
            << QStringList{u"-stylesheet"_s} << u"Missing value after '-stylesheet'."_s;
    }
    void unknownOptionIsAnError() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        QProcess program;
        program.setProcessEnvironment(withoutDisplay());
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
