// Reading the module's connection settings from the site settings.
#include "module_settings.h"

#include "platform/data/site_settings.h"

using alvor::data::siteSetting;

TModuleSettings TModuleSettings::load() {
    TModuleSettings settings;
    settings.serverName = siteSetting("Database/ServerName", "ALVOR_SERVER_NAME");
    settings.userName = siteSetting("Database/UserName", "ALVOR_USER_NAME");
    settings.password = siteSetting("Database/Password", "ALVOR_PASSWORD");
    settings.rolePassword = siteSetting("Database/RolePassword", "ALVOR_ROLE_PASSWORD");
    return settings;
}
