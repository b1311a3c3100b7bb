#pragma once

struct TBenchSource;

// The measured processes. The benchmark starts itself again as
//   lanye-bench <mode> <source key> <amount>
// once per run; the child reports its figures on standard output (bench/Measure.h) and
// exits with 0 when it ran as it should. The amount is seconds of preview or a number of
// rounds, as the mode says.
using TChildMain = int (*)(int& argc, char** argv, const TBenchSource& source, double amount);

struct TChildMode {
    const char* Name;
    TChildMain Main;
};

// Reports "cpu" (CPU seconds over the preview time), "rss" (peak KiB) and "fps".
int PreviewProgram(int& argc, char** argv, const TBenchSource& source, double seconds);
// The same with photos at the camera's resolution: the camera's full frame streams.
int PreviewProgramFull(int& argc, char** argv, const TBenchSource& source, double seconds);
int PreviewFloor(int& argc, char** argv, const TBenchSource& source, double seconds);
// The floors with JPEG frames decoded at the preview's scale: by TurboJPEG straight to
// 32-bit RGB (the limit), or by FFmpeg's avdec_mjpeg.
int PreviewLimitFloor(int& argc, char** argv, const TBenchSource& source, double seconds);
int PreviewAvdecFloor(int& argc, char** argv, const TBenchSource& source, double seconds);
// The same with the frames painted into a bare window of the main window's size.
int PreviewWindowFloor(int& argc, char** argv, const TBenchSource& source, double seconds);
// Reports "startup", seconds from the start of the process to the first painted frame, and
// "rss" (peak KiB) at that moment.
int StartupProgram(int& argc, char** argv, const TBenchSource& source, double unused);
int StartupFloor(int& argc, char** argv, const TBenchSource& source, double unused);
// Reports "snapshot" and "cut" once a round, in seconds.
int SnapshotProgram(int& argc, char** argv, const TBenchSource& source, double rounds);
int SnapshotProgramFull(int& argc, char** argv, const TBenchSource& source, double rounds);
// For a JPEG source: one full-size decode of a frame as it came, then the same files.
int SnapshotFloor(int& argc, char** argv, const TBenchSource& source, double rounds);

// Reports "cpu" (CPU seconds over the preview time), "worker" (the CPU seconds of that
// taken by the threads of Qt's pool, where the face watch looks) and "preview" (the rest),
// the camera's full frame streaming, once the preview has run a few seconds: with the head
// guide of a standard photo size, or the free cut.
int PreviewGuide(int& argc, char** argv, const TBenchSource& source, double seconds);
int PreviewGuideOff(int& argc, char** argv, const TBenchSource& source, double seconds);

// Report "face", seconds from showing the cut dialog with a standard photo size until the
// frame is placed around the portrait's face by the size's rule (the floor: the face
// detector, the face mesh and the person segmentation alone looking at the same picture),
// once a round, and "build", the CPU seconds of building the detector; the floor also
// reports "mesh", the face mesh's own seconds.
int FaceProgram(int& argc, char** argv, const TBenchSource& source, double rounds);
int FaceFloor(int& argc, char** argv, const TBenchSource& source, double rounds);

// Reports "first", seconds from the first request for a mask of the portrait until it is
// made (the segmentation module opened, its network read), "again", the same for the next
// mask, and "rss-before" and "rss-after", peak KiB before and after the first.
int SegmentFirstMask(int& argc, char** argv, const TBenchSource& source, double unused);
// Report "background", seconds from the click on the cut button with a one-inch size and a
// blue background until the panel has painted the photo (the floor: person segmentation
// alone on the same pixels), once a round, and "load", the seconds of the module's first
// load and model read.
int BackgroundProgram(int& argc, char** argv, const TBenchSource& source, double rounds);
int BackgroundFloor(int& argc, char** argv, const TBenchSource& source, double rounds);

// The modes above by name; nullptr for another name.
const TChildMode* FindChildMode(const char* name);
