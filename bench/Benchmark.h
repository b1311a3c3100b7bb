#pragma once

#include <QList>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// How much to measure: the full run, or a smoke run that only shows everything works.
struct TBenchPlan {
    int Runs = 5;               // processes of each kind per figure
    double PreviewSeconds = 10; // of preview per process
    int Rounds = 5;             // snapshots per process
    bool WarmUp = true;         // one unrecorded start of each kind first

    static TBenchPlan Smoke() { return {1, 1, 1, false}; }
};

// A figure of the program next to its floor, over all runs.
struct TFigure {
    QString Name;
    QString Unit;      // "s", "ms", "MiB" or "" (frames a second)
    double Scale = 1;  // from the reported value to the unit
    double Target = 0; // the largest ratio aimed at; 0 for none
    // The program's value aimed at, within 2 %, in place of a ratio; 0 for none.
    double Expected = 0;
    // Empty for a row of the table; otherwise the lead-in of the note line below the table
    // that the figure goes to.
    QString Note;
    QList<double> Program;
    QList<double> Floor;
};

// Runs the children one at a time, program and floor in turn, and collects their figures.
class TBenchmark {
public:
    explicit TBenchmark(const TBenchPlan& plan);

    // Measures every figure; false (and what went wrong on standard error) when a child
    // failed.
    bool Run();
    // The table of medians, in Markdown, with the machine it was measured on.
    QString Table() const;

private:
    // A figure that a reported value of a child goes to, on the program's or the floor's side.
    struct TSlot {
        int Figure;
        bool Program;
    };
    // Which reported names of a child go to which figures.
    using TFigureMap = QMultiMap<QByteArray, TSlot>;
    // A child mode (bench/main.cpp) and where its values go.
    struct TChild {
        QString Mode;
        TFigureMap Figures;
    };

    int AddFigure(const QString& name, const QString& unit, double scale, double target,
                  const QString& note = {});
    // Runs the children in turn, runs times over.
    bool Compare(const QString& sourceKey, double amount, int runs, const QList<TChild>& children);
    bool RunChild(const QString& mode, const QString& sourceKey, double amount,
                  const TFigureMap& figures);
    // The frame placed around a face against the face detector alone (bench/FaceFigures.cpp).
    bool CompareFaces();
    // The segmentation module's first mask against its next (bench/SegmentFigures.cpp).
    bool CompareSegmentation();
    // The preview with the head guide against the same preview without (bench/GuideFigures.cpp).
    bool CompareGuide();
    // The photo on a plain background against the segmentation alone
    // (bench/BackgroundFigures.cpp).
    bool CompareBackgrounds();
    QStringList MachineLines() const;

    const TBenchPlan FPlan;
    QTemporaryDir FWork;
    QProcessEnvironment FEnvironment;
    QList<TFigure> FFigures;
};

double Median(QList<double> values);
