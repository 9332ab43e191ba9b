// The accounting inconsistency list: grid with its footer count, and the
// printed list on A4 portrait.
#include "U_ProcessarContabilizacaoInconsistencia.h"

#include <QFrame>
#include <QToolButton>
#include <QVBoxLayout>

#include "framework/barra_janela.h"
#include "module/U_VariaveisGlobais.h"
#include "platform/data/format_settings.h"
#include "platform/forms/application.h"

using namespace alvor::report;

TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {

// The list prints in Arial throughout.
FontSpec arial(double pontos, bool negrito = false, bool italico = false) {
    return FontSpec{.pointSize = pontos, .bold = negrito, .italic = italico};
}

// A text of a band: a fixed caption, or a field of the row when `campo` is set.
struct Texto {
    const char* nome = nullptr;
    QRectF caixa{};  // esquerda, topo, largura, altura
    QString legenda{};
    QString campo{};
    HAlign alinhamento = HAlign::Left;
};

TextComponent& poe(Band& banda, const Texto& t, const FontSpec& fonte) {
    TextComponent& item = t.campo.isEmpty() ? static_cast<TextComponent&>(banda.add<Label>(t.nome, t.caixa, t.legenda))
                                            : static_cast<TextComponent&>(banda.add<DBText>(t.nome, t.caixa, t.campo));
    item.font = fonte;
    item.alignment = t.alinhamento;
    return item;
}

void regua(Band& banda, const char* nome, double topo, double largura) {
    banda.add<Line>(nome, QRectF(0, topo, largura, 0), Line::Direction::Horizontal);
}

constexpr double kLarguraRegua = 202.142;

}  // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent) :
    TF_Single_Form5(parent), Q_Inconsistencia("Data_Base"), Q_Relatorio(Q_Inconsistencia) {
    setObjectName("F_ProcessarContabilizacaoInconsistencia");
    setWindowTitle(QString::fromUtf8("Inconsistências Contábeis"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(885, 560);

    ToolButton2 = barra_janela::divisor(ToolBar1, "ToolButton2");
    B_Imprime = barra_janela::botaoDaBarra(ToolBar1, "B_Imprime", "&Imprime", QString::fromUtf8("Imprimir o relatório"),
                                           barra_janela::Glifo::Imprime);
    alvor::forms::connectClick(B_Imprime, this, [this] { B_ImprimeClick(B_Imprime); });

    Q_Inconsistencia.setSql(QStringList{"select i.*, substr(i.descricao_erro, 1, 250) descricao",
                                        "  from alvor_fis.inconsistencia_contabilizacao i",
                                        " order by i.data, i.especie"});
    criaGrade();
    criaRelatorio();
    // Active in the window definition: the list is read as the window is made.
    Q_Inconsistencia.open();
    FormCreate(this);
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

void TF_ProcessarContabilizacaoInconsistencia::criaGrade() {
    DS_Inconsistencia = new TDataSource(Q_Inconsistencia, this);
    DS_Inconsistencia->setColunas({{"CODIGO_EMPRESA", "Empresa", 76},
                                   {"DATA", "Data", 74},
                                   {"CHAVE", "Chave", 69},
                                   {"ESPECIE", QString::fromUtf8("Espécie"), 126},
                                   {"DOCUMENTO", "Documento", 146},
                                   {"DESCRICAO", QString::fromUtf8("Descrição"), 0}});
    cxGrid1 = new QWidget(Panel_Client);
    cxGrid1->setObjectName("cxGrid1");
    cxGrid1DBTableView1 = new TDBGrid(cxGrid1);
    cxGrid1DBTableView1->setObjectName("cxGrid1DBTableView1");
    cxGrid1DBTableView1->setDataSource(DS_Inconsistencia);
    cxGrid1DBTableView1->setWordWrap(false);
    cxGrid1Rodape = new TRodapeGrade(cxGrid1DBTableView1, cxGrid1);
    cxGrid1Rodape->setObjectName("cxGrid1Rodape");
    cxGrid1Rodape->adicionaContagem(0, "Total:,0");

    auto* grade = new QVBoxLayout(cxGrid1);
    grade->setContentsMargins(0, 0, 0, 0);
    grade->setSpacing(0);
    grade->addWidget(cxGrid1DBTableView1, 1);
    grade->addWidget(cxGrid1Rodape);
    auto* cliente = new QVBoxLayout(Panel_Client);
    cliente->setContentsMargins(0, 0, 0, 0);
    cliente->addWidget(cxGrid1);
}

// A4 portrait; positions in millimetres from the left margin.
void TF_ProcessarContabilizacaoInconsistencia::criaRelatorio() {
    Relatorio.page.paperSizeMm = QSizeF(210.079, 296.863);
    Relatorio.page.orientation = Orientation::Portrait;
    Relatorio.page.marginsMm = QMarginsF(6.35, 6.35, 6.35, 19.05);
    Relatorio.setDataPipeline(&Q_Relatorio);
    Relatorio.beforePrint = [this] { RelatorioBeforePrint(); };

    Band& cabecalho = Relatorio.header();
    cabecalho.setHeight(38.1);
    poe(cabecalho,
        {.nome = "ppLabel1",
         .caixa = {66.85, 1, 130, 6.5},
         .legenda = QString::fromUtf8("Relação Inconsistências Contabilização"),
         .alinhamento = HAlign::Right},
        arial(14, true));
    regua(cabecalho, "ppLine1", 9.5, kLarguraRegua);
    for (const Texto& t :
         {Texto{.nome = "ppLabel2", .caixa = {0, 12, 15, 4.2}, .legenda = "Empresa:"},
          Texto{.nome = "pplbEmpresa", .caixa = {15.61, 12, 180, 4.2}, .legenda = "-"},
          Texto{.nome = "ppLabel3", .caixa = {0, 17, 15, 4.2}, .legenda = QString::fromUtf8("Período:")},
          Texto{.nome = "pplbPeriodo", .caixa = {15.61, 17, 180, 4.2}, .legenda = "-"}})
        poe(cabecalho, t, arial(9, false, true));
    pplbEmpresa = static_cast<Label*>(cabecalho.find("pplbEmpresa"));
    pplbPeriodo = static_cast<Label*>(cabecalho.find("pplbPeriodo"));
    regua(cabecalho, "ppLine2", 31, kLarguraRegua);
    for (const Texto& t :
         {Texto{.nome = "ppLabel4", .caixa = {0.794, 32.2, 12, 3.8}, .legenda = "Empresa"},
          Texto{.nome = "ppLabel5", .caixa = {13.229, 32.2, 16, 3.8}, .legenda = "Data"},
          Texto{.nome = "ppLabel6", .caixa = {40.217, 32.2, 9, 3.8}, .legenda = "Chave"},
          Texto{.nome = "ppLabel7", .caixa = {49.477, 32.2, 36, 3.8}, .legenda = QString::fromUtf8("Espécie")},
          Texto{.nome = "ppLabel8", .caixa = {86.519, 32.2, 21, 3.8}, .legenda = "Documento"},
          Texto{.nome = "ppLabel9", .caixa = {107.95, 32.2, 85, 3.8}, .legenda = QString::fromUtf8("Descrição")}})
        poe(cabecalho, t, arial(8));
    regua(cabecalho, "ppLine3", 36.6, kLarguraRegua);

    Band& detalhe = Relatorio.detail();
    detalhe.setHeight(3.704);
    using enum HAlign;
    const Texto campos[] = {
        {.nome = "ppDBText1", .caixa = {0.529, 0, 11.113, 3.704}, .campo = "CODIGO_EMPRESA", .alinhamento = Right},
        {.nome = "ppDBText2", .caixa = {13.229, 0, 16.933, 3.704}, .campo = "DATA"},
        {.nome = "ppDBText3", .caixa = {30.956, 0, 17.463, 3.704}, .campo = "CHAVE", .alinhamento = Right},
        {.nome = "ppDBText4", .caixa = {49.213, 0, 35.983, 3.704}, .campo = "ESPECIE"},
        {.nome = "ppDBText5", .caixa = {86.519, 0, 20.638, 3.704}, .campo = "DOCUMENTO"},
    };
    for (const Texto& t : campos) poe(detalhe, t, arial(8));
    DBMemo& descricao = detalhe.add<DBMemo>("ppDBMemo1", QRectF(107.95, 0, 85.461, 3.704), "DESCRICAO_ERRO");
    descricao.font = arial(8);

    Band& rodape = Relatorio.footer();
    rodape.setHeight(5.027);
    regua(rodape, "ppLine4", 0.3, kLarguraRegua);
    for (const Texto& t :
         {Texto{.nome = "ppLabel10", .caixa = {0, 1, 80, 3.9}, .legenda = "Alvor - Sistemas Corporativos - RB"},
          Texto{.nome = "ppLabel11", .caixa = {138.377, 1, 14, 3.9}, .legenda = QString::fromUtf8("Emissão:")},
          Texto{.nome = "ppLabel12", .caixa = {178.859, 1, 9, 3.9}, .legenda = "Pag.:"}})
        poe(rodape, t, arial(9));
    rodape.add<SystemVariable>("ppSystemVariable1", QRectF(152.4, 1, 22, 3.9), SystemVariableKind::PrintDate).font =
        arial(9);
    auto& pagina =
        rodape.add<SystemVariable>("ppSystemVariable2", QRectF(187.9, 1, 9, 3.9), SystemVariableKind::PageNumber);
    pagina.font = arial(9);
    pagina.alignment = HAlign::Right;
}

// The base's creation step already ran in its constructor.
void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject*) {
    sEmpresaContabil = NomeEmpresa(EmpresaAtual().toDouble());
    // One reading of the server clock for both ends: two readings around
    // midnight would give a period of two different days for one instant.
    const QString hoje = alvor::data::dateToStr(DataHoraServidor().dateOnly());
    sPeriodoContabil = hoje + " a " + hoje;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(QObject* Sender) { TF_Single_Form5::FormShow(Sender); }

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject*) {
    Relatorio.deviceType = kDevicePrinter;
    Relatorio.print();
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint() {
    pplbEmpresa->setCaption(sEmpresaContabil);
    pplbPeriodo->setCaption(sPeriodoContabil);
}
