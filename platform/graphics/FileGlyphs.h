#pragma once

#include "Volumes.h"

#include <QPixmap>

// The small pictures of the drive combo box and the directory list box, 16 x 16.
QPixmap DriveGlyph(TDriveType kind);

enum class TFolderGlyph { fgOpen, fgCurrent, fgClosed };
QPixmap FolderGlyph(TFolderGlyph kind);
