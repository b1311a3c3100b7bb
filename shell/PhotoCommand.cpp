/*
 * Makes ID photos from picture files and reports on each. The arguments are merged with the saved
 * settings into one TPhotoJob, each picture becomes a TPhotoTask, the tasks run on the global
 * thread pool, and the exit code is formed from their outcomes. Usage errors are found before the
 * first picture is read. The workers only read the job and the tasks; the results and the printing
 * are shared between them under one mutex. The settings have to be loaded before the job and the
 * tasks are formed, as both draw on them.
 */
#include "PhotoCommand.h"

#include "Exception.h"
#include "FileSizeLimits.h"
#include "PhotoBackgrounds.h"
#include "PhotoChecks.h"
#include "PhotoFile.h"
#include "PhotoFromPicture.h"
#include "PhotoSave.h"
#include "PhotoSizes.h"
#include "PictureFile.h"
#include "Roster.h"
#include "UntConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QThreadPool>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

// The numbers are no ranking: SomeNotMade outweighs SomeCheckFailed when a run has both.
enum ExitCode { AllMade = 0, SomeNotMade = 1, UsageError = 2, SomeCheckFailed = 3 };

// QDir matches these without regard to case, so "A.JPG" is found too.
const QStringList PictureNameFilters{QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                                     QStringLiteral("*.png"), QStringLiteral("*.bmp")};

// What every photo of the run is made as.
struct TPhotoJob {
    // Points at an entry of PhotoSizes(), which has to outlive the run. It is not null in a job
    // that JobOf returns.
    const TPhotoSize* Size = nullptr;
    std::optional<QColor> Colour;
    TPhotoFormat Format = TPhotoFormat::Jpeg;
    int MaxFileKB = 0;
    bool Sheet = false;
    bool Force = false;
    bool Check = false;
};

// One picture, and the photo it is to give.
struct TPhotoTask {
    // The path as given; it also stands in the output line and the error messages.
    QString Input;
    // Stays empty in a --check run, which works out no file names.
    QString Output;
    // Why it cannot be made, known before it is looked at.
    QString Refused;
};

// What became of one picture. Made says only that no error arose, so in a --check run it is true
// although Output is empty.
struct TOutcome {
    // Empty when no photo was made.
    QString Output;
    // Filled in before the photo is made, so a picture refused because its file is there already
    // still has its checks printed.
    std::vector<TPhotoCheck> Checks;
    QString Error;

    bool Made() const { return Error.isEmpty(); }
    // Also true when there are no checks, as after a picture that could not be read, so callers
    // ask Made first.
    bool Passed() const {
        return std::all_of(Checks.begin(), Checks.end(), [](const TPhotoCheck& c) { return c.Ok; });
    }
};

struct TUsage {
    QString Error;
};

// Flushed at once, so that a reader on a pipe gets each line as it is finished and both streams
// keep their order on a terminal.
void Print(std::FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

// Finds the size by its exact id. Free cuts are passed over, because the photo needs fixed
// measures, so a settings choice of a free cut ends in an error that asks for --size.
const TPhotoSize* SizeOf(const TPhotoArguments& arguments, QString& error) {
    const QString id = arguments.size.value_or(AppConfig->PhotoSize);
    for (const TPhotoSize& size : PhotoSizes())
        if (!size.Free() && id == QLatin1StringView(size.Id))
            return &size;
    QStringList ids;
    for (const TPhotoSize& size : PhotoSizes())
        if (!size.Free())
            ids << QString::fromLatin1(size.Id);
    // The wording depends on where the id came from: the user typed it, or the settings hold it.
    error = arguments.size ? QStringLiteral("unknown size '%1': one of %2").arg(id, ids.join(u", "))
                           : QStringLiteral("the settings choose no standard size: give --size "
                                            "(%1)")
                                 .arg(ids.join(u", "));
    return nullptr;
}

// No colour for the original background.
bool ColourOf(const TPhotoArguments& arguments, std::optional<QColor>& colour, QString& error) {
    const QString given = arguments.background.value_or(AppConfig->PhotoBackground);
    if (given.startsWith(u'#')) {
        const QColor parsed = QColor::fromString(given);
        // Qt reads other lengths as well. The seven characters are the # and six digits, so
        // "#fff", valid to Qt, is refused.
        if (given.size() != 7 || !parsed.isValid()) {
            error = QStringLiteral("background '%1' is no #RRGGBB colour").arg(given);
            return false;
        }
        colour = parsed;
        return true;
    }
    for (const TPhotoBackground& background : PhotoBackgrounds())
        if (given == QLatin1StringView(background.Id)) {
            colour = background.Original ? std::nullopt : std::optional(QColor(background.Colour));
            return true;
        }
    // The colour is left without a value, as JobOf made it, so the original background stays.
    if (!arguments.background) // the settings' unknown id, as the window reads it
        return true;
    error =
        QStringLiteral("unknown background '%1': original, white, blue, red or #RRGGBB").arg(given);
    return false;
}

// The option is compared in lower case, so "JPG" and "jpg" both do. The setting is compared
// exactly, and anything but "JPG" gives a bitmap without an error.
bool FormatOf(const TPhotoArguments& arguments, TPhotoFormat& format, QString& error) {
    if (!arguments.type) {
        format = AppConfig->PhotoType == JpegPhotoType ? TPhotoFormat::Jpeg : TPhotoFormat::Bitmap;
        return true;
    }
    const QString type = arguments.type->toLower();
    if (type != u"jpg" && type != u"bmp") {
        error = QStringLiteral("unknown type '%1': jpg or bmp").arg(*arguments.type);
        return false;
    }
    format = type == u"jpg" ? TPhotoFormat::Jpeg : TPhotoFormat::Bitmap;
    return true;
}

// An option given wins over the setting. The checks stop at the first error, so only one is
// reported.
std::optional<TPhotoJob> JobOf(const TPhotoArguments& arguments, QString& error) {
    TPhotoJob job;
    job.Size = SizeOf(arguments, error);
    if (!job.Size || !ColourOf(arguments, job.Colour, error) ||
        !FormatOf(arguments, job.Format, error))
        return std::nullopt;
    // A bad limit typed here is an error, whereas a bad one in the settings has already become 0
    // on loading.
    if (arguments.maxKB) {
        const std::optional<int> kb = FileSizeLimitOf(*arguments.maxKB);
        if (!kb) {
            error = QStringLiteral("--max-kb '%1' is no whole number of KB from 0 to 10000")
                        .arg(*arguments.maxKB);
            return std::nullopt;
        }
        job.MaxFileKB = *kb;
    } else {
        job.MaxFileKB = AppConfig->MaxFileKB;
    }
    // The option can only switch the sheet on; when the settings ask for it, it is saved without
    // the option too.
    job.Sheet = arguments.sheet || AppConfig->PrintSheet;
    job.Force = arguments.force;
    job.Check = arguments.check;
    return job;
}

// The pictures as given, a folder's JPEG, PNG and BMP files in the order of their names.
QStringList PicturesOf(const QStringList& inputs, bool& folderGiven) {
    QStringList pictures;
    for (const QString& input : inputs) {
        // A path that is not a folder is taken unchecked, so a problem with it becomes that
        // picture's error and does not stop the others.
        if (!QFileInfo(input).isDir()) {
            pictures << input;
            continue;
        }
        // Only ever set to true here, so the caller has to start it at false. Subfolders are not
        // entered.
        folderGiven = true;
        const QDir folder(input);
        for (const QString& name :
             folder.entryList(PictureNameFilters, QDir::Files | QDir::Readable, QDir::Name))
            pictures << folder.filePath(name);
    }
    return pictures;
}

QString Extension(TPhotoFormat format) {
    return format == TPhotoFormat::Jpeg ? QStringLiteral(".JPG") : QStringLiteral(".BMP");
}

// Each picture's photo: output itself for one picture, named after the picture or the person
// in folder output for several. A photo that another picture's takes already is refused.
std::vector<TPhotoTask> TasksOf(const QStringList& pictures, const TPhotoArguments& arguments,
                                const TPhotoJob& job, bool intoFolder,
                                const std::vector<TRosterRow>& roster) {
    std::vector<TPhotoTask> tasks;
    QSet<QString> taken;
    for (const QString& picture : pictures) {
        TPhotoTask task{picture, {}, {}};
        // Without this step *arguments.output would be read below, and a --check run may have no
        // --output.
        if (job.Check) {
            tasks.push_back(task);
            continue;
        }
        // Cut at the last dot only: "anna.b.png" gives "anna.b". The first roster row that names
        // the picture replaces it.
        QString name = QFileInfo(picture).completeBaseName();
        for (const TRosterRow& row : roster)
            if (RosterNames(row, picture)) {
                name = row.Name;
                break;
            }
        if (!intoFolder) {
            // A name without a suffix gets the format's own: "me" becomes "me.JPG" for a JPEG. One
            // with a suffix is kept as given.
            task.Output = *arguments.output;
            if (QFileInfo(task.Output).suffix().isEmpty())
                task.Output += Extension(job.Format);
        } else {
            // cleanPath takes off a trailing separator, so "out" and "out/" lead to the same
            // names.
            task.Output = PhotoFile(QDir::cleanPath(*arguments.output),
                                    job.Format == TPhotoFormat::Jpeg ? JpegPhotoType
                                                                     : QLatin1StringView("BMP"),
                                    name, AppPath)
                              .fileName;
        }
        // A refused task stays in the list, so its picture still gets its output line and its
        // error. With x/anna.jpg and y/anna.png into one folder, both are named anna and the
        // second is refused.
        if (!PlainPhotoName(name))
            task.Refused = QStringLiteral("'%1' is no plain file name").arg(name);
        else if (taken.contains(QDir::cleanPath(task.Output)))
            task.Refused = QStringLiteral("%1 is another picture's photo").arg(task.Output);
        // Cleaned, so that two spellings of one path count as the same file.
        taken.insert(QDir::cleanPath(task.Output));
        tasks.push_back(task);
    }
    return tasks;
}

// exists() follows a link and is false for one whose target is gone; isSymLink() makes such a name
// count as taken too.
bool Exists(const QString& fileName) {
    const QFileInfo file(fileName);
    return file.exists() || file.isSymLink();
}

// Reads the picture, frames the face and measures it; then, unless only checking, makes and saves
// the photo. It runs on several threads at once, so it must change nothing but its own outcome. It
// may throw, which MakePhotoCaught handles.
TOutcome MakePhoto(const TPhotoTask& task, const TPhotoJob& job) {
    TOutcome outcome;
    if (!task.Refused.isEmpty()) {
        outcome.Error = task.Refused;
        return outcome;
    }
    const TPictureRead read = ReadPictureFile(task.Input);
    if (!read.Ok()) {
        outcome.Error = read.Error;
        return outcome;
    }
    const std::optional<TPictureFraming> framing = FramePicture(read.Picture, *job.Size);
    if (!framing) {
        outcome.Error = QStringLiteral("no face found");
        return outcome;
    }
    const TStandardFrame& framed = framing->Framed;
    // The head and pose found in the picture are converted to those of the finished photo before
    // they are checked. When the framing was not by rule, the size's checks are listed as
    // unmeasured.
    outcome.Checks = framed.ByRule
                         ? PhotoChecks(HeadInPhoto(framed.Head, framing->Region, *job.Size),
                                       PoseInPhoto(framed.Pose, framed.Levelling.Angle), *job.Size)
                         : UnmeasuredPhotoChecks(*job.Size);
    if (job.Check)
        return outcome;
    const TPhotoFile file{task.Output, job.Format};
    if (!job.Force) {
        // Looked at before the photo is made, so nothing is written when either file is there. The
        // sheet's name counts only when a sheet is to be saved.
        for (const QString& name : {file.fileName, PrintSheetFileName(file)})
            if ((name == file.fileName || job.Sheet) && Exists(name)) {
                outcome.Error =
                    QStringLiteral("%1 is there already (--force overwrites)").arg(name);
                return outcome;
            }
    }
    const TBackgroundCut cut =
        MakeStandardPhoto(read.Picture, framing->Region, *job.Size, job.Colour, framed.Levelling);
    if (!cut.Error.isEmpty()) {
        outcome.Error = QStringLiteral("the background could not be replaced: %1").arg(cut.Error);
        return outcome;
    }
    // A SheetDpi of 0 stands for no sheet.
    const TPhotoSaveOptions options{.MaxFileKB = job.MaxFileKB,
                                    .SheetDpi = job.Sheet ? job.Size->Dpi : 0};
    if (SavePhoto(cut.Photo, file, options) == TPhotoSaved::NothingTooLarge) {
        outcome.Error = QStringLiteral("even the lowest quality is over %1")
                            .arg(FileSizeLimitText(job.MaxFileKB));
        return outcome;
    }
    // Set only after the save, so a name in the output line means that the photo was written.
    outcome.Output = task.Output;
    return outcome;
}

// An exception must not leave a pool thread's function. Here it becomes the error of its one
// picture, and the other pictures go on; checks already measured are dropped.
TOutcome MakePhotoCaught(const TPhotoTask& task, const TPhotoJob& job) {
    try {
        return MakePhoto(task, job);
    } catch (const Exception& error) {
        return {{}, {}, error.Message()};
    } catch (const std::exception& error) {
        return {{}, {}, QString::fromLocal8Bit(error.what())};
    }
}

QString Line(const TPhotoTask& task, const TOutcome& outcome) {
    QStringList fields{task.Input, outcome.Output.isEmpty() ? QStringLiteral("-") : outcome.Output};
    for (const TPhotoCheck& check : outcome.Checks)
        fields << check.Text();
    return fields.join(u'\t') + u'\n';
}

// Runs the tasks on every core; each one's line goes out in the pictures' order as soon as
// those before it are done.
std::vector<TOutcome> RunTasks(const std::vector<TPhotoTask>& tasks, const TPhotoJob& job) {
    // One slot per task, empty until that task is done. The vector is not resized while the
    // workers run, so each slot stays in place.
    std::vector<std::optional<TOutcome>> outcomes(tasks.size());
    QMutex mutex;
    // The index of the next line to print; all lines before it are out.
    size_t printed = 0;
    size_t done = 0;
    // Only for a terminal, so that a log file gets no control codes.
    const bool progress = isatty(STDERR_FILENO);
    for (size_t i = 0; i < tasks.size(); ++i) {
        // i is copied because the loop moves on before the task runs. The rest is held by
        // reference, which works because this function waits for all tasks before it returns.
        QThreadPool::globalInstance()->start([&, i] {
            // Done before the lock is taken, so the photos are made in parallel and only the
            // reporting takes turns.
            TOutcome outcome = MakePhotoCaught(tasks[i], job);
            const QMutexLocker lock(&mutex);
            ++done;
            // The progress line is taken off before anything else goes to the terminal.
            if (progress)
                Print(stderr, QStringLiteral("\r\033[K"));
            if (!outcome.Made())
                Print(stderr,
                      QStringLiteral("lanye-camera: %1: %2\n").arg(tasks[i].Input, outcome.Error));
            const QString name = QFileInfo(tasks[i].Input).fileName();
            // Read before the outcome is moved into its slot, as it is needed again for the
            // progress line.
            const bool made = outcome.Made();
            outcomes[i] = std::move(outcome);
            // Prints as far as the results reach without a gap. If the second of three pictures is
            // done first, nothing is printed; once the first is done, both lines go out and
            // printed is 2.
            for (; printed < tasks.size() && outcomes[printed]; ++printed)
                Print(stdout, Line(tasks[printed], *outcomes[printed]));
            if (progress)
                Print(stderr, QStringLiteral("[%1/%2] %3 %4")
                                  .arg(done)
                                  .arg(tasks.size())
                                  .arg(name, made ? QStringLiteral("✓") : QStringLiteral("✗")));
        });
    }
    QThreadPool::globalInstance()->waitForDone();
    if (progress && !tasks.empty())
        Print(stderr, QStringLiteral("\n"));
    std::vector<TOutcome> results;
    // Each task stored its outcome before the wait ended, so no slot is empty here.
    for (std::optional<TOutcome>& outcome : outcomes)
        results.push_back(std::move(*outcome));
    return results;
}

// Returns the exit code, so that a caller can report and leave in one statement.
int Usage(const QString& error) {
    Print(stderr, QStringLiteral("lanye-camera: %1\nTry 'lanye-camera --help' for more "
                                 "information.\n")
                      .arg(error));
    return UsageError;
}

} // namespace

int RunPhotoCommand(const TPhotoArguments& arguments) {
    // Held to the end of the run, since AppConfig and AppPath are read while the job and the tasks
    // are formed.
    const UntConfigUnit untConfig;
    QString error;
    const std::optional<TPhotoJob> job = JobOf(arguments, error);
    if (!job)
        return Usage(error);
    if (arguments.inputs.isEmpty())
        return Usage(QStringLiteral("--photo needs at least one picture"));
    if (!job->Check && !arguments.output)
        return Usage(QStringLiteral("--photo needs --output, or --check"));
    bool folderGiven = false;
    const QStringList pictures = PicturesOf(arguments.inputs, folderGiven);
    if (pictures.isEmpty())
        return Usage(
            QStringLiteral("no JPEG, PNG or BMP picture in %1").arg(arguments.inputs.join(u", ")));
    // One picture out of a given folder also goes into a folder. For a single picture file, "out"
    // is the photo's own name unless such a folder exists, while "out/" is a folder.
    const bool intoFolder = arguments.output && (pictures.size() > 1 || folderGiven ||
                                                 arguments.output->endsWith(u'/') ||
                                                 QFileInfo(*arguments.output).isDir());
    if (intoFolder && Exists(*arguments.output) && !QFileInfo(*arguments.output).isDir())
        return Usage(QStringLiteral("--output %1 is no folder, for several pictures")
                         .arg(*arguments.output));
    // A --check run writes no photo and so makes no folder. Otherwise the folder is made once,
    // before the workers start; one that exists already is no error.
    if (!job->Check) {
        const QString folder =
            intoFolder ? *arguments.output : QFileInfo(*arguments.output).absolutePath();
        if (!QDir().mkpath(folder))
            return Usage(QStringLiteral("cannot make the folder %1").arg(folder));
    }
    // Stays empty without --roster, and the photos are then named after their pictures.
    std::vector<TRosterRow> roster;
    if (arguments.roster) {
        std::optional<std::vector<TRosterRow>> rows = ReadRoster(*arguments.roster, error);
        if (!rows)
            return Usage(error);
        roster = std::move(*rows);
    }
    const std::vector<TPhotoTask> tasks = TasksOf(pictures, arguments, *job, intoFolder, roster);
    const std::vector<TOutcome> outcomes = RunTasks(tasks, *job);

    // SomeNotMade, once set, is not lowered: a failed check replaces only AllMade.
    int code = AllMade;
    for (const TOutcome& outcome : outcomes)
        if (!outcome.Made())
            code = SomeNotMade;
        else if (!outcome.Passed() && code == AllMade)
            code = SomeCheckFailed;
    // A person on the roster without a picture has no photo either.
    for (const TRosterRow& row : roster)
        if (std::none_of(pictures.begin(), pictures.end(),
                         [&row](const QString& picture) { return RosterNames(row, picture); })) {
            Print(stderr, QStringLiteral("lanye-camera: %1, line %2: no picture %3 for %4\n")
                              .arg(*arguments.roster)
                              .arg(row.Line)
                              .arg(row.File, row.Name));
            // Applies in a --check run too, and replaces SomeCheckFailed.
            code = SomeNotMade;
        }
    return code;
}
