// A small query with one column of each kind the exports type differently,
// on a fresh embedded ERP database (a real SQLite file) bound to
// "Data_Base", and the place to write the exported files.
//
// Rows of kSampleSql, in order:
//   1: 1234.5 | "Açougue Central" | "00123" | 05/10/2026 | 05/10/2026 14:30 | 08:15 (no date) | 15/02/1900
//   2: every column null
//   3: -0.25  | "x"               | "12,5"  | 01/03/1900 | 31/12/2026 23:59 | 23:59:59       | null
#pragma once

#include <gtest/gtest.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/oradb/erp_database.h"
#include "platform/oradb/ora_connection.h"

namespace export_testing {

inline const char* const kSampleSql = R"SQL(
SELECT 1 ORDEM, 1234.5 VALOR, 'Açougue Central' NOME, '00123' CODIGO,
       TO_DATE('05/10/2026', 'DD/MM/YYYY') DIA, TO_DATE('05/10/2026 14:30', 'DD/MM/YYYY HH24:MI') MOMENTO,
       TO_DATE('30/12/1899 08:15', 'DD/MM/YYYY HH24:MI') HORA, TO_DATE('15/02/1900', 'DD/MM/YYYY') ANTIGO
  FROM DUAL
UNION ALL
SELECT 2, TO_NUMBER(NULL), TO_CHAR(NULL), TO_CHAR(NULL), TO_DATE(NULL), TO_DATE(NULL), TO_DATE(NULL), TO_DATE(NULL)
  FROM DUAL
UNION ALL
SELECT 3, -0.25, 'x', '12,5', TO_DATE('01/03/1900', 'DD/MM/YYYY'),
       TO_DATE('31/12/2026 23:59', 'DD/MM/YYYY HH24:MI'), TO_DATE('30/12/1899 23:59:59', 'DD/MM/YYYY HH24:MI:SS'),
       TO_DATE(NULL)
  FROM DUAL
ORDER BY 1
)SQL";

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        alvor::oradb::registerEmbeddedDriver();
        alvor::oradb::ErpDatabaseWriter::create(dir.filePath("erp.db"));
        database = std::make_unique<alvor::data::Database>("Data_Base");
        database->setDriverName("ORACLE");
        database->params() = QStringList{"SERVER NAME=" + dir.filePath("erp.db")};
    }

    // The sample query, open, with a display label on VALOR.
    std::unique_ptr<alvor::data::Query> sample(const QString& sql = kSampleSql) {
        auto query = std::make_unique<alvor::data::Query>("Data_Base");
        query->setSql(sql);
        query->open();
        if (auto valor = query->findField("VALOR")) valor->setDisplayLabel("Valor Total");
        return query;
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    static QByteArray contents(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeFile(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Files in the folder other than the database (no temporary file may
    // stay behind).
    QStringList filesBeside() const {
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        names.removeIf([](const QString& n) { return n.startsWith("erp.db"); });
        return names;
    }

    QTemporaryDir dir;
    std::unique_ptr<alvor::data::Database> database;
};

}  // namespace export_testing
