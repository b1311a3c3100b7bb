#pragma once

#include <QLibrary>
#include <QString>
#include <QStringList>
#include <mutex>

// A shared library of the program's own that is opened only when something first needs it,
// so that the heavy libraries it is linked with cost nothing at start. It is looked for
// beside the executable (a portable copy, the build folder), then among the installed
// program's modules; once open it stays open for the life of the process.
class TOnDemandModule {
public:
    // baseName: the library's name without "lib" and the platform's suffix.
    explicit TOnDemandModule(QString baseName);
    TOnDemandModule(const TOnDemandModule&) = delete;
    TOnDemandModule& operator=(const TOnDemandModule&) = delete;

    // Opens the library unless it is open and returns the address of symbol; nullptr when
    // the library or the symbol cannot be had, and then error says why, naming the files
    // looked for. Safe from any thread; blocks while another thread opens it.
    QFunctionPointer Resolve(const char* symbol, QString* error = nullptr);
    // Whether the library's file is in one of its places, without opening it.
    bool Present(QString* why = nullptr) const;
    // The library's file names in the order they are looked for.
    QStringList Places() const;

private:
    const QString FBaseName;
    std::mutex FMutex;
    QLibrary FLibrary;
};

// A data file of the program (a model, say), relative to its data folder: beside the
// executable, then in the installed program's data folder. Empty when in neither; then why
// names the places looked at.
QString ProgramDataFile(const QString& relative, QString* why = nullptr);

// Test seam: modules and data files are looked for only in these folders, in order; empty:
// the program's own places.
void SetProgramFileFolders(const QStringList& folders);
