// Demo data for the embedded ERP database: a believable meat distributor
// with three companies, its customers, drivers and carriers, and delivery
// trips with their invoices, settlements, returns, re-invoicing, receivable
// titles, bank slips, receipt stubs, advances and surpluses.
//
// Deterministic: the same seed and size give the same rows, whatever the
// clock says. Trips fall in the fixed demo period (kDemoFirstDay to
// kDemoLastDay), the last week mostly still open (no closing date).
#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>

namespace alvor::oradb {

class ErpDatabaseWriter;

inline const QDate kDemoFirstDay{2026, 9, 1};
inline const QDate kDemoLastDay{2026, 11, 30};

struct DemoOptions {
    std::uint64_t seed = 1;
    int trips = 120;         // the size: trips spread over the demo period
    QString user = "ALVOR";  // database user granted every company
    // Told the number of trips written so far, after each trip.
    std::function<void(int tripsWritten)> progress{};
};

// Rows written per table ("ALVOR_VEN.ROMANEIO" -> count).
using DemoCounts = std::map<QString, qint64>;

// Writes the demo into a database with the empty ERP schema, in one
// transaction. Throws DataError when a row cannot be written.
DemoCounts generateDemoData(ErpDatabaseWriter& database, const DemoOptions& options);

}  // namespace alvor::oradb
