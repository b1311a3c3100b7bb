/*
 * Carries each saved setting between a TConfig field and a text key of one ini section. One table
 * entry per key holds its name and absent value, and the constructor, Load and the save methods
 * all draw on it, so a key's default and its reading agree. Load fills every field, while a save
 * method writes only its own key or keys through Write. AppPath and AppConfig are filled and
 * emptied by a UntConfigUnit, which must set AppPath first, because the TConfig constructor forms
 * the ini file's name from it.
 */
#include "UntConfig.h"

#include "FileSizeLimits.h"
#include "ProgramPlaces.h"
#include "SettingsLog.h"
#include "SysUtils.h"

#include <QDir>

namespace {

// The keys of section Config: each one's name, and the value it reads as while absent.
struct TSetting {
    QLatin1StringView name;
    QLatin1StringView absent;
};
constexpr QLatin1StringView Section("Config");
constexpr TSetting PhotoPathSetting{QLatin1StringView("PhotoPath"), QLatin1StringView("")};
constexpr TSetting PhotoTypeSetting{QLatin1StringView("PhotoType"), JpegPhotoType};
constexpr TSetting CameraSetting{QLatin1StringView("Camera"), QLatin1StringView("")};
constexpr TSetting FullResolutionSetting{QLatin1StringView("FullResolution"),
                                         QLatin1StringView("0")};
constexpr TSetting PhotoSizeSetting{QLatin1StringView("PhotoSize"), QLatin1StringView("free")};
constexpr TSetting PrintSheetSetting{QLatin1StringView("PrintSheet"), QLatin1StringView("0")};
constexpr TSetting MaxFileKBSetting{QLatin1StringView("MaxFileKB"), QLatin1StringView("0")};
constexpr TSetting PhotoBackgroundSetting{QLatin1StringView("PhotoBackground"),
                                          QLatin1StringView("original")};
constexpr TSetting AutoShutterSetting{QLatin1StringView("AutoShutter"), QLatin1StringView("0")};

// FullResolution, PrintSheet and AutoShutter are on exactly when they are "1".
constexpr QLatin1StringView On("1");
// Written for a switch that is off. Reading compares with On alone, so "true" or an empty value
// reads as off just as "0" does.
constexpr QLatin1StringView Off("0");

// A missing key gives the setting's own absent value: without PhotoSize in the file the result is
// "free".
QString Read(const TIniFile& ini, const TSetting& setting) {
    return ini.ReadString(Section, setting.name, setting.absent);
}

// Text that FileSizeLimitOf turns down becomes 0, no limit, so a mistyped value costs a warning
// and does not stop the loading.
int MaxFileKBOf(const QString& text) {
    const std::optional<int> kb = FileSizeLimitOf(text);
    if (!kb)
        qCWarning(lcSettings).noquote()
            << QStringLiteral("MaxFileKB \"%1\" is no whole number of KB from 1 to 10000: no "
                              "file-size limit")
                   .arg(text);
    return kb.value_or(0);
}

} // namespace

QString AppPath;
TConfig* AppConfig = nullptr;

// The fields start at the absent values and hold them until Load. AppPath must be set by now.
TConfig::TConfig()
    : PhotoType(PhotoTypeSetting.absent), PhotoPath(PhotoPathSetting.absent),
      Camera(CameraSetting.absent), FullResolution(FullResolutionSetting.absent == On),
      PhotoSize(PhotoSizeSetting.absent), PrintSheet(PrintSheetSetting.absent == On),
      MaxFileKB(MaxFileKBOf(MaxFileKBSetting.absent)),
      PhotoBackground(PhotoBackgroundSetting.absent), AutoShutter(AutoShutterSetting.absent == On),
      IniFile(std::make_unique<TIniFile>(ConfigFileName(AppPath))) {}

TConfig::~TConfig() = default;

// Overwrites every field, so a change not yet saved is lost. Ids are taken as they stand, unknown
// ones included.
void TConfig::Load() {
    PhotoPath = Read(*IniFile, PhotoPathSetting);
    PhotoType = Read(*IniFile, PhotoTypeSetting);
    Camera = Read(*IniFile, CameraSetting);
    FullResolution = Read(*IniFile, FullResolutionSetting) == On;
    PhotoSize = Read(*IniFile, PhotoSizeSetting);
    PrintSheet = Read(*IniFile, PrintSheetSetting) == On;
    MaxFileKB = MaxFileKBOf(Read(*IniFile, MaxFileKBSetting));
    PhotoBackground = Read(*IniFile, PhotoBackgroundSetting);
    AutoShutter = Read(*IniFile, AutoShutterSetting) == On;
}

void TConfig::Save() {
    Write({{PhotoPathSetting.name, PhotoPath}, {PhotoTypeSetting.name, PhotoType}});
}

void TConfig::SaveCamera() {
    Write({{CameraSetting.name, Camera}});
}

void TConfig::SaveFullResolution() {
    Write({{FullResolutionSetting.name, FullResolution ? On : Off}});
}

void TConfig::SavePhotoSize() {
    Write({{PhotoSizeSetting.name, PhotoSize}});
}

void TConfig::SavePrintSheet() {
    Write({{PrintSheetSetting.name, PrintSheet ? On : Off}});
}

// A limit of 200 is stored as "200", the plain digits that MaxFileKBOf reads back.
void TConfig::SaveMaxFileKB() {
    Write({{MaxFileKBSetting.name, QString::number(MaxFileKB)}});
}

void TConfig::SavePhotoBackground() {
    Write({{PhotoBackgroundSetting.name, PhotoBackground}});
}

void TConfig::SaveAutoShutter() {
    Write({{AutoShutterSetting.name, AutoShutter ? On : Off}});
}

// The one way to the file for all the save methods. Only the keys in values are handed on, so a
// field changed but not saved stays in memory.
void TConfig::Write(const TIniValues& values) {
    // The user's config folder of an installed copy is made by its first save.
    QDir().mkpath(ExtractFilePath(IniFile->FileName()));
    // A folder that could not be made is not reported above; it shows up as the failure of this
    // write.
    IniFile->WriteStrings(Section, values);
}

// The order matters: AppPath before the TConfig that uses it, and Load last, so that users of
// AppConfig find the file's values.
UntConfigUnit::UntConfigUnit() {
    AppPath = ExtractFilePath(ExecutableFileName());
    AppConfig = new TConfig();
    AppConfig->Load();
}

// AppConfig is set to null after the delete, so later code finds no dangling pointer.
UntConfigUnit::~UntConfigUnit() {
    delete AppConfig;
    AppConfig = nullptr;
    AppPath.clear();
}
