// Site settings: configuration an installation may change without a rebuild
// (the server alias, the login, the role password). Read, later sources
// winning, from alvor.ini beside the running program, the INI file named by
// the environment variable ALVOR_SETTINGS, and one environment variable per
// setting. In the files ';' starts a comment only at the start of a line.
// Values are never logged; a password found here is handed only to the
// database. The files hold that password: the build copies alvor.ini readable
// by its owner only, and a file that exists but cannot be read is an error,
// never taken for a file without settings.
#pragma once

#include <QString>

namespace alvor::data {

// `key` is "Section/Name" in the INI files, `environmentVariable` the variable
// that overrides both files. Empty when no source names the setting. Throws
// DataError for a settings file that cannot be read.
QString siteSetting(const QString& key, const char* environmentVariable);

}  // namespace alvor::data
