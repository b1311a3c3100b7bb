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
    // Which reported names of a child go to which figure.
    using TFigureMap = QMap<QByteArray, int>;

    int AddFigure(const QString& name, const QString& unit, double scale, double target,
                  const QString& note = {});
    bool Compare(const QString& kind, const QString& sourceKey, double amount, int runs,
                 const TFigureMap& figures);
    bool RunChild(const QString& mode, const QString& sourceKey, double amount,
                  const TFigureMap& figures, bool program);
    QStringList MachineLines() const;

    const TBenchPlan FPlan;
    QTemporaryDir FWork;
    QProcessEnvironment FEnvironment;
    QList<TFigure> FFigures;
};

double Median(QList<double> values);
