// Where the module's own connection finds its login when it has to open a
// connection by itself (before the host hands over its connection): the
// database server's network alias, the login and the password of the role
// the connect routine enables.
//
// Sources, later ones winning: built-in defaults; the INI file named by the
// environment variable ALVOR_SETTINGS (section [Database], keys ServerName,
// UserName, Password, RolePassword); the environment variables
// ALVOR_SERVER_NAME, ALVOR_USER_NAME, ALVOR_PASSWORD, ALVOR_ROLE_PASSWORD.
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
    // The role password's value when no setting names one.
    static QString defaultRolePassword();
};
