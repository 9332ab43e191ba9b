// Workbooks written from a query, read back with a real reader: header of
// display names, cells typed by field type with the built-in date formats,
// nulls as empty cells, one sheet; the target replaced only by a complete
// file, and nothing left behind by a failure.
#include <gtest/gtest.h>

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
        {1, 0, "n", 1, 0},
        {1, 1, "n", 1234.5, 0},
        {1, 2, "s", QString::fromUtf8("Açougue Central"), 0},
        {1, 3, "s", "00123", 0},  // text stays text
        {1, 4, "d", "2026-10-05T00:00:00", 14},
        {1, 5, "d", "2026-10-05T14:30:00", 22},
        {1, 6, "d", "08:15:00", 20},
        {1, 7, "d", "1900-02-15T00:00:00", 14},  // before the spreadsheet's 29/02/1900
        {3, 1, "n", -0.25, 0},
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
    // Longer than a cell holds: ten pieces of 4,000 characters.
    auto tooLong = sample("SELECT " + QStringList(10, "RPAD('x', 4000, 'x')").join(" || ") + " TEXTO FROM DUAL");
    const Failure failures[] = {
        {"closed query", [&] { alvor::xlsx::writeQueryWorkbook(*closed, target); }},
        {"text longer than a cell holds", [&] { alvor::xlsx::writeQueryWorkbook(*tooLong, target); }},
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

}  // namespace
