#pragma once

#include "IniFile.h"

#include <QString>
#include <memory>

// The program's settings, kept in config.ini: in the program folder, or in the user's
// config folder for an installed copy (ProgramPlaces.h).
class TConfig {
public:
    TConfig();
    ~TConfig();
    TConfig(const TConfig&) = delete;
    TConfig& operator=(const TConfig&) = delete;

    QString PhotoType = QStringLiteral("JPG");
    QString PhotoPath;
    // The camera to use when present: a device path or a camera's name as listed; empty:
    // the first camera. Only read: the settings dialog does not offer it.
    QString Camera;
    // Photos are cut from the snapshot's own pixels rather than from the cut dialog's
    // stretched picture. Only read here: the preview's menu sets it.
    bool FullResolution = false;
    std::unique_ptr<TIniFile> IniFile;

    void Load();
    void Save();
};

// The program folder: the folder of the running executable, ending in a separator.
extern QString AppPath;
// The one settings object, alive from start-up to shutdown.
extern TConfig* AppConfig;

// The unit's start-up and shutdown: forms AppPath, creates and loads AppConfig before
// any window exists; frees AppConfig and empties AppPath at the end.
class UntConfigUnit {
public:
    UntConfigUnit();
    ~UntConfigUnit();
    UntConfigUnit(const UntConfigUnit&) = delete;
    UntConfigUnit& operator=(const UntConfigUnit&) = delete;
};
