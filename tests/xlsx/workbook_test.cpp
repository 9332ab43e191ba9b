// Workbooks written from a query, read back with a real reader: header of
// display names, cells typed by field type with the built-in date formats,
// nulls as empty cells, one sheet; the target replaced only by a complete
// file, and nothing left behind by a failure. The sheet reads as a report
// (bold frozen header with filters, widths from the content, number formats),
// also for the office suite, and rows beyond a sheet are refused before
// anything is written or go on in further sheets.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <cmath>

#include "export_fixture.h"
#include "platform/data/errors.h"
#include "platform/xlsx/query_sheet.h"
#include "platform/xlsx/workbook.h"
#include "xlsx_reader.h"

using namespace export_testing;
using xlsx_testing::readWorkbook;

namespace {

class QueryWorkbookTest : public ExportTest {};

TEST_F(QueryWorkbookTest, RowsComeBackTypedUnderTheHeaderInTheQueryOrder) {
    auto query = sample();
    EXPECT_EQ(alvor::xlsx::writeQueryWorkbook(*query, path("lista.xlsx")), 3);
    EXPECT_TRUE(query->eof());

    const auto book = readWorkbook(path("lista.xlsx"));
    ASSERT_EQ(book.sheetNames(), QStringList{QString::fromUtf8("Relatório")});
    const auto& sheet = book.sheets.front();
    ASSERT_EQ(sheet.rows.size(), 4u);
    QStringList header;
    for (const auto& cell : sheet.rows[0]) header << cell.value.toString();
    EXPECT_EQ(header, QStringList({"ORDEM", "Valor Total", "NOME", "CODIGO", "DIA", "MOMENTO", "HORA", "ANTIGO"}));

    struct Expected {
        int row, column;
        const char* type;
        QJsonValue value;
        int format;
    };
    const Expected cells[] = {
        {1, 0, "n", 1, 1},       // every value whole: no decimals
        {1, 1, "n", 1234.5, 4},  // an amount: #,##0.00
        {1, 2, "s", QString::fromUtf8("Açougue Central"), 0},
        {1, 3, "s", "00123", 0},  // text stays text
        {1, 4, "d", "2026-10-05T00:00:00", 14},
        {1, 5, "d", "2026-10-05T14:30:00", 22},
        {1, 6, "d", "08:15:00", 20},
        {1, 7, "d", "1900-02-15T00:00:00", 14},  // before the spreadsheet's 29/02/1900
        {3, 1, "n", -0.25, 4},
        {3, 3, "s", "12,5", 0},
        {3, 4, "d", "1900-03-01T00:00:00", 14},
        {3, 5, "d", "2026-12-31T23:59:00", 22},
        {3, 6, "d", "23:59:59", 20},
    };
    for (const Expected& e : cells) {
        SCOPED_TRACE(testing::Message() << "row " << e.row << " column " << e.column);
        const auto& cell = sheet.at(e.row, e.column);
        EXPECT_EQ(cell.type, e.type);
        EXPECT_EQ(cell.value, e.value);
        EXPECT_EQ(cell.format, e.format);
    }
    // Nulls are empty cells: never 0, never 30/12/1899.
    for (int column = 1; column < 8; ++column) EXPECT_TRUE(sheet.at(2, column).empty()) << column;
    EXPECT_TRUE(sheet.at(3, 7).empty());
}

TEST_F(QueryWorkbookTest, AQueryWithoutRecordsGivesTheHeaderAlone) {
    auto query = sample(QString(kSampleSql).replace("ORDER BY 1", "").append(" ").prepend("SELECT * FROM (") +
                        ") WHERE ORDEM > 3");
    EXPECT_EQ(alvor::xlsx::writeQueryWorkbook(*query, path("vazia.xlsx")), 0);
    const auto book = readWorkbook(path("vazia.xlsx"));
    ASSERT_EQ(book.sheets.size(), 1u);
    ASSERT_EQ(book.sheets[0].rows.size(), 1u);
    EXPECT_EQ(book.sheets[0].at(0, 1).value, "Valor Total");
}

TEST_F(QueryWorkbookTest, AnExistingFileIsReplacedOnlyByACompleteWorkbook) {
    const QString target = path("lista.xlsx");
    writeFile(target, "an older export");
    auto query = sample();
    alvor::xlsx::writeQueryWorkbook(*query, target);
    EXPECT_EQ(readWorkbook(target).sheets.front().at(1, 2).value, QString::fromUtf8("Açougue Central"));
    EXPECT_EQ(filesBeside(), QStringList{"lista.xlsx"});

    // Failures while the rows are written: the file keeps what it held and
    // no temporary file stays behind.
    const QByteArray before = contents(target);
    struct Failure {
        const char* what;
        std::function<void()> run;
    };
    auto closed = std::make_unique<alvor::data::Query>("Data_Base");
    closed->setSql(kSampleSql);
    // A row that fails while the rows are read: the third divides by zero.
    auto failing = sample("SELECT LEVEL N, 6 / (3 - LEVEL) QUOCIENTE FROM DUAL CONNECT BY LEVEL <= 4");
    const Failure failures[] = {
        {"closed query", [&] { alvor::xlsx::writeQueryWorkbook(*closed, target); }},
        {"a row that fails", [&] { alvor::xlsx::writeQueryWorkbook(*failing, target); }},
        {"sheet name refused", [&] { alvor::xlsx::writeQueryWorkbook(*sample(), target, "Plan[1]"); }},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        EXPECT_THROW(f.run(), std::runtime_error);
        EXPECT_EQ(contents(target), before);
        EXPECT_EQ(filesBeside(), QStringList{"lista.xlsx"});
    }
}

TEST_F(QueryWorkbookTest, AFolderThatCannotBeWrittenIsNamedInTheError) {
    auto query = sample();
    try {
        alvor::xlsx::writeQueryWorkbook(*query, path("nao/existe/lista.xlsx"));
        FAIL() << "no error";
    } catch (const alvor::xlsx::FileError& e) {
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(path("nao/existe")))) << e.what();
    }
}

TEST_F(QueryWorkbookTest, TheSheetReadsAsAReport) {
    auto query = sample();
    alvor::xlsx::writeQueryWorkbook(*query, path("lista.xlsx"));
    const auto sheet = readWorkbook(path("lista.xlsx")).sheets.front();
    for (int column = 0; column < 8; ++column) {
        EXPECT_TRUE(sheet.at(0, column).bold) << column;
        EXPECT_FALSE(sheet.at(1, column).bold) << column;
    }
    EXPECT_EQ(sheet.frozen, "A2");
    EXPECT_EQ(sheet.filter, "A1:H4");
    // Every column as wide as its widest content: "Açougue Central" (15),
    // the header "Valor Total" with its filter button, an amount
    // "1,234.50", a date and time "05/10/2026 14:30" (16).
    ASSERT_EQ(sheet.widths.size(), 8);
    auto width = [&](const char* column) { return sheet.widths[column].toDouble(); };
    EXPECT_GE(width("C"), 15);
    EXPECT_LE(width("C"), 20);
    EXPECT_GE(width("B"), 11 + 2);
    EXPECT_GE(width("F"), 16);
    EXPECT_LT(width("A"), width("C"));
}

TEST_F(QueryWorkbookTest, RowsBeyondASheetAreRefusedBeforeAnyFileOrGoOnInFurtherSheets) {
    // Three records and a sheet of three rows (header included).
    alvor::xlsx::SheetLayout refuse;
    refuse.rowsPerSheet = 3;
    auto query = sample();
    try {
        alvor::xlsx::writeQueryWorkbook(*query, path("recusa.xlsx"), alvor::xlsx::kReportSheetName, refuse);
        FAIL() << "no refusal";
    } catch (const alvor::xlsx::TooManyRows& e) {
        EXPECT_EQ(e.records(), 3);
        EXPECT_TRUE(e.message().contains("3 linhas")) << e.what();
    }
    EXPECT_TRUE(filesBeside().isEmpty()) << filesBeside().join(' ').toStdString();

    alvor::xlsx::SheetLayout further = refuse;
    further.overflow = alvor::xlsx::Overflow::FurtherSheets;
    qint64 told = 0;
    further.rowWritten = [&told](qint64 records) { told = records; };
    query = sample();
    EXPECT_EQ(alvor::xlsx::writeQueryWorkbook(*query, path("partes.xlsx"), alvor::xlsx::kReportSheetName, further), 3);
    EXPECT_EQ(told, 3);
    const auto book = readWorkbook(path("partes.xlsx"));
    ASSERT_EQ(book.sheetNames(), QStringList({QString::fromUtf8("Relatório"), QString::fromUtf8("Relatório (2)")}));
    const auto& first = book.sheets[0];
    const auto& second = book.sheets[1];
    ASSERT_EQ(first.rows.size(), 3u);
    ASSERT_EQ(second.rows.size(), 2u);
    for (const auto* sheet : {&first, &second}) {
        EXPECT_EQ(sheet->at(0, 1).value, "Valor Total");
        EXPECT_TRUE(sheet->at(0, 1).bold);
        EXPECT_EQ(sheet->frozen, "A2");
    }
    EXPECT_EQ(first.filter, "A1:H3");
    EXPECT_EQ(second.filter, "A1:H2");
    EXPECT_EQ(first.at(1, 0).value, 1);
    EXPECT_EQ(second.at(1, 0).value, 3);
    EXPECT_EQ(second.at(1, 1).value, -0.25);
    EXPECT_EQ(second.at(1, 1).format, 4);  // the column's format, from every record
}

// The office suite opens the workbook and gives the values as a user sees
// them: formatted amounts and whole numbers, dates in the short date format.
TEST_F(QueryWorkbookTest, TheOfficeSuiteConvertsTheWorkbook) {
    const QString office = QStandardPaths::findExecutable("soffice");
    if (office.isEmpty()) GTEST_SKIP() << "the office suite (soffice) is not installed";
    auto query = sample();
    alvor::xlsx::writeQueryWorkbook(*query, path("lista.xlsx"));
    QProcess convert;
    convert.setWorkingDirectory(path("."));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", path("."));  // a profile of its own
    env.insert("LC_ALL", "C.UTF-8");
    convert.setProcessEnvironment(env);
    convert.start(office,
                  {"--headless", "--norestore", "-env:UserInstallation=file://" + path("perfil"), "--convert-to",
                   "csv:Text - txt - csv (StarCalc):44,34,76,1", "--outdir", path("csv"), path("lista.xlsx")});
    ASSERT_TRUE(convert.waitForFinished(180000)) << "the office suite did not finish";
    const QString csv = QString::fromUtf8(contents(path("csv/lista.csv")));
    ASSERT_FALSE(csv.isEmpty()) << convert.readAllStandardError().toStdString();
    const QStringList lines = csv.split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 4) << csv.toStdString();
    // The suite quotes every text.
    EXPECT_TRUE(lines[0].startsWith("\"ORDEM\",\"Valor Total\",\"NOME\",\"CODIGO\",\"DIA\"")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QString::fromUtf8("1,\"1,234.50\",\"Açougue Central\",\"00123\",")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[3].startsWith("3,-0.25,\"x\",\"12,5\",")) << lines[3].toStdString();
}

}  // namespace
