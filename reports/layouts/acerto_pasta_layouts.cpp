// Layout of the trip-closing statement's two reports and their handlers.
// Both print on A4 landscape with 6.35 mm margins: 284.3 mm of printable
// width. Columns are laid out from tables, left to right; money prints with
// "#,0.00;-#,0.00", right-aligned; dates in their default text form.
#include "reports/layouts/acerto_pasta_layouts.h"

#include <QPainter>

#include "platform/data/query.h"

using namespace alvor::report;

namespace {

const QString kMoney = QStringLiteral("#,0.00;-#,0.00");
const QString kCount = QStringLiteral("#,0;-#,0");
const QString kDeviceFont = QStringLiteral("Device Font 10cpi");
constexpr double kPadding = 0.6;  // keeps text off the vertical rules

FontSpec arial(double points, bool bold = false, bool italic = false) {
    FontSpec font;
    font.family = QStringLiteral("Arial");
    font.pointSize = points;
    font.bold = bold;
    font.italic = italic;
    return font;
}

FontSpec deviceFont(bool bold = false, double points = 8) {
    FontSpec font;
    font.family = kDeviceFont;
    font.pointSize = points;
    font.bold = bold;
    return font;
}

// A column of a layout: where it is, how its heading reads and what it prints.
struct Column {
    QString upperHeading{};  // spanning heading above, or empty
    QString heading{};
    QString field{};  // empty: printed by a special component
    double width = 0;
    bool fillsRest = false;  // takes the width the other columns leave
    HAlign alignment = HAlign::Left;
    QString format{};
    bool summed = false;
    bool ruleAfter = false;  // a vertical rule at its right edge
    HAlign headingAlignment = alignment;
    double left = 0;  // filled in by placeColumns
};

// A figure the totals add up: right-aligned, heading included, in `format`.
Column figure(Column column, const QString& format = kMoney) {
    column.alignment = HAlign::Right;
    column.headingAlignment = HAlign::Right;
    column.format = format;
    column.summed = true;
    return column;
}

// Gives each column its left edge; the one that fills the rest takes the
// width left over.
void placeColumns(std::vector<Column>& columns, double totalWidth) {
    double fixed = 0;
    for (const Column& column : columns)
        if (!column.fillsRest) fixed += column.width;
    double left = 0;
    for (Column& column : columns) {
        if (column.fillsRest) column.width = totalWidth - fixed;
        column.left = left;
        left += column.width;
    }
}

QRectF cell(const Column& column, double top, double height) {
    return QRectF(column.left + kPadding, top, column.width - 2 * kPadding, height);
}

Line& fullWidthRule(Band& band, const QString& name, double top) {
    Line& rule = band.add<Line>(name, QRectF(0, top, 0, 0), Line::Direction::Horizontal);
    rule.parentWidth = true;
    rule.weightPt = 0.75;
    return rule;
}

Label& label(Band& band, const QString& name, QRectF bounds, const QString& caption, FontSpec font,
             HAlign alignment = HAlign::Left) {
    Label& item = band.add<Label>(name, bounds, caption);
    item.font = font;
    item.alignment = alignment;
    return item;
}

DBText& dbText(Band& band, const QString& name, QRectF bounds, const QString& field, FontSpec font,
               HAlign alignment = HAlign::Left, const QString& format = {}) {
    DBText& item = band.add<DBText>(name, bounds, field);
    item.font = font;
    item.alignment = alignment;
    item.displayFormat = format;
    return item;
}

// The vertical rules of a table, from `top` down `height` mm (or down the
// band's printed height when `height` is 0): at the left edge, after each
// column marked ruleAfter, and at the right edge.
void verticalRules(Band& band, const std::vector<Column>& columns, double printableWidth, double top, double height,
                   const QString& prefix) {
    std::vector<double> positions{0};
    for (const Column& column : columns)
        if (column.ruleAfter) positions.push_back(column.left + column.width);
    positions.push_back(printableWidth);
    int index = 0;
    for (double x : positions) {
        const double weight = 0.5 * 25.4 / 72.0;
        // Keep the right-edge rule inside the printable width.
        const double left = x >= printableWidth - 1e-6 ? x - weight : x;
        Line& rule =
            band.add<Line>(prefix + QString::number(++index), QRectF(left, top, 0, height), Line::Direction::Vertical);
        rule.weightPt = 0.5;
        rule.parentHeight = height <= 0;
    }
}

// The logo box at the top left of both page headers: 42.3 by 16.4 mm, the
// picture stretched to fill it, centred.
Image& logoBox(Band& band, const QString& name) {
    Image& logo = band.add<Image>(name, QRectF(0, 0, 42.3, 16.4));
    logo.stretch = true;
    logo.center = true;
    return logo;
}

// "Empresa:", the period and "Romaneio:" under the title; returns the
// period label, whose caption the header's handler replaces.
Label& captionLines(Band& band, double top, const QString& periodLabelName) {
    const double captionWidth = 20;
    const double lineHeight = 3.6;
    const QStringList captions{QStringLiteral("Empresa:"), QStringLiteral("Período:"), QStringLiteral("Romaneio:")};
    const QStringList fields{QStringLiteral("P_EMPRESA"), QStringLiteral("P_PERIODO"), QStringLiteral("P_ROMANEIO")};
    Label* period = nullptr;
    for (int line = 0; line < 3; ++line) {
        const double y = top + line * lineHeight;
        const QString name = line == 1 ? periodLabelName : QStringLiteral("ppLblCaption%1").arg(line + 1);
        Label& caption = label(band, name, QRectF(0, y, captionWidth, lineHeight), captions[line],
                               arial(8, false, true), HAlign::Right);
        if (line == 1) period = &caption;
        dbText(band, QStringLiteral("ppDBTextCaption%1").arg(line + 1), QRectF(captionWidth + 1.5, y, 160, lineHeight),
               fields[line], arial(8));
    }
    return *period;
}

// The title at the top right of the page header, which is also the title of
// the document the report prints into.
void titleLine(Report& report, double printableWidth, const QString& title) {
    report.title = title;
    label(report.header(), QStringLiteral("ppLblTitulo"), QRectF(60, 0, printableWidth - 60, 8), title,
          deviceFont(true, 14), HAlign::Right);
}

// The printed document's author is the session's user, its subject the
// company and the period, as the page header names them.
void describe(Report& report, const AcertoPastaLayouts::PeriodCaptionProvider& periodCaption) {
    report.describeDocument = [&periodCaption](DocumentInfo& info, const RenderContext& context) {
        auto text = [&](const QString& field) {
            return context.fieldNames.contains(field) ? context.value(field).toString().trimmed() : QString();
        };
        info.author = text(QStringLiteral("USUARIO"));
        const QString caption = periodCaption ? periodCaption() : QStringLiteral("Período");
        info.subject = QStringLiteral("Empresa: %1; %2: %3")
                           .arg(text(QStringLiteral("P_EMPRESA")), caption, text(QStringLiteral("P_PERIODO")));
    };
}

// The page footer of both layouts.
void pageFooter(Band& band, double printableWidth) {
    band.setHeight(6);
    fullWidthRule(band, QStringLiteral("ppLineRodape"), 0.4);
    const double y = 1.5;
    const double h = 3.6;
    label(band, QStringLiteral("ppLblSoftware"), QRectF(0, y, 60, h), QStringLiteral("QUELBRA - Software "), arial(8));
    label(band, QStringLiteral("ppLblUsuario"), QRectF(95, y, 14, h), QStringLiteral("Usuário:"), arial(8),
          HAlign::Right);
    dbText(band, QStringLiteral("ppDBTextUsuario"), QRectF(110, y, 55, h), QStringLiteral("USUARIO"), arial(8));
    label(band, QStringLiteral("ppLblEmissao"), QRectF(175, y, 15, h), QStringLiteral("Emissão:"), arial(8),
          HAlign::Right);
    SystemVariable& printed = band.add<SystemVariable>(QStringLiteral("ppSystemVariableData"), QRectF(191, y, 32, h),
                                                       SystemVariableKind::PrintDateTime);
    printed.font = arial(8);
    SystemVariable& pages = band.add<SystemVariable>(
        QStringLiteral("ppSystemVariablePagina"), QRectF(printableWidth - 45, y, 45, h), SystemVariableKind::PageNofM);
    pages.font = arial(8);
    pages.alignment = HAlign::Right;
}

// Headings of a table. With two rows: spanning headings on the upper row over
// the columns that share them, their own headings on the lower row; a heading
// of a column without a span may use both rows, breaking at its blank.
void headings(Band& band, const std::vector<Column>& columns, double top, double rowHeight, bool twoRows) {
    for (size_t index = 0; index < columns.size(); ++index) {
        const Column& column = columns[index];
        const bool spanned = !column.upperHeading.isEmpty();
        const QRectF box = !twoRows  ? cell(column, top, rowHeight)
                           : spanned ? cell(column, top + rowHeight, rowHeight)
                                     : cell(column, top, 2 * rowHeight);
        Label& heading = label(band, QStringLiteral("ppLblColuna%1").arg(index + 1), box, column.heading, deviceFont(),
                               column.headingAlignment);
        heading.verticalAlignment = VAlign::Bottom;
        heading.wordWrap = twoRows && !spanned;
        const bool startsSpan = spanned && (index == 0 || columns[index - 1].upperHeading != column.upperHeading);
        if (!startsSpan) continue;
        double spanWidth = 0;
        for (size_t next = index; next < columns.size() && columns[next].upperHeading == column.upperHeading; ++next)
            spanWidth += columns[next].width;
        label(band, QStringLiteral("ppLblGrupoColuna%1").arg(index + 1),
              QRectF(column.left + kPadding, top, spanWidth - 2 * kPadding, rowHeight), column.upperHeading,
              deviceFont(), HAlign::Center);
    }
}

// "TOTAL" and the bold sums under their columns, between two rules.
void totalsLine(Band& band, const std::vector<Column>& columns, const Group* resetGroup, bool withCaption,
                const QString& prefix) {
    band.setHeight(5.2);
    fullWidthRule(band, prefix + QStringLiteral("LinhaAcima"), 0);
    fullWidthRule(band, prefix + QStringLiteral("LinhaAbaixo"), 4.7);
    if (withCaption)
        label(band, prefix + QStringLiteral("Total"), QRectF(kPadding, 0.7, 30, 3.8), QStringLiteral("TOTAL"),
              deviceFont(true));
    int index = 0;
    for (const Column& column : columns) {
        if (!column.summed) continue;
        DBCalc& sum = band.add<DBCalc>(prefix + QStringLiteral("Soma%1").arg(++index), cell(column, 0.7, 3.8),
                                       column.field, resetGroup);
        sum.font = deviceFont(true);
        sum.alignment = HAlign::Right;
        sum.displayFormat = column.format;
        sum.shrinkToFit = true;
    }
}

std::vector<Column> analyticColumns() {
    // Ten money columns of 17.5 mm hold "999.999,99" in the 8 point device
    // font; wider figures print smaller rather than lose digits.
    const auto amount = [](Column column) {
        column.width = 17.5;
        return figure(column);
    };
    const QString settled = QStringLiteral("Acerto Financeiro"), surplus = QStringLiteral("Sobra");
    return {
        {.heading = "Tipo", .field = "TIPO", .width = 7.5, .alignment = HAlign::Center},
        {.heading = "Nota Fiscal", .field = "NOTA_SAIDA", .width = 13, .alignment = HAlign::Right},
        {.heading = "Cliente", .field = "CODIGO_CLIENTE", .width = 13, .alignment = HAlign::Right},
        {.heading = "Razão Social", .field = "RAZAO_SOCIAL", .fillsRest = true},
        {.heading = "Esp.Cobrança", .field = "DESCRICAO_ESPECIE", .width = 21.5},
        {.heading = "Reimp", .width = 10, .alignment = HAlign::Center},
        amount({.heading = "Valor Nota", .field = "VALOR_TOTAL", .ruleAfter = true}),
        amount({.upperHeading = "Devolução", .heading = "Valor", .field = "VALOR_NF_DEVOLUCAO", .ruleAfter = true}),
        amount({.heading = "Tot. Romaneio", .field = "TOTAL_ROMANEIO", .ruleAfter = true}),
        amount({.upperHeading = settled, .heading = "Dinheiro", .field = "VALOR_ACERTO_DINHEIRO"}),
        amount({.upperHeading = settled, .heading = "Cheque", .field = "VALOR_ACERTO_CHEQUE"}),
        amount({.upperHeading = settled, .heading = "Boleto", .field = "VALOR_ACERTO_BOLETO"}),
        amount({.upperHeading = settled, .heading = "Carteira", .field = "VALOR_ACERTO_CARTEIRA", .ruleAfter = true}),
        amount({.upperHeading = surplus, .heading = "Cheque", .field = "SOBRA_CHEQUE"}),
        amount({.upperHeading = surplus, .heading = "Dinheiro", .field = "SOBRA_DINHEIRO", .ruleAfter = true}),
        amount({.heading = "Diferença", .field = "DIFERENCA", .ruleAfter = true}),
        {.heading = "Canhoto", .field = "POSSUI_CANHOTO", .width = 13, .alignment = HAlign::Center},
    };
}

std::vector<Column> syntheticColumns() {
    return {
        {.heading = "Romaneio", .field = "SEQUENCIAL_ROMANEIO", .width = 15, .alignment = HAlign::Right},
        {.heading = "Data", .field = "DATA", .width = 18.5},
        {.heading = "Data Saída", .field = "DATA_SAIDA", .width = 18.5},
        {.heading = "Transportadora", .field = "SEQUENCIAL_TRANSPORTADORA", .width = 25, .alignment = HAlign::Right},
        {.heading = "Razão Social", .field = "TRANSPORTADORA", .fillsRest = true},
        {.heading = "Motorista", .field = "MOTORISTA", .width = 30},
        {.heading = "Placa", .field = "PLACA_VEICULO", .width = 14},
        figure({.heading = "Valor Frete", .field = "VALOR_FRETE", .width = 20}),
        figure({.heading = "Qtde Notas", .field = "QTDE_NOTAS", .width = 18.5}, kCount),
        figure({.heading = "Valor Faturado", .field = "VALOR_TOTAL", .width = 25}),
        {.heading = "Data Retorno", .field = "DATA_RETORNO", .width = 22},
        {.heading = "Fechamento", .field = "USUARIO_BAIXA", .width = 18.5},
        {.heading = "Visto", .field = "USUARIO_VISTO", .width = 15},
        figure({.heading = "Diferença", .field = "DIFERENCA", .width = 18.5}),
    };
}

void setUpPage(Report& report) {
    report.page.paperName = QStringLiteral("A4");
    report.page.paperSizeMm = QSizeF(210, 297);
    report.page.orientation = Orientation::Landscape;
    report.page.marginsMm = QMarginsF(6.35, 6.35, 6.35, 6.35);
    report.deviceType = kDeviceScreen;
    report.showPrintDialog = true;
}

// The top of every page: the paper, the logo, the title, a rule and the
// caption lines; the columns get their places on the printable width.
struct PageHeader {
    Image& logo;
    Label& period;  // its caption is replaced by the header's handler
    double width;   // printable
};

PageHeader pageHeader(Report& report, std::vector<Column>& columns, double height, const QString& logoName,
                      const QString& title, const QString& periodLabelName) {
    setUpPage(report);
    const double width = report.page.printableRectMm().width();
    placeColumns(columns, width);
    Band& header = report.header();
    header.setHeight(height);
    Image& logo = logoBox(header, logoName);
    titleLine(report, width, title);
    fullWidthRule(header, QStringLiteral("ppLine1"), 17.4);
    Label& period = captionLines(header, 18.6, periodLabelName);
    return {logo, period, width};
}

// The trip's own lines above its invoices: captions in bold, right-aligned
// against their values.
void tripBlock(Band& band) {
    // A caption at `x` mm on its row of the block, then the value, `width` mm wide.
    struct TripField {
        int row;
        double x;
        QString caption;
        double captionWidth;
        QString field;
        double width;
    };
    const TripField fields[] = {
        {.row = 0, .x = 0, .caption = "Romaneio:", .captionWidth = 24, .field = "SEQUENCIAL_ROMANEIO", .width = 30},
        {.row = 0, .x = 56, .caption = "Data:", .captionWidth = 14, .field = "DATA", .width = 22},
        {.row = 0, .x = 94, .caption = "Data Saída:", .captionWidth = 22, .field = "DATA_SAIDA", .width = 22},
        {.row = 1, .x = 0, .caption = "Transportadora:", .captionWidth = 24, .field = "TRANSPORTADORA", .width = 100},
        {.row = 1, .x = 128, .caption = "Placa:", .captionWidth = 14, .field = "PLACA_VEICULO", .width = 25},
        {.row = 2, .x = 0, .caption = "Motorista:", .captionWidth = 24, .field = "MOTORISTA", .width = 100},
        {.row = 2, .x = 128, .caption = "Data Retorno:", .captionWidth = 22, .field = "DATA_RETORNO", .width = 22},
    };
    for (const TripField& item : fields) {
        const double y = 1.2 + item.row * 3.6;
        label(band, QStringLiteral("ppLbl") + item.field, QRectF(item.x, y, item.captionWidth, 3.6), item.caption,
              arial(8, true), HAlign::Right);
        dbText(band, QStringLiteral("ppDBText") + item.field,
               QRectF(item.x + item.captionWidth + 1.5, y, item.width, 3.6), item.field, arial(8));
    }
}

// A column's value on a detail line; figures shrink rather than lose digits.
void detailText(Band& band, const Column& column) {
    DBText& text = dbText(band, QStringLiteral("ppDBText") + column.field, cell(column, 0.3, 3.7), column.field,
                          deviceFont(), column.alignment, column.format);
    text.shrinkToFit = column.alignment == HAlign::Right;
}

// A settlement mark: a filled circle on white, in 24-bit colour.
std::shared_ptr<const QImage> settlementMark(QColor colour) {
    QImage mark(40, 40, QImage::Format_RGB888);
    mark.fill(Qt::white);
    QPainter painter(&mark);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(2, 2, 36, 36));
    painter.end();
    return std::make_shared<const QImage>(std::move(mark));
}

}  // namespace

AcertoPastaLayouts::AcertoPastaLayouts(LogoProvider companyLogo, PeriodCaptionProvider periodCaption) :
    companyLogo_(std::move(companyLogo)),
    periodCaption_(std::move(periodCaption)),
    imgVerde_(settlementMark(QColor(0, 102, 0))),
    imgVermelho_(settlementMark(QColor(255, 0, 0))) {
    buildAnalytic();
    buildSynthetic();
}

void AcertoPastaLayouts::setData(Layout layout, DataPipeline* pipeline) {
    report(layout).setDataPipeline(pipeline);
    if (layout == Layout::Analitico) {
        analyticRows_ = pipeline;
        bankSlipIndex_ = -2;
    }
}

void AcertoPastaLayouts::buildAnalytic() {
    Report& report = analytic_;
    std::vector<Column> columns = analyticColumns();
    const PageHeader top = pageHeader(report, columns, 30.5, QStringLiteral("ppImage1"),
                                      QStringLiteral("Demonstrativo Fechamento de Viagem (Analítico)"),
                                      QStringLiteral("ppLblPeriodoAnalitico"));
    ppImage1_ = &top.logo;
    ppLblPeriodoAnalitico_ = &top.period;

    Group& trip = report.addGroup(QStringLiteral("ppGroup2"), QStringLiteral("SEQUENCIAL_ROMANEIO"));
    // A trip that goes on to the next page shows its block and headings there again.
    trip.reprintHeaderOnNewPage = true;
    trip.outlineCaption = QStringLiteral("Romaneio");
    Band& groupHeader = trip.header();
    groupHeader.setHeight(21.5);
    fullWidthRule(groupHeader, QStringLiteral("ppLineGrupo1"), 0.3);
    tripBlock(groupHeader);
    fullWidthRule(groupHeader, QStringLiteral("ppLineGrupo2"), 12.4);
    headings(groupHeader, columns, 12.8, 4, true);
    fullWidthRule(groupHeader, QStringLiteral("ppLineGrupo3"), 21.0);
    verticalRules(groupHeader, columns, top.width, 12.4, 9.1, QStringLiteral("ppLineVerticalTitulo"));

    Band& detail = report.detail();
    detail.setHeight(4.0);
    for (const Column& column : columns) {
        if (column.heading == QLatin1String("Reimp")) {
            ppImagemBoleto_ = &detail.add<Image>(QStringLiteral("ppImagemBoleto"),
                                                 QRectF(column.left + (column.width - 4.2) / 2, -0.1, 4.2, 4.2));
            ppImagemBoleto_->stretch = true;
            ppImagemBoleto_->setTransparent(true);
        } else if (column.field == QLatin1String("POSSUI_CANHOTO")) {
            TmyDBCheckBox& box = detail.add<TmyDBCheckBox>(
                QStringLiteral("myDBCheckBox1"), QRectF(column.left + (column.width - 3) / 2, 0.5, 3, 3), column.field);
            box.color = Qt::black;
        } else {
            detailText(detail, column);
        }
    }
    verticalRules(detail, columns, top.width, 0, 0, QStringLiteral("ppLineVerticalDetalhe"));

    totalsLine(trip.footer(), columns, &trip, false, QStringLiteral("ppGrupo"));
    totalsLine(report.summary(), columns, nullptr, true, QStringLiteral("ppSumario"));
    pageFooter(report.footer(), top.width);

    describe(report, periodCaption_);
    report.beforePrint = [this] { ppRelatorioAnaliticoBeforePrint(); };
    report.header().beforePrint = [this] { ppHeaderBand1BeforePrint(); };
    detail.beforePrint = [this] { ppDetailBand1BeforePrint(); };
}

void AcertoPastaLayouts::buildSynthetic() {
    Report& report = synthetic_;
    std::vector<Column> columns = syntheticColumns();
    const PageHeader top = pageHeader(report, columns, 37, QStringLiteral("ppImage2"),
                                      QStringLiteral("Demonstrativo Fechamento de Viagem (Sintético)"),
                                      QStringLiteral("ppLblEmissaoSintetico"));
    ppImage2_ = &top.logo;
    ppLblEmissaoSintetico_ = &top.period;
    Band& header = report.header();
    fullWidthRule(header, QStringLiteral("ppLine2"), 30.2);
    // One row of headings (no column has a spanning heading here).
    headings(header, columns, 30.6, 4, false);
    fullWidthRule(header, QStringLiteral("ppLine3"), 35.2);

    Band& detail = report.detail();
    detail.setHeight(4.0);
    for (const Column& column : columns) detailText(detail, column);

    totalsLine(report.summary(), columns, nullptr, true, QStringLiteral("ppSumario"));
    pageFooter(report.footer(), top.width);

    describe(report, periodCaption_);
    report.beforePrint = [this] { ppRelatorioSinteticoBeforePrint(); };
    header.beforePrint = [this] { ppHeaderBand2BeforePrint(); };
}

// Loads the company logo into a layout's image the first time that layout
// prints in this instance; a company without a logo leaves the box empty and
// is not asked again (the tag already says "done").
void AcertoPastaLayouts::loadLogoOnce(Image& logo) {
    if (!logo.visible() || logo.tag() != 0) return;
    logo.setTag(1);
    const std::optional<QImage> picture = companyLogo_ ? companyLogo_() : std::nullopt;
    if (picture && !picture->isNull()) logo.setPicture(*picture);
    else logo.clearPicture();
}

void AcertoPastaLayouts::ppRelatorioAnaliticoBeforePrint() {
    bankSlipIndex_ = -2;
    loadLogoOnce(*ppImage1_);
}

void AcertoPastaLayouts::ppRelatorioSinteticoBeforePrint() { loadLogoOnce(*ppImage2_); }

void AcertoPastaLayouts::ppHeaderBand1BeforePrint() {
    if (periodCaption_) ppLblPeriodoAnalitico_->setCaption(periodCaption_());
}

void AcertoPastaLayouts::ppHeaderBand2BeforePrint() {
    if (periodCaption_) ppLblEmissaoSintetico_->setCaption(periodCaption_());
}

// The settlement mark of the invoice being printed: none for a charging kind
// other than bank slip (IMPRIME_BOLETO Null), green for "N", red otherwise.
void AcertoPastaLayouts::ppDetailBand1BeforePrint() {
    QString bankSlipFlag;
    if (analyticRows_) {
        if (bankSlipIndex_ == -2) bankSlipIndex_ = analyticRows_->fieldNames().indexOf(QStringLiteral("IMPRIME_BOLETO"));
        if (bankSlipIndex_ >= 0) bankSlipFlag = analyticRows_->value(static_cast<int>(bankSlipIndex_)).toString();
    }
    if (bankSlipFlag.isEmpty()) ppImagemBoleto_->clearPicture();
    else if (bankSlipFlag == QLatin1String("N")) ppImagemBoleto_->setPicture(imgVerde_);
    else ppImagemBoleto_->setPicture(imgVermelho_);
}

AcertoPastaDados::AcertoPastaDados(alvor::data::Query& statement, alvor::data::Query* header) :
    QueryPipeline(statement), header_(header) {}

std::vector<alvor::data::Variant> AcertoPastaDados::valuesWithoutRows() const {
    if (!header_ || !header_->active() || header_->isEmpty()) return {};
    const QStringList names = fieldNames();
    const QStringList headerFields = header_->fieldNames();
    std::vector<alvor::data::Variant> values;
    for (const QString& name : names)
        values.push_back(headerFields.contains(name) ? header_->fieldByName(name).value()
                                                     : alvor::data::Variant::null());
    return values;
}

AcertoPastaLigacao::AcertoPastaLigacao(AcertoPastaLayouts& layouts, AcertoPastaLayouts::Layout layout,
                                       alvor::data::Query& statement, alvor::data::Query* header) :
    layouts_(layouts), layout_(layout), rows_(statement, header) {
    layouts_.setData(layout_, &rows_);
}

AcertoPastaLigacao::~AcertoPastaLigacao() { layouts_.setData(layout_, nullptr); }

void renderAcertoPasta(AcertoPastaLayouts& layouts, AcertoPastaLayouts::Layout layout, alvor::data::Query& query,
                       alvor::report::Device& device, alvor::data::Query* header) {
    AcertoPastaLigacao attached(layouts, layout, query, header);
    attached.report().printTo(device);
}

void renderAcertoPastaPdf(AcertoPastaLayouts& layouts, AcertoPastaLayouts::Layout layout, alvor::data::Query& query,
                          const QString& fileName, alvor::data::Query* header) {
    alvor::report::PdfFileDevice device(fileName);
    renderAcertoPasta(layouts, layout, query, device, header);
}

bool printAcertoPasta(AcertoPastaLayouts& layouts, AcertoPastaLayouts::Layout layout, alvor::data::Query& query,
                      bool showPrintDialog, alvor::data::Query* header) {
    AcertoPastaLigacao attached(layouts, layout, query, header);
    Report& report = attached.report();
    const bool savedDialog = report.showPrintDialog;
    report.showPrintDialog = showPrintDialog;
    struct Restore {
        Report& report;
        bool showPrintDialog;
        ~Restore() { report.showPrintDialog = showPrintDialog; }
    } restore{report, savedDialog};
    return report.printToPrinter();
}
