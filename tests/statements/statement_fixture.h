// Test support for the trip-closing statements: a small hand-made ERP
// database whose expected statement rows are worked out by hand in the tests,
// a demo database, the module's connection to either, and rows read back as
// comparable text.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "platform/data/query.h"

class TDataModule_Library;

// Writes the hand-made database (period of interest: March 2025):
//   trip 100, company 1, closed 10/03: invoices 9001 (bank slip, three return
//     entry dates, one after the closing), 9002 (cheque, Null situation),
//     9003 (cash, cancelled after the closing), 9007 (cash, no settlement
//     row) and excluded ones (cancelled up to the closing, origin 'M', order
//     with nothing to invoice); surpluses and a refund; 9201 re-invoices
//     goods returned from order 1001 through two bulletins.
//   trip 200, company 2, open (no closing date), no carrier: 9101, 9102.
//   trip 300, company 150, closed 25/03: 9301.
//   trip 400, company 1, emitted 28/02, closed 02/03: 9401.
//   trip 500, company 1, emitted 07/04, no settlement row at all: 9501, 9502.
void writeHandMadeDatabase(const QString& path);
// Writes the demo distributor (deterministic) of the given size.
void writeDemoDatabase(const QString& path, int trips);

// The module's data module connected to a database file under "Data_Base"
// (role, NLS settings and default company set by its connect routine).
class StatementSession {
public:
    explicit StatementSession(const QString& path);
    ~StatementSession();

private:
    std::unique_ptr<TDataModule_Library> dataModule_;
};

// A fetched row: cells as text (see cellText) by upper-cased column name.
struct TextRow {
    QStringList names;
    QStringList cells;
    QString operator[](const QString& name) const;
    QStringList project(const QStringList& columns) const;
};

// Null as "", numbers with '.' and two decimals unless whole ("945",
// "12.50"), dates "dd/MM/yyyy" plus " hh:mm:ss" when they hold a time.
QString cellText(alvor::data::Field field);
std::vector<TextRow> fetchRows(alvor::data::Query& query);
std::vector<QStringList> project(const std::vector<TextRow>& rows, const QStringList& columns);
