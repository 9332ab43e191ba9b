// The workbook writer over libxlsxwriter: UTF-8 texts from one reused buffer,
// the three date formats made once per workbook, the library's error codes
// turned into sentences that name the sheet and the cell.
#include "workbook.h"

#include <xlsxwriter.h>

#include <QDir>
#include <cmath>
#include <utility>

#include "platform/data/format_settings.h"

namespace alvor::xlsx {

namespace {

// Spreadsheets count days from 1900-01-01 as day 1 and keep a 29/02/1900
// that never was (day 60); the platform counts from 1899-12-30. From
// 01/03/1900 on the two counts agree; before it the spreadsheet's is one
// less, and before 01/01/1900 it has no date at all.
constexpr double kFirstMarch1900 = 61;
constexpr double kFirstJanuary1900 = 2;

QString cellName(int row, int column) {
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26) letters.prepend(QChar('A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

}  // namespace

DateCellFormat dateCellFormat(alvor::data::DateTime value) {
    if (value.days >= 0 && value.days < 1) return DateCellFormat::Time;
    return value.hasTime() ? DateCellFormat::DateTime : DateCellFormat::Date;
}

// ---------------------------------------------------------------------------
// Worksheet

void Worksheet::check(int error, int row, int column) const {
    if (error == LXW_NO_ERROR) return;
    QString reason;
    switch (error) {
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        reason = QString("a planilha comporta até %1 linhas e %2 colunas, escritas de cima para baixo")
                     .arg(kLastRow + 1)
                     .arg(kLastColumn + 1);
        break;
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        reason = QString("uma célula comporta até %1 caracteres").arg(32767);
        break;
    default: reason = QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(error)));
    }
    throw WorkbookError(QString("Não foi possível escrever a célula %1 da planilha \"%2\": %3.")
                            .arg(cellName(row, column), name_, reason));
}

void Worksheet::writeText(int row, int column, QStringView text, bool bold) {
    if (text.isEmpty()) return;
    check(worksheet_write_string(sheet_, row, column, book_.utf8(text), bold ? book_.boldFormat() : nullptr), row,
          column);
}

void Worksheet::writeNumber(int row, int column, double value, NumberStyle style) {
    check(worksheet_write_number(sheet_, row, column, value, book_.numberFormat(style)), row, column);
}

void Worksheet::writeDate(int row, int column, alvor::data::DateTime value) {
    double serial = value.days;
    if (serial >= kFirstJanuary1900 && serial < kFirstMarch1900) serial -= 1;
    else if (serial < 0 || (serial >= 1 && serial < kFirstJanuary1900)) {
        writeText(row, column, alvor::data::dateTimeToStr(value));
        return;
    }
    check(worksheet_write_number(sheet_, row, column, serial, book_.dateFormat(dateCellFormat(value))), row, column);
}

void Worksheet::setColumnWidth(int column, double width) {
    check(worksheet_set_column(sheet_, column, column, width, nullptr), 0, column);
}

void Worksheet::freezeRows(int rows) { worksheet_freeze_panes(sheet_, rows, 0); }

void Worksheet::setAutofilter(int headerRow, int lastRow, int lastColumn) {
    check(worksheet_autofilter(sheet_, headerRow, 0, lastRow, lastColumn), lastRow, lastColumn);
}

// ---------------------------------------------------------------------------
// Workbook

Workbook::Workbook(const QString& target) :
    ownFile_(std::make_unique<alvor::files::StagedFile>(target)), file_(*ownFile_) {
    start();
}

Workbook::Workbook(alvor::files::StagedFile& into) : file_(into) { start(); }

void Workbook::start() {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // The library opens its file by name; this one reaches the staged file.
    const QByteArray path = QFile::encodeName(file_.openableName());
    book_ = workbook_new_opt(path.constData(), &options);
    if (!book_) throw WorkbookError("Não foi possível iniciar a planilha: memória insuficiente.");
}

Workbook::~Workbook() {
    // Closing is the only way to release the library's workbook; what it
    // writes goes to the staged file, which its owner then removes.
    if (book_) workbook_close(book_);
}

Worksheet& Workbook::addWorksheet(const QString& name) {
    const QByteArray utf8Name = name.toUtf8();
    const lxw_error valid = workbook_validate_sheet_name(book_, utf8Name.constData());
    if (valid != LXW_NO_ERROR)
        throw WorkbookError(
            QString("O nome de planilha \"%1\" não é aceito: %2.").arg(name, QString::fromUtf8(lxw_strerror(valid))));
    lxw_worksheet* sheet = workbook_add_worksheet(book_, utf8Name.constData());
    if (!sheet) throw WorkbookError(QString("Não foi possível criar a planilha \"%1\".").arg(name));
    sheets_.push_back(std::unique_ptr<Worksheet>(new Worksheet(*this, sheet, name)));
    return *sheets_.back();
}

void Workbook::save() {
    lxw_workbook* book = std::exchange(book_, nullptr);
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR)
        throw WorkbookError(QString("Não foi possível gravar a planilha \"%1\": %2. Verifique se há espaço livre no "
                                    "disco e se você tem permissão para gravar na pasta.")
                                .arg(QDir::toNativeSeparators(file_.target()), QString::fromUtf8(lxw_strerror(error))));
    if (ownFile_) ownFile_->commit();
}

const char* Workbook::utf8(QStringView text) {
    const qsizetype needed = encoder_.requiredSpace(text.size()) + 1;
    if (buffer_.size() < needed) buffer_.resize(needed);
    char* end = encoder_.appendToBuffer(buffer_.data(), text);
    *end = '\0';
    return buffer_.constData();
}

lxw_format* Workbook::dateFormat(DateCellFormat format) {
    const int slot = format == DateCellFormat::Date ? 0 : format == DateCellFormat::Time ? 1 : 2;
    if (!dateFormats_[slot]) {
        dateFormats_[slot] = workbook_add_format(book_);
        format_set_num_format_index(dateFormats_[slot], static_cast<uint8_t>(format));
    }
    return dateFormats_[slot];
}

lxw_format* Workbook::numberFormat(NumberStyle style) {
    if (style == NumberStyle::General) return nullptr;
    // The standard's built-in formats 4 (#,##0.00) and 1 (0): every
    // spreadsheet shows them with the separators of its own language.
    const int slot = style == NumberStyle::Amount ? 0 : 1;
    if (!numberFormats_[slot]) {
        numberFormats_[slot] = workbook_add_format(book_);
        format_set_num_format_index(numberFormats_[slot], style == NumberStyle::Amount ? 4 : 1);
    }
    return numberFormats_[slot];
}

lxw_format* Workbook::boldFormat() {
    if (!bold_) {
        bold_ = workbook_add_format(book_);
        format_set_bold(bold_);
    }
    return bold_;
}

}  // namespace alvor::xlsx
