// Site settings: configuration an installation may change without a rebuild
// (the server alias, the login, the role password). Read, later sources
// winning, from alvor.ini beside the running program, the INI file named by
// the environment variable ALVOR_SETTINGS, and one environment variable per
// setting. Values are never logged; a password found here is handed only to
// the database.
#pragma once

#include <QString>

namespace alvor::data {

// `key` is "Section/Name" in the INI files, `environmentVariable` the variable
// that overrides both files. Empty when no source names the setting.
QString siteSetting(const QString& key, const char* environmentVariable);

}  // namespace alvor::data
