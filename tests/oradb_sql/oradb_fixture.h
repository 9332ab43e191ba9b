// A small ERP catalogue in an in-memory SQLite database, created the way the
// embedded engine creates its tables, with the translator's runtime
// functions and three stand-in package routines. run() translates an
// Oracle statement, executes it and returns the rows as text (or the ORA
// error), so a case reads as "Oracle text in, rows or error out".
#pragma once

#include <sqlite3.h>
#include <QDate>
#include <QString>
#include <QStringList>
#include <variant>

#include "platform/oradb/sql/translator.h"

namespace oradb_test {

struct Date {
    int y, m, d, hh = 0, mi = 0, ss = 0;
};
using Value = std::variant<std::monostate, qint64, double, QString, Date>;
struct Param {
    QString name;
    Value value;
};

struct Outcome {
    QString text;  // rows joined by ";", values by "|"; or the error message
    std::shared_ptr<const alvor::oradb::Translation> translation;
};

class OraFixture {
public:
    OraFixture();
    ~OraFixture();
    Outcome run(const QString& oracleSql, const std::vector<Param>& params = {});

    alvor::oradb::Catalog catalog;
    alvor::oradb::RuntimeContext context;
    std::unique_ptr<alvor::oradb::Translator> translator;
    sqlite3* db = nullptr;
    qint64 currentCompany = 1;

private:
    void createSchema();
    void exec(const char* sql);
};

double serial(const Date& d);

}  // namespace oradb_test
