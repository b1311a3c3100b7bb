#pragma once

#include "IniFile.h"

#include <QLatin1StringView>
#include <QString>
#include <memory>

// The photo type that writes a JPEG; every other value writes a Windows bitmap.
inline constexpr QLatin1StringView JpegPhotoType("JPG");

// The program's settings, kept in section Config of config.ini: in the program folder, or
// in the user's config folder for an installed copy (ProgramPlaces.h). Each key's name and
// default are in UntConfig.cpp. Every save is one replacement of the file: it writes all
// of its keys or, with the error "Unable to write to <file>", none and leaves the file as
// it was.
class TConfig {
public:
    TConfig();
    ~TConfig();
    TConfig(const TConfig&) = delete;
    TConfig& operator=(const TConfig&) = delete;

    QString PhotoType;
    QString PhotoPath;
    // The camera to use when present: a device path or a camera's name as listed; empty:
    // the first camera. The settings dialog does not offer it.
    QString Camera;
    // Photos are cut from the snapshot's own pixels rather than from the cut dialog's
    // stretched picture. The preview's menu sets it.
    bool FullResolution;
    // The id of the standard photo size chosen in the preview's menu (PhotoSizes.h); an
    // unknown one means the free cut.
    QString PhotoSize;
    // With a standard photo size, a six-inch print sheet of copies is saved beside the
    // photo. The preview's menu sets it.
    bool PrintSheet;
    // The largest JPG photo file, in KB of 1000 bytes; 0: no limit. Any whole number from
    // 1 to 10000 (FileSizeLimits.h); anything else reads as 0, with a warning in the log.
    int MaxFileKB;
    // The id of the photo background chosen in the preview's menu (PhotoBackgrounds.h); an
    // unknown one means the original background.
    QString PhotoBackground;
    // With a standard photo size, the snapshot is taken by itself once every live check of
    // the head guide holds (自动拍摄). The preview's menu sets it.
    bool AutoShutter;
    std::unique_ptr<TIniFile> IniFile;

    void Load();
    // PhotoPath and PhotoType, as the settings dialog's OK asks.
    void Save();
    void SaveCamera();
    void SaveFullResolution();
    void SavePhotoSize();
    void SavePrintSheet();
    void SaveMaxFileKB();
    void SavePhotoBackground();
    void SaveAutoShutter();

private:
    void Write(const TIniValues& values);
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
