// Passwords of the database roles a session enables with
// "SET ROLE name IDENTIFIED BY password". They are stored as salted SHA-256
// digests in ALVOR.SENHA_PAPEL, never in clear, and never logged.
#pragma once

#include <QString>

struct sqlite3;

namespace alvor::oradb {

// The role the ERP's connect routine enables.
inline constexpr const char* kErpRole = "ALVOR_USER";

// The password `alvor db create` gives the role: the site setting
// Database/RolePassword (alvor.ini, or ALVOR_ROLE_PASSWORD). Raises DataError
// when no source names one.
QString configuredRolePassword();

// Stores (or replaces) the role's password.
void storeRolePassword(sqlite3* db, const QString& role, const QString& password);

enum class RoleCheck { Granted, UnknownRole, WrongPassword };
RoleCheck checkRolePassword(sqlite3* db, const QString& role, const QString& password);

}  // namespace alvor::oradb
