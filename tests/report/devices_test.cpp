// The devices reports are printed on: a PDF file read back with poppler, a
// printer that writes to a file, and the device type a report names.
#include <gtest/gtest.h>

#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "memory_pipeline.h"
#include "pdf_tools.h"
#include "platform/report/report.h"

using namespace alvor::report;
using alvor::data::Variant;
using alvor::report::testing::MemoryPipeline;
using alvor::report::testing::pdfFonts;
using alvor::report::testing::pdfInfo;
using alvor::report::testing::pdfText;

namespace {

struct SmallReport {
    SmallReport()
    {
        report.page.orientation = Orientation::Landscape;
        report.setDataPipeline(&pipeline);
        report.header().setHeight(8);
        report.header().add<Label>("title", QRectF(0, 0, 150, 8), "Demonstrativo Fechamento de Viagem").font.pointSize = 14;
        report.detail().setHeight(5);
        auto& name = report.detail().add<DBText>("name", QRectF(0, 0, 60, 5), "NAME");
        name.font.family = "Device Font 10cpi";
        auto& value = report.detail().add<DBText>("value", QRectF(60, 0, 40, 5), "VALUE");
        value.displayFormat = "#,0.00;-#,0.00";
        value.alignment = HAlign::Right;
        report.footer().setHeight(5);
        report.footer().add<SystemVariable>("page", QRectF(200, 0, 80, 5), SystemVariableKind::PageNofM);
    }
    MemoryPipeline pipeline{{"NAME", "VALUE"},
                            {{Variant("Açougue São João"), Variant(1234.5)}, {Variant("Frigorífico"), Variant(-2.0)}}};
    Report report{"Demonstrativo"};
};

}  // namespace

TEST(Devices, PdfFileIsA4LandscapeWithTextAndEmbeddedFonts)
{
    QTemporaryDir dir;
    SmallReport small;
    small.report.deviceType = kDevicePdfFile;
    small.report.textFileName = dir.filePath("out.pdf");
    small.report.printToDevices();

    const QString info = pdfInfo(dir.filePath("out.pdf"));
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+842 x 595 pts \\(A4\\)"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n")));
    const QString text = pdfText(dir.filePath("out.pdf"));
    EXPECT_TRUE(text.contains("Demonstrativo Fechamento de Viagem"));
    EXPECT_TRUE(text.contains(QRegularExpression("Açougue São João\\s+1.234,50")));
    EXPECT_TRUE(text.contains("-2,00"));
    EXPECT_TRUE(text.contains("Página 1 de 1"));
    const QString fonts = pdfFonts(dir.filePath("out.pdf"));
    EXPECT_TRUE(fonts.contains("LiberationSans")) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains("LiberationMono")) << fonts.toStdString();
    // Every font is embedded (the "emb" column).
    for (const QString& line : fonts.split('\n').mid(2)) {
        if (!line.trimmed().isEmpty()) {
            EXPECT_TRUE(line.contains(QRegularExpression("Identity-H\\s+yes\\s"))) << line.toStdString();
        }
    }
}

TEST(Devices, PrinterWritesToTheFileChosenInThePrintDialog)
{
    QTemporaryDir dir;
    SmallReport small;
    small.report.deviceType = kDevicePrinter;
    small.report.showPrintDialog = true;
    QString offeredFile;
    small.report.printDialog = [&](QPrinter& printer) {
        offeredFile = printer.outputFileName();
        printer.setOutputFileName(dir.filePath("printed.pdf"));
        return true;
    };
    small.report.printToDevices();
    EXPECT_TRUE(offeredFile.endsWith("Report.pdf")) << offeredFile.toStdString();
    EXPECT_TRUE(pdfInfo(dir.filePath("printed.pdf")).contains(QRegularExpression("Page size:\\s+842 x 595 pts")));
    EXPECT_TRUE(pdfText(dir.filePath("printed.pdf")).contains("Frigorífico"));

    // Cancelling the dialog prints nothing.
    small.report.printDialog = [&](QPrinter& printer) {
        printer.setOutputFileName(dir.filePath("cancelled.pdf"));
        return false;
    };
    EXPECT_FALSE(small.report.printToPrinter());
    EXPECT_FALSE(QFile::exists(dir.filePath("cancelled.pdf")));
}

TEST(Devices, UnwritablePdfTargetIsAnErrorNotASilentSuccess)
{
    SmallReport small;
    EXPECT_THROW(small.report.printToPdf("/nonexistent-folder/x/out.pdf"), ReportError);
    EXPECT_THROW(small.report.printToPdf(""), ReportError);
}

TEST(Devices, TheScreenDeviceIsTheOneAttachedToTheReport)
{
    SmallReport small;
    DocumentDevice screen;
    small.report.setScreenDevice(&screen);
    small.report.deviceType = kDeviceScreen;
    small.report.printToDevices();
    EXPECT_EQ(screen.document().pageCount(), 1);
    EXPECT_TRUE(screen.document().complete);
    EXPECT_EQ(screen.info().pageSizeMm, QSizeF(297, 210));
}
