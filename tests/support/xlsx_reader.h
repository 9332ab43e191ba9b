// Reading back the workbooks the module writes, with a real reader: the
// openpyxl library of python3 (Debian package python3-openpyxl) loads the
// file and prints what the tests look at as JSON. Nothing is normalised
// except that date and time values come back in ISO text.
#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <stdexcept>
#include <vector>

namespace xlsx_testing {

inline const char* const kReadScript = R"PY(
import datetime, json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheets = []
for sheet in book.worksheets:
    rows = []
    for row in sheet.iter_rows():
        cells = []
        for cell in row:
            value = cell.value
            if isinstance(value, (datetime.datetime, datetime.date, datetime.time)):
                value = value.isoformat()
            cells.append({"type": cell.data_type, "value": value,
                          "format": cell._style.numFmtId if cell.has_style else 0,
                          "bold": bool(cell.has_style and cell.font.b)})
        rows.append(cells)
    widths = {key: dim.width for key, dim in sheet.column_dimensions.items() if dim.customWidth}
    sheets.append({"name": sheet.title, "rows": rows, "widths": widths,
                   "frozen": sheet.freeze_panes or "", "filter": sheet.auto_filter.ref or ""})
print(json.dumps({"sheets": sheets}))
)PY";

// One cell as the reader sees it: type "n" number, "s" text, "d" date/time;
// value null for an empty cell; format the number format's id (0 general).
struct Cell {
    QString type;
    QJsonValue value;
    int format = 0;
    bool bold = false;
    bool empty() const { return value.isNull(); }
};

struct Sheet {
    QString name;
    std::vector<std::vector<Cell>> rows;  // every row up to the last used one
    QJsonObject widths;                   // column letter -> width, custom widths only
    QString frozen;                       // the first cell that scrolls ("A2"), empty: nothing frozen
    QString filter;                       // the autofilter's range ("A1:H4"), empty: none

    const Cell& at(int row, int column) const { return rows.at(row).at(column); }
    // The sheet has no value at all (the reader reports one empty cell).
    bool empty() const {
        for (const auto& row : rows)
            for (const Cell& cell : row)
                if (!cell.empty()) return false;
        return true;
    }
};

struct Workbook {
    std::vector<Sheet> sheets;
    QStringList sheetNames() const {
        QStringList names;
        for (const Sheet& s : sheets) names << s.name;
        return names;
    }
};

// Loads `path` with the reader; throws with the reader's own message when it
// refuses the file.
inline Workbook readWorkbook(const QString& file) {
    // The reader goes by the name's extension: a workbook written under
    // another name is read through a copy named .xlsx.
    QTemporaryDir copyDir;
    QString path = file;
    if (!file.endsWith(".xlsx", Qt::CaseInsensitive)) {
        path = copyDir.filePath("copy.xlsx");
        QFile::copy(file, path);
    }
    // The system's interpreter, where the Debian package puts the library
    // (a python3 earlier on PATH may be another installation without it).
    const QString interpreter = QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    QProcess python;
    python.start(interpreter, {"-c", kReadScript, path});
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        throw std::runtime_error("openpyxl could not read " + path.toStdString() + ": " +
                                 python.readAllStandardError().toStdString());
    const QJsonObject root = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    Workbook book;
    for (const QJsonValue sheetValue : root["sheets"].toArray()) {
        const QJsonObject sheetObject = sheetValue.toObject();
        Sheet sheet;
        sheet.name = sheetObject["name"].toString();
        sheet.widths = sheetObject["widths"].toObject();
        sheet.frozen = sheetObject["frozen"].toString();
        sheet.filter = sheetObject["filter"].toString();
        for (const QJsonValue rowValue : sheetObject["rows"].toArray()) {
            std::vector<Cell> row;
            for (const QJsonValue cellValue : rowValue.toArray()) {
                const QJsonObject c = cellValue.toObject();
                row.push_back({c["type"].toString(), c["value"], c["format"].toInt(), c["bold"].toBool()});
            }
            sheet.rows.push_back(std::move(row));
        }
        book.sheets.push_back(std::move(sheet));
    }
    return book;
}

}  // namespace xlsx_testing
