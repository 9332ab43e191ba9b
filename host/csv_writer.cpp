// CSV text of query results (see csv_writer.h).
#include "csv_writer.h"

#include "platform/data/query.h"
#include "platform/oradb/nls_values.h"

namespace alvor::host {

using alvor::oradb::formatPlainNumber;

using alvor::data::DateTime;
using alvor::data::FieldType;
using alvor::data::Variant;
using alvor::data::VarType;

namespace {

QChar separatorOf(CsvFlavor flavor) { return flavor == CsvFlavor::Spreadsheet ? ';' : ','; }

QString quotedIfNeeded(const QString& text, CsvFlavor flavor = CsvFlavor::Plain) {
    if (!text.contains(separatorOf(flavor)) && !text.contains('"') && !text.contains('\n') && !text.contains('\r'))
        return text;
    return '"' + QString(text).replace('"', "\"\"") + '"';
}

// A text a spreadsheet would run as a formula stays text behind an apostrophe.
QString neutralised(const QString& text) {
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && formulaStarts.contains(text.front()) ? "'" + text : text;
}

QString dateText(DateTime value) {
    QString text = value.date().toString("dd/MM/yyyy");
    if (value.hasTime()) text += value.time().toString(" HH:mm:ss");
    return text;
}

QString numberText(const Variant& value, CsvFlavor flavor) {
    switch (value.type()) {
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency: return formatPlainNumber(value.toDouble(), flavor == CsvFlavor::Spreadsheet ? ',' : '.');
    case VarType::UInt64: return QString::number(qulonglong(value.toDouble()));
    default: return QString::number(value.toInt64());
    }
}

void writeLine(QTextStream& out, const QStringList& fields, CsvFlavor flavor = CsvFlavor::Plain) {
    out << fields.join(separatorOf(flavor)) << (flavor == CsvFlavor::Spreadsheet ? "\r\n" : "\n");
}

}  // namespace

QString csvField(const Variant& value, FieldType type, CsvFlavor flavor) {
    if (value.isNullOrEmpty()) return {};
    if (value.type() == VarType::Date) return dateText(value.toDateTime());
    if (value.type() == VarType::Blob) return QString::fromLatin1(value.toBytes().toHex().toUpper());
    if (value.type() == VarType::Boolean) return value.toBool() ? "1" : "0";
    if (value.isNumeric()) {
        if (type == FieldType::Date) return dateText(DateTime(value.toDouble()));
        return numberText(value, flavor);
    }
    if (flavor == CsvFlavor::Spreadsheet) return quotedIfNeeded(neutralised(value.toString()), flavor);
    return quotedIfNeeded(value.toString());
}

qint64 writeCsv(alvor::data::Cursor& cursor, QTextStream& out) {
    QStringList header;
    for (const auto& column : cursor.columns()) header << quotedIfNeeded(column.name);
    writeLine(out, header);
    qint64 rows = 0;
    std::vector<Variant> row;
    while (cursor.next(row)) {
        QStringList fields;
        for (size_t i = 0; i < row.size(); ++i) fields << csvField(row[i], cursor.columns()[i].type);
        writeLine(out, fields);
        ++rows;
    }
    return rows;
}

qint64 writeCsv(alvor::data::Query& query, QTextStream& out, const std::function<void(qint64 rows)>& rowWritten,
                CsvFlavor flavor) {
    if (flavor == CsvFlavor::Spreadsheet) out << QChar(0xFEFF);  // UTF-8 byte order mark
    QStringList header;
    for (const QString& name : query.fieldNames())
        header << (flavor == CsvFlavor::Spreadsheet ? quotedIfNeeded(neutralised(name), flavor) : quotedIfNeeded(name));
    writeLine(out, header, flavor);
    qint64 rows = 0;
    for (bool more = query.first(); more && !query.eof(); more = query.next()) {
        QStringList fields;
        for (int i = 0; i < query.fieldCount(); ++i) {
            const auto field = query.field(i);
            fields << csvField(field.value(), field.dataType(), flavor);
        }
        writeLine(out, fields, flavor);
        ++rows;
        if (rowWritten) rowWritten(rows);
    }
    return rows;
}

}  // namespace alvor::host
