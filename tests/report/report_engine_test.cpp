// Generation of banded reports: pagination, group breaks and footers, sums,
// display formats, stretching text, page numbers and BeforePrint events.
#include <gtest/gtest.h>

#include "memory_pipeline.h"
#include "platform/data/format_settings.h"
#include "platform/report/report.h"

using namespace alvor::report;
using alvor::data::DateTime;
using alvor::data::Variant;
using alvor::report::testing::MemoryPipeline;

namespace {

// Every text on a page, in drawing order, page counts resolved with `pageCount`.
QStringList textsOf(const Page& page, int pageCount) {
    // Each text is copied before the placeholder is replaced, so the page itself keeps the
    // unresolved count and can be read again with another count.
    QStringList texts;
    for (const Primitive& primitive : page.items)
        if (const auto* text = std::get_if<TextPrimitive>(&primitive))
            texts << QString(text->text).replace(kPageCountPlaceholder, QString::number(pageCount));
    return texts;
}

// Returns the first text primitive whose text equals `text` exactly, or nullptr when there is
// none; a memo must therefore be looked up by its whole text.
const TextPrimitive* findText(const Page& page, const QString& text) {
    for (const Primitive& primitive : page.items)
        if (const auto* item = std::get_if<TextPrimitive>(&primitive); item && item->text == text) return item;
    return nullptr;
}

// A report of trips: the trip number heads each group, its footer sums the
// amounts, the summary sums everything, the page footer numbers the pages.
struct TripReport {
    // Columns are TRIP, INVOICE, AMOUNT, in the order tripRows fills them. Landscape A4 here is
    // 297 x 210 mm; the bands are the 10 mm page header, 5 mm group header, detail, group footer
    // and summary, and the 6 mm page footer.
    explicit TripReport(std::vector<std::vector<Variant>> rows) :
        pipeline({"TRIP", "INVOICE", "AMOUNT"}, std::move(rows)) {
        report.page.orientation = Orientation::Landscape;
        report.setDataPipeline(&pipeline);
        // A fixed clock makes PrintDateTime print a known value, checked later as 05/03/2024
        // 14:07:09.
        report.clock = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); };
        report.header().setHeight(10);
        report.header().add<Label>("title", QRectF(0, 0, 100, 5), "Trips");
        Group& trip = report.addGroup("tripGroup", "TRIP");
        trip.header().setHeight(5);
        trip.header().add<DBText>("trip", QRectF(0, 0, 30, 5), "TRIP");
        trip.footer().setHeight(5);
        // Passing &trip ties the sum to the trip group, so it restarts at each change of TRIP;
        // grandSum below is given no group and sums every row.
        auto& tripSum = trip.footer().add<DBCalc>("tripSum", QRectF(100, 0, 40, 5), "AMOUNT", &trip);
        tripSum.displayFormat = "#,0.00;-#,0.00";
        tripSum.alignment = HAlign::Right;
        trip.footer().add<Label>("tripFooter", QRectF(0, 0, 40, 5), "end of trip");
        report.detail().setHeight(5);
        report.detail().add<DBText>("invoice", QRectF(0, 0, 30, 5), "INVOICE");
        auto& amount = report.detail().add<DBText>("amount", QRectF(100, 0, 40, 5), "AMOUNT");
        amount.displayFormat = "#,0.00;-#,0.00";
        report.summary().setHeight(5);
        report.summary().add<Label>("total", QRectF(0, 0, 30, 5), "TOTAL");
        report.summary().add<DBCalc>("grandSum", QRectF(100, 0, 40, 5), "AMOUNT").displayFormat = "#,0.00;-#,0.00";
        report.footer().setHeight(6);
        report.footer().add<SystemVariable>("pages", QRectF(200, 0, 80, 5), SystemVariableKind::PageNofM);
        report.footer().add<SystemVariable>("printed", QRectF(0, 0, 80, 5), SystemVariableKind::PrintDateTime);
        // The page footer reads TRIP from the pipeline's current row; after the summary that is
        // the last row, so with trailing rows that have no trip it prints empty.
        report.footer().add<DBText>("lastTrip", QRectF(100, 0, 80, 5), "TRIP");
    }

    // Returns a reference into `device`, valid only while this TripReport lives.
    const Document& generate() {
        report.printTo(device);
        return device.document();
    }

    // Pages are concatenated in order, with every placeholder resolved with the document's final
    // page count.
    QStringList allTexts() {
        QStringList texts;
        for (const PagePtr& page : device.document().pages) texts << textsOf(*page, device.document().pageCount());
        return texts;
    }

    // Declared before `report`, so it is built first and destroyed last, outliving the pointer
    // that setDataPipeline gives the report.
    MemoryPipeline pipeline;
    Report report{"trips"};
    DocumentDevice device;
};

// The invoice numbers restart at 1 on each call: tripRows("101", 3, 0.1) gives rows (101, "1",
// 0.1), (101, "2", 0.1), (101, "3", 0.1). An empty trip gives a null TRIP.
std::vector<std::vector<Variant>> tripRows(const QString& trip, int count, double amount) {
    std::vector<std::vector<Variant>> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(
            {trip.isEmpty() ? Variant::null() : Variant(trip), Variant(QString::number(i + 1)), Variant(amount)});
    return rows;
}

// Parts are appended in the given order, and groups break on that row order.
std::vector<std::vector<Variant>> concat(std::initializer_list<std::vector<std::vector<Variant>>> parts) {
    std::vector<std::vector<Variant>> rows;
    for (const auto& part : parts) rows.insert(rows.end(), part.begin(), part.end());
    return rows;
}

}  // namespace

TEST(ReportGeneration, EveryGroupGetsOneFooterWithItsOwnSumAndTheSummaryComesOnceAtTheEnd) {
    // A trip of three lines, a one-line trip, and lines with no trip at the end.
    TripReport trips(concat({tripRows("101", 3, 0.1), tripRows("102", 1, 1234.5), tripRows("", 2, -0.35)}));
    // The rows are 3 x 0.1 for trip 101, 1234.5 for trip 102, and 2 x -0.35 with a null trip.
    trips.generate();
    const QStringList texts = trips.allTexts();

    EXPECT_EQ(texts.count("end of trip"), 3);
    EXPECT_EQ(texts.count("TOTAL"), 1);
    // Sums are reset at each break: 3 x 0,1 must print 0,30 (not binary noise),
    // the one-line trip its own value, the empty-key group its two lines.
    const qsizetype first = texts.indexOf("end of trip");
    // The sum is added to the group footer before its label, so the text just before the first
    // "end of trip" is trip 101's sum.
    EXPECT_EQ(texts[first - 1], "0,30");
    EXPECT_TRUE(texts.contains("1.234,50"));
    // The null-trip group sums its two lines: 2 x -0,35 = -0,70.
    EXPECT_TRUE(texts.contains("-0,70"));
    // Grand total: 0,30 + 1.234,50 - 0,70.
    EXPECT_EQ(texts[texts.indexOf("TOTAL") + 1], "1.234,10");
    // There is a single page, and allTexts resolves the placeholder to 1.
    EXPECT_TRUE(texts.contains("Página 1 de 1"));
    EXPECT_TRUE(texts.contains("05/03/2024 14:07:09"));
    // The page footer after the summary still reads the last row.
    EXPECT_EQ(texts.count("101"), 1);
    EXPECT_EQ(texts.count("102"), 1);

    // Order: header of 101, its lines, its footer, then 102, then the empty trip.
    const qsizetype header101 = texts.indexOf("101");
    const qsizetype header102 = texts.indexOf("102");
    EXPECT_LT(header101, first);
    EXPECT_LT(first, header102);
    EXPECT_LT(header102, texts.lastIndexOf("end of trip"));
    EXPECT_LT(texts.lastIndexOf("end of trip"), texts.indexOf("TOTAL"));
}

TEST(ReportGeneration, LongReportsBreakPagesWithHeaderAndFooterOnEachAndPageNofM) {
    // 60 lines of 5 mm on a landscape A4 (210 mm high, 6.35 mm margins, a 10 mm
    // header and a 6 mm footer) cannot fit on one page.
    TripReport trips(concat({tripRows("7", 40, 1.0), tripRows("8", 20, 2.0)}));
    // The body has 210 - 2 x 6.35 - 10 - 6 = 181.3 mm, room for 36 lines of 5 mm, against 60 lines
    // plus group bands.
    const Document& document = trips.generate();
    ASSERT_GE(document.pageCount(), 2);
    EXPECT_EQ(trips.report.pageCount(), document.pageCount());

    // The page footer starts at 210 - 6.35 - 6 = 197.65 mm; any text at or below that line belongs
    // to the footer.
    const double bodyBottom = 210 - 6.35 - 6;
    for (const PagePtr& page : document.pages) {
        const QStringList texts = textsOf(*page, document.pageCount());
        SCOPED_TRACE(page->number);
        EXPECT_EQ(texts.first(), "Trips");
        EXPECT_EQ(texts.count("Trips"), 1);
        EXPECT_TRUE(texts.contains(QStringLiteral("Página %1 de %2").arg(page->number).arg(document.pageCount())));
        EXPECT_EQ(page->sizeMm, QSizeF(297, 210));
        // No band is placed over the page footer.
        for (const Primitive& primitive : page->items) {
            const auto* text = std::get_if<TextPrimitive>(&primitive);
            if (text && text->box.top() >= bodyBottom - 1e-6) {
                // Only footer texts may sit there: the print date, "Página N de M", and lastTrip,
                // which shows "7" or "8".
                EXPECT_TRUE(text->text.contains("2024") || text->text.startsWith("Página") || text->text == "7" ||
                            text->text == "8")
                    << text->text.toStdString();
            }
        }
    }
    QStringList all = trips.allTexts();
    EXPECT_EQ(all.count("end of trip"), 2);
    EXPECT_EQ(all.count("TOTAL"), 1);
    // The two trips sum to 40 x 1,00 + 20 x 2,00 = 80,00.
    EXPECT_EQ(all[all.indexOf("TOTAL") + 1], "80,00");
    // The summary is on the last page.
    EXPECT_TRUE(textsOf(*document.pages.back(), document.pageCount()).contains("TOTAL"));
}

TEST(ReportGeneration, AReportWithoutRowsPrintsOnePageWithHeaderSummaryAndFooter) {
    TripReport trips({});
    const Document& document = trips.generate();
    ASSERT_EQ(document.pageCount(), 1);
    const QStringList texts = textsOf(*document.pages[0], 1);
    EXPECT_TRUE(texts.contains("Trips"));
    EXPECT_TRUE(texts.contains("TOTAL"));
    EXPECT_EQ(texts.count("end of trip"), 0);
    // With no rows, grandSum still prints and shows zero.
    EXPECT_TRUE(texts.contains("0,00"));
}

TEST(ReportGeneration, DevicesThatCannotWaitGetTheFinalPageCountOnEveryPage) {
    // A document device resolves the count at the end (placeholder on the
    // page); a device that cannot wait gets a counting pass first.
    struct EagerDevice : DocumentDevice {
        bool resolvesPageCountLater() const override { return false; }
    };
    TripReport trips(tripRows("1", 80, 1.0));
    EagerDevice eager;
    trips.report.printTo(eager);
    // The eager device counted first, so the real count is already on page 1.
    const int pages = eager.document().pageCount();
    ASSERT_GE(pages, 2);
    EXPECT_NE(findText(*eager.document().pages[0], QStringLiteral("Página 1 de %1").arg(pages)), nullptr);

    // On the deferring DocumentDevice the same report leaves the raw placeholder on the page,
    // which findText sees unresolved.
    trips.generate();
    EXPECT_NE(findText(*trips.device.document().pages[0], QStringLiteral("Página 1 de ") + kPageCountPlaceholder),
              nullptr);
}

TEST(ReportGeneration, BeforePrintFiresOnTheReportOnceAndOnEachBandForEachPrint) {
    TripReport trips(concat({tripRows("1", 2, 1.0), tripRows("2", 1, 1.0)}));
    int reportEvents = 0, headerEvents = 0, detailEvents = 0, groupFooterEvents = 0, summaryEvents = 0;
    trips.report.beforePrint = [&] { ++reportEvents; };
    trips.report.header().beforePrint = [&] { ++headerEvents; };
    trips.report.groups()[0]->footer().beforePrint = [&] { ++groupFooterEvents; };
    trips.report.summary().beforePrint = [&] { ++summaryEvents; };
    // The detail event sees the pipeline on the row being printed, and can
    // change what that line prints.
    std::vector<size_t> rowsSeen;
    auto* invoice = static_cast<DBText*>(trips.report.find("invoice"));
    trips.report.detail().beforePrint = [&] {
        ++detailEvents;
        // current() is the 0-based index of the row being printed.
        rowsSeen.push_back(trips.pipeline.current());
        // Only row 1, the second line with invoice "2", hides its number. The next event makes it
        // visible again.
        invoice->setVisible(trips.pipeline.current() != 1);
    };
    trips.generate();
    EXPECT_EQ(reportEvents, 1);
    EXPECT_EQ(headerEvents, 1);
    // The detail fires once per row (three rows), and the group footer once per trip (two trips).
    EXPECT_EQ(detailEvents, 3);
    EXPECT_EQ(groupFooterEvents, 2);
    EXPECT_EQ(summaryEvents, 1);
    EXPECT_EQ(rowsSeen, (std::vector<size_t>{0, 1, 2}));
    // Invoice numbers are "1", "2" (trip 1) and "1" (trip 2); the second line
    // hid its number, so "2" is only trip 2's group header and the page footer.
    EXPECT_EQ(trips.allTexts().count("2"), 2);
}

TEST(ReportGeneration, AnInvisibleBandIsNotPrintedAndTakesNoSpace) {
    TripReport trips(tripRows("1", 1, 1.0));
    trips.report.groups()[0]->header().setVisible(false);
    const Document& document = trips.generate();
    const TextPrimitive* invoice = findText(*document.pages[0], "1");
    ASSERT_NE(invoice, nullptr);
    // The top is 6.35 mm margin plus the 10 mm header; had the hidden group header taken its 5 mm,
    // this would be 21.35.
    EXPECT_DOUBLE_EQ(invoice->box.top(), 6.35 + 10);  // right below the page header
}

TEST(ReportGeneration, DisplayFormatsAndDefaultTextForms) {
    struct Case {
        Variant value;
        QString format;
        QString expected;
    };
    const std::vector<Case> cases = {
        {Variant(1234.5), "#,0.00;-#,0.00", "1.234,50"}, {Variant(-1234567.891), "#,0.00;-#,0.00", "-1.234.567,89"},
        {Variant(-0.004), "#,0.00;-#,0.00", "0,00"},     {Variant(std::int32_t(12345)), "#,0;-#,0", "12.345"},
        {Variant(2.675), "#,0.00;-#,0.00", "2,68"},      {Variant(DateTime::fromParts(2024, 2, 29)), "", "29/02/2024"},
        {Variant::null(), "#,0.00;-#,0.00", ""},         {Variant("ACME LTDA"), "", "ACME LTDA"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh one-row report, so the page holds exactly one text.
        MemoryPipeline pipeline({"V"}, {{c.value}});
        Report report;
        report.setDataPipeline(&pipeline);
        report.detail().setHeight(5);
        report.detail().add<DBText>("v", QRectF(0, 0, 50, 5), "V").displayFormat = c.format;
        DocumentDevice device;
        report.printTo(device);
        EXPECT_EQ(textsOf(*device.document().pages[0], 1), QStringList{c.expected}) << c.expected.toStdString();
    }
}

TEST(ReportGeneration, AMemoStretchesItsBandAndPushesTheNextLineDown) {
    // 480 characters cannot fit in a 40 x 5 mm box, so the memo must grow taller than 20 mm.
    const QString longText = QString("palavra ").repeated(60);
    MemoryPipeline pipeline({"NOTE"}, {{Variant(longText)}, {Variant("short")}});
    Report report;
    report.setDataPipeline(&pipeline);
    report.detail().setHeight(5);
    report.detail().add<DBMemo>("note", QRectF(0, 0, 40, 5), "NOTE");
    auto& rule = report.detail().add<Line>("rule", QRectF(45, 0, 0, 5), Line::Direction::Vertical);
    // parentHeight makes the rule take the band's stretched height instead of its own 5 mm.
    rule.parentHeight = true;
    DocumentDevice device;
    report.printTo(device);
    const Page& page = *device.document().pages[0];
    const TextPrimitive* memo = findText(page, longText);
    const TextPrimitive* next = findText(page, "short");
    ASSERT_TRUE(memo && next);
    EXPECT_GT(memo->box.height(), 20);
    // The second line starts exactly where the stretched first one ends.
    EXPECT_NEAR(next->box.top(), memo->box.bottom(), 0.01);
    // The vertical rule runs the stretched height.
    const auto* line = std::get_if<LinePrimitive>(&page.items[1]);
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line->to.y() - line->from.y(), memo->box.height(), 0.01);
}

TEST(ReportGeneration, CheckBoxIsCheckedOnlyForOne) {
    MemoryPipeline pipeline({"FLAG"}, {{Variant("1")}, {Variant("0")}, {Variant::null()}});
    Report report;
    report.setDataPipeline(&pipeline);
    report.detail().setHeight(5);
    // Only "1" checks the box; "0" and null leave it unchecked.
    report.detail().add<TmyDBCheckBox>("box", QRectF(0, 0, 4, 4), "FLAG");
    DocumentDevice device;
    report.printTo(device);
    std::vector<bool> checked;
    for (const Primitive& primitive : device.document().pages[0]->items) {
        // std::get throws if any primitive is not a check box, so this also asserts that the band
        // draws nothing else.
        const auto& box = std::get<CheckBoxPrimitive>(primitive);
        checked.push_back(box.checked);
        EXPECT_EQ(box.color, QColor(Qt::black));
    }
    EXPECT_EQ(checked, (std::vector<bool>{true, false, false}));
}

TEST(ReportGeneration, UnknownFieldsAndDevicesAreReportedWithWhatToDo) {
    MemoryPipeline pipeline({"A"}, {{Variant(1)}});
    Report report("r");
    report.setDataPipeline(&pipeline);
    // "B" is not among the pipeline's columns, which hold only "A".
    report.detail().add<DBText>("b", QRectF(0, 0, 10, 5), "B");
    DocumentDevice device;
    try {
        report.printTo(device);
        // This is reached only when printing did not throw.
        FAIL();
    } catch (const ReportError& error) {
        EXPECT_TRUE(error.message().contains("\"B\"")) << error.what();
    }
    // The screen device throws while no viewer is attached, and an unknown device name also
    // throws.
    report.deviceType = kDeviceScreen;
    EXPECT_THROW(report.printToDevices(), ReportError);  // no viewer attached
    report.deviceType = "Fax";
    EXPECT_THROW(report.printToDevices(), ReportError);
}

TEST(ReportGeneration, CancellingTheDeviceStopsAtThePageBoundary) {
    struct CancelAfterTwo : DocumentDevice {
        // This reports cancellation as soon as two pages exist, and the engine checks it between
        // pages.
        bool cancelled() const override { return document().pageCount() >= 2; }
    };
    TripReport trips(tripRows("1", 200, 1.0));
    CancelAfterTwo device;
    trips.report.printTo(device);
    // 200 lines would need many pages, but generation stops at two, and the document is still
    // marked complete.
    EXPECT_EQ(device.document().pageCount(), 2);
    EXPECT_TRUE(device.document().complete);
}
