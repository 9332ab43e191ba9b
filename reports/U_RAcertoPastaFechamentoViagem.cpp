// The trip-closing statement dialog: its controls, the presets on showing,
// the packing-list picker and the run that previews or prints a layout.
#include "U_RAcertoPastaFechamentoViagem.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>

#include "framework/U_Preview.h"
#include "module/U_VariaveisGlobais.h"
#include "platform/data/format_settings.h"
#include "platform/forms/abort.h"
#include "platform/forms/application.h"
#include "platform/forms/message_service.h"
#include "platform/report/report.h"
#include "reports/layouts/acerto_pasta_layouts.h"
#include "reports/run/acerto_pasta_run.h"
#include "reports/statements/statements.h"
#include "search/C_PesquisaGlobal5.h"

using alvor::data::DateTime;
using alvor::data::Variant;
using alvor::forms::MessageButton;
using alvor::forms::MessageIcon;
using alvor::forms::MessageService;

TF_RAcertoPastaFechamentoViagem* F_RAcertoPastaFechamentoViagem = nullptr;

// ---------------------------------------------------------------------------
// TDateEdit, TRadioGroup

TDateEdit::TDateEdit(QWidget* parent) : QLineEdit(parent) {
    setInputMask("99/99/9999;_");
    setFixedWidth(fontMetrics().horizontalAdvance("00/00/00000") + 12);
}

DateTime TDateEdit::date() const {
    const QDate data = QDate::fromString(text(), "dd/MM/yyyy");
    return data.isValid() ? DateTime::fromDate(data) : DateTime(0);
}

void TDateEdit::setDate(DateTime value) {
    if (value.days <= 0) clear();
    else setText(value.date().toString("dd/MM/yyyy"));
}

TRadioGroup::TRadioGroup(const QStringList& captions, const QStringList& values, QWidget* parent) :
    QGroupBox(parent), captions_(captions), values_(values) {
    auto* colunas = new QHBoxLayout(this);
    colunas->setContentsMargins(8, 2, 8, 2);
    for (const QString& legenda : captions) {
        auto* b = new QRadioButton(legenda, this);
        colunas->addWidget(b, 1);
        buttons_.push_back(b);
    }
}

int TRadioGroup::itemIndex() const {
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked()) return static_cast<int>(i);
    return -1;
}

void TRadioGroup::setItemIndex(int index) {
    if (index >= 0 && index < static_cast<int>(buttons_.size())) buttons_[index]->setChecked(true);
}

QString TRadioGroup::value() const {
    const int i = itemIndex();
    return i >= 0 && i < values_.size() ? values_.at(i) : QString();
}

QString TRadioGroup::caption() const {
    const int i = itemIndex();
    return i >= 0 ? captions_.at(i) : QString();
}

// ---------------------------------------------------------------------------
// Creation

namespace {

// The picture of the picker button: a list with a magnifier.
QIcon glifoDoPicker() {
    QPixmap pixmap(18, 18);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 128), 1.4));
    for (int y : {3, 7, 11}) p.drawLine(2, y, 9, y);
    p.setBrush(QColor(210, 230, 255));
    p.drawEllipse(QRectF(7, 6, 7, 7));
    p.setPen(QPen(QColor(0, 0, 128), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(13, 12), QPointF(16.5, 15.5));
    return QIcon(pixmap);
}

QLabel* legenda(const QString& texto, QWidget* pai) {
    auto* l = new QLabel(texto, pai);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

}  // namespace

TF_RAcertoPastaFechamentoViagem::TF_RAcertoPastaFechamentoViagem(QWidget* parent) :
    TF_Print_Form5(parent, DefinicaoJanela{&TF_Print_Form5::B_VisualizaClick, &TF_Print_Form5::B_VisualizaClick,
                                           QStringLiteral("Demonstrativo Fechamento Viagem")}),
    Q_Empresa("Data_Base"),
    Q_ValidaRomaneio("Data_Base"),
    Q_RelatorioAnalitico("Data_Base"),
    Q_RelatorioSintetico("Data_Base"),
    Q_CabecalhoRelatorio("Data_Base") {
    setObjectName("F_RAcertoPastaFechamentoViagem");
    loadStatement(Q_Empresa, StatementId::Empresa);
    loadStatement(Q_ValidaRomaneio, StatementId::ValidaRomaneio);
    loadStatement(Q_RelatorioAnalitico, StatementId::RelatorioAnalitico);
    loadStatement(Q_RelatorioSintetico, StatementId::RelatorioSintetico);
    loadStatement(Q_CabecalhoRelatorio, StatementId::CabecalhoRelatorio);
    layouts_ = std::make_unique<AcertoPastaLayouts>([] { return LogotipoEmpresa(); },
                                                    [this] { return rdgTipoEmissao->caption(); });
    criaControles();
    ligaRelatorios();
}

TF_RAcertoPastaFechamentoViagem::~TF_RAcertoPastaFechamentoViagem() {
    if (F_RAcertoPastaFechamentoViagem == this) F_RAcertoPastaFechamentoViagem = nullptr;
}

void TF_RAcertoPastaFechamentoViagem::criaControles() {
    QWidget* area = Panel_Client;

    lblEmpresa = legenda("Empresa", area);
    cmbEmpresa = new QComboBox(area);
    cmbEmpresa->setObjectName("cmbEmpresa");
    cmbEmpresa->setMinimumWidth(340);
    connect(cmbEmpresa, &QComboBox::currentIndexChanged, this, [this](int linha) {
        if (linha >= 0 && Q_Empresa.active()) Q_Empresa.moveTo(linha);
    });

    lblPeriodo = legenda(QString::fromUtf8("Período"), area);
    edtDataInicial = new TDateEdit(area);
    edtDataInicial->setObjectName("edtDataInicial");
    edtDataFinal = new TDateEdit(area);
    edtDataFinal->setObjectName("edtDataFinal");
    rdgTipoEmissao = new TRadioGroup({QString::fromUtf8("Emissão"), "Fechamento"}, {"E", "F"}, area);
    rdgTipoEmissao->setObjectName("rdgTipoEmissao");
    rdgTipoEmissao->setItemIndex(0);

    lblRomaneio = legenda("Romaneio", area);
    edtRomaneio = new QPlainTextEdit(area);
    edtRomaneio->setObjectName("edtRomaneio");
    edtRomaneio->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edtRomaneio->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edtRomaneio->setTabChangesFocus(true);
    edtRomaneio->setFixedHeight(80);
    edtRomaneio->installEventFilter(this);
    btnRomaneio = new QToolButton(area);
    btnRomaneio->setObjectName("btnRomaneio");
    btnRomaneio->setIcon(glifoDoPicker());
    btnRomaneio->setAutoRaise(true);
    btnRomaneio->setFocusPolicy(Qt::NoFocus);
    btnRomaneio->setToolTip("Pesquisar romaneios do período (F3)");
    alvor::forms::connectClick(btnRomaneio, this, [this] { btnRomaneioClick(btnRomaneio); });

    rdgModoImpressao =
        new TRadioGroup({QString::fromUtf8("Sintético"), QString::fromUtf8("Analítico")}, {"S", "A"}, area);
    rdgModoImpressao->setObjectName("rdgModoImpressao");
    rdgModoImpressao->setItemIndex(0);

    imgVerde = new QLabel(area);
    imgVerde->setObjectName("imgVerde");
    imgVerde->setPixmap(QPixmap::fromImage(*layouts_->imgVerde()));
    imgVerde->setVisible(false);
    imgVermelho = new QLabel(area);
    imgVermelho->setObjectName("imgVermelho");
    imgVermelho->setPixmap(QPixmap::fromImage(*layouts_->imgVermelho()));
    imgVermelho->setVisible(false);

    auto* periodo = new QHBoxLayout;
    periodo->addWidget(edtDataInicial);
    periodo->addWidget(new QLabel("a", area));
    periodo->addWidget(edtDataFinal);
    periodo->addWidget(rdgTipoEmissao, 1);
    auto* romaneio = new QHBoxLayout;
    romaneio->addWidget(edtRomaneio, 1);
    romaneio->addWidget(btnRomaneio, 0, Qt::AlignTop);

    auto* grade = new QGridLayout(area);
    grade->setContentsMargins(10, 10, 10, 10);
    grade->setHorizontalSpacing(8);
    grade->addWidget(lblEmpresa, 0, 0);
    grade->addWidget(cmbEmpresa, 0, 1);
    grade->addWidget(lblPeriodo, 1, 0);
    grade->addLayout(periodo, 1, 1);
    grade->addWidget(lblRomaneio, 2, 0, Qt::AlignRight | Qt::AlignTop);
    grade->addLayout(romaneio, 2, 1);
    grade->addWidget(rdgModoImpressao, 3, 1);

    setTabOrder(cmbEmpresa, edtDataInicial);
    setTabOrder(edtDataInicial, edtDataFinal);
    setTabOrder(edtDataFinal, edtRomaneio);
    setTabOrder(edtRomaneio, rdgTipoEmissao->button(0));
    setTabOrder(rdgTipoEmissao->button(0), rdgTipoEmissao->button(1));
    setTabOrder(rdgTipoEmissao->button(1), rdgModoImpressao->button(0));
    setTabOrder(rdgModoImpressao->button(0), rdgModoImpressao->button(1));
}

// The reports' events reach the layouts through this dialog's handlers.
void TF_RAcertoPastaFechamentoViagem::ligaRelatorios() {
    alvor::report::Report& analitico = layouts_->ppRelatorioAnalitico();
    alvor::report::Report& sintetico = layouts_->ppRelatorioSintetico();
    analitico.beforePrint = [this] { ppRelatorioAnaliticoBeforePrint(); };
    analitico.header().beforePrint = [this] { ppHeaderBand1BeforePrint(); };
    analitico.detail().beforePrint = [this] { ppDetailBand1BeforePrint(); };
    sintetico.beforePrint = [this] { ppRelatorioSinteticoBeforePrint(); };
    sintetico.header().beforePrint = [this] { ppHeaderBand2BeforePrint(); };
}

alvor::report::Report& TF_RAcertoPastaFechamentoViagem::ppRelatorioAnalitico() {
    return layouts_->ppRelatorioAnalitico();
}
alvor::report::Report& TF_RAcertoPastaFechamentoViagem::ppRelatorioSintetico() {
    return layouts_->ppRelatorioSintetico();
}

void TF_RAcertoPastaFechamentoViagem::ppRelatorioAnaliticoBeforePrint() { layouts_->ppRelatorioAnaliticoBeforePrint(); }
void TF_RAcertoPastaFechamentoViagem::ppRelatorioSinteticoBeforePrint() { layouts_->ppRelatorioSinteticoBeforePrint(); }
void TF_RAcertoPastaFechamentoViagem::ppHeaderBand1BeforePrint() { layouts_->ppHeaderBand1BeforePrint(); }
void TF_RAcertoPastaFechamentoViagem::ppHeaderBand2BeforePrint() { layouts_->ppHeaderBand2BeforePrint(); }
void TF_RAcertoPastaFechamentoViagem::ppDetailBand1BeforePrint() { layouts_->ppDetailBand1BeforePrint(); }

// ---------------------------------------------------------------------------
// The company list

void TF_RAcertoPastaFechamentoViagem::carregaEmpresas() {
    const QSignalBlocker bloqueio(cmbEmpresa);
    cmbEmpresa->clear();
    codigosEmpresa_.clear();
    if (Q_Empresa.first()) {
        do {
            codigosEmpresa_.push_back(Q_Empresa.fieldByName("CODIGO_EMPRESA").value());
            cmbEmpresa->addItem(Q_Empresa.fieldByName("RAZAO_SOCIAL").asString());
        } while (Q_Empresa.next());
        Q_Empresa.first();
    }
    cmbEmpresa->setCurrentIndex(-1);
}

Variant TF_RAcertoPastaFechamentoViagem::EmpresaEscolhida() const {
    const int linha = cmbEmpresa->currentIndex();
    return linha >= 0 && linha < static_cast<int>(codigosEmpresa_.size()) ? codigosEmpresa_[linha] : Variant::null();
}

void TF_RAcertoPastaFechamentoViagem::EscolheEmpresa(const Variant& codigo) {
    int escolhida = -1;
    if (!codigo.isNullOrEmpty())
        for (std::size_t i = 0; i < codigosEmpresa_.size(); ++i)
            if (!codigosEmpresa_[i].isNullOrEmpty() && codigosEmpresa_[i].toDouble() == codigo.toDouble()) {
                escolhida = static_cast<int>(i);
                break;
            }
    cmbEmpresa->setCurrentIndex(escolhida);
}

// The company code of Q_Empresa's current row (the one the box shows) as
// text; empty when the list has no row.
QString TF_RAcertoPastaFechamentoViagem::codigoDaEmpresaAtual() {
    if (!Q_Empresa.active() || Q_Empresa.isEmpty()) return {};
    return Q_Empresa.fieldByName("CODIGO_EMPRESA").asString();
}

// ---------------------------------------------------------------------------
// Handlers

void TF_RAcertoPastaFechamentoViagem::FormShow(QObject* Sender) {
    TF_Print_Form5::FormShow(Sender);
    edtDataFinal->setDate(DataHoraServidor().dateOnly());
    edtDataInicial->setDate(DataHoraServidor().dateOnly());
    Q_Empresa.close();
    Q_Empresa.open();
    carregaEmpresas();
    EscolheEmpresa(EmpresaAtual());
}

QString TF_RAcertoPastaFechamentoViagem::SqlDosRomaneios(const QString& codigoEmpresa, DateTime inicial,
                                                         DateTime final_) {
    const QString dataInicial = '\'' + alvor::data::dateToStr(inicial.dateOnly()) + '\'';
    const QString dataFinal = '\'' + alvor::data::dateToStr(final_.dateOnly()) + '\'';
    return QString::fromUtf8(
               "SELECT /*PRG # 8658*/ V.SEQUENCIAL_ROMANEIO \"Código\""
               ", SUBSTR(V.OBSERVACOES,1,30) \"Observação\""
               ", V.CODIGO_EMPRESA \"Empresa\""
               "  FROM ALVOR_VEN.ROMANEIO V WHERE V.CODIGO_EMPRESA = DECODE(NVL(") +
           codigoEmpresa + ",0),0,V.CODIGO_EMPRESA," + codigoEmpresa + ")" + "   AND TRUNC(V.DATA) BETWEEN " +
           dataInicial + " AND " + dataFinal +
           "   AND EXISTS (SELECT n.sequencial_nota_Saida "
           "                 FROM alvor_mat.nota_saida n  "
           "                WHERE n.sequencial_romaneio = v.sequencial_romaneio)";
}

void TF_RAcertoPastaFechamentoViagem::btnRomaneioClick(QObject*) {
    edtRomaneio->setFocus();
    const DateTime inicial = edtDataInicial->date();
    const DateTime final_ = edtDataFinal->date();
    if (inicial.days <= 0 || final_.days <= 0) {
        MessageService::instance().showMessage("Informar a Data Inicial e Final para Efetuar a Pesquisa.",
                                               MessageIcon::Information, MessageButton::Ok, MessageButton::NoButton,
                                               this);
        alvor::forms::abortSilently();
    }
    if (final_ < inicial) {
        MessageService::instance().showMessage(QString::fromUtf8("Data Inicial é maior que a Data Final"),
                                               MessageIcon::Information, MessageButton::Ok, MessageButton::NoButton,
                                               this);
        alvor::forms::abortSilently();
    }
    const QString sql = SqlDosRomaneios(codigoDaEmpresaAtual(), inicial, final_);
    if (!F_PesquisaGlobal5) F_PesquisaGlobal5 = alvor::forms::Application::instance().own(new TF_PesquisaGlobal5);
    const Variant escolhido = F_PesquisaGlobal5->Open(sql, 1, 1, 1, pgWordSearch, QString());
    if (!escolhido.isNullOrEmpty()) edtRomaneio->appendPlainText(escolhido.toString());
}

void TF_RAcertoPastaFechamentoViagem::edtRomaneioKeyDown(QObject* Sender, int Key, Qt::KeyboardModifiers) {
    if (Key == Qt::Key_F3) btnRomaneioClick(Sender);
}

bool TF_RAcertoPastaFechamentoViagem::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtRomaneio && event->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        if (tecla->key() == Qt::Key_F3) {
            alvor::forms::Application::instance().runHandler(
                [&] { edtRomaneioKeyDown(edtRomaneio, tecla->key(), tecla->modifiers()); });
            return true;
        }
    }
    return TF_Print_Form5::eventFilter(watched, event);
}

namespace {

QWidget* controleDaRecusa(TF_RAcertoPastaFechamentoViagem& dlg, AcertoPastaControle foco) {
    switch (foco) {
    case AcertoPastaControle::edtDataInicial: return dlg.edtDataInicial;
    case AcertoPastaControle::edtDataFinal: return dlg.edtDataFinal;
    case AcertoPastaControle::edtRomaneio: return dlg.edtRomaneio;
    }
    return nullptr;
}

}  // namespace

// Both report buttons come here; Sender tells the preview from the print.
void TF_RAcertoPastaFechamentoViagem::B_VisualizaClick(QObject* Sender) {
    TF_Print_Form5::B_VisualizaClick(Sender);
    AcertoPastaEscolha escolha;
    escolha.codigoEmpresa = EmpresaEscolhida();
    escolha.dataInicial = edtDataInicial->date();
    escolha.dataFinal = edtDataFinal->date();
    escolha.tipoEmissao = rdgTipoEmissao->value();
    escolha.modoImpressao = rdgModoImpressao->itemIndex();
    escolha.romaneios = edtRomaneio->toPlainText().split('\n');

    const AcertoPastaQueries consultas{Q_ValidaRomaneio, Q_RelatorioAnalitico, Q_RelatorioSintetico,
                                       &Q_CabecalhoRelatorio};
    try {
        const AcertoPastaResultado resultado = ExecutaAcertoPasta(escolha, consultas);
        const auto layout =
            resultado.analitico ? AcertoPastaLayouts::Layout::Analitico : AcertoPastaLayouts::Layout::Sintetico;
        AcertoPastaLigacao ligacao(*layouts_, layout, resultado.relatorio, resultado.cabecalho);
        emiteRelatorio(Sender, ligacao.report());
    } catch (const AcertoPastaRecusa& recusa) {
        MessageService::instance().showMessage(
            recusa.mensagem(), recusa.icone() == AcertoPastaIcone::Erro ? MessageIcon::Error : MessageIcon::Information,
            MessageButton::Ok, MessageButton::NoButton, this);
        if (QWidget* foco = controleDaRecusa(*this, recusa.foco())) foco->setFocus();
        alvor::forms::abortSilently();
    }
}

void TF_RAcertoPastaFechamentoViagem::emiteRelatorio(QObject* Sender, alvor::report::Report& relatorio) {
    if (Sender == B_Imprime) {
        relatorio.deviceType = alvor::report::kDevicePrinter;
        relatorio.print();
        return;
    }
    relatorio.deviceType = alvor::report::kDeviceScreen;
    std::unique_ptr<TF_Preview> janela(new TF_Preview(this));
    janela->Execute(relatorio);
}
