#include "UntConfig.h"

#include "SysUtils.h"

namespace {

const QString section = QStringLiteral("Config");
const QString photoPathKey = QStringLiteral("PhotoPath");
const QString photoTypeKey = QStringLiteral("PhotoType");
const QString cameraKey = QStringLiteral("Camera");

} // namespace

QString AppPath;
TConfig* AppConfig = nullptr;

TConfig::TConfig()
    : IniFile(std::make_unique<TIniFile>(
          ChangeFileExt(AppPath + QStringLiteral("config"), QStringLiteral(".ini")))) {}

TConfig::~TConfig() = default;

void TConfig::Load() {
    PhotoPath = IniFile->ReadString(section, photoPathKey, QString());
    PhotoType = IniFile->ReadString(section, photoTypeKey, QStringLiteral("JPG"));
    Camera = IniFile->ReadString(section, cameraKey, QString());
}

void TConfig::Save() {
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
