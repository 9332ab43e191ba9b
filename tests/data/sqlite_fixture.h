// A Database on a fresh SQLite file through the Qt pass-through driver, for
// tests that run real statements.
#pragma once

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <memory>

#include "platform/data/database.h"
#include "platform/data/query.h"

namespace alvor::data::testing {

inline QStringList sqliteParams(const QString& file) { return {"QT DRIVER=QSQLITE", "DATABASE NAME=" + file}; }

class SqliteDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        db = std::make_unique<Database>("Data_Base");
        db->setDriverName("QT");
        db->params() = sqliteParams(dir.filePath("alvor.db"));
    }

    // Runs a statement that returns no rows.
    void exec(const QString& sql) {
        Query q("Data_Base");
        q.setSql(sql);
        q.execSql();
    }

    QTemporaryDir dir;
    std::unique_ptr<Database> db;
};

}  // namespace alvor::data::testing
