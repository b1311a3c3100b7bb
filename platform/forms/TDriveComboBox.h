#pragma once

#include "TComboBox.h"
#include "Volumes.h"

// A drop-down list of the machine's drives, the mounted volumes, each with the glyph of
// its kind and its mount point: removable media bare, network shares with their share
// name, the others with their label in brackets. It starts on the volume of the process's
// current directory. Picking an item changes Drive and runs OnChange.
class TDriveComboBox : public TComboBox {
    Q_OBJECT
public:
    explicit TDriveComboBox(QWidget* parent = nullptr);

    // The mount point of the selected volume, or "" with none selected.
    QString Drive() const;
    void SetDrive(const QString& root);

    // The text of a volume's item.
    static QString VolumeText(const TVolume& volume);
};
