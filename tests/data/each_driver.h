// The query tests' database on each driver the data layer speaks through:
// the Qt pass-through driver on a plain SQLite file, and the embedded ERP
// database that answers Oracle's dialect. Both hold the tables the cases use,
// with the same shapes: DUAL, ALVOR.CLAUSULA_IN (CHAVE, NUMERO, DATA,
// CARACTER) and ALVOR_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO).
#pragma once

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <memory>

#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/oradb/erp_database.h"
#include "platform/oradb/ora_connection.h"

namespace alvor::data::testing {

struct DriverUnderTest {
    const char* name;
    // Prepares `folder` and points `db` at it.
    void (*prepare)(Database& db, const QTemporaryDir& folder);
};

inline void runStatement(const QString& sql) {
    Query q("Data_Base");
    q.setSql(sql);
    q.execSql();
}

inline void preparePassThroughSqlite(Database& db, const QTemporaryDir& folder) {
    db.setDriverName("QT");
    db.params() = {"QT DRIVER=QSQLITE", "DATABASE NAME=" + folder.filePath("main.db")};
    runStatement("create table dual (dummy text)");
    runStatement("insert into dual values ('X')");
    runStatement("attach database '" + folder.filePath("alvor.db") + "' as ALVOR");
    runStatement("create table ALVOR.CLAUSULA_IN (CHAVE numeric not null, NUMERO numeric, DATA date, CARACTER text)");
    runStatement("attach database '" + folder.filePath("alvor_fis.db") + "' as ALVOR_FIS");
    runStatement("create table ALVOR_FIS.EMPRESA (CODIGO_EMPRESA numeric, RAZAO_SOCIAL text, LOGOTIPO blob)");
}

inline void prepareEmbeddedErp(Database& db, const QTemporaryDir& folder) {
    alvor::oradb::registerEmbeddedDriver();
    const QString path = folder.filePath("erp.db");
    alvor::oradb::ErpDatabaseWriter::create(path);
    db.setDriverName("ORACLE");
    db.params() = {"SERVER NAME=" + path};
}

inline const DriverUnderTest kPassThroughSqlite{"PassThroughSqlite", preparePassThroughSqlite};
inline const DriverUnderTest kEmbeddedErp{"EmbeddedErp", prepareEmbeddedErp};

class EachDriverTest : public ::testing::TestWithParam<DriverUnderTest> {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        db = std::make_unique<Database>("Data_Base");
        GetParam().prepare(*db, folder);
    }

    void exec(const QString& sql) { runStatement(sql); }

    QTemporaryDir folder;
    std::unique_ptr<Database> db;
};

inline std::string driverName(const ::testing::TestParamInfo<DriverUnderTest>& info) { return info.param.name; }

}  // namespace alvor::data::testing
