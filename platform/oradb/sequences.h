// Sequences of the embedded ERP database: CREATE SEQUENCE and DROP SEQUENCE,
// NEXTVAL and CURRVAL, and the views USER_SEQUENCES and ALL_OBJECTS (which
// lists the sequences with the tables, packages and routines).
//
// A sequence lives in the database file (the table "SYS.ALVOR_SEQUENCE",
// one row per sequence, whose LAST_NUMBER is the next value to hand out), so
// it outlives the connection that made it and every connection draws from
// the same numbers. CURRVAL is the session's: the value its last NEXTVAL of
// that sequence gave, ORA-08002 before its first one.
//
// Numbers come from the file inside the transaction of the statement that
// asks for them: a transaction rolled back gives its numbers back.
#pragma once

#include <QHash>
#include <QString>

struct sqlite3;

namespace alvor::oradb {

class SequenceSession {
public:
    // Creates the sequences' table when the file has none yet, the
    // session's views USER_SEQUENCES and ALL_OBJECTS, and the functions NEXTVAL and CURRVAL
    // compile to. `db` must outlive this object.
    SequenceSession(sqlite3* db, const QString& user);

    // Whether `sql` is CREATE SEQUENCE or DROP SEQUENCE.
    static bool isDdl(const QString& sql);
    // CREATE SEQUENCE name [options] or DROP SEQUENCE name: true when `sql`
    // is one of them (and it ran); throws OraError when it fails.
    bool runDdl(const QString& sql);

    // NEXTVAL and CURRVAL of "NAME" or "SCHEMA.NAME" (upper case).
    qint64 nextValue(const QString& name);
    qint64 currentValue(const QString& name) const;

private:
    // "SCHEMA", "NAME" of a name as written, the session user's by default.
    std::pair<QString, QString> qualified(const QString& name) const;
    void create(const QString& owner, const QString& name, const struct SequenceOptions& options);
    void drop(const QString& owner, const QString& name);

    sqlite3* db_;
    QString user_;
    QHash<QString, qint64> current_;  // "SCHEMA.NAME" -> the session's CURRVAL
};

}  // namespace alvor::oradb
