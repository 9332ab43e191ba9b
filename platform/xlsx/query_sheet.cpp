// A query's rows written as typed worksheets.
#include "query_sheet.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/data/format_settings.h"
#include "platform/data/query.h"

namespace alvor::xlsx {

using alvor::data::FieldType;

namespace {

// Column widths in characters: room for the content, within reason.
constexpr double kMinWidth = 6;
constexpr double kMaxWidth = 80;
// The header also holds the filter button.
constexpr int kFilterButtonChars = 3;

// What the survey of the records found before anything is written.
struct Survey {
    qint64 records = 0;
    std::vector<NumberStyle> styles;  // per column; General for non-numbers
};

bool whole(double value) { return std::isfinite(value) && std::floor(value) == value && std::fabs(value) < 1e15; }

Survey survey(alvor::data::Query& query) {
    const int columns = query.fieldCount();
    Survey found;
    found.styles.assign(columns, NumberStyle::General);
    std::vector<int> floats;
    for (int column = 0; column < columns; ++column) {
        const FieldType type = query.field(column).dataType();
        if (type == FieldType::Integer) found.styles[column] = NumberStyle::Whole;
        if (type == FieldType::Float) {
            found.styles[column] = NumberStyle::Whole;
            floats.push_back(column);
        }
    }
    for (query.first(); !query.eof(); query.next()) {
        ++found.records;
        for (const int column : floats) {
            if (found.styles[column] == NumberStyle::Amount) continue;
            const alvor::data::Variant value = query.field(column).value();
            if (!value.isNullOrEmpty() && !whole(value.toDouble())) found.styles[column] = NumberStyle::Amount;
        }
    }
    query.first();
    return found;
}

int digitsOf(double value) {
    const double magnitude = std::fabs(value);
    return magnitude < 10 ? 1 : int(std::log10(magnitude)) + 1;
}

// Characters a number takes in its format.
int numberChars(double value, NumberStyle style) {
    const int digits = digitsOf(value) + (value < 0 ? 1 : 0);
    switch (style) {
    case NumberStyle::Amount: return digits + (digitsOf(value) - 1) / 3 + 3;
    case NumberStyle::Whole: return digits;
    default: return std::min(digits + 7, 12);
    }
}

int dateChars(alvor::data::DateTime value) {
    switch (dateCellFormat(value)) {
    case DateCellFormat::Time: return 8;
    case DateCellFormat::DateTime: return 16;
    default: return 10;
    }
}

// One sheet of the query's rows: the header, then the rows, then its filter
// and widths.
class SheetWriter {
public:
    SheetWriter(Worksheet& sheet, const QStringList& header) :
        sheet_(sheet), widths_(header.size(), 0), largest_(header.size()) {
        for (int column = 0; column < header.size(); ++column) {
            sheet_.writeText(0, column, header[column], true);
            widths_[column] = int(header[column].size()) + kFilterButtonChars;
        }
        sheet_.freezeRows(1);
    }
    Worksheet& sheet() { return sheet_; }
    void widen(int column, int chars) { widths_[column] = std::max(widths_[column], chars); }
    // A number's width grows with its magnitude (and a minus sign), so the
    // column keeps only its largest value of each sign until the end.
    void widenNumber(int column, double value) {
        Largest& largest = largest_[column];
        if (value < 0) largest.negative = std::max(largest.negative, -value);
        else largest.positive = std::max(largest.positive, value);
    }
    void finish(int lastRow, const std::vector<NumberStyle>& styles) {
        for (size_t column = 0; column < largest_.size(); ++column) {
            const Largest& largest = largest_[column];
            if (largest.positive >= 0) widen(int(column), numberChars(largest.positive, styles[column]));
            if (largest.negative >= 0) widen(int(column), numberChars(-largest.negative, styles[column]));
        }
        if (!widths_.empty()) sheet_.setAutofilter(0, lastRow, int(widths_.size()) - 1);
        for (size_t column = 0; column < widths_.size(); ++column)
            sheet_.setColumnWidth(int(column), std::clamp(widths_[column] + 1.0, kMinWidth, kMaxWidth));
    }

private:
    struct Largest {
        double positive = -1, negative = -1;  // magnitudes; -1 when none
    };
    Worksheet& sheet_;
    std::vector<int> widths_;
    std::vector<Largest> largest_;
};

QString nthSheetName(const QString& name, int n) { return n == 1 ? name : QString("%1 (%2)").arg(name).arg(n); }

qint64 writeSurveyed(alvor::data::Query& query, const Survey& found, Workbook& book, const QString& sheetName,
                     const SheetLayout& layout) {
    const int columns = query.fieldCount();
    std::vector<FieldType> types(columns);
    const std::vector<NumberStyle>& styles = found.styles;
    QStringList header;
    for (int column = 0; column < columns; ++column) {
        alvor::data::Field field = query.field(column);
        types[column] = field.dataType();
        header << field.displayLabel();
    }
    const int rowsPerSheet = std::max(2, layout.rowsPerSheet);
    int sheets = 1;
    auto current = std::make_unique<SheetWriter>(book.addWorksheet(nthSheetName(sheetName, sheets)), header);
    int row = 0;
    qint64 records = 0;
    for (query.first(); !query.eof(); query.next()) {
        if (++row == rowsPerSheet) {
            current->finish(row - 1, styles);
            current = std::make_unique<SheetWriter>(book.addWorksheet(nthSheetName(sheetName, ++sheets)), header);
            row = 1;
        }
        Worksheet& sheet = current->sheet();
        for (int column = 0; column < columns; ++column) {
            const alvor::data::Variant value = query.field(column).value();
            if (value.isNullOrEmpty()) continue;
            switch (types[column]) {
            case FieldType::Float: {
                const double number = alvor::data::withoutBinaryNoise(value.toDouble());
                sheet.writeNumber(row, column, number, styles[column]);
                current->widenNumber(column, number);
                break;
            }
            case FieldType::Integer: {
                const double number = double(value.toInt64());
                sheet.writeNumber(row, column, number, NumberStyle::Whole);
                current->widenNumber(column, number);
                break;
            }
            case FieldType::Date: {
                const alvor::data::DateTime date = value.toDateTime();
                sheet.writeDate(row, column, date);
                current->widen(column, dateChars(date));
                break;
            }
            default: {
                const QString text = value.toString();
                sheet.writeText(row, column, text);
                current->widen(column, int(text.size()));
                break;
            }
            }
        }
        ++records;
        if (layout.rowWritten) layout.rowWritten(records);
    }
    current->finish(row, styles);
    return records;
}

// The survey, and the refusal of too many rows, before anything is made.
Survey surveyFor(alvor::data::Query& query, const SheetLayout& layout) {
    requireOpen(query);
    Survey found = survey(query);
    if (layout.overflow == Overflow::Refuse && found.records + 1 > std::max(2, layout.rowsPerSheet))
        throw TooManyRows(found.records, std::max(2, layout.rowsPerSheet));
    return found;
}

qint64 writeInto(alvor::data::Query& query, const Survey& found, Workbook& book, const QString& sheetName,
                 const SheetLayout& layout) {
    const qint64 records = writeSurveyed(query, found, book, sheetName, layout);
    book.save();
    return records;
}

}  // namespace

TooManyRows::TooManyRows(qint64 records, int rowsPerSheet) :
    DataError(QString("A consulta tem %1 linhas e uma planilha comporta %2 (com o cabeçalho): a planilha não foi "
                      "gerada. Restrinja a consulta (um período menor, por exemplo).")
                  .arg(records)
                  .arg(rowsPerSheet)),
    records_(records) {}

void requireOpen(const alvor::data::Query& query) {
    if (!query.active())
        throw alvor::data::DataError("A consulta a exportar não está aberta: abra-a antes de gerar a planilha.");
}

qint64 writeQueryRows(alvor::data::Query& query, Workbook& book, const QString& sheetName, const SheetLayout& layout) {
    const Survey found = surveyFor(query, layout);
    return writeSurveyed(query, found, book, sheetName, layout);
}

qint64 writeQueryWorkbook(alvor::data::Query& query, const QString& target, const QString& sheetName,
                          const SheetLayout& layout) {
    const Survey found = surveyFor(query, layout);
    Workbook book(target);
    return writeInto(query, found, book, sheetName, layout);
}

qint64 writeQueryWorkbook(alvor::data::Query& query, alvor::files::StagedFile& into, const QString& sheetName,
                          const SheetLayout& layout) {
    const Survey found = surveyFor(query, layout);
    Workbook book(into);
    return writeInto(query, found, book, sheetName, layout);
}

}  // namespace alvor::xlsx
