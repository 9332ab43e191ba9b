// The devices reports are printed on: a PDF file read back with poppler, a
// printer that writes to a file, and the device type a report names.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "memory_pipeline.h"
#include "modal_tools.h"
#include "pdf_tools.h"
#include "platform/report/report.h"

using namespace alvor::report;
using alvor::data::Variant;
using alvor::report::testing::MemoryPipeline;
using alvor::report::testing::pdfFonts;
using alvor::report::testing::pdfInfo;
using alvor::report::testing::pdfText;

namespace {

// Fixture for the device tests: a landscape report with a one-label header, a detail band of a
// name and a formatted value, and a page-N-of-M footer, fed two rows from an in-memory pipeline.
// Each test then picks a device and prints it.
struct SmallReport {
    SmallReport() {
        report.page.orientation = Orientation::Landscape;
        report.setDataPipeline(&pipeline);
        report.header().setHeight(8);
        report.header().add<Label>("title", QRectF(0, 0, 150, 8), "Demonstrativo Fechamento de Viagem").font.pointSize =
            14;
        report.detail().setHeight(5);
        auto& name = report.detail().add<DBText>("name", QRectF(0, 0, 60, 5), "NAME");
        name.font.family = "Device Font 10cpi";
        auto& value = report.detail().add<DBText>("value", QRectF(60, 0, 40, 5), "VALUE");
        // The format has a positive and a negative section; the PDF test expects 1234.5 to come
        // out as "1.234,50" and -2.0 as "-2,00".
        value.displayFormat = "#,0.00;-#,0.00";
        value.alignment = HAlign::Right;
        report.footer().setHeight(5);
        report.footer().add<SystemVariable>("page", QRectF(200, 0, 80, 5), SystemVariableKind::PageNofM);
    }
    // The second row is negative so that the format's negative section is exercised.
    MemoryPipeline pipeline{{"NAME", "VALUE"},
                            {{Variant("Açougue São João"), Variant(1234.5)}, {Variant("Frigorífico"), Variant(-2.0)}}};
    // Declared after the pipeline, so it is built after it and destroyed before the pipeline it
    // points at.
    Report report{"Demonstrativo"};
};

}  // namespace

TEST(Devices, PdfFileIsA4LandscapeWithTextAndEmbeddedFonts) {
    QTemporaryDir dir;
    SmallReport small;
    // The PDF-file device writes to textFileName, so printToDevices needs both fields set.
    small.report.deviceType = kDevicePdfFile;
    small.report.textFileName = dir.filePath("out.pdf");
    small.report.printToDevices();

    const QString info = pdfInfo(dir.filePath("out.pdf"));
    // 842 x 595 points is A4 landscape, 297 x 210 mm at 72 points per inch.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+842 x 595 pts \\(A4\\)"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n")));
    const QString text = pdfText(dir.filePath("out.pdf"));
    EXPECT_TRUE(text.contains("Demonstrativo Fechamento de Viagem"));
    // The name, whitespace, then the formatted value: the value column follows its name on the
    // same line of the extracted text.
    EXPECT_TRUE(text.contains(QRegularExpression("Açougue São João\\s+1.234,50")));
    EXPECT_TRUE(text.contains("-2,00"));
    EXPECT_TRUE(text.contains("Página 1 de 1"));
    const QString fonts = pdfFonts(dir.filePath("out.pdf"));
    EXPECT_TRUE(fonts.contains("LiberationSans")) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains("LiberationMono")) << fonts.toStdString();
    // Every font is embedded (the "emb" column).
    for (const QString& line : fonts.split('\n').mid(2)) {
        if (!line.trimmed().isEmpty()) {
            // Each font row must show the Identity-H encoding followed by "yes" in the embedded
            // column.
            EXPECT_TRUE(line.contains(QRegularExpression("Identity-H\\s+yes\\s"))) << line.toStdString();
        }
    }
}

TEST(Devices, PrinterWritesToTheFileChosenInThePrintDialog) {
    QTemporaryDir dir;
    SmallReport small;
    small.report.deviceType = kDevicePrinter;
    small.report.showPrintDialog = true;
    QString offeredFile;
    // The dialog hook gets the printer that is about to be used. It records the file name the
    // printer was offered, sends the output to a temporary file, and returns true to accept.
    small.report.printDialog = [&](QPrinter& printer) {
        offeredFile = printer.outputFileName();
        printer.setOutputFileName(dir.filePath("printed.pdf"));
        return true;
    };
    small.report.printToDevices();
    // The dialog opens on a printer, not on a file (see the print dialog test below).
    EXPECT_TRUE(offeredFile.isEmpty()) << offeredFile.toStdString();
    EXPECT_TRUE(pdfInfo(dir.filePath("printed.pdf")).contains(QRegularExpression("Page size:\\s+842 x 595 pts")));
    EXPECT_TRUE(pdfText(dir.filePath("printed.pdf")).contains("Frigorífico"));

    // Cancelling the dialog prints nothing.
    small.report.printDialog = [&](QPrinter& printer) {
        printer.setOutputFileName(dir.filePath("cancelled.pdf"));
        return false;
    };
    // Called directly, not through printToDevices, to check its boolean result.
    EXPECT_FALSE(small.report.printToPrinter());
    EXPECT_FALSE(QFile::exists(dir.filePath("cancelled.pdf")));
}

TEST(Devices, UnwritablePdfTargetIsAnErrorNotASilentSuccess) {
    SmallReport small;
    // A missing folder and an empty path must both throw ReportError.
    EXPECT_THROW(small.report.printToPdf("/nonexistent-folder/x/out.pdf"), ReportError);
    EXPECT_THROW(small.report.printToPdf(""), ReportError);
}

TEST(Devices, TheScreenDeviceIsTheOneAttachedToTheReport) {
    SmallReport small;
    DocumentDevice screen;
    // The screen device is the DocumentDevice attached here; printToDevices fills it in place.
    small.report.setScreenDevice(&screen);
    small.report.deviceType = kDeviceScreen;
    small.report.printToDevices();
    EXPECT_EQ(screen.document().pageCount(), 1);
    EXPECT_TRUE(screen.document().complete);
    // 297 x 210 mm confirms that the landscape orientation reaches the screen device.
    EXPECT_EQ(screen.info().pageSizeMm, QSizeF(297, 210));
}

namespace {

// Returns the visible top-level widget named "PrintProgress", cast to QProgressDialog, or null
// when none is shown. The test uses it to know when printing has begun and to check that the
// dialog closed afterwards.
QProgressDialog* printProgress() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == "PrintProgress" && window->isVisible())
            return qobject_cast<QProgressDialog*>(window);
    return nullptr;
}

// Builds count rows named "Cliente N" with value N, enough to fill several pages.
MemoryPipeline manyRows(int count) {
    std::vector<std::vector<Variant>> rows;
    for (int row = 0; row < count; ++row)
        rows.push_back({Variant(QString("Cliente %1").arg(row)), Variant(double(row))});
    return MemoryPipeline({"NAME", "VALUE"}, std::move(rows));
}

}  // namespace

// While printing, a dialog shows the pages sent; Cancel stops at the page
// boundary, and a print to a file then leaves no file. An uncancelled print
// closes the dialog and writes every page.
TEST(Devices, PrintingShowsItsProgressAndCancellingLeavesNoFile) {
    // One run prints to the end and one cancels; each builds its own folder and fixture, so a
    // cancelled run leaves nothing behind for the next.
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "printed");
        QTemporaryDir dir;
        SmallReport small;
        MemoryPipeline rows = manyRows(400);
        // Replaces the fixture's pipeline; rows lives in the loop body, so it outlives the
        // printToPrinter call.
        small.report.setDataPipeline(&rows);
        const QString file = dir.filePath("printed.pdf");
        small.report.printDialog = [&](QPrinter& printer) {
            printer.setOutputFileName(file);
            return true;
        };
        // Detail prints that happen with no dialog shown are not counted, so the count starts only
        // once the dialog is visible.
        int lines = 0;  // printed while the dialog shows (a page-counting pass comes first)
        QString progressText;
        small.report.detail().beforePrint = [&] {
            QProgressDialog* progress = printProgress();
            // At the 150th counted line, the label text is captured and, in the cancelling run,
            // the dialog's push button is clicked.
            if (!progress || ++lines != 150) return;
            progressText = progress->labelText();
            if (cancel) QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        };
        // True when printing ran to the end, false when it was cancelled.
        EXPECT_EQ(small.report.printToPrinter(), !cancel);
        EXPECT_TRUE(progressText.contains(QRegularExpression("Página \\d+ enviada"))) << progressText.toStdString();
        EXPECT_EQ(printProgress(), nullptr);
        EXPECT_EQ(QFile::exists(file), !cancel);
        if (cancel) {
            EXPECT_LT(lines, 400);  // generation stopped
        } else {
            // "Cliente 399" is the last row, so finding it proves that every page was written.
            EXPECT_TRUE(pdfText(file).contains("Cliente 399"));
        }
    }
}

// The print dialog opens on the system's default printer (the CUPS queues are
// listed), and "print to file" proposes a file in a folder that exists.
TEST(Devices, ThePrintDialogOffersTheDefaultPrinterAndAFileInAFolderThatExists) {
    QTemporaryDir dir;
    // textFileName is what the report holds; proposed is what the dialog's file field must show.
    struct Case {
        QString textFileName;
        QString proposed;  // empty: Report.pdf in the documents or home folder
    };
    // The cases are a file in an existing folder (kept as is), a file in a missing folder, and no
    // name; the last two fall back to Report.pdf.
    const std::vector<Case> cases = {
        {dir.filePath("statement.pdf"), dir.filePath("statement.pdf")},
        {"/nonexistent-folder/statement.pdf", {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.textFileName.toStdString());
        SmallReport small;
        small.report.textFileName = c.textFileName;
        QString printer, fileName;
        QStringList printers;
        // When the QPrintDialog opens modally, the callback reads the printer combo and the
        // file-name field by object name, then rejects the dialog. A child that is not found
        // leaves its value empty.
        alvor::report::testing::whenModalOpens<QPrintDialog>([&](QPrintDialog* dialog) {
            if (auto* combo = dialog->findChild<QComboBox*>("printers")) {
                printer = combo->currentText();
                for (int index = 0; index < combo->count(); ++index) printers << combo->itemText(index);
            }
            if (auto* edit = dialog->findChild<QLineEdit*>("filename")) fileName = edit->text();
            dialog->reject();
        });
        EXPECT_FALSE(small.report.printToPrinter());
        const QString defaultPrinter = QPrinterInfo::defaultPrinterName();
        // On a machine with no default printer only the file-name checks run.
        if (!defaultPrinter.isEmpty()) {
            EXPECT_EQ(printer, defaultPrinter);
            for (const QString& name : QPrinterInfo::availablePrinterNames())
                EXPECT_TRUE(printers.contains(name)) << name.toStdString();
        }
        if (!c.proposed.isEmpty()) EXPECT_EQ(fileName, c.proposed);
        else EXPECT_TRUE(fileName.endsWith("/Report.pdf")) << fileName.toStdString();
        // Checked in every case, the fallbacks included.
        EXPECT_TRUE(QFileInfo(fileName).absoluteDir().exists()) << fileName.toStdString();
    }
}
