// The page viewer as the screen device of a real report: paging while and
// after generating, status text, zoom, the scroll box, printing, cancelling.
#include <gtest/gtest.h>
#include <QFile>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/report/viewer.h"
#include "tests/report_viewer/paged_report.h"

using namespace alvor::report;
using alvor::report::testing::PagedReport;

namespace {

class ViewerTest : public ::testing::Test {
protected:
    ViewerTest() : source(12) {
        viewer.resize(800, 600);
        viewer.show();
        viewer.setReport(&source.report);
    }

    PagedReport source;
    Viewer viewer;
};

TEST_F(ViewerTest, AttachedViewerIsTheReportsScreenAndShowsPageOne) {
    EXPECT_EQ(source.report.screenDevice(), &viewer);
    QSignalSpy pageChanges(&viewer, &Viewer::pageChanged);
    source.report.printToDevices();
    EXPECT_EQ(viewer.pageCount(), 12);
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    EXPECT_EQ(viewer.status(), "Página 1 de 12");
    EXPECT_EQ(pageChanges.count(), 1);
}

TEST_F(ViewerTest, PagesMoveWithinTheReport) {
    source.report.printToDevices();
    QSignalSpy statusChanges(&viewer, &Viewer::statusChanged);
    struct Step {
        const char* name;
        std::function<void()> move;
        int expectedPage;
    };
    const Step steps[] = {
        {"next", [&] { viewer.nextPage(); }, 2},
        {"last", [&] { viewer.lastPage(); }, 12},
        {"next after the last stays", [&] { viewer.nextPage(); }, 12},
        {"prior", [&] { viewer.priorPage(); }, 11},
        {"go to 5", [&] { viewer.gotoPage(5); }, 5},
        {"first", [&] { viewer.firstPage(); }, 1},
        {"prior before the first stays", [&] { viewer.priorPage(); }, 1},
        {"go to 0 shows the first", [&] { viewer.gotoPage(0); }, 1},
        {"go beyond the end shows the last", [&] { viewer.gotoPage(999); }, 12},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.move();
        EXPECT_EQ(viewer.absolutePageNo(), step.expectedPage);
        EXPECT_EQ(viewer.status(), QStringLiteral("Página %1 de 12").arg(step.expectedPage));
    }
    EXPECT_EQ(statusChanges.count(), 6);  // the three moves that stayed changed nothing
}

TEST_F(ViewerTest, FirstPageShowsWhileLaterPagesAreGenerated) {
    int seenPage = -1, seenCount = -1;
    QString seenStatus;
    source.report.header().beforePrint = [&] {
        if (viewer.pageCount() == 2) {
            seenPage = viewer.absolutePageNo();
            seenCount = viewer.pageCount();
            seenStatus = viewer.status();
        }
    };
    // Asked for between two pages: the viewer answers at once and moves to
    // the last page when it exists.
    bool answered = false;
    QTimer::singleShot(0, &viewer, [&] {
        answered = viewer.generating();
        viewer.lastPage();
    });
    source.report.printToDevices();
    EXPECT_EQ(seenPage, 1);
    EXPECT_EQ(seenCount, 2);
    EXPECT_EQ(seenStatus, "Gerando página 3...");
    EXPECT_TRUE(answered);
    EXPECT_EQ(viewer.absolutePageNo(), 12);
    EXPECT_EQ(viewer.status(), "Página 12 de 12");
}

TEST_F(ViewerTest, CancellingStopsGenerationAtThePageBoundary) {
    QTimer::singleShot(0, &viewer, [&] { viewer.cancelGeneration(); });
    source.report.printToDevices();
    EXPECT_FALSE(viewer.generating());
    EXPECT_GE(viewer.pageCount(), 1);
    EXPECT_LT(viewer.pageCount(), 12);
    // A new generation starts afresh.
    source.report.printToDevices();
    EXPECT_EQ(viewer.pageCount(), 12);
}

TEST_F(ViewerTest, ZoomPercentageIsKeptWithinItsBounds) {
    source.report.printToDevices();
    const double realSize = viewer.logicalDpiX() / 25.4;
    const std::pair<int, int> cases[] = {{10, 25}, {25, 25}, {100, 100}, {150, 150}, {300, 250}};
    for (const auto& [asked, kept] : cases) {
        SCOPED_TRACE(asked);
        viewer.setZoomPercentage(asked);
        EXPECT_EQ(viewer.zoomSetting(), Viewer::ZoomSetting::Percentage);
        EXPECT_EQ(viewer.zoomPercentage(), kept);
        EXPECT_DOUBLE_EQ(viewer.pixelsPerMm(), realSize * kept / 100.0);
    }
}

TEST_F(ViewerTest, PageWidthAndWholePageFitTheClientArea) {
    source.report.printToDevices();
    const int spacing = 2 * Viewer::kPageSpacing;

    viewer.setZoomSetting(Viewer::ZoomSetting::PageWidth);
    EXPECT_NEAR(210.0 * viewer.pixelsPerMm() + spacing, viewer.clientWidth(), 1.0);
    EXPECT_GT(viewer.verticalRange(), viewer.clientHeight());  // a tall page scrolls
    EXPECT_EQ(viewer.horizontalRange(), viewer.clientWidth());

    viewer.setZoomSetting(Viewer::ZoomSetting::WholePage);
    EXPECT_NEAR(297.0 * viewer.pixelsPerMm() + spacing, viewer.clientHeight(), 1.0);
    EXPECT_EQ(viewer.verticalRange(), viewer.clientHeight());  // nothing to scroll
    EXPECT_EQ(viewer.verticalScrollBar()->value(), 0);
}

TEST_F(ViewerTest, ScrollBoxRangeCoversThePageAndItsSpacing) {
    source.report.printToDevices();
    viewer.setZoomPercentage(100);
    const int pageHeight = qRound(297.0 * viewer.pixelsPerMm());
    EXPECT_EQ(viewer.verticalRange(), pageHeight + 2 * Viewer::kPageSpacing);
    EXPECT_EQ(viewer.verticalScrollBar()->singleStep(), Viewer::kScrollIncrement);
    viewer.verticalScrollBar()->setValue(viewer.verticalRange());
    EXPECT_EQ(viewer.verticalScrollBar()->value(), viewer.verticalRange() - viewer.clientHeight());
}

TEST_F(ViewerTest, PagesAreDrawnWithTheReportsPainter) {
    source.report.printToDevices();
    viewer.setZoomPercentage(100);
    const QImage shown = viewer.viewport()->grab().toImage();
    const QPoint insidePage(Viewer::kPageSpacing + 5, Viewer::kPageSpacing + 5);
    EXPECT_EQ(shown.pixel(insidePage), viewer.palette().color(QPalette::Base).rgb());
    EXPECT_EQ(shown.pixel(5, 5), viewer.palette().color(QPalette::Dark).rgb());
    // The title line is drawn: some pixel of the page's top text area is dark.
    bool inked = false;
    const int margin = qRound(6.35 * viewer.pixelsPerMm());
    for (int y = 0; y < 30 && !inked; ++y)
        for (int x = 0; x < 200 && !inked; ++x)
            inked = shown.pixelColor(Viewer::kPageSpacing + margin + x, Viewer::kPageSpacing + margin + y).lightness() <
                    128;
    EXPECT_TRUE(inked);
}

TEST_F(ViewerTest, PrintingSendsTheReportToThePrinterAndKeepsTheScreen) {
    source.report.printToDevices();
    viewer.gotoPage(4);
    QTemporaryDir folder;
    const QString pdf = folder.filePath("linhas.pdf");
    source.report.showPrintDialog = true;
    source.report.printDialog = [&](QPrinter& printer) {
        printer.setOutputFileName(pdf);
        return true;
    };
    EXPECT_TRUE(viewer.print());
    EXPECT_GT(QFile(pdf).size(), 0);
    EXPECT_EQ(source.generations, 2);
    EXPECT_EQ(source.report.screenDevice(), &viewer);
    EXPECT_EQ(viewer.absolutePageNo(), 4);
    EXPECT_EQ(viewer.pageCount(), 12);

    source.report.printDialog = [](QPrinter&) { return false; };
    EXPECT_FALSE(viewer.print());
}

TEST_F(ViewerTest, PrintingWhileGeneratingIsRefused) {
    bool refused = false;
    QTimer::singleShot(0, &viewer, [&] {
        try {
            viewer.print();
        } catch (const ReportError&) {
            refused = true;
        }
    });
    source.report.printToDevices();
    EXPECT_TRUE(refused);
    EXPECT_EQ(viewer.pageCount(), 12);
}

TEST(ViewerLifetime, DestroyedViewerLeavesTheReport) {
    PagedReport source(1);
    {
        Viewer viewer;
        viewer.setReport(&source.report);
    }
    EXPECT_EQ(source.report.screenDevice(), nullptr);
    EXPECT_THROW(source.report.printToDevices(), ReportError);
}

}  // namespace
