// ID photos from picture files by the built program's command line, run as a process of its
// own from a program folder of its own (its settings, the on-demand modules and their models
// beside it): the exit codes, one line a picture, the photos it makes and those it keeps.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>
#include <QtEndian>

#include "support/PictureFiles.h"

using namespace Qt::StringLiterals;

namespace {

// Starts a copy of the built program as a separate process for each case and judges it by its exit
// code, its output lines, its error text and the files it leaves. initTestCase() prepares the
// program folder and a set of pictures once, and the tests then go through run(), which turns one
// process into a Run. The pictures and the config.ini beside the program are shared by all tests,
// so a test that changes the settings has to put them back. Output folders are kept apart by name,
// because a photo left by one run would change the result of another.
QByteArray fileBytes(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening with WriteOnly alone truncates an existing file, which lets writeSettings() replace a
// longer config.ini with a shorter one. The folder must already exist, since open() makes none.
bool writeBytes(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The code stays -1, with both outputs empty, when the program did not start, crashed or ran out
// of time. No test expects -1, so such a run fails at its comparison of the code.
struct Run {
    int code = -1;
    QStringList lines; // standard output
    QString errors;
};

} // namespace

class TestPhotoCommandLine : public QObject {
    Q_OBJECT
    QTemporaryDir root;
    // The copy in the temporary folder, not the build's own file; writeSettings() derives the
    // place of config.ini from it.
    QString program;
    QString pictures;
    QString outputs;

    // Works for names inside sub-folders too: "good/a.jpg" gives the picture a.jpg in the folder
    // good. Nothing checks that the file exists, which the row for the missing picture relies on.
    QString picture(const QString& name) const { return pictures + u'/' + name; }

    // The program's settings file beside it: only what is given.
    void writeSettings(const QByteArray& config) {
        // QVERIFY records a failed write but returns only from this helper, so the calling test
        // goes on.
        QVERIFY(writeBytes(QFileInfo(program).path() + u"/config.ini"_s, config));
    }

    Run run(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The command line needs no display.
        env.remove(u"DISPLAY"_s);
        env.remove(u"WAYLAND_DISPLAY"_s);
        // With the display variables gone, the xcb platform has no display to connect to. A run
        // that tried to bring up a window platform would therefore end abnormally and give the
        // code -1.
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        process.setProcessEnvironment(env);
        // The arguments go to the program as a list, without a shell, so spaces, commas and
        // Chinese characters in paths need no quoting.
        process.start(program, arguments);
        Run result;
        // The limit is five minutes a run. waitForFinished() also returns false for a program that
        // could not be started, so one test covers both cases.
        if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit)
            return result;
        result.code = process.exitCode();
        result.lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
        // The newline after the last line leaves an empty piece: "a\nb\n" splits into "a", "b" and
        // "". Without this step each count of lines would be one too high.
        result.lines.removeAll(QString());
        result.errors = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    // A fresh output folder, not made yet.
    QString freshOutput(const QString& name) { return outputs + u'/' + name + u"/photos"_s; }

    // Gives an empty list for a folder that does not exist, so cases that must make nothing can be
    // compared without first asking whether the folder is there. The order by name makes the lists
    // comparable as they stand.
    QStringList photosIn(const QString& folder) const {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }

private slots:
    void initTestCase();
    // Qt Test calls a slot ending in _data first and then runs the slot of the same name once for
    // each row it added.
    void exitCodes_data();
    void exitCodes();
    void photoIsTheSizesPictureOnItsColour();
    void exifOrientationIsApplied();
    void rosterNamesThePhotos_data();
    void rosterNamesThePhotos();
    void existingPhotoIsKeptWithoutForce();
    void settingsGiveWhatIsNotGiven();
    void checkLinesAreTheDocumentsBands_data();
    void checkLinesAreTheDocumentsBands();
};

void TestPhotoCommandLine::initTestCase() {
    // All paths below are built on this folder, so nothing may go on when it could not be made. It
    // is deleted together with the test object.
    QVERIFY(root.isValid());
    // The program, its modules and their models in a folder of their own, with its own
    // settings file: a program finds them beside itself.
    const QString folder = root.filePath(u"程序"_s);
    QVERIFY(QDir().mkpath(folder));
    program = folder + u"/lanye-camera"_s;
    // A copy rather than a link: on Linux a program that asks for its own path gets the resolved
    // one, and a link would lead it back to the build folder and the settings there.
    QVERIFY(QFile::copy(QStringLiteral(LANYE_EXECUTABLE), program));
    const QString built = QFileInfo(QStringLiteral(LANYE_EXECUTABLE)).path();
    for (const QString& name : {u"liblanye-face.so"_s, u"liblanye-segment.so"_s, u"models"_s})
        QVERIFY(QFile::link(built + u'/' + name, folder + u'/' + name));
    // The starting state the other tests count on: a free cut, so that a run without --size is a
    // usage error, and no print sheet, so that no second file turns up beside a photo.
    writeSettings("[Config]\nPhotoSize=free\nPrintSheet=0\n");

    pictures = root.filePath(u"pictures"_s);
    outputs = root.filePath(u"outputs"_s);
    QVERIFY(QDir().mkpath(pictures));
    QVERIFY(QDir().mkpath(outputs));
    const QByteArray portrait = fileBytes(QStringLiteral(PORTRAIT_FIXTURE));
    // fileBytes() reports a failure only as empty bytes. Stopping here keeps the pictures derived
    // from the portrait from being made out of nothing.
    QVERIFY(!portrait.isEmpty());
    QVERIFY(writeBytes(picture(u"portrait.jpg"_s), portrait));
    QVERIFY(writeBytes(picture(u"zhang_san.jpg"_s), portrait));
    QVERIFY(writeBytes(picture(u"beach.jpg"_s), fileBytes(QStringLiteral(BEACH_FIXTURE))));
    // No face: noise.
    QImage noise(320, 240, QImage::Format_RGB32);
    // The alpha byte is forced to ff, so a random 0x00123456 becomes the opaque 0xff123456.
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, QRandomGenerator::global()->generate() | 0xff000000);
    QVERIFY(noise.save(picture(u"noise.png"_s)));
    // Unreadable: the portrait cut short, and text under a picture's name.
    QVERIFY(writeBytes(picture(u"broken.jpg"_s), portrait.left(portrait.size() / 3)));
    QVERIFY(writeBytes(picture(u"text.bmp"_s), "not a picture"));
    // 8193 is one more than 8192 on each side; the row "past the bitmap bound" expects this
    // picture to be refused.
    QVERIFY(writeBytes(picture(u"huge.png"_s), pngHeader(8193, 8193)));
    // The portrait stored turned a quarter anticlockwise, with and without the tag that
    // turns it back.
    QByteArray turned;
    // The JPEG is encoded once, into memory, and its bytes are used for both files. The two then
    // differ by the tag alone and not by a second encoding.
    QBuffer buffer(&turned);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(QImage(QStringLiteral(PORTRAIT_FIXTURE))
                .transformed(QTransform().rotate(-90))
                .save(&buffer, "JPEG", 90));
    // Orientation 6 in EXIF asks for a quarter turn clockwise on display, which undoes the
    // rotate(-90) above.
    QVERIFY(writeBytes(picture(u"turned-tagged.jpg"_s), withOrientation(turned, 6)));
    QVERIFY(writeBytes(picture(u"turned-untagged.jpg"_s), turned));
    // Folders of pictures: faces only, and one bad picture among them.
    for (const QString& name : {u"good"_s, u"mixed"_s})
        QVERIFY(QDir().mkpath(picture(name)));
    // The upper-case b.JPG checks that a folder's pictures are found whatever the case of their
    // extension.
    for (const QString& name :
         {u"good/a.jpg"_s, u"good/b.JPG"_s, u"mixed/a.jpg"_s, u"mixed/c.jpg"_s})
        QVERIFY(writeBytes(picture(name), portrait));
    // By name the bad picture comes between a.jpg and c.jpg, so a photo of c shows that the run
    // went on after the failure.
    QVERIFY(writeBytes(picture(u"mixed/b.png"_s), fileBytes(picture(u"noise.png"_s))));
    // The good folder is expected to give two lines, so this file must be passed over in silence
    // and not reported as a bad picture.
    QVERIFY(writeBytes(picture(u"good/notes.txt"_s), "not a picture"));
}

// The astronaut's hair reaches almost to the picture's top, so her one-inch photo's crown is
// nearer its top than the rule allows: her photos are made and a check fails, so a run of
// only her ends with 3. The beach portrait's one-inch photo meets every check.
void TestPhotoCommandLine::exitCodes_data() {
    QTest::addColumn<QStringList>("arguments"); // %P a picture, %O the run's own output
    // As the rows show, 0 means that each check passed, 1 that a picture gave no photo, 2 a usage
    // error and 3 that photos were made but a check failed. When both 1 and 3 apply, 1 wins: the
    // mixed folder holds two portraits that would give 3 by themselves.
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QStringList>("photos");
    // Size, background, type and limit are all given, so these rows do not depend on the settings
    // file.
    const QStringList common{u"--size"_s, u"1inch"_s, u"--background"_s, u"original"_s,
                             u"--type"_s, u"jpg"_s,   u"--max-kb"_s,     u"0"_s};
    // The row's own arguments come after the common ones. A usage row can thus repeat an option,
    // as with "--background green" after "--background original", and the bad later value must
    // still be noticed.
    auto photo = [&](QStringList arguments) {
        return QStringList{u"--photo"_s} + common + arguments;
    };
    QTest::newRow("a good folder") << photo({u"%P/good"_s, u"--output"_s, u"%O"_s}) << 3 << 2
                                   << QStringList{u"a.JPG"_s, u"b.JPG"_s};
    // The output names a file here, and its lower-case extension is kept. Photos put into a folder
    // are named after their picture with the type in capitals, such as a.JPG.
    QTest::newRow("every check passed") << photo({u"%P/beach.jpg"_s, u"--output"_s, u"%O/id.jpg"_s})
                                        << 0 << 1 << QStringList{u"id.jpg"_s};
    QTest::newRow("one bad picture among good ones")
        << photo({u"%P/mixed"_s, u"--output"_s, u"%O"_s}) << 1 << 3
        << QStringList{u"a.JPG"_s, u"c.JPG"_s};
    QTest::newRow("several pictures")
        << photo({u"%P/portrait.jpg"_s, u"%P/zhang_san.jpg"_s, u"--output"_s, u"%O"_s}) << 3 << 2
        << QStringList{u"portrait.JPG"_s, u"zhang_san.JPG"_s};
    QTest::newRow("one picture, a file named")
        << photo({u"%P/portrait.jpg"_s, u"--output"_s, u"%O/id.jpg"_s}) << 3 << 1
        << QStringList{u"id.jpg"_s};
    // The slash at the end makes the output a folder even for a single picture. The photo and its
    // sheet are two files but share one line, as lines are counted by picture.
    QTest::newRow("a bitmap with its sheet")
        << QStringList{u"--photo"_s, u"--size"_s,          u"idcard"_s,   u"--type"_s, u"bmp"_s,
                       u"--sheet"_s, u"%P/portrait.jpg"_s, u"--output"_s, u"%O/"_s}
        << 3 << 1 << QStringList{u"portrait.BMP"_s, u"portrait_排版.BMP"_s};
    QTest::newRow("no face") << photo({u"%P/noise.png"_s, u"--output"_s, u"%O/x.jpg"_s}) << 1 << 1
                             << QStringList{};
    QTest::newRow("cut short") << photo({u"%P/broken.jpg"_s, u"--output"_s, u"%O/x.jpg"_s}) << 1
                               << 1 << QStringList{};
    QTest::newRow("not a picture")
        << photo({u"%P/text.bmp"_s, u"--output"_s, u"%O/x.jpg"_s}) << 1 << 1 << QStringList{};
    QTest::newRow("past the bitmap bound")
        << photo({u"%P/huge.png"_s, u"--output"_s, u"%O/x.jpg"_s}) << 1 << 1 << QStringList{};
    QTest::newRow("missing") << photo({u"%P/nobody.jpg"_s, u"--output"_s, u"%O/x.jpg"_s}) << 1 << 1
                             << QStringList{};
    // The photo is refused with 1 and no file is left, rather than written above the limit.
    QTest::newRow("a limit no quality meets")
        << QStringList{u"--photo"_s,  u"--size"_s,  u"1inch"_s, u"--max-kb"_s,
                       u"1"_s,        u"--type"_s,  u"jpg"_s,   u"%P/portrait.jpg"_s,
                       u"--output"_s, u"%O/x.jpg"_s}
        << 1 << 1 << QStringList{};
    QTest::newRow("--check") << photo({u"%P/good"_s, u"--check"_s, u"--output"_s, u"%O"_s}) << 3
                             << 2 << QStringList{};
    // With --check the output may be left out; without it the same omission is a usage error, as
    // the second usage row shows.
    QTest::newRow("--check, no face")
        << photo({u"%P/noise.png"_s, u"--check"_s}) << 1 << 1 << QStringList{};
    // Usage errors: nothing is made.
    const QStringList usage[] = {
        photo({u"--output"_s, u"%O"_s}),
        photo({u"%P/portrait.jpg"_s}),
        {u"--photo"_s, u"%P/portrait.jpg"_s, u"--output"_s, u"%O/x.jpg"_s}, // settings: free cut
        {u"--photo"_s, u"--size"_s, u"free"_s, u"%P/portrait.jpg"_s, u"--output"_s, u"%O/x.jpg"_s},
        {u"--photo"_s, u"--size"_s, u"3inch"_s, u"%P/portrait.jpg"_s, u"--output"_s, u"%O/x.jpg"_s},
        photo({u"--background"_s, u"green"_s, u"%P/portrait.jpg"_s, u"--output"_s, u"%O/x.jpg"_s}),
        photo({u"--background"_s, u"#12345"_s, u"%P/portrait.jpg"_s, u"--output"_s, u"%O/x.jpg"_s}),
        photo({u"--type"_s, u"gif"_s, u"%P/portrait.jpg"_s, u"--output"_s, u"%O/x.jpg"_s}),
        photo({u"--max-kb"_s, u"lots"_s, u"%P/portrait.jpg"_s, u"--output"_s, u"%O/x.jpg"_s}),
        photo({u"--roster"_s, u"%P/nowhere.csv"_s, u"%P/portrait.jpg"_s, u"--output"_s,
               u"%O/x.jpg"_s}),
        photo({u"%P/good"_s, u"--output"_s, u"%P/portrait.jpg"_s}), // several into a file
        photo({u"%P/good/notes.txt"_s, u"%P/noise.png"_s, u"--output"_s, u"%O"_s, u"--size"_s}),
        {u"--size"_s, u"1inch"_s, u"--output"_s, u"%O"_s}, // no --photo
    };
    // The tag is the arguments without the first one, usually --photo. It still holds %P and %O as
    // written, which matters where exitCodes() builds a folder name from it.
    for (const QStringList& arguments : usage)
        QTest::newRow(qPrintable(u"usage: "_s + arguments.mid(1).join(u' ')))
            << arguments << 2 << 0 << QStringList{};
}

void TestPhotoCommandLine::exitCodes() {
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(int, lines);
    QFETCH(QStringList, photos);
    const QString output =
        freshOutput(QString::fromLatin1(QTest::currentDataTag()).replace(u'/', u'_'));
    // %P has to be replaced before %O. The output folder of a usage row is named after its tag and
    // can itself contain "%P"; in the other order that part of the name would be expanded into a
    // path.
    for (QString& argument : arguments)
        argument.replace(u"%P"_s, pictures).replace(u"%O"_s, output);
    const Run result = run(arguments);
    // QVERIFY2 is used for the sake of its message: a wrong code is shown with what the program
    // wrote on standard error.
    QVERIFY2(result.code == code, qPrintable(result.errors));
    QCOMPARE(result.lines.size(), lines);
    for (const QString& line : result.lines) {
        const QStringList fields = line.split(u'\t');
        QVERIFY(fields.size() >= 2);
        // A photo's line names it; a picture without one says '-' and why, on standard error.
        if (fields[1] == u"-")
            QVERIFY2(arguments.contains(u"--check"_s) || result.errors.contains(fields[0]),
                     qPrintable(result.errors));
        else
            QVERIFY(QFileInfo::exists(fields[1]));
    }
    // The whole list is compared, so a leftover or half-made file fails the case just as a missing
    // photo does.
    QCOMPARE(photosIn(output), photos);
    if (code == 2)
        QVERIFY2(result.errors.startsWith(u"lanye-camera: "_s), qPrintable(result.errors));
}

void TestPhotoCommandLine::photoIsTheSizesPictureOnItsColour() {
    const QString output = freshOutput(u"colour"_s);
    const Run result = run({u"--photo"_s, picture(u"portrait.jpg"_s), u"--size"_s, u"idcard"_s,
                            u"--background"_s, u"#00ff00"_s, u"--type"_s, u"jpg"_s, u"--max-kb"_s,
                            u"30"_s, u"--output"_s, output + u"/id"_s});
    QCOMPARE(result.code, 3);
    const QString photoName = output + u"/id.JPG"_s;
    // Only the first two fields are really tested, since the rest is taken from the line itself.
    // The comparison also demands exactly one line, and value(0) gives an empty string when there
    // is none.
    QCOMPARE(result.lines, QStringList{picture(u"portrait.jpg"_s) + u'\t' + photoName + u'\t' +
                                       result.lines.value(0).section(u'\t', 2)});
    const QImage photo(photoName);
    QCOMPARE(photo.size(), QSize(358, 441));
    // The image keeps whole dots per metre, so the way back needs rounding: 13780 * 0.0254 is
    // 350.012, which gives 350.
    QCOMPARE(qRound(photo.dotsPerMeterX() * 0.0254), 350);
    // The limit of 30 KB is counted in thousands: 30000 bytes, not 30 * 1024 = 30720.
    QVERIFY(QFileInfo(photoName).size() <= 30000);
    // The top corners are the colour, the face is not.
    for (const QPoint& corner : {QPoint(2, 2), QPoint(355, 2)}) {
        // The bounds leave room for JPEG losses, which keep a plain #00ff00 from coming back
        // exactly.
        const QColor colour = photo.pixelColor(corner);
        QVERIFY2(colour.green() > 230 && colour.red() < 30 && colour.blue() < 30,
                 qPrintable(colour.name()));
    }
    // The middle column of the 358 pixels, at the height of the face. A fill that had run over the
    // person would be close to 255 here.
    QVERIFY(photo.pixelColor(179, 200).green() < 200);
}

// Without its tag the turned portrait shows no upright face; with it, the same photo as the
// upright picture's, within the JPEG's losses.
void TestPhotoCommandLine::exifOrientationIsApplied() {
    const QString output = freshOutput(u"exif"_s);
    // Bitmaps keep the photos' pixels exactly, so the comparison below sees no losses from the
    // output format.
    const QStringList common{u"--size"_s, u"1inch"_s, u"--background"_s, u"original"_s,
                             u"--type"_s, u"bmp"_s,   u"--output"_s,     output + u"/"_s};
    const Run untagged = run(QStringList{u"--photo"_s, picture(u"turned-untagged.jpg"_s)} + common);
    QCOMPARE(untagged.code, 1);
    QVERIFY(untagged.errors.contains(u"no face"_s));
    const Run tagged = run(QStringList{u"--photo"_s, picture(u"turned-tagged.jpg"_s)} + common);
    QCOMPARE(tagged.code, 3);
    const Run upright = run(QStringList{u"--photo"_s, picture(u"portrait.jpg"_s)} + common);
    QCOMPARE(upright.code, 3);
    const QImage turned(output + u"/turned-tagged.BMP"_s);
    const QImage straight(output + u"/portrait.BMP"_s);
    // An image that failed to load has no size, so this also proves that the photo was read. Equal
    // sizes are needed before the loop reads the same x and y from both.
    QCOMPARE(turned.size(), QSize(295, 413));
    QCOMPARE(straight.size(), turned.size());
    qint64 difference = 0;
    for (int y = 0; y < turned.height(); ++y)
        for (int x = 0; x < turned.width(); ++x)
            difference += qAbs(qGray(turned.pixel(x, y)) - qGray(straight.pixel(x, y)));
    // The mean grey difference a pixel. Over 295 * 413 = 121835 pixels the sum must stay below
    // 1462020; absolute values keep brighter and darker spots from cancelling out.
    const double mean = double(difference) / (turned.width() * turned.height());
    QVERIFY2(mean < 12, qPrintable(QString::number(mean)));
}

void TestPhotoCommandLine::rosterNamesThePhotos_data() {
    // No option tells the program the roster's encoding, so it has to find it out from the file in
    // both rows.
    QTest::addColumn<QByteArray>("encoding");
    QTest::newRow("UTF-8") << QByteArray("UTF-8");
    QTest::newRow("GB18030") << QByteArray("GB18030");
}

// A row names a picture by its path as given or its file name; the picture the roster leaves
// out keeps its own name; a row whose picture is missing is said and fails the run.
void TestPhotoCommandLine::rosterNamesThePhotos() {
    QFETCH(QByteArray, encoding);
    const QString output = freshOutput(u"roster-"_s + QString::fromLatin1(encoding));
    // The first row gives the full path, the second only a file name, with a quoted name whose
    // comma must not split the field.
    const QString roster = u"file,name\n%1,张三\nb.JPG,\"李四, 二班\"\nghost.jpg,王五\n"_s.arg(
        picture(u"good/a.jpg"_s));
    QStringEncoder encode(encoding.constData());
    // An encoder is not valid when this Qt knows no encoding of that name; the roster would then
    // be useless.
    QVERIFY(encode.isValid());
    // The roster lies beside the photos folder and not in it, or photosIn() would list it among
    // the photos.
    const QString rosterFile = output + u".csv"_s;
    QVERIFY(QDir().mkpath(QFileInfo(rosterFile).path()));
    QVERIFY(writeBytes(rosterFile, encode(roster)));
    const Run result =
        run({u"--photo"_s, picture(u"good"_s), picture(u"portrait.jpg"_s), u"--size"_s, u"1inch"_s,
             u"--type"_s, u"jpg"_s, u"--roster"_s, rosterFile, u"--output"_s, output});
    QCOMPARE(result.code, 1);
    QCOMPARE(photosIn(output),
             (QStringList{u"portrait.JPG"_s, u"张三.JPG"_s, u"李四, 二班.JPG"_s}));
    QVERIFY2(result.errors.contains(u"ghost.jpg"_s) && result.errors.contains(u"王五"_s),
             qPrintable(result.errors));
    QCOMPARE(result.lines.size(), 3);
    // The folder was given before the single portrait, so its a.jpg has the first line.
    QCOMPARE(result.lines[0].section(u'\t', 1, 1), output + u"/张三.JPG"_s);
}

void TestPhotoCommandLine::existingPhotoIsKeptWithoutForce() {
    const QString output = freshOutput(u"existing"_s);
    QVERIFY(QDir().mkpath(output));
    QVERIFY(writeBytes(output + u"/a.JPG"_s, "the user's own"));
    const QStringList arguments{u"--photo"_s, picture(u"good"_s), u"--size"_s,   u"1inch"_s,
                                u"--type"_s,  u"jpg"_s,           u"--output"_s, output};
    const Run kept = run(arguments);
    QCOMPARE(kept.code, 1);
    QVERIFY(kept.errors.contains(u"a.JPG"_s));
    QCOMPARE(fileBytes(output + u"/a.JPG"_s), QByteArray("the user's own"));
    // The refusal concerns one picture only: b.JPG was made although a.JPG was in the way.
    QCOMPARE(photosIn(output), (QStringList{u"a.JPG"_s, u"b.JPG"_s}));
    // b.JPG is there now too: with --force both are made anew.
    const Run forced = run(arguments + QStringList{u"--force"_s});
    QCOMPARE(forced.code, 3);
    // The size shows that the text standing in the file before has given way to a real photo.
    QCOMPARE(QImage(output + u"/a.JPG"_s).size(), QSize(295, 413));
    QCOMPARE(photosIn(output), (QStringList{u"a.JPG"_s, u"b.JPG"_s}));
}

// What the command line leaves out, the settings give; the settings file is only read.
void TestPhotoCommandLine::settingsGiveWhatIsNotGiven() {
    const QByteArray config("[Config]\nPhotoSize=passport\nPhotoType=BMP\nPrintSheet=1\n"
                            "PhotoBackground=original\nMaxFileKB=0\n");
    writeSettings(config);
    const QString output = freshOutput(u"settings"_s);
    const Run result =
        run({u"--photo"_s, picture(u"portrait.jpg"_s), u"--output"_s, output + u"/"_s});
    // The usual settings come back before the first comparison. A failed QCOMPARE leaves the
    // function at once, and later tests would otherwise run with the passport settings.
    writeSettings("[Config]\nPhotoSize=free\nPrintSheet=0\n");
    QCOMPARE(result.code, 3);
    QCOMPARE(photosIn(output), (QStringList{u"portrait.BMP"_s, u"portrait_排版.BMP"_s}));
    QCOMPARE(QImage(output + u"/portrait.BMP"_s).size(), QSize(390, 567));
    // The pattern with the leading dot and the Hidden flag also catch a temporary or lock file
    // left beside the settings.
    QCOMPARE(QDir(QFileInfo(program).path())
                 .entryList({u"config.ini*"_s, u".config.ini*"_s}, QDir::Files | QDir::Hidden),
             QStringList{u"config.ini"_s});
}

// Each document's bands, in order, as name=value:ok|fail, the pose last.
void TestPhotoCommandLine::checkLinesAreTheDocumentsBands_data() {
    QTest::addColumn<QString>("size");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("1inch") << u"1inch"_s
                           << QStringList{u"头部高度"_s, u"头顶距离"_s, u"头部姿态"_s};
    QTest::newRow("idcard") << u"idcard"_s
                            << QStringList{u"头顶距离"_s, u"脸宽"_s, u"眼睛位置"_s, u"头部姿态"_s};
    QTest::newRow("passport") << u"passport"_s
                              << QStringList{u"头部高度"_s, u"头顶距离"_s, u"脸宽"_s, u"下巴距离"_s,
                                             u"头部姿态"_s};
    QTest::newRow("us") << u"us"_s << QStringList{u"头部高度"_s, u"眼睛位置"_s, u"头部姿态"_s};
}

void TestPhotoCommandLine::checkLinesAreTheDocumentsBands() {
    QFETCH(QString, size);
    QFETCH(QStringList, names);
    const Run result =
        run({u"--photo"_s, picture(u"portrait.jpg"_s), u"--size"_s, size, u"--check"_s});
    QCOMPARE(result.code, 3);
    QCOMPARE(result.lines.size(), 1);
    const QStringList fields = result.lines[0].split(u'\t');
    QCOMPARE(fields.mid(0, 2), (QStringList{picture(u"portrait.jpg"_s), u"-"_s}));
    // A value is a number, with up to two more after slashes: both "270:ok" and
    // "1.5/-2.0/0.3:fail" fit after the equals sign.
    const QRegularExpression check(
        u"^([^=]+)=(-?\\d+(?:\\.\\d)?(?:/-?\\d+\\.\\d){0,2}):(ok|fail)$"_s);
    QStringList seen;
    for (const QString& field : fields.mid(2)) {
        const QRegularExpressionMatch match = check.match(field);
        QVERIFY2(match.hasMatch(), qPrintable(field));
        seen << match.captured(1);
    }
    QCOMPARE(seen, names);
    // The head's height in a one-inch photo meets its 62 to 70 % of 413 pixels.
    if (size == u"1inch") {
        // From "头部高度=270:ok" the first section leaves "270:ok" and the second "270". 62 % of 413
        // is 256.06 and 70 % is 289.1, hence the bounds 256 and 290.
        const int height = fields[2].section(u'=', 1).section(u':', 0, 0).toInt();
        QVERIFY2(height >= 256 && height <= 290, qPrintable(fields[2]));
        QVERIFY(fields[2].endsWith(u":ok"_s));
    }
}

// The test makes no window itself, so an application object without a GUI is enough and no display
// is needed.
QTEST_GUILESS_MAIN(TestPhotoCommandLine)
#include "tst_photo_command_line.moc"
