// CSV fields of query results: numbers without binary noise, dates with a
// time only when they hold one, RFC 4180 quoting, NULL as nothing.
#include <gtest/gtest.h>

#include "host/csv_writer.h"
#include "platform/data/datetime.h"

using alvor::data::DateTime;
using alvor::data::FieldType;
using alvor::data::Variant;
using alvor::host::csvField;

TEST(CsvWriter, FieldsAreWrittenAsTheCommandLinePrintsThem) {
    struct Case {
        Variant value;
        FieldType type;
        const char* expected;
    };
    const Case cases[] = {
        {Variant(0.1 + 0.2), FieldType::Float, "0.3"},
        {Variant(1234567.891), FieldType::Float, "1234567.891"},
        {Variant(100.10), FieldType::Float, "100.1"},
        {Variant(-12.5), FieldType::Float, "-12.5"},
        {Variant(-0.0), FieldType::Float, "0"},
        {Variant(0.3 - 0.1 - 0.2), FieldType::Float, "0"},
        {Variant(2262097.03 - 1869572.93), FieldType::Float, "392524.1"},  // a window sum's residue
        {Variant(1.0 / 3), FieldType::Float, "0.3333333333"},
        {Variant(1234567890.12), FieldType::Float, "1234567890.12"},
        {Variant(500000000000.01), FieldType::Float, "500000000000.01"},  // the cent is a figure, not noise
        {Variant(0.0000001), FieldType::Float, "0.0000001"},
        {Variant(1e15), FieldType::Float, "1000000000000000"},
        {Variant(std::int32_t(42)), FieldType::Float, "42"},
        {Variant(std::int64_t(9007199254740993LL)), FieldType::Float, "9007199254740993"},
        {Variant(DateTime::fromParts(2026, 10, 5)), FieldType::Date, "05/10/2026"},
        {Variant(DateTime::fromParts(2026, 10, 5, 14, 30, 7)), FieldType::Date, "05/10/2026 14:30:07"},
        {Variant(QString("Frangos e Pães")), FieldType::String, "Frangos e Pães"},
        {Variant(QString("Casa \"Boi\", Filial")), FieldType::String, "\"Casa \"\"Boi\"\", Filial\""},
        {Variant(QString("duas\nlinhas")), FieldType::String, "\"duas\nlinhas\""},
        {Variant::null(), FieldType::Float, ""},
        {Variant::fromBlob(QByteArray("\x42\x4d\x0a", 3)), FieldType::Blob, "424D0A"},
    };
    for (const Case& c : cases) EXPECT_EQ(csvField(c.value, c.type), QString::fromUtf8(c.expected)) << c.expected;
}

// The spreadsheet flavour: decimal comma, ';' quoted, dates as in the plain
// file, and texts a spreadsheet would run as formulas kept as text; numbers,
// negative ones too, stay numbers.
TEST(CsvWriter, SpreadsheetFieldsKeepNumbersAndNeutraliseFormulas) {
    struct Case {
        Variant value;
        FieldType type;
        const char* expected;
    };
    const Case cases[] = {
        {Variant(1234567.891), FieldType::Float, "1234567,891"},
        {Variant(-12.5), FieldType::Float, "-12,5"},
        {Variant(0.1 + 0.2), FieldType::Float, "0,3"},
        {Variant(std::int32_t(-42)), FieldType::Integer, "-42"},
        {Variant(DateTime::fromParts(2026, 10, 5)), FieldType::Date, "05/10/2026"},
        {Variant(DateTime::fromParts(2026, 10, 5, 14, 30, 7)), FieldType::Date, "05/10/2026 14:30:07"},
        {Variant(QString("=HYPERLINK(\"http://x\")")), FieldType::String, "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {Variant(QString("+55 11 5555")), FieldType::String, "'+55 11 5555"},
        {Variant(QString("-5")), FieldType::String, "'-5"},
        {Variant(QString("@SOMA(A1)")), FieldType::String, "'@SOMA(A1)"},
        {Variant(QString("\tcmd")), FieldType::String, "'\tcmd"},
        {Variant(QString("\rcmd")), FieldType::String, "\"'\rcmd\""},
        {Variant(QString("a=b")), FieldType::String, "a=b"},
        {Variant(QString("Casa; Filial")), FieldType::String, "\"Casa; Filial\""},
        {Variant(QString("1,5")), FieldType::String, "1,5"},  // a comma is no separator here
        {Variant::null(), FieldType::Float, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(csvField(c.value, c.type, alvor::host::CsvFlavor::Spreadsheet), QString::fromUtf8(c.expected))
            << c.expected;
}
