/*
 * Starts this same program again as child processes, some running the real program and some a bare
 * floor, and compares the medians of what they report. Run prepares the media, adds the figures
 * and then goes through the comparisons until one fails. A figure is known by its index, which has
 * to exist before a child that feeds it is run. RunChild reads "key value" lines from the child's
 * output and sorts them into the program or floor samples, and Table turns those into Markdown.
 */
#include "Benchmark.h"

#include "GstHandles.h"
#include "Measure.h"
#include "Sources.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The first value of "key: value" or "key=value" lines in a system file (read whole: the
// files of /proc tell no size).
QString SystemFileValue(const QString& fileName, const QString& key) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // The lazy group leaves a closing quote outside the value: PRETTY_NAME="Some System" gives
    // Some System, and "MemTotal:   16384000 kB" gives "16384000 kB". The key is escaped so that
    // its characters are matched literally.
    const QRegularExpression line(
        QStringLiteral("^%1\\s*[:=]\\s*\"?(.*?)\"?$").arg(QRegularExpression::escape(key)));
    for (const QByteArray& text : file.readAll().split('\n')) {
        const auto match = line.match(QString::fromUtf8(text).trimmed());
        if (match.hasMatch())
            return match.captured(1);
    }
    return {};
}

QString Amount(double value, const QString& unit) {
    if (unit == QLatin1String("s"))
        return QString::number(value, 'f', 3) + QStringLiteral(" s");
    if (unit.isEmpty())
        return QString::number(value, 'f', 1);
    return QString::number(value, 'f', 1) + QLatin1Char(' ') + unit;
}

} // namespace

double Median(QList<double> values) {
    // No samples count as 0, which Table takes as a missing floor.
    if (values.isEmpty())
        return 0;
    // The list was passed by value, so sorting leaves the caller's samples in their order. An even
    // count takes the mean of the middle two: 1, 2, 3, 10 gives 2.5.
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

TBenchmark::TBenchmark(const TBenchPlan& plan)
    : FPlan(plan), FEnvironment(QProcessEnvironment::systemEnvironment()) {
    // The children's snapshot files, and GStreamer's plugin registry, which is made once
    // here and then shared by every child.
    const QString cache = FWork.filePath(QStringLiteral("cache"));
    FEnvironment.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    // FEnvironment is a copy and reaches only the children, so this process needs the variable as
    // well, and before gst_init, which looks up the registry's place.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    // A platform chosen by the caller is kept; otherwise the windows are drawn off screen and no
    // display is needed.
    if (!FEnvironment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        FEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    gst_init(nullptr, nullptr);
}

// Returns an index rather than a pointer, since a later append may move the figures in memory; as
// they are only appended, the index stays right. The scale turns a child's number into the shown
// unit, such as 1000 from seconds to ms. A target of 0 means the ratio is not judged.
int TBenchmark::AddFigure(const QString& name, const QString& unit, double scale, double target,
                          const QString& note) {
    TFigure figure;
    figure.Name = name;
    figure.Unit = unit;
    figure.Scale = scale;
    figure.Target = target;
    figure.Note = note;
    FFigures.append(figure);
    return int(FFigures.size()) - 1;
}

bool TBenchmark::Run() {
    const QString media = FWork.filePath(QStringLiteral("media"));
    // Long enough for a preview child's start, its wait for a frame (with the head guide, also
    // for the face detector to be built) and its measured time.
    if (!QDir().mkpath(media) || !PrepareBenchMedia(media, FPlan.PreviewSeconds + 20))
        return false;
    // Every child started from here on gets the media folder through its environment.
    FEnvironment.insert(QString::fromLatin1(MediaFolderVariable), media);

    const QString raw640Label = FindBenchSource(QStringLiteral("raw640"))->Label;
    const QString mjpegLabel = FindBenchSource(QStringLiteral("mjpeg720"))->Label;
    const QString seconds = QString::number(FPlan.PreviewSeconds);
    const QString previewCost = QStringLiteral("preview cost, %1 at 30 frames/s (CPU in %2 s)");
    const QString framesShown = QStringLiteral("frames shown a second, %1");
    const QString memory = QStringLiteral("memory, %1 preview (peak resident)");
    const int previewRaw =
        AddFigure(previewCost.arg(raw640Label, seconds), QStringLiteral("s"), 1, 1.05);
    const int previewJpeg =
        AddFigure(previewCost.arg(mjpegLabel, seconds), QStringLiteral("s"), 1, 1.05);
    const int framesRaw = AddFigure(framesShown.arg(raw640Label), QString(), 1, 0);
    const int framesJpeg = AddFigure(framesShown.arg(mjpegLabel), QString(), 1, 0);
    // With 66 ms between shown frames, a stream of 30 frames/s shows every second one, so 15.
    // Table accepts 2 % either way, 14.7 to 15.3, and compares the program's own median, not a
    // ratio.
    FFigures[framesRaw].Expected = FFigures[framesJpeg].Expected = 15;
    const int startup =
        AddFigure(QStringLiteral("start-up until the first frame is painted, %1").arg(raw640Label),
                  QStringLiteral("ms"), 1000, 1.2);
    const int snapshotSmall =
        AddFigure(QStringLiteral("snapshot until the cut dialog shows it, 640 x 480"),
                  QStringLiteral("ms"), 1000, 2);
    const int snapshotLarge =
        AddFigure(QStringLiteral("snapshot until the cut dialog shows it, 1920 x 1080"),
                  QStringLiteral("ms"), 1000, 1.5);
    const int cut = AddFigure(QStringLiteral("cut and save until both files are written (floor: "
                                             "the same two files, the photo synced)"),
                              QStringLiteral("ms"), 1000, 1.3);
    // The scale takes the reported value as KiB: 204800 is shown as 200.0 MiB.
    const int memoryRaw =
        AddFigure(memory.arg(raw640Label), QStringLiteral("MiB"), 1 / 1024.0, 1.1);
    const int memoryJpeg =
        AddFigure(memory.arg(mjpegLabel), QStringLiteral("MiB"), 1 / 1024.0, 1.1);
    const QString windowless =
        QStringLiteral("Peak resident memory of the preview, the program / the windowless floor");
    // Figures that share a note are gathered under it below the table, so the source's label is
    // enough for a name.
    const int windowlessRaw =
        AddFigure(raw640Label, QStringLiteral("MiB"), 1 / 1024.0, 0, windowless);
    const int windowlessJpeg =
        AddFigure(mjpegLabel, QStringLiteral("MiB"), 1 / 1024.0, 0, windowless);
    const QString windowCost =
        QStringLiteral("CPU of the preview, the program / the windowed floor");
    const int windowCostRaw = AddFigure(raw640Label, QStringLiteral("s"), 1, 0, windowCost);
    const int windowCostJpeg = AddFigure(mjpegLabel, QStringLiteral("s"), 1, 0, windowCost);
    // Photos at the camera's resolution: its full frame streams.
    const QString fullHdLabel = FindBenchSource(QStringLiteral("mjpeg1080"))->Label;
    const QString fullFrame = QStringLiteral(", photos at the camera's resolution");
    // A target under 1 is met only when the program uses at most 80 % of its floor's CPU.
    const int previewFull = AddFigure(previewCost.arg(fullHdLabel + fullFrame, seconds) +
                                          QStringLiteral(", / today's floor"),
                                      QStringLiteral("s"), 1, 0.8);
    const int previewLimit =
        AddFigure(previewCost.arg(fullHdLabel + fullFrame, seconds) +
                      QStringLiteral(", / every shown frame decoded at the preview's scale"),
                  QStringLiteral("s"), 1, 1.2);
    const int memoryFull =
        AddFigure(memory.arg(fullHdLabel + fullFrame), QStringLiteral("MiB"), 1 / 1024.0, 1.15);
    const int snapshotFull = AddFigure(
        QStringLiteral("snapshot until the cut dialog shows it, %1%2").arg(fullHdLabel, fullFrame),
        QStringLiteral("ms"), 1000, 1.5);
    // Neither side is the program here: the TurboJPEG child fills the program's place and the
    // avdec_mjpeg child the floor's.
    const int decoders = AddFigure(
        fullHdLabel, QStringLiteral("s"), 1, 0,
        QStringLiteral("CPU of the preview's JPEG decode at its scale (1/2), straight to 32-bit "
                       "RGB, no window, TurboJPEG / avdec_mjpeg with lowres"));
    const int startupMemory = AddFigure(
        raw640Label, QStringLiteral("MiB"), 1 / 1024.0, 0,
        QStringLiteral("Peak resident memory at the first painted frame, the program / a bare Qt "
                       "window showing the bare pipeline's frame"));

    // One report may feed several figures: the program's cpu is held against both the windowless
    // and the windowed floor. The memory row of the table takes its floor from the windowed child,
    // while the windowless floor's memory goes to the note.
    const auto preview = [&](const QString& key, int cost, int frames, int memory,
                             int windowlessMemory, int windowedCost) {
        return Compare(key, FPlan.PreviewSeconds, FPlan.Runs,
                       {{QStringLiteral("preview-program"),
                         {{"cpu", {cost, true}},
                          {"cpu", {windowedCost, true}},
                          {"fps", {frames, true}},
                          {"rss", {memory, true}},
                          {"rss", {windowlessMemory, true}}}},
                        {QStringLiteral("preview-floor"),
                         {{"cpu", {cost, false}},
                          {"fps", {frames, false}},
                          {"rss", {windowlessMemory, false}}}},
                        {QStringLiteral("preview-window"),
                         {{"cpu", {windowedCost, false}}, {"rss", {memory, false}}}}});
    };
    // The preview-limit child has two roles, as the floor of the program's limit figure and as the
    // TurboJPEG side of the decoder figure. Its one cpu value is stored in both.
    const auto previewFullFrame = [&] {
        return Compare(QStringLiteral("mjpeg1080"), FPlan.PreviewSeconds, FPlan.Runs,
                       {{QStringLiteral("preview-program-full"),
                         {{"cpu", {previewFull, true}},
                          {"cpu", {previewLimit, true}},
                          {"rss", {memoryFull, true}}}},
                        {QStringLiteral("preview-floor"), {{"cpu", {previewFull, false}}}},
                        {QStringLiteral("preview-limit"),
                         {{"cpu", {previewLimit, false}}, {"cpu", {decoders, true}}}},
                        {QStringLiteral("preview-avdec"), {{"cpu", {decoders, false}}}},
                        {QStringLiteral("preview-window"), {{"rss", {memoryFull, false}}}}});
    };
    const QString raw640 = QStringLiteral("raw640");
    // The empty figure maps throw the warm-up's numbers away, so these runs only have to end well.
    // They come first, ahead of the start-up figures that a cold disk cache would slow.
    if (FPlan.WarmUp && !(RunChild(QStringLiteral("startup-program"), raw640, 0, {}) &&
                          RunChild(QStringLiteral("startup-floor"), raw640, 0, {})))
        return false;
    // The amount means seconds for the preview children and rounds for the snapshot children;
    // start-up needs none and runs twice as often. A child may report a key that its map lacks,
    // and RunChild passes over it. The && chain ends at the first comparison that fails, so the
    // order here is also the order of the work.
    return Compare(raw640, 0, FPlan.Runs * 2,
                   {{QStringLiteral("startup-program"),
                     {{"startup", {startup, true}}, {"rss", {startupMemory, true}}}},
                    {QStringLiteral("startup-floor"),
                     {{"startup", {startup, false}}, {"rss", {startupMemory, false}}}}}) &&
           preview(raw640, previewRaw, framesRaw, memoryRaw, windowlessRaw, windowCostRaw) &&
           preview(QStringLiteral("mjpeg720"), previewJpeg, framesJpeg, memoryJpeg, windowlessJpeg,
                   windowCostJpeg) &&
           Compare(raw640, FPlan.Rounds, FPlan.Runs,
                   {{QStringLiteral("snapshot-program"),
                     {{"snapshot", {snapshotSmall, true}}, {"cut", {cut, true}}}},
                    {QStringLiteral("snapshot-floor"),
                     {{"snapshot", {snapshotSmall, false}}, {"cut", {cut, false}}}}}) &&
           Compare(QStringLiteral("raw1080"), FPlan.Rounds, FPlan.Runs,
                   {{QStringLiteral("snapshot-program"), {{"snapshot", {snapshotLarge, true}}}},
                    {QStringLiteral("snapshot-floor"), {{"snapshot", {snapshotLarge, false}}}}}) &&
           previewFullFrame() &&
           Compare(QStringLiteral("mjpeg1080"), FPlan.Rounds, FPlan.Runs,
                   {{QStringLiteral("snapshot-program-full"), {{"snapshot", {snapshotFull, true}}}},
                    {QStringLiteral("snapshot-floor"), {{"snapshot", {snapshotFull, false}}}}}) &&
           CompareFaces() && CompareSegmentation() && CompareGuide() && CompareBackgrounds();
}

bool TBenchmark::Compare(const QString& sourceKey, double amount, int runs,
                         const QList<TChild>& children) {
    // The children take turns within a run instead of each doing all its runs in a row, so a
    // machine that slows down over time weighs on program and floor alike.
    for (int run = 0; run < runs; ++run) {
        std::fprintf(stderr, "%s %s: run %d of %d\n",
                     qPrintable(children.first().Mode.section(QLatin1Char('-'), 0, 0)),
                     qPrintable(sourceKey), run + 1, runs);
        for (const TChild& child : children)
            if (!RunChild(child.Mode, sourceKey, amount, child.Figures))
                return false;
    }
    return true;
}

bool TBenchmark::RunChild(const QString& mode, const QString& sourceKey, double amount,
                          const TFigureMap& figures) {
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({mode, sourceKey, QString::number(amount)});
    // A fresh copy for each child, since the spawn time differs. Fixed notation with six decimals
    // keeps the microseconds; the default six significant digits would turn 123456.789 into
    // 123457.
    QProcessEnvironment environment = FEnvironment;
    environment.insert(QString::fromLatin1(SpawnTimeVariable),
                       QString::number(MonotonicSeconds(), 'f', 6));
    child.setProcessEnvironment(environment);
    child.start();
    // In milliseconds, two minutes on top of the amount: 10 gives 130000. Where the amount counts
    // rounds, this allows one more second for each.
    const int timeout = int(amount + 120) * 1000;
    const bool finished = child.waitForFinished(timeout);
    if (!finished)
        child.kill();
    // After a kill this waits for the process to end, so that its output and exit status can be
    // read; for a child that has already finished it returns at once.
    child.waitForFinished();

    QSet<QByteArray> reported;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        // Only lines of exactly two fields with a number second are taken, so other output of the
        // child does no harm. A child that prints a key once a round adds one sample for each
        // line.
        const QList<QByteArray> fields = line.simplified().split(' ');
        bool isNumber = false;
        const double value = fields.size() == 2 ? fields[1].toDouble(&isNumber) : 0;
        if (!isNumber || !figures.contains(fields[0]))
            continue;
        // Entries with the same key lie next to each other, so this walk from the first one gives
        // the value to every figure waiting for it. A line "cpu 1.5" can thus land in two figures.
        for (auto slot = figures.constFind(fields[0]);
             slot != figures.constEnd() && slot.key() == fields[0]; ++slot) {
            TFigure& figure = FFigures[slot->Figure];
            (slot->Program ? figure.Program : figure.Floor).append(value * figure.Scale);
        }
        reported.insert(fields[0]);
    }
    // Compares distinct keys: each one expected has to be reported at least once, however many
    // figures it feeds or lines it fills.
    const bool complete = reported.size() == figures.uniqueKeys().size();
    if (finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && complete)
        return true;
    // The timeout is named first because a killed child usually lacks figures too, and that would
    // hide the real cause.
    std::fprintf(stderr, "%s %s failed (%s):\n%s\n", qPrintable(mode), qPrintable(sourceKey),
                 !finished   ? "did not finish in time"
                 : !complete ? "figures missing"
                             : "exit code not 0",
                 child.readAllStandardError().constData());
    return false;
}

QStringList TBenchmark::MachineLines() const {
    const QString cpu =
        SystemFileValue(QStringLiteral("/proc/cpuinfo"), QStringLiteral("model name"));
    // Only the number before the unit is converted: "16384000 kB" becomes 16384000, which divided
    // twice by 1024 is 15.6 and is printed as 16 GiB. A value that cannot be read ends up as 0.
    const double memoryKiB =
        SystemFileValue(QStringLiteral("/proc/meminfo"), QStringLiteral("MemTotal"))
            .section(QLatin1Char(' '), 0, 0)
            .toDouble();
    const QString system =
        SystemFileValue(QStringLiteral("/etc/os-release"), QStringLiteral("PRETTY_NAME"));
    // gst_version_string returns a newly allocated string, which the handle owns and frees.
    const TGString gstVersion(gst_version_string());
    const QString gst = QString::fromUtf8(gstVersion.get());
    return {
        QStringLiteral("Measured %1 on %2, %3 cores, %4 GiB of memory, %5; Qt %6, %7.")
            .arg(QDate::currentDate().toString(Qt::ISODate),
                 cpu.isEmpty() ? QStringLiteral("?") : cpu)
            .arg(QThread::idealThreadCount())
            .arg(memoryKiB / 1024 / 1024, 0, 'f', 0)
            .arg(system, QString::fromLatin1(qVersion()), gst),
        QStringLiteral("Qt platform \"%1\"; temporary files on %2. Median of %3 runs a figure "
                       "(%4 for start-up), program and floor processes in turn; %5 snapshots "
                       "a run.")
            .arg(FEnvironment.value(QStringLiteral("QT_QPA_PLATFORM")),
                 QString::fromUtf8(QStorageInfo(FWork.path()).fileSystemType()))
            .arg(FPlan.Runs)
            .arg(FPlan.Runs * 2)
            .arg(FPlan.Rounds),
    };
}

QString TBenchmark::Table() const {
    QStringList lines = MachineLines();
    lines << QString() << QStringLiteral("| figure | the program | its floor | ratio | target |")
          << QStringLiteral("|---|---:|---:|---:|---|");
    // The map sorts its keys, so this list keeps the notes in the order in which their figures
    // were added.
    QStringList noteNames;
    QMap<QString, QStringList> notes;
    for (const TFigure& figure : FFigures) {
        const double program = Median(figure.Program);
        const double floor = Median(figure.Floor);
        // A figure with a note gets no row in the table, and so no ratio or verdict; its two
        // medians join the other figures of the same note.
        if (!figure.Note.isEmpty()) {
            if (!noteNames.contains(figure.Note))
                noteNames << figure.Note;
            notes[figure.Note] << QStringLiteral("%1: %2 / %3")
                                      .arg(figure.Name, Amount(program, figure.Unit),
                                           Amount(floor, figure.Unit));
            continue;
        }
        // The check avoids a division by zero when the floor has no samples.
        const double ratio = floor > 0 ? program / floor : 0;
        const auto judged = [](bool met) {
            return met ? QStringLiteral("met") : QStringLiteral("missed");
        };
        // A ratio target goes before an expected value, and with neither the cell stays empty.
        QString target;
        if (figure.Target > 0)
            target =
                QStringLiteral("≤ %1: %2").arg(figure.Target).arg(judged(ratio <= figure.Target));
        else if (figure.Expected > 0)
            target =
                QStringLiteral("%1 ± 2 %: %2")
                    .arg(figure.Expected)
                    .arg(judged(std::abs(program - figure.Expected) <= 0.02 * figure.Expected));
        // The ratio is rounded only for display, while the verdict uses the full value: 1.054
        // against a target of 1.05 is shown as 1.05 and still counts as missed.
        lines << QStringLiteral("| %1 | %2 | %3 | %4 | %5 |")
                     .arg(figure.Name, Amount(program, figure.Unit), Amount(floor, figure.Unit),
                          QString::number(ratio, 'f', 2), target);
    }
    lines << QString();
    // Each note becomes one line, its text followed by "name: program / floor" parts with
    // semicolons between them.
    for (const QString& name : noteNames)
        lines << name + QStringLiteral(": ") + notes[name].join(QStringLiteral("; ")) +
                     QLatin1Char('.');
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
