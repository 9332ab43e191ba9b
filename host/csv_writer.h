// Query results as CSV, the way `alvor sql` and `alvor statement` print them:
// a header with the column names as the database names them, RFC 4180
// quoting (a field holding a comma, a double quote or a line break is quoted,
// quotes doubled), NULL as an empty field, numbers with '.' as the decimal
// point and no grouping, no binary noise (0.1 + 0.2 prints 0.3, see
// formatPlainNumber), no trailing zeros, dates as DD/MM/YYYY, or DD/MM/YYYY HH24:MI:SS when
// they hold a time of day, blobs as hexadecimal digits. Lines end with "\n".
//
// The spreadsheet flavour is the file a spreadsheet set to Portuguese opens
// with a double click: a UTF-8 byte order mark, ';' between fields, a decimal
// comma, the same dates, lines ending with "\r\n", and a text that the
// spreadsheet would take for a formula (one starting with '=', '+', '-', '@',
// a tab or a carriage return) behind an apostrophe, so that it stays text.
// Numbers, negative ones included, stay numbers.
#pragma once

#include <QString>
#include <QTextStream>
#include <functional>

#include "platform/data/driver.h"
#include "platform/data/variant.h"

namespace alvor::data {
class Query;
}

namespace alvor::host {

enum class CsvFlavor { Plain, Spreadsheet };

// One value as a CSV field (already quoted when it needs to be).
QString csvField(const alvor::data::Variant& value, alvor::data::FieldType type, CsvFlavor flavor = CsvFlavor::Plain);

// Writes the header and every remaining row of the cursor; returns the rows written.
qint64 writeCsv(alvor::data::Cursor& cursor, QTextStream& out);

// Writes the header and every row of an open query, from its first row;
// `rowWritten`, when given, is told the rows written so far after each one.
qint64 writeCsv(alvor::data::Query& query, QTextStream& out, const std::function<void(qint64 rows)>& rowWritten = {},
                CsvFlavor flavor = CsvFlavor::Plain);

}  // namespace alvor::host
