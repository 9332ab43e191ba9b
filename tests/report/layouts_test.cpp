// The trip-closing statement's layouts: what their PDFs read (page size,
// headings, captions, one footer per trip, totals), the settlement marks, and
// the handlers' logo and caption logic.
#include <gtest/gtest.h>

#include <QDir>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "layout_data.h"
#include "pdf_tools.h"
#include "platform/data/format_settings.h"
#include "platform/report/painter.h"
#include "reports/layouts/acerto_pasta_layouts.h"

using namespace alvor::report;
using namespace alvor::report::testing;
using Layout = AcertoPastaLayouts::Layout;

namespace {

QImage companyLogo() {
    QImage logo(120, 46, QImage::Format_RGB32);
    logo.fill(QColor(20, 60, 140));
    return logo;
}

struct Layouts {
    int logoReads = 0;
    std::optional<QImage> logo = companyLogo();
    QString dateKind = QStringLiteral("Emissão");
    AcertoPastaLayouts layouts{[this] {
                                   ++logoReads;
                                   return logo;
                               },
                               [this] { return dateKind; }};
    MemoryPipeline analytic = analyticPipeline();
    MemoryPipeline synthetic = syntheticPipeline();

    Layouts() {
        layouts.setData(Layout::Analitico, &analytic);
        layouts.setData(Layout::Sintetico, &synthetic);
        for (Layout layout : {Layout::Analitico, Layout::Sintetico})
            layouts.report(layout).clock = [] { return QDateTime(QDate(2024, 4, 2), QTime(9, 30, 5)); };
    }

    QString pdfOf(Layout layout, const QTemporaryDir& dir) {
        const QString file = dir.filePath(layout == Layout::Analitico ? "analitico.pdf" : "sintetico.pdf");
        layouts.report(layout).printToPdf(file);
        return file;
    }

    Document documentOf(Layout layout) {
        DocumentDevice device;
        layouts.report(layout).printTo(device);
        return device.document();
    }
};

QString money(double value) { return alvor::data::formatFloat("#,0.00;-#,0.00", value); }

// Lines of the text that hold every one of `parts` in order.
int linesWith(const QString& text, const QStringList& parts) {
    QStringList escaped;
    for (const QString& part : parts) escaped << QRegularExpression::escape(part);
    return static_cast<int>(text.split('\n').filter(QRegularExpression(escaped.join(".*"))).size());
}

}  // namespace

TEST(AcertoPastaLayouts, AnalyticPdfReadsAsTheStatement) {
    QTemporaryDir dir;
    Layouts fixture;
    const QString file = fixture.pdfOf(Layout::Analitico, dir);
    EXPECT_TRUE(pdfInfo(file).contains(QRegularExpression("Page size:\\s+842 x 595 pts \\(A4\\)")));
    const QString text = pdfText(file);
    SCOPED_TRACE(text.toStdString());

    for (const char* expected : {"Demonstrativo Fechamento de Viagem (Analítico)",
                                 "Empresa:",
                                 "1 - Frigorífico Modelo S/A",
                                 "Romaneio:",
                                 "<Todos>",
                                 "01/03/2024 à 31/03/2024",
                                 "Transportadora:",
                                 "Placa:",
                                 "Motorista:",
                                 "Data Retorno:",
                                 "Acerto Financeiro",
                                 "Sobra",
                                 "Devolução",
                                 "Esp.Cobrança",
                                 "Canhoto",
                                 "Reimp",
                                 "Diferença",
                                 "QUELBRA - Software",
                                 "Usuário:",
                                 "VENDAS01",
                                 "Emissão:",
                                 "02/04/2024 09:30:05",
                                 "Página 1 de 1"})
        EXPECT_TRUE(text.contains(expected)) << expected;
    // Each trip repeats the headings: the spanning ones above their columns
    // (long headings break over the two rows).
    EXPECT_EQ(linesWith(text, {"Devolução", "Acerto Financeiro", "Sobra"}), 4);
    EXPECT_EQ(linesWith(text, {"Nota", "Valor", "Tot."}), 4);
    EXPECT_EQ(linesWith(text, {"Tipo", "Fiscal", "Cliente", "Razão Social", "Esp.Cobrança", "Reimp", "Nota", "Valor",
                               "Romaneio", "Dinheiro", "Cheque", "Boleto", "Carteira", "Cheque", "Dinheiro",
                               "Diferença", "Canhoto"}),
              4);
    EXPECT_FALSE(text.contains("Período:"));

    // One footer per trip, the one-line trip and the empty trip included,
    // each with the trip's own sum of VALOR_TOTAL; the empty trip comes last.
    std::map<QString, double> tripTotals;
    std::vector<QString> tripOrder;
    double grandTotal = 0, grandDifference = 0;
    for (const AnalyticLine& line : analyticLines()) {
        if (!tripTotals.count(line.trip)) tripOrder.push_back(line.trip);
        tripTotals[line.trip] += line.valorTotal;
        grandTotal += line.valorTotal;
        grandDifference += line.diferenca;
    }
    qsizetype position = 0;
    for (const QString& trip : tripOrder) {
        const QRegularExpression footer("\\n\\s+" + QRegularExpression::escape(money(tripTotals[trip])) + "\\s");
        const qsizetype found = text.indexOf(footer, position);
        EXPECT_GT(found, position) << trip.toStdString();
        position = std::max(position, found);
    }
    EXPECT_EQ(text.count(QRegularExpression("Romaneio:\\s+\\d{4}\\s")), 3);
    EXPECT_EQ(linesWith(text, {"TOTAL", money(grandTotal), money(grandDifference)}), 1);
    EXPECT_GT(text.indexOf("TOTAL"), position);
    // Each invoice line is there with its values.
    EXPECT_EQ(linesWith(text, {"F", "52001", "301", "Açougue Boi Gordo", "BOLETO", "1.520,35", "0,00", "1.520,35"}), 1);
    EXPECT_EQ(linesWith(text, {"R", "52003", "Casa de Carnes", "DINHEIRO", "310,00", "310,00"}), 1);
    // A name wider than its column is cut at the column, in the file's text too.
    EXPECT_TRUE(text.contains("Frigorífico Centr"));
    EXPECT_FALSE(text.contains("Nordeste"));
}

TEST(AcertoPastaLayouts, SyntheticPdfReadsAsTheStatement) {
    QTemporaryDir dir;
    Layouts fixture;
    fixture.dateKind = QStringLiteral("Fechamento");
    const QString file = fixture.pdfOf(Layout::Sintetico, dir);
    EXPECT_TRUE(pdfInfo(file).contains(QRegularExpression("Page size:\\s+842 x 595 pts \\(A4\\)")));
    const QString text = pdfText(file);
    SCOPED_TRACE(text.toStdString());
    EXPECT_TRUE(text.contains("Demonstrativo Fechamento de Viagem (Sintético)"));
    EXPECT_EQ(linesWith(text, {"Romaneio", "Data", "Data Saída", "Transportadora", "Razão Social", "Motorista", "Placa",
                               "Valor Frete", "Qtde Notas", "Valor Faturado", "Data Retorno", "Fechamento", "Visto",
                               "Diferença"}),
              1);
    EXPECT_EQ(linesWith(text, {"Fechamento", "01/03/2024 à 31/03/2024"}), 1);
    EXPECT_EQ(linesWith(text, {"1001", "01/03/2024", "02/03/2024", "17", "Transportes", "José", "ABC1D23", "450,00",
                               "3", "2.810,45", "04/03/2024", "FINANC02", "GERENTE", "310,00"}),
              1);
    // Summary: freight, invoice count (no decimals), invoiced and difference.
    EXPECT_EQ(linesWith(text, {"TOTAL", "1.580,50", "8", "17.992,26", "12.835,25"}), 1);
    EXPECT_TRUE(text.contains("<Todas>"));
    EXPECT_TRUE(text.contains("<Todos>"));
}

TEST(AcertoPastaLayouts, PeriodCaptionFollowsTheDateKindOnEveryPage) {
    for (const QString& kind : {QStringLiteral("Emissão"), QStringLiteral("Fechamento")}) {
        Layouts fixture;
        fixture.dateKind = kind;
        for (Layout layout : {Layout::Analitico, Layout::Sintetico}) {
            const Document document = fixture.documentOf(layout);
            Label& label = layout == Layout::Analitico ? fixture.layouts.ppLblPeriodoAnalitico()
                                                       : fixture.layouts.ppLblEmissaoSintetico();
            EXPECT_EQ(label.caption(), kind);
            int captions = 0;
            for (const Primitive& primitive : document.pages[0]->items)
                if (const auto* text = std::get_if<TextPrimitive>(&primitive)) captions += text->text == kind ? 1 : 0;
            EXPECT_GE(captions, 1) << kind.toStdString();
        }
    }
}

TEST(AcertoPastaLayouts, EachInvoiceGetsTheMarkOfItsBankSlipState) {
    Layouts fixture;
    const Document document = fixture.documentOf(Layout::Analitico);
    // The marks on the page, top to bottom, read by their centre colour.
    std::vector<std::pair<double, QString>> marks;
    for (const Primitive& primitive : document.pages[0]->items) {
        const auto* image = std::get_if<ImagePrimitive>(&primitive);
        if (!image || image->box.width() > 5) continue;  // the logo
        EXPECT_NEAR(image->box.width(), 4.2, 1e-9);
        EXPECT_TRUE(image->stretch);
        const QRgb centre = image->image->pixel(20, 20);
        const QRgb corner = image->image->pixel(0, 39);
        EXPECT_EQ(qAlpha(corner), 0);  // transparent around the mark
        marks.emplace_back(image->box.top(), centre == qRgb(0, 102, 0)   ? "green"
                                             : centre == qRgb(255, 0, 0) ? "red"
                                                                         : "other");
    }
    std::sort(marks.begin(), marks.end());
    std::vector<QString> expected;
    for (const AnalyticLine& line : analyticLines())
        if (!line.imprimeBoleto.isEmpty()) expected.push_back(line.imprimeBoleto == "N" ? "green" : "red");
    std::vector<QString> found;
    for (const auto& mark : marks) found.push_back(mark.second);
    EXPECT_EQ(found, expected);

    // The marks are the 40 x 40, 24-bit circles on white.
    for (const auto& [image, colour] : {std::pair{fixture.layouts.imgVerde(), qRgb(0, 102, 0)},
                                        std::pair{fixture.layouts.imgVermelho(), qRgb(255, 0, 0)}}) {
        EXPECT_EQ(image->size(), QSize(40, 40));
        EXPECT_EQ(image->format(), QImage::Format_RGB888);
        EXPECT_EQ(image->pixel(20, 20), colour);
        EXPECT_EQ(image->pixel(0, 0), qRgb(255, 255, 255));
        EXPECT_EQ(image->pixel(39, 20), qRgb(255, 255, 255));
    }
}

TEST(AcertoPastaLayouts, AnalyticPdfStoresEachPictureOnce) {
    // Invoices without a mark, green and red in turn over several pages: every
    // switch must reuse the same prepared mark, so the file stores the logo
    // and the two marks (each with its transparency mask) once.
    std::vector<AnalyticLine> lines;
    const QString states[] = {"", "N", "S", "N", "", "S"};
    for (int line = 0; line < 150; ++line)
        lines.push_back({QString::number(3000 + line / 5), "F", 70000 + line, "Cliente", "BOLETO", 10.0, 0, 10.0, 0,
                         states[line % 6], 1});
    QTemporaryDir dir;
    Layouts fixture;
    MemoryPipeline many = analyticPipeline(lines);
    fixture.layouts.setData(Layout::Analitico, &many);
    const QString file = fixture.pdfOf(Layout::Analitico, dir);
    const QString listing = pdfImages(file);
    SCOPED_TRACE(listing.toStdString());

    // pdfimages -list: page num type width height color comp bpc enc interp object ID ...
    std::map<QString, std::set<QString>> objectsByKind;  // "image 40x40" -> object numbers
    std::set<QString> objects;
    int uses = 0;
    for (const QString& row : listing.split('\n').mid(2)) {
        const QStringList columns = row.simplified().split(' ');
        if (columns.size() < 12) continue;
        ++uses;
        objectsByKind[columns[2] + ' ' + columns[3] + 'x' + columns[4]].insert(columns[10]);
        objects.insert(columns[10]);
    }
    EXPECT_GT(uses, 100);  // one line per mark shown, and a logo per page
    EXPECT_EQ(objectsByKind["image 120x46"].size(), 1u);
    EXPECT_EQ(objectsByKind["image 40x40"].size(), 2u);
    EXPECT_LE(objects.size(), 5u);  // and at most the marks' two masks besides
}

TEST(AcertoPastaLayouts, LogoIsReadOncePerLayoutAndAnAbsentLogoIsNotAskedAgain) {
    Layouts fixture;
    fixture.documentOf(Layout::Analitico);
    fixture.documentOf(Layout::Analitico);
    EXPECT_EQ(fixture.logoReads, 1);
    EXPECT_EQ(fixture.layouts.ppImage1().tag(), 1);
    EXPECT_EQ(fixture.layouts.ppImage2().tag(), 0);
    const Document synthetic = fixture.documentOf(Layout::Sintetico);
    EXPECT_EQ(fixture.logoReads, 2);
    // The logo fills its 42.3 x 16.4 mm box on the page.
    const auto* logo = std::get_if<ImagePrimitive>(&synthetic.pages[0]->items.front());
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->box, QRectF(6.35, 6.35, 42.3, 16.4));
    EXPECT_TRUE(logo->stretch);

    Layouts noLogo;
    noLogo.logo.reset();
    for (int run = 0; run < 2; ++run) {
        const Document document = noLogo.documentOf(Layout::Sintetico);
        for (const Primitive& primitive : document.pages[0]->items)
            EXPECT_FALSE(std::holds_alternative<ImagePrimitive>(primitive));
    }
    EXPECT_EQ(noLogo.logoReads, 1);
    EXPECT_FALSE(noLogo.layouts.ppImage2().hasPicture());

    // A logo box made invisible is neither loaded nor tagged.
    Layouts hidden;
    hidden.layouts.ppImage1().setVisible(false);
    hidden.documentOf(Layout::Analitico);
    EXPECT_EQ(hidden.logoReads, 0);
    EXPECT_EQ(hidden.layouts.ppImage1().tag(), 0);
}

TEST(AcertoPastaLayouts, ManyTripsBreakPagesWithHeadersFootersAndOneFooterPerTrip) {
    std::vector<AnalyticLine> lines;
    for (int trip = 0; trip < 40; ++trip)
        for (int invoice = 0; invoice <= trip % 4; ++invoice)
            lines.push_back({QString::number(2000 + trip), "F", 60000 + trip * 10 + invoice, "Cliente", "BOLETO",
                             10.0 + trip, 0, 10.0 + trip, 0, "N", 1});
    Layouts fixture;
    MemoryPipeline many = analyticPipeline(lines);
    fixture.layouts.setData(Layout::Analitico, &many);
    const Document document = fixture.documentOf(Layout::Analitico);
    ASSERT_GT(document.pageCount(), 2);
    int footers = 0, titles = 0;
    for (const PagePtr& page : document.pages) {
        for (const Primitive& primitive : page->items) {
            if (const auto* text = std::get_if<TextPrimitive>(&primitive)) {
                titles += text->text == "Demonstrativo Fechamento de Viagem (Analítico)" ? 1 : 0;
                // The group footer's sums are the only bold text in the device font at the left money column.
                footers += text->font.bold && text->font.family == "Device Font 10cpi" && text->text != "TOTAL" &&
                                   text->box.left() > 100 && text->box.left() < 115
                               ? 1
                               : 0;
            }
        }
    }
    EXPECT_EQ(titles, document.pageCount());
    EXPECT_EQ(footers, 40 + 1);  // one per trip, and the summary
}

namespace {

// One trip of `count` invoice lines, then a one-line trip.
std::vector<AnalyticLine> longTrip(int count) {
    std::vector<AnalyticLine> lines;
    for (int invoice = 0; invoice < count; ++invoice)
        lines.push_back({"3001", "F", 70000 + invoice, "Cliente", "BOLETO", 10.0, 0, 10.0, 0, "N", 1});
    lines.push_back({"3002", "F", 71000, "Cliente", "BOLETO", 20.0, 0, 20.0, 0, "N", 1});
    return lines;
}

// Texts of one page, bold or not, with their left edge.
struct PageTexts {
    std::vector<const TextPrimitive*> texts;
    explicit PageTexts(const Page& page) {
        for (const Primitive& primitive : page.items)
            if (const auto* text = std::get_if<TextPrimitive>(&primitive)) texts.push_back(text);
    }
    int count(const std::function<bool(const TextPrimitive&)>& test) const {
        return static_cast<int>(std::count_if(texts.begin(), texts.end(), [&](auto* t) { return test(*t); }));
    }
};

// The bold sums under "Valor Nota": one per trip footer, and the summary's.
bool isSumUnderValorNota(const TextPrimitive& text) {
    return text.font.bold && text.font.family == "Device Font 10cpi" && text.text != "TOTAL" && text.box.left() > 100 &&
           text.box.left() < 115;
}

}  // namespace

// A trip that goes on to the next page shows its block and its column
// headings at the top of that page, before its further lines.
TEST(AcertoPastaLayouts, ATripGoingOnToTheNextPageRepeatsItsBlockAndHeadings) {
    QTemporaryDir dir;
    Layouts fixture;
    MemoryPipeline lines = analyticPipeline(longTrip(60));
    fixture.layouts.setData(Layout::Analitico, &lines);
    const QStringList pages = pdfText(fixture.pdfOf(Layout::Analitico, dir)).split('\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    for (int index = 0; index < 2; ++index) {
        const QString& page = pages[index];
        SCOPED_TRACE(page.toStdString());
        EXPECT_EQ(page.count(QRegularExpression("Romaneio:\\s+3001\\s")), 1);
        EXPECT_EQ(linesWith(page, {"Devolução", "Acerto Financeiro", "Sobra"}), 1);
        const qsizetype headings = page.indexOf("Acerto Financeiro");
        const qsizetype firstLine = page.indexOf(QRegularExpression("\\b700\\d\\d\\b"));
        EXPECT_GT(firstLine, headings);
    }
    // The second page goes on where the first stopped.
    const qsizetype lastOnFirst = pages[0].lastIndexOf(QRegularExpression("\\b700\\d\\d\\b"));
    const int lastNumber = pages[0].mid(lastOnFirst, 5).toInt();
    EXPECT_TRUE(pages[1].contains(QString::number(lastNumber + 1)));
    EXPECT_EQ(pdfText(fixture.pdfOf(Layout::Analitico, dir)).count(QRegularExpression("Romaneio:\\s+3002\\s")), 1);
}

// Wherever the page ends, the summary shares its page with the last trip's
// footer, and every page that lists invoices shows the trip block above them.
TEST(AcertoPastaLayouts, TheSummaryNeverStandsAloneOnAPage) {
    for (int count = 26; count <= 40; ++count) {
        SCOPED_TRACE(count);
        Layouts fixture;
        std::vector<AnalyticLine> trip = longTrip(count);
        trip.pop_back();
        MemoryPipeline lines = analyticPipeline(trip);
        fixture.layouts.setData(Layout::Analitico, &lines);
        const Document document = fixture.documentOf(Layout::Analitico);
        for (const PagePtr& page : document.pages) {
            const PageTexts texts(*page);
            const bool summary = texts.count([](const TextPrimitive& t) { return t.text == "TOTAL"; }) > 0;
            const bool invoices = texts.count([](const TextPrimitive& t) { return t.text.startsWith("700"); }) > 0;
            const int sums = texts.count(isSumUnderValorNota);
            const int tripBlocks =
                texts.count([](const TextPrimitive& t) { return t.text == "Romaneio:" && t.font.bold; });
            if (summary) {
                EXPECT_EQ(sums, 2) << "page " << page->number;  // the trip's footer and the summary
            }
            if (invoices) {
                EXPECT_EQ(tripBlocks, 1) << "page " << page->number;
            }
        }
    }
}

// The PDF's document title is the layout's title.
TEST(AcertoPastaLayouts, PdfTitleIsTheReportsTitle) {
    QTemporaryDir dir;
    Layouts fixture;
    for (Layout layout : {Layout::Analitico, Layout::Sintetico}) {
        const QString info = pdfInfo(fixture.pdfOf(layout, dir));
        EXPECT_TRUE(info.contains(QRegularExpression(
            "Title:\\s+" + QRegularExpression::escape(fixture.layouts.report(layout).title) + "\\n")))
            << info.toStdString();
    }
    EXPECT_EQ(fixture.layouts.report(Layout::Analitico).title, "Demonstrativo Fechamento de Viagem (Analítico)");
    EXPECT_EQ(fixture.layouts.report(Layout::Sintetico).title, "Demonstrativo Fechamento de Viagem (Sintético)");
}

// Writes the first page of each layout as a PNG into the build folder, so
// anyone can look at them (report-pngs/).
TEST(AcertoPastaLayouts, FirstPagesAsPng) {
    const QString folder = QStringLiteral(ALVOR_REPORT_PNG_DIR);
    QDir().mkpath(folder);
    Layouts fixture;
    for (Layout layout : {Layout::Analitico, Layout::Sintetico}) {
        const Document document = fixture.documentOf(layout);
        const QImage image = renderPageImage(*document.pages[0], 110, PaintContext{document.pageCount()});
        const QString file =
            folder + (layout == Layout::Analitico ? "/ppRelatorioAnalitico.png" : "/ppRelatorioSintetico.png");
        ASSERT_TRUE(image.save(file)) << file.toStdString();
        EXPECT_EQ(image.width(), qCeil(297 * 110 / 25.4));
    }
}

// The PDF file device writes its own objects; the printer still draws with the
// Qt painter. Both must give the same document: the same text, read back by
// pdftotext, and the same look, each page rasterised by pdftoppm.
TEST(AcertoPastaLayouts, PdfFileMatchesTheQtPainterInTextAndLook) {
    QTemporaryDir dir;
    Layouts fixture;
    for (Layout layout : {Layout::Analitico, Layout::Sintetico}) {
        SCOPED_TRACE(layout == Layout::Analitico ? "analytic" : "synthetic");
        const QString own = fixture.pdfOf(layout, dir);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("painter.pdf"));
        {
            PrinterDevice device(printer);
            fixture.layouts.report(layout).printTo(device);
        }
        const QString painted = dir.filePath("painter.pdf");

        EXPECT_EQ(pdfText(own).simplified(), pdfText(painted).simplified());
        const int pages = fixture.layouts.report(layout).pageCount();
        for (int page = 1; page <= pages; ++page) {
            // Same glyph outlines and positions; rounding may move an edge by
            // a pixel at 200 dpi (0.13 mm), which the comparison allows. Both
            // layouts agree to about 0.02 % of their pixels; text moved by
            // 0.4 mm leaves 0.4 % to 1.3 % unmatched.
            const QImage ownImage = pdfPageImage(own, page, 200), paintedImage = pdfPageImage(painted, page, 200);
            const double share = differingShare(ownImage, paintedImage);
            EXPECT_LT(share, 0.001) << "page " << page;
            if (share >= 0.001) {  // kept for a look beside the first pages (report-pngs/)
                const QString stem = QStringLiteral(ALVOR_REPORT_PNG_DIR "/mismatch-%1-%2")
                                         .arg(layout == Layout::Analitico ? "analitico" : "sintetico")
                                         .arg(page);
                QDir().mkpath(QStringLiteral(ALVOR_REPORT_PNG_DIR));
                ownImage.save(stem + "-pdf.png");
                paintedImage.save(stem + "-painter.png");
                QFile::remove(stem + ".pdf");
                QFile::copy(own, stem + ".pdf");
                QFile::remove(stem + "-painter.pdf");
                QFile::copy(painted, stem + "-painter.pdf");
            }
        }
    }
}
