// Where the module's own connection finds its login when it has to open a
// connection by itself (before the host hands over its connection): the
// database server's network alias, the login and the password of the role
// the connect routine enables.
//
// They are site settings (platform/data/site_settings.h): alvor.ini beside the
// program (the shipped copy names the role password the ERP installs with),
// then the INI file named by ALVOR_SETTINGS, then the environment variables
// ALVOR_SERVER_NAME, ALVOR_USER_NAME, ALVOR_PASSWORD, ALVOR_ROLE_PASSWORD;
// section [Database], keys ServerName, UserName, Password, RolePassword.
//
// Passwords are secrets: nothing in the module logs or shows them.
#pragma once

#include <QString>

struct TModuleSettings {
    QString serverName;
    QString userName;
    QString password;
    QString rolePassword;

    static TModuleSettings load();
};
