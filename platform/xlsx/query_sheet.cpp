// A query's rows written as a typed worksheet.
#include "query_sheet.h"

#include "platform/data/format_settings.h"

#include <vector>

#include "platform/data/errors.h"
#include "platform/data/query.h"
#include "platform/xlsx/workbook.h"

namespace alvor::xlsx {

using alvor::data::FieldType;

void requireOpen(const alvor::data::Query& query) {
    if (!query.active())
        throw alvor::data::DataError("A consulta a exportar não está aberta: abra-a antes de gerar a planilha.");
}

int writeQueryRows(alvor::data::Query& query, Worksheet& sheet) {
    requireOpen(query);
    query.first();
    const int columns = query.fieldCount();
    std::vector<FieldType> types(columns);
    for (int column = 0; column < columns; ++column) {
        alvor::data::Field field = query.field(column);
        types[column] = field.dataType();
        sheet.writeText(0, column, field.displayLabel());
    }
    int row = 0;
    for (; !query.eof(); query.next()) {
        ++row;
        for (int column = 0; column < columns; ++column) {
            const alvor::data::Variant value = query.field(column).value();
            if (value.isNullOrEmpty()) continue;
            switch (types[column]) {
            case FieldType::Float:
                sheet.writeNumber(row, column, alvor::data::withoutBinaryNoise(value.toDouble()));
                break;
            case FieldType::Integer: sheet.writeNumber(row, column, double(value.toInt64())); break;
            case FieldType::Date: sheet.writeDate(row, column, value.toDateTime()); break;
            default: sheet.writeText(row, column, value.toString()); break;
            }
        }
    }
    return row;
}

namespace {

int writeInto(alvor::data::Query& query, Workbook& book, const QString& sheetName) {
    const int rows = writeQueryRows(query, book.addWorksheet(sheetName));
    book.save();
    return rows;
}

}  // namespace

int writeQueryWorkbook(alvor::data::Query& query, const QString& target, const QString& sheetName) {
    Workbook book(target);
    return writeInto(query, book, sheetName);
}

int writeQueryWorkbook(alvor::data::Query& query, alvor::files::StagedFile& into, const QString& sheetName) {
    Workbook book(into);
    return writeInto(query, book, sheetName);
}

}  // namespace alvor::xlsx
