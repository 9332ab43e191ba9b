// Values of the data layer: the platform's date-time serials, number and
// date texts under the process format settings, and Variant conversions.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "platform/data/decimal_digits.h"
#include "platform/data/format_settings.h"
#include "platform/data/variant.h"

using namespace alvor::data;

TEST(DateTimeTest, SerialsCountDaysFromTheEpochWithTheTimeAsAbsoluteFraction) {
    struct Case {
        DateTime value;
        double serial;
    } cases[] = {
        {DateTime::fromParts(1899, 12, 30), 0.0},
        {DateTime::fromParts(1900, 1, 1), 2.0},
        {DateTime::fromParts(2024, 2, 29, 12), 45351.5},
        // Before the epoch the fraction still counts forward from midnight.
        {DateTime::fromParts(1899, 12, 29, 6), -1.25},
        {DateTime::fromParts(1899, 12, 28, 18), -2.75},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.value.days, c.serial);
        const DateTime back(c.serial);
        EXPECT_EQ(back.date(), c.value.date()) << c.serial;
        EXPECT_EQ(back.time(), c.value.time()) << c.serial;
    }
    EXPECT_EQ(DateTime(-1.25).date(), QDate(1899, 12, 29));
    EXPECT_EQ(DateTime(-1.25).time(), QTime(6, 0));
    EXPECT_DOUBLE_EQ(DateTime(-1.25).dateOnly().days, -1.0);
}

TEST(DateTimeTest, KeepsMillisecondsAndTellsWhetherItHasATime) {
    const QDateTime moment(QDate(2024, 3, 1), QTime(10, 20, 30, 456));
    const DateTime value = DateTime::fromDateTime(moment);
    EXPECT_EQ(value.toQDateTime(), moment);
    EXPECT_TRUE(value.hasTime());
    EXPECT_FALSE(value.dateOnly().hasTime());
    EXPECT_EQ(value.dateOnly().date(), QDate(2024, 3, 1));
    // 23:59:59.9996 rounds to the next midnight, not to an invalid time.
    const DateTime almostMidnight(45351.0 + (86'399'999.6 / 86'400'000.0));
    EXPECT_EQ(almostMidnight.date(), QDate(2024, 3, 1));
    EXPECT_EQ(almostMidnight.time(), QTime(0, 0));
}

TEST(FormatFloatTest, SectionsPlaceholdersAndRoundingOnTheDecimalValue) {
    struct Case {
        const char* format;
        double value;
        const char* expected;
    } cases[] = {
        {"#,0.00;-#,0.00", 1234.5, "1.234,50"},
        {"#,0.00;-#,0.00", -1234.5, "-1.234,50"},
        {"#,0.00;-#,0.00", 0.0, "0,00"},
        {"#,0.00;-#,0.00", -0.004, "0,00"},  // rounds to zero: no minus
        {"#,0.00", -1234.5, "-1.234,50"},    // no negative section: minus in front
        {"#,0.00", 1e9, "1.000.000.000,00"},
        {"#,0.00", 999.995, "1.000,00"},  // carry through the grouping
        {"#,0;-#,0", 0.0, "0"},
        {"#,0;-#,0", -2.5, "-3"},  // half away from zero
        {"0.00", 2.675, "2,68"},   // 2.675 is 2.67499999... in binary
        {"0.00", 1.005, "1,01"},
        {"0.00", 0.125, "0,13"},
        {"0.00", -0.005, "-0,01"},
        {"0.00", -0.004, "0,00"},
        {"#,0.00;-#,0.00;Zero", 0.001, "Zero"},
        {"0.##", 1.5, "1,5"},
        {"0.##", 2.0, "2"},
        {"00000", 42.0, "00042"},
        {"R$ #,0.00", 1234.5, "R$ 1.234,50"},
        {"#,0.00;(#,0.00)", -7.0, "(7,00)"},
        {"#,0.00", 0.05, "0,05"},  // zeros between the point and the digits
        {"0.0000", 0.001, "0,0010"},
        {"#,##0", 1234567.0, "1.234.567"},
    };
    // Twice: formats parsed once are kept, more of them than are kept here
    // (eleven), and a format met again must print as the first time.
    for (int pass = 0; pass < 2; ++pass)
        for (const Case& c : cases)
            EXPECT_EQ(formatFloat(c.format, c.value), QString::fromUtf8(c.expected))
                << c.format << " with " << c.value << ", pass " << pass + 1;
}

TEST(FormatFloatTest, SeparatorsComeFromTheSettings) {
    FormatSettings english;
    english.decimalSeparator = '.';
    english.thousandSeparator = ',';
    EXPECT_EQ(formatFloat("#,0.00", 1234567.891, english), "1,234,567.89");
    EXPECT_EQ(floatToStr(1.5, english), "1.5");
    EXPECT_EQ(strToFloat("1.5", english), 1.5);
}

TEST(FloatTextTest, FifteenSignificantDigitsAndTheProcessSeparator) {
    EXPECT_EQ(floatToStr(0.1 + 0.2), "0,3");
    EXPECT_EQ(floatToStr(1.5), "1,5");
    EXPECT_EQ(floatToStr(-2.0), "-2");
    EXPECT_EQ(floatToStr(0.0001), "0,0001");
    EXPECT_EQ(floatToStr(0.00001), "1E-5");
    EXPECT_EQ(floatToStr(1e20), "1E20");

    EXPECT_EQ(strToFloat("1,5"), 1.5);
    EXPECT_EQ(strToFloat(" -0,25 "), -0.25);
    EXPECT_EQ(strToFloat("2"), 2.0);
    EXPECT_EQ(strToFloat("1.5"), std::nullopt);  // '.' is not the decimal separator here
    EXPECT_EQ(strToFloat("abc"), std::nullopt);
    EXPECT_EQ(strToFloat(""), std::nullopt);
}

TEST(DateTextTest, ShortDateFormatBothWays) {
    EXPECT_EQ(dateToStr(DateTime::fromParts(2024, 3, 5)), "05/03/2024");
    EXPECT_EQ(dateTimeToStr(DateTime::fromParts(2024, 3, 5)), "05/03/2024");
    EXPECT_EQ(dateTimeToStr(DateTime::fromParts(2024, 3, 5, 14, 7, 9)), "05/03/2024 14:07:09");
    EXPECT_EQ(strToDate("5/3/2024"), DateTime::fromParts(2024, 3, 5));
    EXPECT_EQ(strToDate("05/03/2024 14:07:09"), DateTime::fromParts(2024, 3, 5, 14, 7, 9));
    EXPECT_EQ(strToDate("31/02/2024"), std::nullopt);
    EXPECT_EQ(strToDate("ontem"), std::nullopt);
}

TEST(VariantTest, NullAndEmptyStayApart) {
    const Variant empty;
    const Variant null = Variant::null();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(null.isEmpty());
    EXPECT_FALSE(empty == null);
    EXPECT_EQ(empty.type(), VarType::Empty);
    EXPECT_EQ(null.type(), VarType::Null);
    // Both read as zero and empty text, as the platform's field getters do.
    EXPECT_EQ(null.toString(), "");
    EXPECT_EQ(null.toInt(), 0);
    EXPECT_EQ(empty.toDouble(), 0.0);
}

TEST(VariantTest, ConvertsUnderTheProcessSettings) {
    EXPECT_EQ(Variant(1.5).toString(), "1,5");
    EXPECT_EQ(Variant(DateTime::fromParts(2024, 3, 5)).toString(), "05/03/2024");
    EXPECT_EQ(Variant(DateTime::fromParts(2024, 3, 5, 8, 30)).toString(), "05/03/2024 08:30:00");
    EXPECT_EQ(Variant("1,5").toDouble(), 1.5);
    EXPECT_EQ(Variant(" 12 ").toInt(), 12);
    EXPECT_EQ(Variant("05/03/2024").toDateTime(), DateTime::fromParts(2024, 3, 5));
    EXPECT_EQ(Variant(std::int64_t{9'007'199'254'740'993}).toInt64(), 9'007'199'254'740'993);
    EXPECT_EQ(Variant(2.5).toInt(), 2);  // ties to even, as the platform rounds
    EXPECT_EQ(Variant::fromCurrency(1.23456).toDouble(), 1.2346);
    EXPECT_EQ(Variant::fromCurrency(1.23456).type(), VarType::Currency);
    EXPECT_EQ(Variant::fromCurrency(1.00005).toDouble(), 1.0001);
    EXPECT_EQ(Variant::fromCurrency(-1.00005).toDouble(), -1.0001);
}

TEST(VariantTest, FailedConversionsNameValueAndTypes) {
    try {
        (void)Variant("abc").toDouble();
        FAIL() << "no error";
    } catch (const VariantError& e) {
        EXPECT_STREQ(e.what(), "Não foi possível converter o valor 'abc' do tipo UString para Double");
    }
    EXPECT_THROW((void)Variant::fromBlob("\x01\x02").toDouble(), VariantError);
    EXPECT_THROW((void)Variant(std::int64_t{5'000'000'000}).toInt(), VariantError);
    EXPECT_THROW((void)Variant("31/02/2024").toDateTime(), VariantError);
    EXPECT_THROW((void)Variant(3).toBytes(), VariantError);
    EXPECT_THROW((void)Variant::fromUInt64(UINT64_MAX).toInt64(), VariantError);
}

TEST(FloatTextTest, BinaryNoiseLeavesAFigureButNothingElse) {
    const std::pair<double, double> cases[] = {
        {72679.42 - 72670.88, 8.54},  // 8.54000000000087 as doubles subtract
        {0.1 + 0.2, 0.3},
        {1105058.9400034, 1105058.9400034},  // a real seventh decimal stays
        {-0.0000001, -0.0000001},
        {123456789.125, 123456789.125},
        {1e20, 1e20},
        {0.07 * 3, 0.21},                    // 0.21000000000000002
        {2.675, 2.675},                      // a half cent stays
        {-0.015, -0.015},
        {999999999.99, 999999999.99},
        {(0.1 + 0.2) * 1e10, 3e9},           // 3000000000.0000005
        {-1e-15, 0.0},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(withoutBinaryNoise(value), expected) << value;
    // Noise around zero leaves a zero without a sign.
    EXPECT_FALSE(std::signbit(withoutBinaryNoise(-1e-15)));
    EXPECT_FALSE(std::signbit(withoutBinaryNoise(-0.0)));
}

TEST(DecimalDigitsTest, RoundsAndTruncatesTheFigureAtAnyPlace) {
    const double largest = std::numeric_limits<double>::max();
    const double smallest = std::numeric_limits<double>::denorm_min();
    const struct {
        double value;
        int places;
        double rounded;
        double truncated;
    } cases[] = {
        {9.995, 2, 10.0, 9.99},  // the carry crosses the point
        {0.5, 0, 1.0, 0.0},
        {0.05, 0, 0.0, 0.0},
        {-0.05, 1, -0.1, 0.0},
        {0.7 - 0.2, 0, 1.0, 0.0},  // 0.49999999999999994
        {-2.9999999999, 0, -3.0, -2.0},
        {1234.5, -2, 1200.0, 1200.0},
        {-150.0, -2, -200.0, -100.0},
        {49.0, -2, 0.0, 0.0},
        {123.456, 400, 123.456, 123.456},
        {123.456, INT_MAX, 123.456, 123.456},
        {123.456, INT_MIN, 0.0, 0.0},
        {largest, 0, largest, largest},  // 15 digits round past the largest double
        {smallest, 400, smallest, smallest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " to " << c.places << " places");
        const DecimalDigits figure = decimalDigits(c.value);
        EXPECT_EQ(roundedToPlaces(figure, c.places).toDouble(), c.rounded);
        EXPECT_EQ(truncatedToPlaces(figure, c.places).toDouble(), c.truncated);
        // Zero is written without a sign.
        EXPECT_FALSE(std::signbit(roundedToPlaces(figure, c.places).toDouble()) && c.rounded == 0);
        EXPECT_FALSE(std::signbit(truncatedToPlaces(figure, c.places).toDouble()) && c.truncated == 0);
    }
}
