#pragma once

#include <QStringList>
#include <QTemporaryDir>
#include <utility>

// A 256 KiB tmpfs mounted on a temporary folder while the object exists. Mounting needs
// root; mounted() says whether it worked.
class SmallVolume {
public:
    enum Fault { DiskFull, DiskFillsUp, ReadOnly };

    SmallVolume();
    ~SmallVolume();
    SmallVolume(const SmallVolume&) = delete;
    SmallVolume& operator=(const SmallVolume&) = delete;

    bool mounted() const { return FMounted; }
    QString path() const { return FDir.path(); }

    // Each fault with the name of its test row.
    static QList<std::pair<const char*, int>> faults();
    // Adds a column "fault" (int) with a row for each fault, for a data function.
    static void addFaultRows();

    // Full: no room at all; fills up: 8 KiB left, less than any file the program writes;
    // read-only: remounted so.
    bool breakWith(int fault);

    // Every file on the volume, by its path below the mount point.
    QStringList files() const;

private:
    bool fill(qint64 freeBytes);
    bool makeReadOnly();
    qint64 available() const;

    QTemporaryDir FDir;
    bool FMounted = false;
};
