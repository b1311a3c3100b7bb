/*
 * Fills a combo box with the volumes mounted at construction, keeping each mount point as item
 * data. Selection and lookup work on that data, so the displayed text can vary with the kind of
 * volume.
 */
#include "TDriveComboBox.h"

#include "CurrentDir.h"
#include "FileGlyphs.h"

TDriveComboBox::TDriveComboBox(QWidget* parent) : TComboBox(parent) {
    setIconSize(QSize(16, 16));
    const QList<TVolume> volumes = MountedVolumes();
    for (const TVolume& volume : volumes)
        addItem(QIcon(DriveGlyph(volume.Kind)), VolumeText(volume), volume.RootPath);
    SetDrive(VolumeRootOf(volumes, GetCurrentDir()));
}

QString TDriveComboBox::Drive() const {
    return currentData().toString();
}

void TDriveComboBox::SetDrive(const QString& root) {
    // A root that is not listed is found at -1, which removes the selection.
    SetItemIndex(findData(root));
}

// The label is shown in lower case: a fixed volume at /data labelled BACKUP reads "/data
// [backup]". A network volume without a device name falls back to its label.
QString TDriveComboBox::VolumeText(const TVolume& volume) {
    const QString label = QStringLiteral(" [%1]").arg(volume.Label.toLower());
    switch (volume.Kind) {
    case TDriveType::dtRemovable:
        return volume.RootPath;
    case TDriveType::dtNetwork:
        return volume.RootPath + (volume.Device.isEmpty() ? label : u' ' + volume.Device);
    default:
        return volume.RootPath + label;
    }
}
