// Reading the module's connection settings (defaults, settings file,
// environment).
#include "module_settings.h"

#include <QSettings>

namespace {

// The value the ERP's installations use when nobody configured another one.
constexpr const char* kDefaultRolePassword = "QZ7RW03PLM5KV8DN2TY6BH4XC9GJE";

void override(QString& value, const char* environmentVariable) {
    if (qEnvironmentVariableIsSet(environmentVariable)) value = qEnvironmentVariable(environmentVariable);
}

}  // namespace

QString TModuleSettings::defaultRolePassword() { return QString::fromLatin1(kDefaultRolePassword); }

TModuleSettings TModuleSettings::load() {
    TModuleSettings settings;
    settings.rolePassword = defaultRolePassword();
    const QString file = qEnvironmentVariable("ALVOR_SETTINGS");
    if (!file.isEmpty()) {
        QSettings ini(file, QSettings::IniFormat);
        ini.beginGroup("Database");
        settings.serverName = ini.value("ServerName", settings.serverName).toString();
        settings.userName = ini.value("UserName", settings.userName).toString();
        settings.password = ini.value("Password", settings.password).toString();
        settings.rolePassword = ini.value("RolePassword", settings.rolePassword).toString();
    }
    override(settings.serverName, "ALVOR_SERVER_NAME");
    override(settings.userName, "ALVOR_USER_NAME");
    override(settings.password, "ALVOR_PASSWORD");
    override(settings.rolePassword, "ALVOR_ROLE_PASSWORD");
    return settings;
}
