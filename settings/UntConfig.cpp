#include "UntConfig.h"

#include "ProgramPlaces.h"
#include "SysUtils.h"

#include <QDir>

namespace {

const QString section = QStringLiteral("Config");
const QString photoPathKey = QStringLiteral("PhotoPath");
const QString photoTypeKey = QStringLiteral("PhotoType");
const QString cameraKey = QStringLiteral("Camera");
const QString fullResolutionKey = QStringLiteral("FullResolution");

} // namespace

QString AppPath;
TConfig* AppConfig = nullptr;

TConfig::TConfig() : IniFile(std::make_unique<TIniFile>(ConfigFileName(AppPath))) {}

TConfig::~TConfig() = default;

void TConfig::Load() {
    PhotoPath = IniFile->ReadString(section, photoPathKey, QString());
    PhotoType = IniFile->ReadString(section, photoTypeKey, QStringLiteral("JPG"));
    Camera = IniFile->ReadString(section, cameraKey, QString());
    FullResolution = IniFile->ReadString(section, fullResolutionKey, QString()) == QLatin1String("1");
}

void TConfig::Save() {
    // The user's config folder of an installed copy is made by its first save.
    QDir().mkpath(ExtractFilePath(IniFile->FileName()));
    IniFile->WriteString(section, photoPathKey, PhotoPath);
    IniFile->WriteString(section, photoTypeKey, PhotoType);
}

UntConfigUnit::UntConfigUnit() {
    AppPath = ExtractFilePath(ExecutableFileName());
    AppConfig = new TConfig();
    AppConfig->Load();
}

UntConfigUnit::~UntConfigUnit() {
    delete AppConfig;
    AppConfig = nullptr;
    AppPath.clear();
}
