#include "Benchmark.h"

#include "Measure.h"

#include <gst/gst.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QThread>
#include <algorithm>
#include <cstdio>

namespace {

// The first value of "key: value" or "key=value" lines in a system file (read whole: the
// files of /proc tell no size).
QString SystemFileValue(const QString& fileName, const QString& key) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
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
    if (values.isEmpty())
        return 0;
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
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    if (!FEnvironment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        FEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    gst_init(nullptr, nullptr);
}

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
    const QString seconds = QString::number(FPlan.PreviewSeconds);
    const QString previewCost = QStringLiteral("preview cost, %1 at 30 frames/s (CPU in %2 s)");
    const QString memory = QStringLiteral("memory, %1 preview (peak resident)");
    const int previewRaw =
        AddFigure(previewCost.arg(QStringLiteral("640 x 480 raw (YUY2)"), seconds),
                  QStringLiteral("s"), 1, 1.3);
    const int previewJpeg = AddFigure(previewCost.arg(QStringLiteral("1280 x 720 MJPEG"), seconds),
                                      QStringLiteral("s"), 1, 1.3);
    const int startup =
        AddFigure(QStringLiteral("start-up until the first frame is painted, 640 x 480 raw (YUY2)"),
                  QStringLiteral("ms"), 1000, 1.5);
    const int snapshotSmall =
        AddFigure(QStringLiteral("snapshot until the cut dialog shows it, 640 x 480"),
                  QStringLiteral("ms"), 1000, 2);
    const int snapshotLarge =
        AddFigure(QStringLiteral("snapshot until the cut dialog shows it, 1920 x 1080"),
                  QStringLiteral("ms"), 1000, 2);
    const int cut = AddFigure(QStringLiteral("cut and save until both files are written"),
                              QStringLiteral("ms"), 1000, 0);
    const int memoryRaw = AddFigure(memory.arg(QStringLiteral("640 x 480 raw (YUY2)")),
                                    QStringLiteral("MiB"), 1 / 1024.0, 1.3);
    const int memoryJpeg = AddFigure(memory.arg(QStringLiteral("1280 x 720 MJPEG")),
                                     QStringLiteral("MiB"), 1 / 1024.0, 1.3);
    const QString frames = QStringLiteral("Frames a second during the preview, painted by the "
                                          "program / passed by the floor");
    const int framesRaw =
        AddFigure(QStringLiteral("640 x 480 raw (YUY2)"), QString(), 1, 0, frames);
    const int framesJpeg = AddFigure(QStringLiteral("1280 x 720 MJPEG"), QString(), 1, 0, frames);
    const int startupMemory = AddFigure(
        QStringLiteral("640 x 480 raw (YUY2)"), QStringLiteral("MiB"), 1 / 1024.0, 0,
        QStringLiteral("Peak resident memory at the first painted frame, the program / a bare Qt "
                       "window showing the bare pipeline's frame"));

    const QString raw640 = QStringLiteral("raw640");
    if (FPlan.WarmUp && !(RunChild(QStringLiteral("startup-program"), raw640, 0, {}, true) &&
                          RunChild(QStringLiteral("startup-floor"), raw640, 0, {}, false)))
        return false;
    return Compare(QStringLiteral("startup"), raw640, 0, FPlan.Runs * 2,
                   {{"startup", startup}, {"rss", startupMemory}}) &&
           Compare(QStringLiteral("preview"), raw640, FPlan.PreviewSeconds, FPlan.Runs,
                   {{"cpu", previewRaw}, {"rss", memoryRaw}, {"fps", framesRaw}}) &&
           Compare(QStringLiteral("preview"), QStringLiteral("mjpeg720"), FPlan.PreviewSeconds,
                   FPlan.Runs, {{"cpu", previewJpeg}, {"rss", memoryJpeg}, {"fps", framesJpeg}}) &&
           Compare(QStringLiteral("snapshot"), raw640, FPlan.Rounds, FPlan.Runs,
                   {{"snapshot", snapshotSmall}, {"cut", cut}}) &&
           Compare(QStringLiteral("snapshot"), QStringLiteral("raw1080"), FPlan.Rounds, FPlan.Runs,
                   {{"snapshot", snapshotLarge}});
}

bool TBenchmark::Compare(const QString& kind, const QString& sourceKey, double amount, int runs,
                         const TFigureMap& figures) {
    for (int run = 0; run < runs; ++run) {
        std::fprintf(stderr, "%s %s: run %d of %d\n", qPrintable(kind), qPrintable(sourceKey),
                     run + 1, runs);
        if (!RunChild(kind + QStringLiteral("-program"), sourceKey, amount, figures, true) ||
            !RunChild(kind + QStringLiteral("-floor"), sourceKey, amount, figures, false))
            return false;
    }
    return true;
}

bool TBenchmark::RunChild(const QString& mode, const QString& sourceKey, double amount,
                          const TFigureMap& figures, bool program) {
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({mode, sourceKey, QString::number(amount)});
    QProcessEnvironment environment = FEnvironment;
    environment.insert(QString::fromLatin1(SpawnTimeVariable),
                       QString::number(MonotonicSeconds(), 'f', 6));
    child.setProcessEnvironment(environment);
    child.start();
    const int timeout = int(amount + 120) * 1000;
    const bool finished = child.waitForFinished(timeout);
    if (!finished)
        child.kill();
    child.waitForFinished();

    QSet<QByteArray> reported;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        bool isNumber = false;
        const double value = fields.size() == 2 ? fields[1].toDouble(&isNumber) : 0;
        if (!isNumber || !figures.contains(fields[0]))
            continue;
        TFigure& figure = FFigures[figures[fields[0]]];
        (program ? figure.Program : figure.Floor).append(value * figure.Scale);
        reported.insert(fields[0]);
    }
    const bool complete = reported.size() == figures.size();
    if (finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && complete)
        return true;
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
    const double memoryKiB =
        SystemFileValue(QStringLiteral("/proc/meminfo"), QStringLiteral("MemTotal"))
            .section(QLatin1Char(' '), 0, 0)
            .toDouble();
    const QString system =
        SystemFileValue(QStringLiteral("/etc/os-release"), QStringLiteral("PRETTY_NAME"));
    gchar* gstVersion = gst_version_string(); // the caller's to free
    const QString gst = QString::fromUtf8(gstVersion);
    g_free(gstVersion);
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
    QStringList noteNames;
    QMap<QString, QStringList> notes;
    for (const TFigure& figure : FFigures) {
        const double program = Median(figure.Program);
        const double floor = Median(figure.Floor);
        if (!figure.Note.isEmpty()) {
            if (!noteNames.contains(figure.Note))
                noteNames << figure.Note;
            notes[figure.Note] << QStringLiteral("%1: %2 / %3")
                                      .arg(figure.Name, Amount(program, figure.Unit),
                                           Amount(floor, figure.Unit));
            continue;
        }
        const double ratio = floor > 0 ? program / floor : 0;
        QString target;
        if (figure.Target > 0)
            target =
                QStringLiteral("≤ %1: %2")
                    .arg(figure.Target)
                    .arg(ratio <= figure.Target ? QStringLiteral("met") : QStringLiteral("missed"));
        lines << QStringLiteral("| %1 | %2 | %3 | %4 | %5 |")
                     .arg(figure.Name, Amount(program, figure.Unit), Amount(floor, figure.Unit),
                          QString::number(ratio, 'f', 2), target);
    }
    lines << QString();
    for (const QString& name : noteNames)
        lines << name + QStringLiteral(": ") + notes[name].join(QStringLiteral("; ")) +
                     QLatin1Char('.');
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
