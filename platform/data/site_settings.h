// Site settings: configuration an installation may change without a rebuild
// (the server alias, the login, the role password). Read, later sources
// winning, from alvor.ini beside the running program, the INI file named by
// the environment variable ALVOR_SETTINGS, and one environment variable per
// setting. In the files ';' starts a comment only at the start of a line.
// Values are never logged; a password found here is handed only to the
// database. The files hold that password: the build copies alvor.ini readable
// by its owner only, and where a setting is required and missing, the message
// names the files this user cannot read (unreadableSettingsNote()).
#pragma once

#include <QString>

namespace alvor::data {

// `key` is "Section/Name" in the INI files, `environmentVariable` the variable
// that overrides both files. Empty when no source this user can read names
// the setting.
QString siteSetting(const QString& key, const char* environmentVariable);

// For a message about a required setting that is missing: a sentence naming
// the settings files that exist but this user cannot read, or empty.
QString unreadableSettingsNote();

}  // namespace alvor::data
