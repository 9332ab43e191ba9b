// Printing through the real print dialog, driven by key and mouse events:
// the page range, the current page and the copies chosen there reach the
// printer (the CUPS queue that writes PDF files) and a print to a file; a
// print to a file replaces an earlier file only when it is complete.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>

#include "modal_tools.h"
#include "pdf_tools.h"
#include "platform/report/report.h"
#include "platform/report/viewer.h"
#include "tests/report_viewer/paged_report.h"

using namespace alvor::report;
using alvor::report::testing::PagedReport;
using alvor::report::testing::whenModalOpens;
using alvor::report::testing::pdfInfo;
using alvor::report::testing::pdfText;

namespace {

// What the user does in the print dialog.
struct Choice {
    enum class Range { All, FromTo, Current };
    Range range = Range::All;
    int from = 0, to = 0;
    int copies = 1;
    bool collate = true;
    QString file;                   // empty: the printer the dialog opens on
    bool confirmOverwrite = false;  // answers "Yes" when the dialog asks to overwrite the file
};

// What the dialog showed.
struct Shown {
    bool opened = false;
    int lastPage = 0;  // the range fields' maximum
    bool currentPageOffered = false;
    bool overwriteAsked = false;
};

template <class T>
T* child(QWidget* parent, const char* name) {
    T* widget = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// A check box or radio button reacts on its mark and its text, not on the
// whole width it may be given: the click goes on the mark.
void clickMark(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->height() / 2, button->height() / 2));
}

void typeInto(QWidget* field, const QString& text) {
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

// Fills in the dialog that opens next as `choice` says and presses its
// print button.
void answerPrintDialog(const Choice& choice, Shown& shown) {
    whenModalOpens<QPrintDialog>([choice, &shown](QPrintDialog* dialog) {
        shown.opened = true;
        auto* printers = child<QComboBox>(dialog, "printers");
        if (!choice.file.isEmpty()) {
            // "Print to file" is the last entry of the printers.
            printers->setFocus();
            QTest::keyClick(printers, Qt::Key_End);
            if (printers->currentIndex() != printers->count() - 1) {
                ADD_FAILURE() << "print to file was not chosen";
                dialog->reject();
                return;
            }
            typeInto(child<QLineEdit>(dialog, "filename"), choice.file);
        }
        // The range and the copies are under "Options >>".
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text().endsWith(">>")) QTest::mouseClick(button, Qt::LeftButton);
        QApplication::sendPostedEvents();  // lays the options out
        QApplication::processEvents();
        auto* from = child<QSpinBox>(dialog, "from");
        shown.lastPage = from->maximum();
        auto* current = child<QRadioButton>(dialog, "printCurrentPage");
        shown.currentPageOffered = current->isVisibleTo(dialog) && current->isEnabled();
        switch (choice.range) {
        case Choice::Range::All: clickMark(child<QRadioButton>(dialog, "printAll")); break;
        case Choice::Range::Current:
            clickMark(current);
            EXPECT_TRUE(current->isChecked());
            break;
        case Choice::Range::FromTo:
            clickMark(child<QRadioButton>(dialog, "printRange"));
            EXPECT_TRUE(child<QRadioButton>(dialog, "printRange")->isChecked());
            typeInto(from, QString::number(choice.from));
            typeInto(child<QSpinBox>(dialog, "to"), QString::number(choice.to));
            EXPECT_EQ(from->value(), choice.from);
            break;
        }
        auto* copies = child<QSpinBox>(dialog, "copies");
        typeInto(copies, QString::number(choice.copies));
        EXPECT_EQ(copies->value(), choice.copies);
        auto* collate = child<QCheckBox>(dialog, "collate");
        if (collate->isChecked() != choice.collate) clickMark(collate);
        EXPECT_EQ(collate->isChecked(), choice.collate);
        if (choice.confirmOverwrite)
            whenModalOpens<QMessageBox>([&shown](QMessageBox* question) {
                shown.overwriteAsked = true;
                QTest::mouseClick(question->button(QMessageBox::Yes), Qt::LeftButton);
            });
        QTest::mouseClick(child<QDialogButtonBox>(dialog, "")->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
}

QProgressDialog* printProgress() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == "PrintProgress" && window->isVisible())
            return qobject_cast<QProgressDialog*>(window);
    return nullptr;
}

// The footers of the pages of a PDF, in order: "Página 2 de 33" -> 2.
std::vector<int> printedPages(const QString& pdf) {
    std::vector<int> pages;
    static const QRegularExpression footer("Página (\\d+) de (\\d+)");
    for (const QString& page : pdfText(pdf).split('\f', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = footer.match(page);
        if (match.hasMatch()) pages.push_back(match.captured(1).toInt());
    }
    return pages;
}

int pdfPageCount(const QString& pdf) {
    const QRegularExpressionMatch match = QRegularExpression("Pages:\\s+(\\d+)").match(pdfInfo(pdf));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

struct Case {
    const char* name;
    Choice choice;
    std::vector<int> pages;  // as they come out
};

std::vector<Case> rangeAndCopyCases() {
    using R = Choice::Range;
    return {
        {"pages 2 to 3", {R::FromTo, 2, 3, 1, true}, {2, 3}},
        {"pages 2 to 3, two copies", {R::FromTo, 2, 3, 2, true}, {2, 3, 2, 3}},
        {"page 33, two copies not collated", {R::FromTo, 33, 33, 2, false}, {33, 33}},
        {"pages 2 to 3, two copies not collated", {R::FromTo, 2, 3, 2, false}, {2, 2, 3, 3}},
    };
}

}  // namespace

// "Páginas de 2 a 3" of a 33-page report prints those two pages, as many
// times as the copies say; the range fields go up to the report's last page.
TEST(PrintDialog, PrintToFileHonoursTheRangeAndTheCopies) {
    for (Case c : rangeAndCopyCases()) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        PagedReport source(33);
        source.report.showPrintDialog = true;
        c.choice.file = dir.filePath("linhas.pdf");
        QString progressShown;  // while the last page is laid out
        source.report.detail().beforePrint = [&] {
            if (QProgressDialog* progress = printProgress()) progressShown = progress->labelText();
        };
        Shown shown;
        answerPrintDialog(c.choice, shown);
        ASSERT_TRUE(source.report.printToPrinter());
        // The progress names the pages sent, not those left out.
        if (c.pages.back() < 33)
            EXPECT_EQ(progressShown, QString("Página %1 enviada para a impressora...").arg(c.pages.back()));
        ASSERT_TRUE(shown.opened);
        EXPECT_EQ(shown.lastPage, 33);
        EXPECT_FALSE(shown.currentPageOffered);  // no page is on screen
        EXPECT_EQ(pdfPageCount(c.choice.file), int(c.pages.size()));
        EXPECT_EQ(printedPages(c.choice.file), c.pages);
        // The pages keep their own lines: page N starts at line 25 (N - 1) + 1.
        const QString text = pdfText(c.choice.file);
        const int firstLine = (c.pages.front() - 1) * PagedReport::kLinesPerPage + 1;
        EXPECT_TRUE(text.contains(QRegularExpression(QString("Linha %1\\s").arg(firstLine))));
        EXPECT_FALSE(text.contains(QRegularExpression("Linha 1\\s")));
    }
}

// "Current page" prints the page the viewer shows, and the dialog offers the
// viewer's pages without generating the report again to count them.
TEST(PrintDialog, CurrentPageIsThePageOnScreen) {
    QTemporaryDir dir;
    PagedReport source(12);
    Viewer viewer;
    viewer.resize(800, 600);
    viewer.show();
    viewer.setReport(&source.report);
    source.report.printToDevices();
    viewer.gotoPage(7);
    source.report.showPrintDialog = true;
    Choice choice;
    choice.range = Choice::Range::Current;
    choice.file = dir.filePath("atual.pdf");
    Shown shown;
    answerPrintDialog(choice, shown);
    ASSERT_TRUE(viewer.print());
    EXPECT_TRUE(shown.currentPageOffered);
    EXPECT_EQ(shown.lastPage, 12);
    EXPECT_EQ(source.generations, 2);  // on screen, then printed
    EXPECT_EQ(printedPages(choice.file), std::vector<int>{7});
    EXPECT_TRUE(pdfText(choice.file).contains(QRegularExpression("Linha 151\\s")));
    EXPECT_EQ(viewer.absolutePageNo(), 7);
}

namespace {

QByteArray contentOf(const QString& file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
}

}  // namespace

// Printing over an existing file: while pages are printed the file is still
// the earlier one (a run killed then leaves it); cancelling after confirming
// the overwrite keeps it; a finished print replaces it, and nothing else is
// left in the folder.
TEST(PrintDialog, PrintToFileReplacesAnEarlierFileOnlyWhenComplete) {
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "printed");
        QTemporaryDir dir;
        const QString file = dir.filePath("fechamento.pdf");
        const QByteArray earlier = "%PDF-1.4 the statement printed yesterday\n";
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(earlier);
        }
        PagedReport source(40);
        source.report.showPrintDialog = true;
        source.report.textFileName = file;
        bool sawEarlierWhilePrinting = false;
        int lines = 0;
        source.report.detail().beforePrint = [&] {
            QProgressDialog* progress = printProgress();
            if (!progress || ++lines != 500) return;
            sawEarlierWhilePrinting = contentOf(file) == earlier;
            if (cancel) QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        };
        Choice choice;
        choice.file = file;
        choice.confirmOverwrite = true;
        Shown shown;
        answerPrintDialog(choice, shown);
        EXPECT_EQ(source.report.printToPrinter(), !cancel);
        EXPECT_TRUE(shown.overwriteAsked);
        EXPECT_TRUE(sawEarlierWhilePrinting);
        if (cancel) {
            EXPECT_EQ(contentOf(file), earlier);
        } else {
            EXPECT_EQ(pdfPageCount(file), 40);
            EXPECT_EQ(printedPages(file).back(), 40);
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{"fechamento.pdf"});
    }
}

namespace {

// The PDF the CUPS queue writes for the job titled `title`, once complete.
QString pdfFromQueue(const QDir& out, const QString& title) {
    for (int attempt = 0; attempt < 600; ++attempt) {
        for (const QString& name : out.entryList({"*.pdf"}, QDir::Files)) {
            if (!name.contains(title)) continue;
            const QString path = out.filePath(name);
            const qint64 size = QFileInfo(path).size();
            QThread::msleep(200);
            if (size > 0 && size == QFileInfo(path).size() && pdfPageCount(path) > 0) return path;
        }
        QThread::msleep(100);
    }
    return {};
}

}  // namespace

// The same choices on the CUPS queue that writes PDF files: the queue gets
// the chosen pages, and makes the copies itself.
TEST(PrintDialog, PrinterHonoursTheRangeAndTheCopies) {
    const QString queue = "ALVOR_PDF";
    if (QPrinterInfo::defaultPrinterName() != queue)
        GTEST_SKIP() << "the CUPS queue " << queue.toStdString() << " is not the default printer: run "
                     << "scripts/cups_queue.sh as root on a machine without another printer";
    const QDir out("/var/spool/cups-pdf/" + queue);
    int job = 0;
    for (const Case& c : rangeAndCopyCases()) {
        SCOPED_TRACE(c.name);
        PagedReport source(33);
        source.report.showPrintDialog = true;
        const QString title = QString("Intervalo-%1-%2").arg(QCoreApplication::applicationPid()).arg(++job);
        source.report.title = title;
        Shown shown;
        answerPrintDialog(c.choice, shown);
        ASSERT_TRUE(source.report.printToPrinter());
        EXPECT_EQ(shown.lastPage, 33);
        const QString pdf = pdfFromQueue(out, title);
        ASSERT_FALSE(pdf.isEmpty()) << "the queue wrote no PDF for " << title.toStdString();
        EXPECT_EQ(printedPages(pdf), c.pages);
        EXPECT_EQ(pdfPageCount(pdf), int(c.pages.size()));
        QFile::remove(pdf);
    }
}
