// The rows of an open query as a worksheet that reads as a report: the first
// row holds every field's display name in bold, stays in view when the rows
// scroll and carries the filter buttons; each following row holds one record
// from the query's first to its last, in the query's order; every column is
// as wide as its content. Cells are typed by the field's type: floating-point
// and integer fields as numbers, date fields as date cells (the standard's
// formats 14, 20 and 22), every other type as the field's display text. A
// number column shows whole numbers without decimals (0) when every value in
// it is whole, amounts with two decimals and thousands separators (#,##0.00)
// otherwise. A null is an empty cell, never 0 or the zero date. The report
// export and `alvor statement --xlsx` write their workbooks through this.
#pragma once

#include <QString>
#include <functional>

#include "platform/data/errors.h"
#include "platform/xlsx/workbook.h"

namespace alvor::data {
class Query;
}

namespace alvor::files {
class StagedFile;
}

namespace alvor::xlsx {

// The sheet name the report export gives its workbooks.
inline const QString kReportSheetName = QStringLiteral("Relatório");

// What happens to rows beyond what one sheet holds.
enum class Overflow {
    Refuse,         // nothing is written; TooManyRows says how many there are
    FurtherSheets,  // they go on in "NAME (2)", "NAME (3)", ... under the same header
};

struct SheetLayout {
    Overflow overflow = Overflow::Refuse;
    // Rows a sheet holds, the header included (the standard's limit; less
    // only to try the overflow on a small query).
    int rowsPerSheet = kLastRow + 1;
    // Told the records written so far after each one, when given.
    std::function<void(qint64 records)> rowWritten;
};

// The query has more records than one sheet holds and the layout refuses them.
class TooManyRows : public alvor::data::DataError {
public:
    TooManyRows(qint64 records, int rowsPerSheet);
    qint64 records() const { return records_; }

private:
    qint64 records_;
};

// Throws when the query is not open (an export of a closed query is a
// failure, not an empty sheet).
void requireOpen(const alvor::data::Query& query);

// Writes the header and every record of `query` into new sheets of `book`
// named after `sheetName`; the query ends after its last record. Returns the
// number of records. Throws TooManyRows before adding any sheet.
qint64 writeQueryRows(alvor::data::Query& query, Workbook& book, const QString& sheetName,
                      const SheetLayout& layout = {});

// A workbook at `target` holding the query's rows, replacing an existing file
// once complete. Returns the number of records. Throws on any failure (the
// query's or the writer's), leaving the target as it was; TooManyRows before
// any file is made.
qint64 writeQueryWorkbook(alvor::data::Query& query, const QString& target, const QString& sheetName = kReportSheetName,
                          const SheetLayout& layout = {});
// The same workbook completed in a file staged by the caller, who commits it.
qint64 writeQueryWorkbook(alvor::data::Query& query, alvor::files::StagedFile& into,
                          const QString& sheetName = kReportSheetName, const SheetLayout& layout = {});

}  // namespace alvor::xlsx
