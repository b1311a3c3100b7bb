#pragma once

class QCoreApplication;

// Installs Qt's own Simplified Chinese texts on the application, so that standard buttons
// and Qt's own dialogs speak the program's language ("确定", "取消"). Returns whether Qt's
// translation was found; without it they stay English.
bool InstallQtTranslation(QCoreApplication& application);
