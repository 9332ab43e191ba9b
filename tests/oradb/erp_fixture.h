// A fresh embedded ERP database per test, with helpers to connect to it and
// to run a statement and read back its rows.
#pragma once

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "platform/data/errors.h"
#include "platform/oradb/erp_database.h"
#include "platform/oradb/ora_connection.h"

namespace erp_test {

using alvor::data::BoundParams;
using alvor::data::BoundValue;
using alvor::data::DateTime;
using alvor::data::FieldType;
using alvor::data::Variant;
using Rows = std::vector<std::vector<Variant>>;

// Each test gets a fresh temporary directory holding a newly created erp.db. The writer keeps that
// file open for the whole test.
class ErpDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ASSERT inside SetUp aborts the test when the temporary directory could not be made.
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("erp.db");
        writer = alvor::oradb::ErpDatabaseWriter::create(path);
    }

    // Every call opens a new connection to the same file. A test can therefore hold sessions for
    // several users, or with a shifted clock given in seconds.
    std::unique_ptr<alvor::oradb::OraConnection> connect(const QString& user = "ALVOR", double clockOffset = 0) {
        alvor::oradb::ConnectionOptions options;
        options.path = path;
        options.user = user;
        options.clockOffsetSeconds = clockOffset;
        return std::make_unique<alvor::oradb::OraConnection>(options);
    }

    // Drains the cursor into a vector. The row buffer is reused for each call to next and copied
    // into the result.
    static Rows rows(alvor::data::Connection& connection, const QString& sql, const BoundParams& params = {}) {
        auto cursor = connection.execute(sql, params);
        Rows result;
        std::vector<Variant> row;
        while (cursor->next(row)) result.push_back(row);
        return result;
    }

    // The single value of a one-row, one-column query.
    static Variant value(alvor::data::Connection& connection, const QString& sql, const BoundParams& params = {}) {
        // Throws std::runtime_error unless the query gave exactly one row with one column.
        const Rows result = rows(connection, sql, params);
        if (result.size() != 1 || result.front().size() != 1)
            throw std::runtime_error("expected one value from: " + sql.toStdString());
        return result.front().front();
    }

    // The message of the DataError the statement raises ("" when it succeeds).
    static QString errorOf(alvor::data::Connection& connection, const QString& sql, const BoundParams& params = {}) {
        // Only DataError is caught and turned into its message. Any other exception propagates,
        // and success returns an empty string.
        try {
            rows(connection, sql, params);
        } catch (const alvor::data::DataError& e) {
            return e.message();
        }
        return {};
    }

    // Pairs a value with the type it is declared with. The default is FieldType::Unknown.
    static BoundValue bound(const Variant& value, FieldType declared = FieldType::Unknown) { return {value, declared}; }

    QTemporaryDir dir;
    QString path;
    // The writer's handle lets tests query SQLite directly, beside the Oracle-style connection.
    std::unique_ptr<alvor::oradb::ErpDatabaseWriter> writer;
};

}  // namespace erp_test
