#pragma once

#include <QString>

// Where a portable and an installed copy keep their files. A copy whose program folder is
// writable, or already holds config.ini, is portable and keeps everything beside itself;
// an installed one (say in /usr/bin) uses the user's own folders.

// config.ini beside the program when it is there or can be made there, otherwise
// config.ini in a folder named after the program in the user's config folder
// ($XDG_CONFIG_HOME, else ~/.config), which the first save creates.
QString ConfigFileName(const QString& programFolder);

// The folder photos go to while the photo folder setting is blank: the program folder when
// it is writable, otherwise the user's Pictures folder, created when missing.
QString DefaultPhotoFolder(const QString& programFolder);
