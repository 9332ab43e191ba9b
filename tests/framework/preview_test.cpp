// The preview window on a twelve-page report, driven by real keys and clicks:
// generation once per showing, go-to-page, the page box's keys, zoom choices,
// page number display, the context menu's shortcuts and printing.
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <vector>

#include "framework/NumEdit.h"
#include "framework/U_Preview.h"
#include "platform/forms/application.h"
#include "platform/forms/message_service.h"
#include "platform/report/viewer.h"
#include "tests/report_viewer/paged_report.h"

using alvor::report::Viewer;
using alvor::report::testing::PagedReport;

namespace {

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        alvor::forms::Application::instance().setExceptionHandler(
            [this](const std::exception& error) { errors.push_back(QString::fromUtf8(error.what())); });
        window.ppViewer1->setReport(&source.report);
    }
    void TearDown() override { alvor::forms::Application::instance().setExceptionHandler({}); }

    // Shows the window as Execute does, without its modal loop, and lets the
    // report be generated.
    void open() {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.Executed && !viewer().generating(); }));
    }

    Viewer& viewer() { return *window.ppViewer1; }
    QScrollBar& vertical() { return *viewer().verticalScrollBar(); }
    int bottom() { return viewer().verticalRange() - viewer().clientHeight(); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    void chooseZoom(const QString& item) {
        window.AdrockComboBox1->setCurrentText(item);
        emit window.AdrockComboBox1->activated(window.AdrockComboBox1->currentIndex());
    }

    alvor::forms::ScriptedMessages messages;
    std::vector<QString> errors;
    PagedReport source{12};
    TF_Preview window;
};

TEST_F(PreviewTest, GeneratesOncePerShowing) {
    EXPECT_EQ(window.L_Status->text(), "...");
    open();
    EXPECT_EQ(source.generations, 1);
    EXPECT_EQ(QApplication::focusWidget(), window.NumEdit1);
    EXPECT_EQ(window.L_Status->text(), "Página 1 de 12");

    key(Qt::Key_Tab);  // to the zoom box and back: no new generation
    EXPECT_EQ(QApplication::focusWidget(), window.AdrockComboBox1);
    key(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), window.NumEdit1);
    EXPECT_EQ(source.generations, 1);

    key(Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    open();
    EXPECT_EQ(source.generations, 2);
    EXPECT_TRUE(errors.empty());
}

TEST_F(PreviewTest, ExecuteShowsModallyMaximizedUntilClosed) {
    window.ppViewer1->setReport(nullptr);
    bool wasModal = false, wasMaximized = false;
    QTimer::singleShot(0, &window, [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.Executed && !viewer().generating(); }));
        wasModal = window.isModal() && window.isVisible();
        wasMaximized = window.isMaximized();
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    window.Execute(source.report);
    EXPECT_TRUE(wasModal);
    EXPECT_TRUE(wasMaximized);
    EXPECT_EQ(source.generations, 1);
    EXPECT_EQ(viewer().pageCount(), 12);
    EXPECT_EQ(source.report.screenDevice(), nullptr);  // the report is free again
}

TEST_F(PreviewTest, GoesToTheTypedPageOnEnterAndOnLeaving) {
    open();
    QTest::keyClicks(window.NumEdit1, "5");
    key(Qt::Key_Return);
    EXPECT_EQ(viewer().absolutePageNo(), 5);
    EXPECT_EQ(window.L_Status->text(), "Página 5 de 12");
    EXPECT_EQ(messages.service().beepCount(), 0);  // the window takes the Enter

    window.NumEdit1->selectAll();
    QTest::keyClicks(window.NumEdit1, "7");
    QTest::mouseClick(window.AdrockComboBox1, Qt::LeftButton);
    window.AdrockComboBox1->hidePopup();
    EXPECT_EQ(viewer().absolutePageNo(), 7);
    EXPECT_TRUE(errors.empty());
}

TEST_F(PreviewTest, PageNumberThatIsNoWholeNumberReachesTheExceptionHandler) {
    open();
    viewer().gotoPage(3);
    for (const char* pasted : {"1,5", "99999999999"}) {
        SCOPED_TRACE(pasted);
        errors.clear();
        window.NumEdit1->selectAll();
        QApplication::clipboard()->setText(pasted);
        key(Qt::Key_V, Qt::ControlModifier);
        key(Qt::Key_Return);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].contains(pasted)) << errors[0].toStdString();
        EXPECT_EQ(viewer().absolutePageNo(), 3);
        EXPECT_TRUE(window.isVisible());
    }
}

TEST_F(PreviewTest, PageDownScrollsTenStepsThenTurnsToTheNextPageTop) {
    open();
    const int tenSteps = 10 * vertical().singleStep();
    ASSERT_GT(bottom(), tenSteps);  // the page is taller than the client area
    int expected = 0;
    while (expected < bottom()) {
        key(Qt::Key_PageDown);
        expected = std::min(expected + tenSteps, bottom());
        ASSERT_EQ(vertical().value(), expected);
        ASSERT_EQ(viewer().absolutePageNo(), 1);
    }
    key(Qt::Key_PageDown);
    EXPECT_EQ(viewer().absolutePageNo(), 2);
    EXPECT_EQ(vertical().value(), 0);
    EXPECT_EQ(window.NumEdit1->text(), "2");

    key(Qt::Key_PageUp);  // at the top: the previous page, at its bottom
    EXPECT_EQ(viewer().absolutePageNo(), 1);
    EXPECT_EQ(vertical().value(), bottom());
    key(Qt::Key_PageUp);
    EXPECT_EQ(viewer().absolutePageNo(), 1);
    EXPECT_EQ(vertical().value(), bottom() - tenSteps);
}

TEST_F(PreviewTest, HomeAndEndTurnPagesOnlyWithCtrlAlone) {
    open();
    viewer().gotoPage(4);
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int expectedPage;
        bool expectedAtBottom;
    };
    const Case cases[] = {
        {"Ctrl+Shift+End scrolls only", Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier, 4, true},
        {"Home scrolls to the top", Qt::Key_Home, {}, 4, false},
        {"End scrolls to the bottom", Qt::Key_End, {}, 4, true},
        {"Ctrl+End shows the last page", Qt::Key_End, Qt::ControlModifier, 12, true},
        {"Ctrl+Alt+Home scrolls only", Qt::Key_Home, Qt::ControlModifier | Qt::AltModifier, 12, false},
        {"Ctrl+Home shows the first page", Qt::Key_Home, Qt::ControlModifier, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        key(c.key, c.modifiers);
        EXPECT_EQ(viewer().absolutePageNo(), c.expectedPage);
        EXPECT_EQ(vertical().value(), c.expectedAtBottom ? bottom() : 0);
    }
}

TEST_F(PreviewTest, ArrowsScrollByOneStep) {
    open();
    chooseZoom("150%");  // wider than the window: both bars scroll
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(vertical().value(), 2 * vertical().singleStep());
    key(Qt::Key_Up);
    EXPECT_EQ(vertical().value(), vertical().singleStep());
    QScrollBar& horizontal = *viewer().horizontalScrollBar();
    ASSERT_GT(horizontal.maximum(), 0);
    key(Qt::Key_Right);
    EXPECT_EQ(horizontal.value(), horizontal.singleStep());
    key(Qt::Key_Left);
    EXPECT_EQ(horizontal.value(), 0);
}

TEST_F(PreviewTest, ZoomChoicesThatShowTheSameView) {
    open();
    auto view = [&] { return viewer().viewport()->grab().toImage(); };
    const std::pair<const char*, const char*> same[] = {{"10%", "25%"}, {"Tamanho Normal", "100%"}};
    for (const auto& [first, second] : same) {
        SCOPED_TRACE(first);
        chooseZoom(first);
        const double firstScale = viewer().pixelsPerMm();
        const QImage firstView = view();
        chooseZoom(second);
        EXPECT_DOUBLE_EQ(viewer().pixelsPerMm(), firstScale);
        EXPECT_EQ(view(), firstView);
        EXPECT_EQ(QApplication::focusWidget(), window.NumEdit1);
    }
    chooseZoom("Página Inteira");
    EXPECT_EQ(viewer().zoomSetting(), Viewer::ZoomSetting::WholePage);

    // By keyboard alone: Ctrl+Z opens the way to the zoom box.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), window.AdrockComboBox1);
    QTest::keyClick(window.AdrockComboBox1, Qt::Key_L);  // "Largura da Página"
    EXPECT_EQ(viewer().zoomSetting(), Viewer::ZoomSetting::PageWidth);
    EXPECT_EQ(QApplication::focusWidget(), window.NumEdit1);
}

TEST_F(PreviewTest, PageNumberShowsGroupedOnlyWhileUnfocused) {
    open();
    key(Qt::Key_Tab);
    window.NumEdit1->setValue(1234);
    EXPECT_EQ(window.NumEdit1->DisplayText(), "1.234");
    key(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(window.NumEdit1->text(), "1234");
    EXPECT_EQ(window.NumEdit1->selectedText(), "1234");
}

TEST_F(PreviewTest, PagingButtonsMoveThroughTheReport) {
    open();
    const std::pair<QToolButton*, int> clicks[] = {
        {window.SpeedButton6, 12}, {window.SpeedButton4, 11}, {window.SpeedButton3, 1}, {window.SpeedButton5, 2}};
    for (const auto& [button, page] : clicks) {
        SCOPED_TRACE(button->toolTip().toStdString());
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(viewer().absolutePageNo(), page);
        EXPECT_EQ(window.NumEdit1->Value(), page);
    }
}

TEST_F(PreviewTest, CtrlPPrintsTheShownReport) {
    open();
    QTemporaryDir folder;
    const QString pdf = folder.filePath("linhas.pdf");
    source.report.showPrintDialog = true;
    source.report.printDialog = [&](QPrinter& printer) {
        printer.setOutputFileName(pdf);
        return true;
    };
    key(Qt::Key_P, Qt::ControlModifier);
    EXPECT_GT(QFile(pdf).size(), 0);
    EXPECT_EQ(source.generations, 2);
    EXPECT_EQ(viewer().pageCount(), 12);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(errors.empty());
}

TEST_F(PreviewTest, ClosingWhileGeneratingStopsTheReport) {
    PagedReport longReport(200);
    window.ppViewer1->setReport(&longReport.report);
    longReport.report.header().beforePrint = [&] {
        if (viewer().pageCount() == 3) window.close();
    };
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }));
    EXPECT_LT(viewer().pageCount(), 10);
    EXPECT_FALSE(viewer().generating());
}

}  // namespace
