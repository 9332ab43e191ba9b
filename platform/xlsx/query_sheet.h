// The rows of an open query as a worksheet: the first row holds every
// field's display name, each following row one record from the query's
// first to its last, in the query's order. Cells are typed by the field's
// type: floating-point and integer fields as numbers, date fields as date
// cells, every other type as the field's display text. A null is an empty
// cell, never 0 or the zero date. The report export and `alvor statement
// --xlsx` write their workbooks through this.
#pragma once

#include <QString>

namespace alvor::data {
class Query;
}

namespace alvor::files {
class StagedFile;
}

namespace alvor::xlsx {

class Worksheet;

// The sheet name the report export gives its workbooks.
inline const QString kReportSheetName = QStringLiteral("Relatório");

// Throws when the query is not open (an export of a closed query is a
// failure, not an empty sheet).
void requireOpen(const alvor::data::Query& query);

// Writes the header and every record of `query` into `sheet` from its first
// row; the query ends after its last record. Returns the number of records.
int writeQueryRows(alvor::data::Query& query, Worksheet& sheet);

// A workbook at `target` holding only the sheet `sheetName` with the query's
// rows, replacing an existing file once complete. Returns the number of
// records. Throws on any failure (the query's or the writer's), leaving the
// target as it was.
int writeQueryWorkbook(alvor::data::Query& query, const QString& target, const QString& sheetName = kReportSheetName);
// The same workbook completed in a file staged by the caller, who commits it.
int writeQueryWorkbook(alvor::data::Query& query, alvor::files::StagedFile& into,
                       const QString& sheetName = kReportSheetName);

}  // namespace alvor::xlsx
