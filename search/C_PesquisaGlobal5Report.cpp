// The multi-select search dialog: the wrapper statement with its marker
// lines and the active-flag line, the check column kept in the query's local
// cache, the selection buttons and the list of chosen values.
#include "C_PesquisaGlobal5Report.h"

#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include "platform/forms/application.h"
#include "platform/forms/message_service.h"
#include "platform/forms/screen_cursor.h"

using alvor::data::Variant;
using alvor::forms::Application;
using alvor::forms::connectClick;
using namespace pesquisa;

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {

const QString kCampoSelecao = QStringLiteral("SEL");

const QColor kFundoSelecionado(10, 36, 106);

bool mesmoCampo(const QString& a, const QString& b) { return a.toUpper() == b.toUpper(); }

}  // namespace

// ---------------------------------------------------------------------------
// TPesquisaReportModel

void TPesquisaReportModel::defineColunas(const QString& campoSelecao, const QString& campoAtivo) {
    campoSelecao_ = campoSelecao;
    campoAtivo_ = campoAtivo;
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int TPesquisaReportModel::colunaDoCampo(const QString& campo) const {
    if (campo.isEmpty()) return -1;
    for (int c = 0; c < columnCount(); ++c)
        if (mesmoCampo(TPesquisaGridModel::headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), campo)) return c;
    return -1;
}

int TPesquisaReportModel::colunaSelecao() const { return colunaDoCampo(campoSelecao_); }

bool TPesquisaReportModel::selecionada(int row) const {
    const int coluna = colunaSelecao();
    return coluna >= 0 && valor(row, coluna).toString() == "1";
}

void TPesquisaReportModel::marca(int row, int novo) {
    const int atual = query_.recNo();
    if (!query_.moveTo(linhaDaQuery(row))) return;
    query_.edit();
    query_.fieldByName(kCampoSelecao).setValue(Variant(static_cast<std::int32_t>(novo)));
    query_.post();
    if (atual >= 0) query_.moveTo(atual);
    releLinha(row);
}

QVariant TPesquisaReportModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const bool checagem = index.column() == colunaSelecao();
    switch (role) {
    case Qt::DisplayRole: return checagem ? QVariant() : TPesquisaGridModel::data(index, role);
    case Qt::CheckStateRole:
        if (!checagem) return {};
        return selecionada(index.row()) ? Qt::Checked : Qt::Unchecked;
    case Qt::BackgroundRole: return index.row() == linhaAtual() ? QVariant(kFundoSelecionado) : QVariant();
    case Qt::ForegroundRole: {
        if (index.row() == linhaAtual()) return QColor(Qt::white);
        const int ativo = colunaDoCampo(campoAtivo_);
        if (ativo >= 0 && valor(index.row(), ativo).toString() != "1") return QColor(Qt::red);
        return QColor(Qt::black);
    }
    default: return {};
    }
}

QVariant TPesquisaReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == colunaSelecao()) return QString();
    return TPesquisaGridModel::headerData(section, orientation, role);
}

Qt::ItemFlags TPesquisaReportModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = TPesquisaGridModel::flags(index);
    if (index.isValid() && index.column() == colunaSelecao()) f |= Qt::ItemIsUserCheckable;
    return f;
}

bool TPesquisaReportModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != colunaSelecao()) return false;
    return Application::instance().runHandler([&] { marca(index.row(), value.toInt() == Qt::Checked ? 1 : 0); });
}

// ---------------------------------------------------------------------------
// TF_PesquisaGlobal5Report: construction

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent) :
    TPesquisaPorColuna(parent, "F_PesquisaGlobal5Report", kOperadores, BotaoDeBusca::NaBarra, "&Localizar",
                       "Localizar") {
    cxGrid1 = DBGrid1;
    cxGrid1->setObjectName("cxGrid1");
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    QPalette cores = cxGrid1->palette();
    cores.setColor(QPalette::Highlight, kFundoSelecionado);
    cores.setColor(QPalette::HighlightedText, Qt::white);
    cxGrid1->setPalette(cores);
    trocaModelo(new TPesquisaReportModel(Query, this));
    criaPaineis();
    Application::instance().runHandler([this] { FormCreate(this); });
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() {
    if (F_PesquisaGlobal5Report == this) F_PesquisaGlobal5Report = nullptr;
}

void TF_PesquisaGlobal5Report::criaPaineis() {
    pnlAtivo = new QWidget(Panel1);
    pnlAtivo->setObjectName("pnlAtivo");
    chkAtivos = new QCheckBox("Ativos", pnlAtivo);
    chkAtivos->setObjectName("chkAtivos");
    chkInativos = new QCheckBox("Inativos", pnlAtivo);
    chkInativos->setObjectName("chkInativos");
    auto* ativo = new QHBoxLayout(pnlAtivo);
    ativo->setContentsMargins(0, 0, 0, 0);
    ativo->addWidget(chkAtivos);
    ativo->addWidget(chkInativos);

    pnlMultiplasSelecao = new QWidget(Panel1);
    pnlMultiplasSelecao->setObjectName("pnlMultiplasSelecao");
    auto* selecao = new QHBoxLayout(pnlMultiplasSelecao);
    selecao->setContentsMargins(0, 0, 0, 0);
    auto botao = [&](const char* nome, const QString& legenda, const QString& dica) {
        auto* b = new QToolButton(pnlMultiplasSelecao);
        b->setObjectName(nome);
        b->setText(legenda);
        b->setToolTip(dica);
        b->setFocusPolicy(Qt::NoFocus);
        selecao->addWidget(b);
        return b;
    };
    b_SelecionarTodos = botao("b_SelecionarTodos", "Todos", "Selecionar Todos");
    b_DesmarcarTodos = botao("b_DesmarcarTodos", "Nenhum", "Desmarcar Todos");
    b_InverterSelecao = botao("b_InverterSelecao", "Inverter", QString::fromUtf8("Inverter Seleção"));

    auto* linha = new QHBoxLayout;
    linha->addWidget(pnlAtivo);
    linha->addStretch();
    linha->addWidget(pnlMultiplasSelecao);
    static_cast<QBoxLayout*>(Panel1->layout())->addLayout(linha);

    connectClick(b_SelecionarTodos, this, [this] { b_SelecionarTodosClick(b_SelecionarTodos); });
    connectClick(b_DesmarcarTodos, this, [this] { b_DesmarcarTodosClick(b_DesmarcarTodos); });
    connectClick(b_InverterSelecao, this, [this] { b_InverterSelecaoClick(b_InverterSelecao); });
    for (QCheckBox* caixa : {chkAtivos, chkInativos})
        connectClick(caixa, this, [this, caixa] { chkAtivosClick(caixa); });
}

TPesquisaReportModel* TF_PesquisaGlobal5Report::modeloReport() const {
    return static_cast<TPesquisaReportModel*>(modelo());
}

// ---------------------------------------------------------------------------
// Open

std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::Open() {
    std::unique_ptr<QStringList> lista;
    try {
        FechaAoSair fechaAoSair{this};
        pnlMultiplasSelecao->setVisible(multiplaSelecao());
        TParametrosPesquisa& p = parametrosPesquisa;
        if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains("ATIVO")) p.nomeCampoAtivo = "ATIVO";
        pnlAtivo->setVisible(!p.nomeCampoAtivo.isEmpty());
        modeloReport()->defineColunas(multiplaSelecao() ? kCampoSelecao : QString(), p.nomeCampoAtivo);

        // A new statement starts in its own order.
        colunaOrdenada_ = -1;
        cxGrid1->horizontalHeader()->setSortIndicatorShown(false);
        escreveSql();
        abreQuery();
        B_Localiza->setVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);
        montaColunas();
        escolheColuna(p.DefaultField.toInt());
        escolheOperador(p.DefaultOperator.toInt());
        Tag = 1;

        if (exec() == QDialog::Accepted) {
            lista = std::make_unique<QStringList>();
            coleta(*lista);
        }
    } catch (...) {
        Application::instance().handleException(std::current_exception());
    }
    parametrosPesquisa = {};
    return lista;
}

void TF_PesquisaGlobal5Report::escreveSql() { envolve("SELECT T.*  FROM (", parametrosPesquisa.Sql, ") T "); }

// The column list offers the data columns: neither the active flag nor the
// check column. Every column of the statement is shown, however many.
void TF_PesquisaGlobal5Report::montaColunas() {
    preencheColunas();
    for (int i = ComboBox1->count() - 1; i >= 0; --i)
        if (mesmoCampo(ComboBox1->itemText(i), parametrosPesquisa.nomeCampoAtivo)) removeColuna(i);
    const bool larguraPropria = ComboBox1->count() > 3;
    cxGrid1->horizontalHeader()->setSectionResizeMode(larguraPropria ? QHeaderView::Interactive : QHeaderView::Stretch);
    if (larguraPropria) cxGrid1->resizeColumnsToContents();
    if (multiplaSelecao())
        for (int i = ComboBox1->count() - 1; i >= 0; --i)
            if (mesmoCampo(ComboBox1->itemText(i), kCampoSelecao)) removeColuna(i);
}

bool TF_PesquisaGlobal5Report::colunaOculta(const QString& campo) const {
    return !parametrosPesquisa.nomeCampoAtivo.isEmpty() && mesmoCampo(campo, parametrosPesquisa.nomeCampoAtivo);
}

// In multi-select mode ResultField counts the data columns after "SEL"; a
// result of one row gives that row, ticked or not.
void TF_PesquisaGlobal5Report::coleta(QStringList& lista) {
    const int resultField = parametrosPesquisa.ResultField.toInt();
    if (!multiplaSelecao()) {
        if (vaiParaLinhaAtual()) lista << Query.field(resultField - 1).value().toString();
        return;
    }
    if (Query.recordCount() == 1) {
        Query.first();
        lista << Query.field(resultField).value().toString();
        return;
    }
    for (bool linha = Query.first(); linha; linha = Query.next())
        if (Query.fieldByName(kCampoSelecao).value().toString() == "1")
            lista << Query.field(resultField).value().toString();
}

// ---------------------------------------------------------------------------
// Handlers

void TF_PesquisaGlobal5Report::FormCreate(QObject*) { parametrosPesquisa = {}; }

void TF_PesquisaGlobal5Report::FormShow(QObject*) {
    focaPalavraOuGrade();
    chkInativos->setChecked(false);
    chkAtivos->setChecked(true);
    // The list is filled once the dialog shows. This search is not the
    // user's: a single row found stays on screen for the user to choose,
    // and the word it uses may be the one left from an earlier call.
    QTimer::singleShot(0, this, Application::instance().guarded([this] {
        if (isVisible()) busca();
    }));
}

void TF_PesquisaGlobal5Report::FormCloseQuery(QObject*, bool&) {
    if (result() != QDialog::Accepted) parametrosPesquisa = {};
}

void TF_PesquisaGlobal5Report::done(int r) {
    setResult(r);
    bool podeFechar = true;
    Application::instance().runHandler([&] { FormCloseQuery(this, podeFechar); });
    if (podeFechar) QDialog::done(r);
}

void TF_PesquisaGlobal5Report::B_LocalizaClick(QObject*) {
    if (busca()) escolheSeUnica();
}

bool TF_PesquisaGlobal5Report::busca() {
    if (pnlAtivo->isVisible() && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        alvor::forms::MessageService::instance().showMessage(
            QString::fromUtf8("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
            alvor::forms::MessageIcon::Information, alvor::forms::MessageButton::Ok);
        return false;
    }
    alvor::forms::ScreenCursor ampulheta;
    escreveSql();
    escreveFiltro();
    if (pnlAtivo->isVisible()) {
        const QString& campo = parametrosPesquisa.nomeCampoAtivo;
        if (chkAtivos->isChecked() && !chkInativos->isChecked()) Query.addLine(" AND " + campo + " = 1 ");
        else if (chkInativos->isChecked() && !chkAtivos->isChecked()) Query.addLine(" AND " + campo + " = 0 ");
        else Query.addLine("");
    }
    abreQuery();
    // The order the user chose by a title stays; the cursor goes to the
    // first row in that order.
    if (colunaOrdenada_ >= 0) {
        ordenaGrade();
        poeGradeNaPrimeiraLinha();
        vaiParaLinhaAtual();
    }
    return true;
}

void TF_PesquisaGlobal5Report::chkAtivosClick(QObject* Sender) { B_LocalizaClick(Sender); }

void TF_PesquisaGlobal5Report::marcaTodas(const std::function<int(bool selecionada)>& valor) {
    TPesquisaReportModel* m = modeloReport();
    if (!Query.active() || Query.isEmpty()) return;
    while (m->canFetchMore({})) m->fetchMore({});
    const QModelIndex lembrada = cxGrid1->currentIndex();
    for (int row = 0; row < m->rowCount(); ++row) m->marca(row, valor(m->selecionada(row)));
    if (lembrada.isValid()) {
        cxGrid1->setCurrentIndex(lembrada);
        vaiParaLinhaAtual();
    }
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick(QObject*) {
    marcaTodas([](bool) { return 1; });
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick(QObject*) {
    marcaTodas([](bool) { return 0; });
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick(QObject*) {
    marcaTodas([](bool selecionada) { return selecionada ? 0 : 1; });
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick(QObject* Sender) {
    if (!Query.active() || Query.isEmpty()) return;
    const QModelIndex atual = cxGrid1->currentIndex();
    if (multiplaSelecao() && atual.isValid()) modeloReport()->marca(atual.row(), 1);
    B_OKClick(Sender);
}

void TF_PesquisaGlobal5Report::DBGrid1TitleClick(int Column) {
    ordem_ = Column == colunaOrdenada_ && ordem_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    colunaOrdenada_ = Column;
    const int linhaDaQuery = modeloReport()->linhaDaQuery(cxGrid1->currentIndex().row());
    ordenaGrade();
    // The cursor stays on the row it was on.
    for (int row = 0; row < modeloReport()->rowCount(); ++row)
        if (modeloReport()->linhaDaQuery(row) == linhaDaQuery)
            cxGrid1->setCurrentIndex(modeloReport()->index(row, qMax(0, cxGrid1->currentIndex().column())));
}

void TF_PesquisaGlobal5Report::ordenaGrade() {
    modeloReport()->ordena(colunaOrdenada_, ordem_);
    cxGrid1->horizontalHeader()->setSortIndicatorShown(true);
    cxGrid1->horizontalHeader()->setSortIndicator(colunaOrdenada_, ordem_);
}
