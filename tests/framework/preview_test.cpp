// The preview window on a twelve-page report, driven by real keys and clicks:
// generation once per showing, go-to-page, the page box's keys, zoom choices,
// page number display, the context menu's shortcuts, printing, finding text
// and zooming by steps.
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <functional>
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

// Each test gets a fresh fixture: a twelve-page report, a preview window bound to it in SetUp, a
// ScriptedMessages object whose service counts beeps, and a list collecting every exception routed
// through the application's handler, so a test can assert that errors stayed empty.
class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Exceptions reaching the application handler are stored as UTF-8 text instead of being
        // reported. The lambda captures this, so TearDown must clear the handler before the
        // fixture dies, or a later exception would write into a destroyed vector.
        alvor::forms::Application::instance().setExceptionHandler(
            [this](const std::exception& error) { errors.push_back(QString::fromUtf8(error.what())); });
        // The report is attached before any test shows the window, so the first showing generates
        // it. Tests that need another report call setReport again.
        window.ppViewer1->setReport(&source.report);
    }
    void TearDown() override { alvor::forms::Application::instance().setExceptionHandler({}); }

    // Shows the window as Execute does, without its modal loop, and lets the
    // report be generated.
    void open() {
        window.show();
        // An ASSERT inside a void helper returns only from open(), not from the test, so the
        // caller goes on after a failure here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Executed together with a finished generation means page counts and status text read
        // afterwards describe the whole report.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.Executed && !viewer().generating(); }));
    }

    Viewer& viewer() { return *window.ppViewer1; }
    QScrollBar& vertical() { return *viewer().verticalScrollBar(); }
    // The largest vertical scroll value for the shown page is the viewer's range minus the visible
    // height: say a range of 1500 and a client height of 600 give 900.
    int bottom() { return viewer().verticalRange() - viewer().clientHeight(); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        // Keys go to whatever widget holds focus, as typing would, so each test also depends on
        // where focus ends up after the previous action.
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    void chooseZoom(const QString& item) {
        window.AdrockComboBox1->setCurrentText(item);
        // setCurrentText does not emit activated, which Qt emits only for a user's pick. It is
        // emitted here by hand with the matched index to imitate choosing the item from the list.
        emit window.AdrockComboBox1->activated(window.AdrockComboBox1->currentIndex());
    }

    alvor::forms::ScriptedMessages messages;
    std::vector<QString> errors;
    PagedReport source{12};
    TF_Preview window;
};

// Before the first showing the status reads "..." and nothing is generated. After open, focus
// starts in the page box.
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

    // Escape hides the window. Showing it again must regenerate, so the count moves from 1 to 2.
    key(Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    open();
    EXPECT_EQ(source.generations, 2);
    EXPECT_TRUE(errors.empty());
}

TEST_F(PreviewTest, ExecuteShowsModallyMaximizedUntilClosed) {
    // The report is detached so that Execute, not SetUp, binds source.report.
    window.ppViewer1->setReport(nullptr);
    bool wasModal = false, wasMaximized = false;
    // With a zero delay the callback waits for the event loop, so it runs inside the modal loop
    // that Execute starts. There it records the window state and ends the loop with Escape; called
    // directly, Execute would block before any check could run.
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
    // Clicking the zoom box takes focus from the page box, which must apply the typed 7 without an
    // Enter. hidePopup closes the list the click opened.
    QTest::mouseClick(window.AdrockComboBox1, Qt::LeftButton);
    window.AdrockComboBox1->hidePopup();
    EXPECT_EQ(viewer().absolutePageNo(), 7);
    EXPECT_TRUE(errors.empty());
}

TEST_F(PreviewTest, PageNumberThatIsNoWholeNumberReachesTheExceptionHandler) {
    open();
    viewer().gotoPage(3);
    // Neither paste is a whole page number: "1,5" has a decimal comma, and the eleven-digit value
    // exceeds the int range. Each must raise exactly one exception quoting the text, keep page 3
    // and leave the window open.
    for (const char* pasted : {"1,5", "99999999999"}) {
        SCOPED_TRACE(pasted);
        // Cleared on each pass so the size check counts only this paste's exception.
        errors.clear();
        window.NumEdit1->selectAll();
        // The box's contents are selected first, so the paste replaces them with the whole string
        // at once.
        QApplication::clipboard()->setText(pasted);
        key(Qt::Key_V, Qt::ControlModifier);
        key(Qt::Key_Return);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].contains(pasted)) << errors[0].toStdString();
        EXPECT_EQ(viewer().absolutePageNo(), 3);
        EXPECT_TRUE(window.isVisible());
    }
}

// From the top of page 1 each PageDown moves ten single steps, clamped at bottom(): with a step of
// 20 and a bottom of 450 the values run 200, 400, 450. One more PageDown at the bottom turns to
// page 2 at its top.
TEST_F(PreviewTest, PageDownScrollsTenStepsThenTurnsToTheNextPageTop) {
    open();
    const int tenSteps = 10 * vertical().singleStep();
    ASSERT_GT(bottom(), tenSteps);  // the page is taller than the client area
    int expected = 0;
    while (expected < bottom()) {
        key(Qt::Key_PageDown);
        // The clamp matches the last, shorter move that stops exactly at the bottom.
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
    // Once away from the top, PageUp scrolls back ten steps within page 1 instead of turning.
    EXPECT_EQ(vertical().value(), bottom() - tenSteps);
}

// The cases run in order and each starts where the last one left off. Ctrl+End moves from page 4
// to page 12, so the next case, Ctrl+Alt+Home, expects page 12 scrolled to its top.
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
        // The expected position is measured against bottom() of whichever page is shown after the
        // key.
        EXPECT_EQ(vertical().value(), c.expectedAtBottom ? bottom() : 0);
    }
}

TEST_F(PreviewTest, ArrowsScrollByOneStep) {
    open();
    chooseZoom("150%");  // wider than the window: both bars scroll
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    // Two Downs and one Up leave the bar one single step from the top.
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
    // Grabbing the viewport compares two zoom choices by the pixels drawn, not by scale alone.
    auto view = [&] { return viewer().viewport()->grab().toImage(); };
    const std::pair<const char*, const char*> same[] = {{"10%", "25%"}, {"Tamanho Normal", "100%"}};
    // Both choices of a pair must give the same pixels per mm and an identical picture, and each
    // choice must hand focus back to the page box.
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
    // Tab has moved focus away, so the box shows the value grouped as "1.234".
    window.NumEdit1->setValue(1234);
    EXPECT_EQ(window.NumEdit1->DisplayText(), "1.234");
    key(Qt::Key_G, Qt::ControlModifier);
    // Ctrl+G brings focus back, and the box shows plain digits fully selected, so typing replaces
    // them.
    EXPECT_EQ(window.NumEdit1->text(), "1234");
    EXPECT_EQ(window.NumEdit1->selectedText(), "1234");
}

TEST_F(PreviewTest, PagingButtonsMoveThroughTheReport) {
    open();
    // The clicks run in order from page 1: SpeedButton6 goes to 12, SpeedButton4 back to 11,
    // SpeedButton3 to 1, SpeedButton5 forward to 2. The page box must follow every move.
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
    // With showPrintDialog set, printing goes through printDialog. The hook sends the output to a
    // PDF in a temporary folder and accepts, so no user input is needed.
    source.report.showPrintDialog = true;
    source.report.printDialog = [&](QPrinter& printer) {
        printer.setOutputFileName(pdf);
        return true;
    };
    key(Qt::Key_P, Qt::ControlModifier);
    EXPECT_GT(QFile(pdf).size(), 0);
    // Printing runs the report a second time, while the preview keeps its twelve pages and stays
    // open.
    EXPECT_EQ(source.generations, 2);
    EXPECT_EQ(viewer().pageCount(), 12);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(errors.empty());
}

TEST_F(PreviewTest, ClosingWhileGeneratingStopsTheReport) {
    PagedReport longReport(200);
    window.ppViewer1->setReport(&longReport.report);
    // beforePrint on the header runs as each page is made. When the third page exists it closes
    // the window mid-generation, and generation must stop well short of the 200 pages.
    longReport.report.header().beforePrint = [&] {
        if (viewer().pageCount() == 3) window.close();
    };
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }));
    EXPECT_LT(viewer().pageCount(), 10);
    EXPECT_FALSE(viewer().generating());
}

}  // namespace

namespace {

// Pixels of the viewer tinted by the find highlight (its amber over white paper).
int highlightedPixels(Viewer& viewer) {
    const QImage view = viewer.viewport()->grab().toImage();
    int count = 0;
    for (int y = 0; y < view.height(); ++y)
        for (int x = 0; x < view.width(); ++x) {
            const QColor colour = view.pixelColor(x, y);
            // A pixel counts only when red is above 235, green is from 206 to 249 and blue is from
            // 111 to 189. White paper fails the blue bound and dark text fails the red one.
            if (colour.red() > 235 && colour.green() > 205 && colour.green() < 250 && colour.blue() > 110 &&
                colour.blue() < 190)
                ++count;
        }
    return count;
}

void wheel(Viewer& viewer, int delta, Qt::KeyboardModifiers modifiers) {
    const QPointF at(viewer.viewport()->width() / 2.0, viewer.viewport()->height() / 2.0);
    // The delta is an angle delta in Qt's units, where 120 is one notch, so 60 is half a notch.
    // There is no pixel delta, and the event is not inverted.
    QWheelEvent event(at, viewer.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    // sendEvent delivers at once, so the zoom or scroll result can be read as soon as wheel
    // returns.
    QApplication::sendEvent(viewer.viewport(), &event);
}

}  // namespace

TEST_F(PreviewTest, FindGoesFromHitToHitAcrossPagesAndSaysWhatIsNotFound) {
    open();
    EXPECT_FALSE(window.EdtProcura->isVisible());
    key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(window.EdtProcura->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), window.EdtProcura);
    EXPECT_EQ(highlightedPixels(viewer()), 0);

    // "linha 30" is line 30 (page 2) and line 300 (page 12), whatever the case.
    QTest::keyClicks(window.EdtProcura, "linha 30");
    key(Qt::Key_Return);
    EXPECT_EQ(viewer().absolutePageNo(), 2);
    EXPECT_EQ(viewer().hitPageNo(), 2);
    EXPECT_EQ(window.NumEdit1->Value(), 2);
    EXPECT_TRUE(window.L_Status->text().startsWith("Página 2 de 12")) << window.L_Status->text().toStdString();
    EXPECT_GT(highlightedPixels(viewer()), 50);

    // F3 searches forward and Shift+F3 backward, and both wrap around. Forward from page 2 reaches
    // 12, then wraps to 2; backward from 2 wraps to 12, then returns to 2.
    const std::pair<Qt::KeyboardModifiers, int> steps[] = {
        {Qt::NoModifier, 12}, {Qt::NoModifier, 2}, {Qt::ShiftModifier, 12}, {Qt::ShiftModifier, 2}};
    for (const auto& [modifiers, page] : steps) {
        key(Qt::Key_F3, modifiers);
        EXPECT_EQ(viewer().absolutePageNo(), page);
        EXPECT_GT(highlightedPixels(viewer()), 50);  // in view
    }

    // Two hits on one page, in order, and F3 from the focus of the page box.
    window.EdtProcura->selectAll();
    QTest::keyClicks(window.EdtProcura, "Linha 27");
    key(Qt::Key_Return);
    EXPECT_EQ(viewer().absolutePageNo(), 11);  // line 270, after line 30
    key(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(viewer().absolutePageNo(), 2);  // line 27
    // The hit box in millimetres lets the next hit on the same page be compared by position.
    const QRectF first = viewer().hitBoxMm();
    window.EdtProcura->selectAll();
    QTest::keyClicks(window.EdtProcura, "linha 2");
    // Focus moves to the page box before F3, so F3 must still search with the text left in the
    // find box.
    window.NumEdit1->setFocus();
    key(Qt::Key_F3);
    EXPECT_EQ(viewer().absolutePageNo(), 2);
    EXPECT_GT(viewer().hitBoxMm().top(), first.top());  // line 28, below 27

    window.EdtProcura->setFocus();
    window.EdtProcura->selectAll();
    QTest::keyClicks(window.EdtProcura, "Coluna");
    key(Qt::Key_Return);
    EXPECT_EQ(viewer().absolutePageNo(), 2);
    // A hit page of 0 means there is no current hit, while the shown page stays 2.
    EXPECT_EQ(viewer().hitPageNo(), 0);
    EXPECT_TRUE(window.L_Status->text().contains("\"Coluna\" not found")) << window.L_Status->text().toStdString();
    EXPECT_EQ(highlightedPixels(viewer()), 0);

    // Esc closes the box, not the window.
    key(Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.EdtProcura->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), window.NumEdit1);
    // Once the box closes, the status drops the not-found note and returns to its plain form.
    EXPECT_EQ(window.L_Status->text(), "Página 2 de 12");
    EXPECT_TRUE(errors.empty());
}

TEST_F(PreviewTest, FindWhileGeneratingSearchesThePagesThatExistAndSaysSo) {
    PagedReport longReport(40);
    window.ppViewer1->setReport(&longReport.report);
    QString notYet, found;
    int foundOnPage = 0;
    longReport.report.header().beforePrint = [&] {
        // The callback acts once, when exactly five pages exist. notYet is filled on its first
        // run, so later pages skip it.
        if (viewer().pageCount() != 5 || !notYet.isEmpty()) return;
        key(Qt::Key_F, Qt::ControlModifier);
        // Page 6 is not generated yet, so this search must fail and say how many pages exist so
        // far. The search for "Linha 40" must then succeed on page 2, still noting the partial
        // report.
        QTest::keyClicks(window.EdtProcura, "Linha 140");  // page 6, not yet there
        key(Qt::Key_Return);
        notYet = window.L_Status->text();
        window.EdtProcura->selectAll();
        QTest::keyClicks(window.EdtProcura, "Linha 40");
        key(Qt::Key_Return);
        found = window.L_Status->text();
        foundOnPage = viewer().absolutePageNo();
    };
    window.show();
    // The window is shown directly rather than through open() because the searches run during
    // generation, before Executed is set.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Executed && !viewer().generating(); }));
    EXPECT_TRUE(notYet.contains("\"Linha 140\" not found")) << notYet.toStdString();
    EXPECT_TRUE(notYet.contains("5 páginas já geradas")) << notYet.toStdString();
    EXPECT_EQ(foundOnPage, 2);
    EXPECT_TRUE(found.contains("5 páginas já geradas")) << found.toStdString();
    EXPECT_EQ(viewer().pageCount(), 40);

    // Once the report is whole, the same search finds the later page and says nothing of generation.
    window.EdtProcura->setFocus();
    window.EdtProcura->selectAll();
    QTest::keyClicks(window.EdtProcura, "Linha 140");
    key(Qt::Key_Return);
    // Once generation is complete, the same search reaches page 6 with no note about generated
    // pages.
    EXPECT_EQ(viewer().absolutePageNo(), 6);
    EXPECT_FALSE(window.L_Status->text().contains("geradas")) << window.L_Status->text().toStdString();
    EXPECT_TRUE(errors.empty());
}

TEST_F(PreviewTest, CtrlWheelAndCtrlPlusMinusStepTheZoomAndTheListShowsIt) {
    open();
    const int fixedItems = window.AdrockComboBox1->count();
    chooseZoom("100%");
    const double normal = viewer().pixelsPerMm();

    // Each step: how it is made, the percentage reached, as the list shows it.
    struct Step {
        const char* how;
        std::function<void()> make;
        int percentage;
    };
    // The steps build on each other from 100%: each notch or Ctrl+plus/minus moves one rung, 100
    // to 125 to 150 to 175 and back. Two notches go from 125 through 100 to 75. Half notches add
    // up: the first leaves 75, and the second completes a notch and reaches 67.
    const Step steps[] = {
        {"wheel up", [&] { wheel(viewer(), 120, Qt::ControlModifier); }, 125},
        {"Ctrl+plus", [&] { key(Qt::Key_Plus, Qt::ControlModifier); }, 150},
        {"Ctrl+=", [&] { key(Qt::Key_Equal, Qt::ControlModifier); }, 175},
        {"wheel down", [&] { wheel(viewer(), -120, Qt::ControlModifier); }, 150},
        {"Ctrl+minus", [&] { key(Qt::Key_Minus, Qt::ControlModifier); }, 125},
        {"two notches down", [&] { wheel(viewer(), -240, Qt::ControlModifier); }, 75},
        {"half a notch", [&] { wheel(viewer(), -60, Qt::ControlModifier); }, 75},
        {"the other half", [&] { wheel(viewer(), -60, Qt::ControlModifier); }, 67},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.how);
        step.make();
        EXPECT_EQ(viewer().zoomPercentage(), step.percentage);
        // Scale is linear in the percentage: say 4.0 pixels per mm at 100% gives 5.0 at 125%.
        EXPECT_DOUBLE_EQ(viewer().pixelsPerMm(), normal * step.percentage / 100);
        EXPECT_EQ(window.AdrockComboBox1->currentText(), QStringLiteral("%1%").arg(step.percentage));
    }
    // A percentage of the list is its own item; others share one item after the list's.
    EXPECT_EQ(window.AdrockComboBox1->count(), fixedItems + 1);
    key(Qt::Key_Plus, Qt::ControlModifier);
    // One Ctrl+plus from 67 lands on the list's own 75% item, not the added one.
    EXPECT_EQ(window.AdrockComboBox1->currentIndex(), window.AdrockComboBox1->findText("75%"));
    // Twenty steps down is more than enough to reach the floor. The percentage stops at
    // kMinZoomPercentage, and the list shows 25%.
    for (int step = 0; step < 20; ++step) key(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(viewer().zoomPercentage(), Viewer::kMinZoomPercentage);
    EXPECT_EQ(window.AdrockComboBox1->currentText(), "25%");

    // Choosing the added item again keeps its percentage.
    wheel(viewer(), 120, Qt::ControlModifier);
    EXPECT_EQ(window.AdrockComboBox1->currentText(), "33%");
    chooseZoom("Página Inteira");
    chooseZoom("33%");
    EXPECT_EQ(viewer().zoomPercentage(), 33);

    // From a fitted zoom a step starts at what is shown.
    chooseZoom("Página Inteira");
    // shownPercentage is the scale a fitted zoom actually draws. A step must start from it and
    // switch the setting to a plain percentage.
    const int shown = viewer().shownPercentage();
    wheel(viewer(), 120, Qt::ControlModifier);
    EXPECT_GT(viewer().zoomPercentage(), shown);
    EXPECT_EQ(viewer().zoomSetting(), Viewer::ZoomSetting::Percentage);

    // The wheel alone scrolls and leaves the zoom.
    chooseZoom("150%");
    const int zoom = viewer().zoomPercentage();
    // Scrolling starts from the top, so any movement by the plain wheel shows as a positive value.
    viewer().verticalScrollBar()->setValue(0);
    wheel(viewer(), -120, Qt::NoModifier);
    EXPECT_EQ(viewer().zoomPercentage(), zoom);
    EXPECT_GT(viewer().verticalScrollBar()->value(), 0);
    EXPECT_TRUE(errors.empty());
}
