// The data layer's driver for the embedded ERP database: a connection that
// takes statements in Oracle's dialect, has them translated for SQLite, runs
// them on the database file and hands back typed rows. Registered with the
// data layer as the driver "ORACLE".
//
// Connection parameters (lines "NAME=value", names in any letter case):
//   SERVER NAME or DATABASE NAME   path of the database file (must exist)
//   USER NAME                      the session user, USER in SQL (default ALVOR)
//   CLOCK OFFSET                   seconds added to the system clock for
//                                  SYSDATE; else the environment variable
//                                  ALVOR_CLOCK_OFFSET; else 0
//
// Every statement commits on success (autocommit), unless the caller turns
// autocommit off: then the changes stay pending until COMMIT (or commit()),
// and ROLLBACK, SAVEPOINT name and ROLLBACK TO [SAVEPOINT] name work as in
// Oracle. A failing statement undoes its own changes only. An anonymous block
// runs as one unit: when one of its calls fails, the block's earlier changes
// are undone, as Oracle does for a block that ends in an unhandled error.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "../data/driver.h"
#include "session_state.h"

namespace alvor::oradb {

struct ConnectionOptions {
    QString path;
    QString user = "ALVOR";
    double clockOffsetSeconds = 0.0;

    static ConnectionOptions fromParams(const QStringList& params);
};

class OraConnection : public alvor::data::Connection {
public:
    // Opens the file; throws DataError when it is missing or is no ERP database.
    explicit OraConnection(const ConnectionOptions& options);
    ~OraConnection() override;

    std::unique_ptr<alvor::data::Cursor> execute(const QString& sql, const alvor::data::BoundParams& params) override;
    void close() override;
    bool isOpen() const override;
    QString driverName() const override { return "ORACLE"; }

    // The session's state (current company, NLS settings, enabled roles).
    SessionState& session();

    // Off: statements join one transaction that only COMMIT ends (closing
    // the connection rolls it back). Turning it on commits what is pending.
    void setAutoCommit(bool on);
    void commit();
    void rollback();

    struct Engine;

private:
    std::shared_ptr<Engine> engine_;
};

// Registers the driver "ORACLE" in the data layer's DriverRegistry. The
// library also does this when it is loaded; calling it again is harmless.
void registerEmbeddedDriver();

}  // namespace alvor::oradb
