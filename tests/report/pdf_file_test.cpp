// The PDF file device read back by qpdf and poppler: a valid file whose fonts
// are embedded subsets that map back to text, the page count filled in on
// every page in one generation pass, and no file at all when generation is
// cancelled.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "memory_pipeline.h"
#include "pdf_tools.h"
#include "platform/report/report.h"

using namespace alvor::report;
using alvor::data::Variant;
using namespace alvor::report::testing;

namespace {

// A report of `rows` numbered lines in three faces (regular, bold and the
// fixed-pitch device font) with "Página N de M" in the footer.
struct NumberedReport {
    explicit NumberedReport(int rows) : pipeline({"NAME", "VALUE"}, numbered(rows)) {
        report.title = QStringLiteral("Relação de Linhas Numeradas");
        report.page.orientation = Orientation::Landscape;
        report.setDataPipeline(&pipeline);
        report.header().setHeight(10);
        Label& title = report.header().add<Label>("title", QRectF(0, 0, 200, 10), report.title);
        title.font.bold = true;
        title.font.pointSize = 14;
        report.detail().setHeight(5);
        report.detail().beforePrint = [this] { ++detailPrints; };
        auto& name = report.detail().add<DBText>("name", QRectF(0, 0, 80, 5), "NAME");
        name.font.family = "Device Font 10cpi";
        auto& value = report.detail().add<DBText>("value", QRectF(80, 0, 30, 5), "VALUE");
        value.displayFormat = "#,0.00;-#,0.00";
        value.alignment = HAlign::Right;
        report.footer().setHeight(5);
        auto& page = report.footer().add<SystemVariable>("page", QRectF(230, 0, 54, 5), SystemVariableKind::PageNofM);
        page.alignment = HAlign::Right;
    }
    static std::vector<std::vector<Variant>> numbered(int rows) {
        std::vector<std::vector<Variant>> lines;
        for (int row = 1; row <= rows; ++row)
            lines.push_back({Variant(QStringLiteral("Linha %1 ação").arg(row)), Variant(row * 1.5)});
        return lines;
    }
    MemoryPipeline pipeline;
    Report report{"ppNumeradas"};
    int detailPrints = 0;
};

// Cancels after the first page, as the user's cancel button would.
class CancelAfterFirstPage : public PdfFileDevice {
public:
    using PdfFileDevice::PdfFileDevice;
    void addPage(PagePtr page) override {
        PdfFileDevice::addPage(std::move(page));
        cancel();
    }
};

}  // namespace

TEST(PdfFile, IsValidWithEmbeddedSubsetFontsMappedToTextAndTheReportTitle) {
    QTemporaryDir dir;
    NumberedReport numbered(60);
    const QString file = dir.filePath("linhas.pdf");
    numbered.report.printToPdf(file);

    EXPECT_EQ(qpdfProblems(file), QString());
    const QString fonts = pdfFonts(file);
    const QStringList rows = fonts.split('\n', Qt::SkipEmptyParts).mid(2);
    EXPECT_EQ(rows.size(), 3) << fonts.toStdString();  // Sans, Sans bold, Mono
    // name, type, encoding, embedded, subset, Unicode map.
    const QRegularExpression subsetRow(
        "^[A-Z]{6}\\+Liberation\\S+\\s+CID TrueType\\s+Identity-H\\s+yes\\s+yes\\s+yes\\s");
    for (const QString& row : rows) EXPECT_TRUE(subsetRow.match(row).hasMatch()) << row.toStdString();

    const QString info = pdfInfo(file);
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Relação de Linhas Numeradas\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+842 x 595 pts \\(A4\\)")));
    const QString text = pdfText(file);
    EXPECT_TRUE(text.contains(QRegularExpression("Linha 1 ação\\s+1,50"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("Linha 60 ação\\s+90,00")));
}

TEST(PdfFile, LongReportShowsTheRightPageCountOnFirstAndLastPageInOnePass) {
    QTemporaryDir dir;
    NumberedReport numbered(1200);
    const QString file = dir.filePath("longo.pdf");
    numbered.report.printToPdf(file);

    // Each row laid out once: no counting pass before the real one.
    EXPECT_EQ(numbered.detailPrints, 1200);
    const int pages = numbered.report.pageCount();
    ASSERT_GT(pages, 30);
    EXPECT_TRUE(pdfInfo(file).contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))));
    EXPECT_TRUE(pdfPagesText(file, 1, 1).contains(QStringLiteral("Página 1 de %1").arg(pages)));
    const QString last = pdfPagesText(file, pages, pages);
    EXPECT_TRUE(last.contains(QStringLiteral("Página %1 de %1").arg(pages))) << last.toStdString();
    EXPECT_TRUE(last.contains(QStringLiteral("Linha 1200 ação")));
    EXPECT_EQ(qpdfProblems(file), QString());
}

TEST(PdfFile, CancelledOrFailedGenerationLeavesNoFileAndKeepsAnEarlierOne) {
    QTemporaryDir dir;
    const QString file = dir.filePath("relatorio.pdf");
    NumberedReport numbered(400);
    {
        CancelAfterFirstPage device(file);
        numbered.report.printTo(device);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());

    // An earlier file of the same name stays as it was.
    QFile earlier(file);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    {
        CancelAfterFirstPage device(file);
        numbered.report.printTo(device);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"relatorio.pdf"});
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier"));
    earlier.close();

    // A report that fails halfway (a field the data does not have) leaves no file either.
    NumberedReport broken(400);
    broken.report.detail().add<DBText>("missing", QRectF(120, 0, 30, 5), "NO_SUCH_FIELD");
    const QString brokenFile = dir.filePath("quebrado.pdf");
    EXPECT_THROW(broken.report.printToPdf(brokenFile), ReportError);
    EXPECT_FALSE(QFile::exists(brokenFile));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"relatorio.pdf"});
}
