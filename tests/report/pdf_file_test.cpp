// The PDF file device read back by qpdf and poppler: a valid file whose fonts
// are embedded subsets that map back to text, the page count filled in on
// every page in one generation pass, and no file at all when generation is
// cancelled.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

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

namespace {

// Groups of uneven sizes, so that some start halfway down a page, some at the
// top of one and some are pushed to the next page with their first line.
struct GroupedReport {
    explicit GroupedReport(const std::vector<int>& sizes) : pipeline({"GRUPO", "LINHA"}, rows(sizes)) {
        report.title = QStringLiteral("Grupos");
        report.setDataPipeline(&pipeline);
        report.header().setHeight(10);
        report.header().add<Label>("title", QRectF(0, 0, 100, 10), report.title);
        Group& group = report.addGroup("grupos", "GRUPO");
        group.reprintHeaderOnNewPage = true;
        group.outlineCaption = QStringLiteral("Romaneio");
        group.header().setHeight(12);
        group.header().add<DBText>("grupo", QRectF(0, 2, 60, 6), "GRUPO");
        report.detail().setHeight(6);
        report.detail().add<DBText>("linha", QRectF(10, 0, 120, 6), "LINHA");
        report.footer().setHeight(5);
        report.describeDocument = [](DocumentInfo& info, const RenderContext& context) {
            info.author = context.value("GRUPO").toString() == "7" ? QStringLiteral("Zé & <Ana>") : QString();
            info.subject = QStringLiteral("Empresa: 1 - Açúcar \"Doce\"; Emissão: 01/03/2025 à 31/03/2025");
        };
        report.clock = [] { return QDateTime(QDate(2025, 3, 31), QTime(17, 45, 30), Qt::UTC); };
    }
    static std::vector<std::vector<Variant>> rows(const std::vector<int>& sizes) {
        std::vector<std::vector<Variant>> lines;
        int group = 7;
        for (const int size : sizes) {
            for (int line = 1; line <= size; ++line)
                lines.push_back({Variant(group), Variant(line == 1 ? QStringLiteral("primeira%1 do grupo").arg(group)
                                                                   : QStringLiteral("linha %1").arg(line))});
            group += 3;
        }
        return lines;
    }
    MemoryPipeline pipeline;
    Report report{"ppGrupos"};
};

// The top edge, in points from the page's top, of the word `word` on `page`.
double wordTop(const QString& file, int page, const QString& word) {
    const QString boxes =
        runTool("pdftotext", {"-bbox", "-f", QString::number(page), "-l", QString::number(page), file, "-"});
    const QRegularExpression found("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\"[^>]*>" +
                                   QRegularExpression::escape(word) + "</word>");
    const auto match = found.match(boxes);
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

}  // namespace

TEST(PdfFile, OutlineHasOneEntryPerGroupAtItsStartAndTheDocumentSaysWhoWroteIt) {
    QTemporaryDir dir;
    const std::vector<int> sizes{3, 40, 1, 29, 60, 2, 38};
    GroupedReport grouped(sizes);
    const QString file = dir.filePath("grupos.pdf");
    grouped.report.printToPdf(file);
    ASSERT_EQ(qpdfProblems(file), QString());
    ASSERT_GE(grouped.report.pageCount(), 5);

    const QJsonDocument json = QJsonDocument::fromJson(runTool("qpdf", {"--json", file}).toUtf8());
    const QJsonArray outlines = json.object().value("outlines").toArray();
    ASSERT_EQ(outlines.size(), static_cast<int>(sizes.size())) << json.toJson().toStdString();
    const double pageHeightPt = 297 * 72 / 25.4;
    for (qsizetype index = 0; index < outlines.size(); ++index) {
        const QJsonObject entry = outlines[index].toObject();
        const int group = 7 + 3 * static_cast<int>(index);
        SCOPED_TRACE(group);
        EXPECT_EQ(entry.value("title").toString(), QStringLiteral("Romaneio %1").arg(group));
        EXPECT_TRUE(entry.value("kids").toArray().isEmpty());
        // The page of the group's first line, the view's top just above its heading.
        const int page = entry.value("destpageposfrom1").toInt();
        const QString first = QStringLiteral("primeira%1").arg(group);
        const double lineTop = wordTop(file, page, first);
        ASSERT_GE(lineTop, 0) << "page " << page << " does not show " << first.toStdString();
        const QJsonArray dest = entry.value("dest").toArray();
        ASSERT_EQ(dest.size(), 5);
        EXPECT_EQ(dest[1].toString(), "/XYZ");
        const double viewTop = pageHeightPt - dest[3].toDouble();
        EXPECT_LE(viewTop, lineTop - 12 * 72 / 25.4 + 1);  // above the group heading (12 mm) ...
        EXPECT_GE(viewTop, lineTop - 12 * 72 / 25.4 - 2);  // ... and not far above it
    }

    // Opens with the outline shown.
    QString catalog = runTool("qpdf", {"--show-object=trailer", file});
    const QString root = QRegularExpression("/Root (\\d+) 0 R").match(catalog).captured(1);
    catalog = runTool("qpdf", {"--show-object=" + root, file});
    EXPECT_TRUE(catalog.contains("/PageMode /UseOutlines")) << catalog.toStdString();

    const QString info = pdfInfo(file);
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Grupos\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Author:\\s+Zé & <Ana>\\n")));
    EXPECT_TRUE(info.contains(
        QRegularExpression("Subject:\\s+Empresa: 1 - Açúcar \"Doce\"; Emissão: 01/03/2025 à 31/03/2025\\n")));
    EXPECT_TRUE(info.contains(QRegularExpression("Producer:\\s+ALVOR\\n")));
    EXPECT_TRUE(info.contains(QRegularExpression("CreationDate:\\s+\\S+ Mar 31 \\d\\d:45:30 2025")));
    // The same in the XMP packet, which an XML reader takes as it is.
    const QString xmp = runTool("pdfinfo", {"-meta", file});
    // The text of the first element `name` of namespace `ns`; "<bad XML>" when it does not parse.
    auto text = [&](const char* ns, const char* name) {
        QXmlStreamReader reader(xmp);
        QString found;
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement && found.isNull() &&
                reader.namespaceUri() == QLatin1String(ns) && reader.name() == QLatin1String(name))
                found = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        }
        return reader.hasError() ? QStringLiteral("<bad XML>") : found.trimmed();
    };
    const char* dc = "http://purl.org/dc/elements/1.1/";
    EXPECT_EQ(text(dc, "title"), "Grupos");
    EXPECT_EQ(text(dc, "creator"), QStringLiteral("Zé & <Ana>"));
    EXPECT_EQ(text(dc, "description"),
              QStringLiteral("Empresa: 1 - Açúcar \"Doce\"; Emissão: 01/03/2025 à 31/03/2025"));
    EXPECT_EQ(text("http://ns.adobe.com/xap/1.0/", "CreateDate"), "2025-03-31T17:45:30Z");
    EXPECT_EQ(text("http://ns.adobe.com/pdf/1.3/", "Producer"), "ALVOR");
}

TEST(PdfFile, ReportWithoutMarkedGroupsHasNoOutline) {
    QTemporaryDir dir;
    NumberedReport numbered(10);
    const QString file = dir.filePath("sem.pdf");
    numbered.report.printToPdf(file);
    const QJsonDocument json = QJsonDocument::fromJson(runTool("qpdf", {"--json", file}).toUtf8());
    EXPECT_TRUE(json.object().value("outlines").toArray().isEmpty());
    EXPECT_FALSE(pdfInfo(file).contains("Author:"));
    EXPECT_EQ(qpdfProblems(file), QString());
}
