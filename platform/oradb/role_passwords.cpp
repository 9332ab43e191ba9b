// Role passwords: salted digests in ALVOR.SENHA_PAPEL, compared in constant
// time so the check does not leak how much of a guess was right.
#include "role_passwords.h"

#include <sqlite3.h>
#include <QCryptographicHash>
#include <QRandomGenerator>

#include "../data/errors.h"
#include "../data/site_settings.h"

namespace alvor::oradb {

namespace {

QString digest(const QString& salt, const QString& password) {
    return QString::fromLatin1(
        QCryptographicHash::hash((salt + ':' + password).toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool sameText(const QString& a, const QString& b) {
    const QByteArray x = a.toLatin1(), y = b.toLatin1();
    if (x.size() != y.size()) return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < x.size(); ++i) difference |= static_cast<unsigned char>(x[i] ^ y[i]);
    return difference == 0;
}

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            throw alvor::data::DataError(
                QString("Tabela de senhas de papéis indisponível: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
    }
    ~Statement() { sqlite3_finalize(stmt); }
    void bind(int index, const QString& text) {
        sqlite3_bind_text(stmt, index, text.toUtf8().constData(), -1, SQLITE_TRANSIENT);
    }
};

}  // namespace

QString configuredRolePassword() {
    const QString password = alvor::data::siteSetting("Database/RolePassword", "ALVOR_ROLE_PASSWORD");
    if (password.isEmpty()) {
        const QString unreadable = alvor::data::unreadableSettingsNote();
        throw alvor::data::DataError(
            unreadable.isEmpty()
                ? QString("Nenhuma senha configurada para o papel ALVOR_USER: informe RolePassword na "
                          "seção [Database] de alvor.ini ou a variável de ambiente ALVOR_ROLE_PASSWORD.")
                : "Nenhuma senha configurada para o papel ALVOR_USER: " + unreadable);
    }
    return password;
}

void storeRolePassword(sqlite3* db, const QString& role, const QString& password) {
    const QString salt = QString::number(QRandomGenerator::system()->generate64(), 16);
    Statement insert(db, "INSERT OR REPLACE INTO \"ALVOR.SENHA_PAPEL\" (PAPEL, SAL, RESUMO_SENHA) VALUES (?1, ?2, ?3)");
    insert.bind(1, role.toUpper());
    insert.bind(2, salt);
    insert.bind(3, digest(salt, password));
    if (sqlite3_step(insert.stmt) != SQLITE_DONE)
        throw alvor::data::DataError("Não foi possível gravar a senha do papel " + role.toUpper() + ": " +
                                     QString::fromUtf8(sqlite3_errmsg(db)));
}

RoleCheck checkRolePassword(sqlite3* db, const QString& role, const QString& password) {
    Statement select(db, "SELECT SAL, RESUMO_SENHA FROM \"ALVOR.SENHA_PAPEL\" WHERE PAPEL = ?1");
    select.bind(1, role.toUpper());
    if (sqlite3_step(select.stmt) != SQLITE_ROW) return RoleCheck::UnknownRole;
    const QString salt = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 0)));
    const QString stored = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 1)));
    return sameText(digest(salt, password), stored) ? RoleCheck::Granted : RoleCheck::WrongPassword;
}

}  // namespace alvor::oradb
