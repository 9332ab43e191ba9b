// Office Open XML workbooks (.xlsx) written through libxlsxwriter. Rows are
// streamed to the file as they are written (the library's constant-memory
// mode), so a sheet of a hundred thousand rows costs no more memory than one
// row; the price is that rows must be written top to bottom, as the exports
// do. The workbook goes to a staged file (platform/files/staged_file.h) and
// replaces the target only when save() completes it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringEncoder>
#include <QStringView>
#include <memory>
#include <vector>

#include "platform/data/datetime.h"
#include "platform/files/staged_file.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace alvor::xlsx {

using FileError = alvor::files::FileError;
// A failure of the workbook writer: the cell or the file, and the library's
// own reason.
using WorkbookError = FileError;

// The workbook standard's built-in number formats that date cells carry.
enum class DateCellFormat { Date = 14, Time = 20, DateTime = 22 };

// The format a date-time value is shown with: the time only when it has no
// date part (the zero day), the date only when it has no time of day, else
// both.
DateCellFormat dateCellFormat(alvor::data::DateTime value);

class Workbook;

// How a number cell shows: as the spreadsheet's general format, as an amount
// with two decimals and thousands separators (#,##0.00), or as a whole
// number without decimals (0).
enum class NumberStyle { General, Amount, Whole };

// Largest row and column indexes (zero-based) a worksheet can hold.
inline constexpr int kLastRow = 1048575;
inline constexpr int kLastColumn = 16383;

class Worksheet {
public:
    const QString& name() const { return name_; }

    // Rows and columns are zero-based; rows must not go back up the sheet.
    // An empty text leaves the cell empty. `bold` for a header.
    void writeText(int row, int column, QStringView text, bool bold = false);
    void writeNumber(int row, int column, double value, NumberStyle style = NumberStyle::General);
    // A date cell with the format dateCellFormat() picks. A date before
    // 01/01/1900, which spreadsheets cannot hold as a date, is written as its
    // text in the short date format.
    void writeDate(int row, int column, alvor::data::DateTime value);
    // Width in characters of the default font, as spreadsheets count it.
    void setColumnWidth(int column, double width);
    // The first `rows` rows stay in view while the rest scrolls.
    void freezeRows(int rows);
    // Filter buttons on the row `headerRow` over the columns up to
    // `lastColumn`, filtering the rows down to `lastRow`.
    void setAutofilter(int headerRow, int lastRow, int lastColumn);

private:
    friend class Workbook;
    Worksheet(Workbook& book, lxw_worksheet* sheet, QString name) :
        book_(book), sheet_(sheet), name_(std::move(name)) {}
    void check(int error, int row, int column) const;

    Workbook& book_;
    lxw_worksheet* sheet_;
    QString name_;
};

class Workbook {
public:
    // Starts a workbook that save() writes to `target`. Throws WorkbookError
    // when the target cannot be written.
    explicit Workbook(const QString& target);
    // Starts a workbook that save() completes in `into`, which its owner
    // then commits (with other files of the same run).
    explicit Workbook(alvor::files::StagedFile& into);
    ~Workbook();  // an unsaved workbook leaves no file behind
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // Sheets appear in the order they are added. Throws WorkbookError for a
    // name the standard refuses (empty, longer than 31 characters, one of
    // []:*?/\ or repeated).
    Worksheet& addWorksheet(const QString& name);

    // Completes the file and, unless it was staged by the caller, moves it
    // over the target. Throws WorkbookError; then the target is as it was
    // before.
    void save();

    const QString& target() const { return file_.target(); }

private:
    friend class Worksheet;
    const char* utf8(QStringView text);  // valid until the next call
    lxw_format* dateFormat(DateCellFormat format);
    lxw_format* numberFormat(NumberStyle style);
    lxw_format* boldFormat();

    void start();

    std::unique_ptr<alvor::files::StagedFile> ownFile_;  // when the workbook stages its own target
    alvor::files::StagedFile& file_;
    lxw_workbook* book_ = nullptr;
    std::vector<std::unique_ptr<Worksheet>> sheets_;
    lxw_format* dateFormats_[3] = {nullptr, nullptr, nullptr};
    lxw_format* numberFormats_[3] = {nullptr, nullptr, nullptr};
    lxw_format* bold_ = nullptr;
    QStringEncoder encoder_{QStringEncoder::Utf8};
    QByteArray buffer_;
};

}  // namespace alvor::xlsx
