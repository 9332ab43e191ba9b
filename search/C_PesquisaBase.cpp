// The frame shared by the search dialogs: grid model, toolbar, menus, keys,
// and the column search that edits the filter and order lines in place.
#include "C_PesquisaBase.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "framework/clausulas_sql.h"
#include "platform/forms/abort.h"
#include "platform/forms/application.h"
#include "platform/forms/screen_cursor.h"

using alvor::data::Variant;
using alvor::data::VarType;
using alvor::forms::Application;
using alvor::forms::connectClick;
using alvor::forms::connectGuarded;

namespace pesquisa {

const QStringList kOperadores = {"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"};

QString aparaBrancos(const QString& texto) {
    qsizetype inicio = 0, fim = texto.size();
    while (inicio < fim && texto.at(inicio).unicode() <= 0x20) ++inicio;
    while (fim > inicio && texto.at(fim - 1).unicode() <= 0x20) --fim;
    return texto.mid(inicio, fim - inicio);
}

QString literalSql(const QString& valor) {
    QString dobrado = valor;
    dobrado.replace('\'', "''");
    return '\'' + dobrado + '\'';
}

QString maiusculasDoBanco(const QString& texto) { return texto.toUpper(); }
QString minusculasDoBanco(const QString& texto) { return texto.toLower(); }

bool eEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace pesquisa

using namespace pesquisa;

namespace {

// Rows the grid reads from the query at a time.
constexpr int kLinhasPorPagina = 64;

// The grid's order of two values: nulls first, numbers and dates by value,
// everything else by its text.
bool vemAntes(const Variant& a, const Variant& b) {
    if (a.isNullOrEmpty() || b.isNullOrEmpty()) return a.isNullOrEmpty() && !b.isNullOrEmpty();
    const bool numeros = (a.isNumeric() || a.type() == VarType::Date) && (b.isNumeric() || b.type() == VarType::Date);
    if (numeros) return a.toDouble() < b.toDouble();
    return QString::localeAwareCompare(a.toString(), b.toString()) < 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// TPesquisaGridModel

TPesquisaGridModel::TPesquisaGridModel(alvor::data::Query& query, QObject* parent) :
    QAbstractTableModel(parent), query_(query) {}

void TPesquisaGridModel::Recarrega() {
    beginResetModel();
    linhas_.clear();
    linhaAtual_ = -1;
    campos_ = query_.active() ? query_.fieldNames() : QStringList();
    esgotada_ = !query_.active();
    endResetModel();
    if (canFetchMore({})) fetchMore({});
}

int TPesquisaGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(linhas_.size());
}

int TPesquisaGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(campos_.size());
}

QVariant TPesquisaGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    const Variant& value = valor(index.row(), index.column());
    return value.isNullOrEmpty() ? QString() : value.toString();
}

QVariant TPesquisaGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return section < campos_.size() ? campos_.at(section) : QVariant();
    return section == linhaAtual_ ? QStringLiteral("\u25B6") : QString();
}

bool TPesquisaGridModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !esgotada_ && query_.active();
}

std::vector<Variant> TPesquisaGridModel::leValores() {
    std::vector<Variant> valores;
    valores.reserve(campos_.size());
    for (int c = 0; c < campos_.size(); ++c) valores.push_back(query_.field(c).value());
    return valores;
}

// Reads the next page of rows; the query's current row is left where the
// grid has it.
void TPesquisaGridModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    Application::instance().runHandler([&] {
        const int atual = query_.recNo();
        const int inicio = static_cast<int>(linhas_.size());
        std::vector<Linha> pagina;
        for (int linha = inicio; linha < inicio + kLinhasPorPagina; ++linha) {
            if (!query_.moveTo(linha)) {
                esgotada_ = true;
                break;
            }
            pagina.push_back({linha, leValores()});
        }
        if (atual >= 0) query_.moveTo(atual);
        if (pagina.empty()) return;
        beginInsertRows({}, inicio, inicio + static_cast<int>(pagina.size()) - 1);
        for (auto& linha : pagina) linhas_.push_back(std::move(linha));
        endInsertRows();
    });
}

void TPesquisaGridModel::setLinhaAtual(int row) {
    const int anterior = linhaAtual_;
    linhaAtual_ = row;
    if (anterior >= 0 && anterior < rowCount()) {
        emit headerDataChanged(Qt::Vertical, anterior, anterior);
        emit dataChanged(index(anterior, 0), index(anterior, columnCount() - 1));
    }
    if (row >= 0) {
        emit headerDataChanged(Qt::Vertical, row, row);
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
}

int TPesquisaGridModel::linhaDaQuery(int row) const {
    return row >= 0 && row < rowCount() ? linhas_.at(row).linhaDaQuery : -1;
}

const Variant& TPesquisaGridModel::valor(int row, int column) const { return linhas_.at(row).valores.at(column); }

void TPesquisaGridModel::releLinha(int row) {
    const int atual = query_.recNo();
    if (!query_.moveTo(linhaDaQuery(row))) return;
    linhas_.at(row).valores = leValores();
    if (atual >= 0) query_.moveTo(atual);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TPesquisaGridModel::ordena(int column, Qt::SortOrder ordem) {
    while (canFetchMore({})) fetchMore({});
    emit layoutAboutToBeChanged();
    std::stable_sort(linhas_.begin(), linhas_.end(), [&](const Linha& a, const Linha& b) {
        return ordem == Qt::AscendingOrder ? vemAntes(a.valores.at(column), b.valores.at(column))
                                           : vemAntes(b.valores.at(column), a.valores.at(column));
    });
    emit layoutChanged();
}

// ---------------------------------------------------------------------------
// TPesquisaForm

namespace {

QToolButton* botao(QWidget* barra, const QString& legenda, const QString& dica = {}) {
    auto* b = new QToolButton(barra);
    b->setText(legenda);
    b->setToolTip(dica);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

TPesquisaForm::TPesquisaForm(QWidget* parent, const QString& formName, const QString& legendaPesquisar1) :
    QDialog(parent), Query("Data_Base") {
    setObjectName(formName);
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(640, 420);

    // A row of flat buttons (a widget row rather than a QToolBar, whose
    // embedded buttons cannot be shown and hidden one by one).
    ToolBar2 = new QWidget(this);
    ToolBar2->setObjectName("ToolBar2");
    auto* barra = new QHBoxLayout(ToolBar2);
    barra->setContentsMargins(4, 2, 4, 2);
    barra->setSpacing(2);
    B_OK = botao(ToolBar2, "&OK");
    B_OK->setObjectName("B_OK");
    B_Cancela = botao(ToolBar2, "&Cancela");
    B_Cancela->setObjectName("B_Cancela");
    B_Tabela = botao(ToolBar2, "&Tabela");
    B_Tabela->setObjectName("B_Tabela");
    B_Tabela->setVisible(false);
    barra->addWidget(B_OK);
    barra->addWidget(B_Cancela);
    barra->addWidget(B_Tabela);
    barra->addStretch();

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setShowGrid(true);
    DBGrid1->setSortingEnabled(false);
    DBGrid1->setTabKeyNavigation(false);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    DBGrid1->horizontalHeader()->setHighlightSections(true);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->verticalHeader()->setDefaultSectionSize(20);
    DBGrid1->verticalHeader()->setMinimumWidth(14);
    trocaModelo(new TPesquisaGridModel(Query, this));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar2);
    layout->addWidget(DBGrid1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    Pesquisar1 = PopupMenu1->addAction(legendaPesquisar1);
    Pesquisar1->setObjectName("Pesquisar1");
    Pesquisar1->setShortcut(Qt::Key_F3);
    PopupMenu1->addSeparator();
    OK1 = PopupMenu1->addAction("OK");
    OK1->setObjectName("OK1");
    OK1->setShortcut(Qt::Key_Return);
    Cancela1 = PopupMenu1->addAction("Cancela");
    Cancela1->setObjectName("Cancela1");
    Cancela1->setShortcut(Qt::Key_Escape);
    // The keys of the menus are handled by the window itself (keyPressEvent
    // and the filters), so the menus' shortcuts are only shown.
    for (QAction* a : {Pesquisar1, OK1, Cancela1}) a->setShortcutContext(Qt::WidgetShortcut);

    connectClick(B_OK, this, [this] { B_OKClick(B_OK); });
    connectClick(B_Cancela, this, [this] { B_CancelaClick(B_Cancela); });
    connectClick(Pesquisar1, this, [this] { Pesquisar1Click(Pesquisar1); });
    connectClick(OK1, this, [this] { OK1Click(OK1); });
    connectClick(Cancela1, this, [this] { Cancela1Click(Cancela1); });

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->exec(mapToGlobal(pos)); });
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->exec(DBGrid1->viewport()->mapToGlobal(pos)); });
    connectGuarded(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(DBGrid1); });
    connectGuarded(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
                   [this](int section) { DBGrid1TitleClick(section); });
    DBGrid1->installEventFilter(this);

    Query.afterOpen = [this](alvor::data::Query& q) { QueryAfterOpen(q); };
}

TPesquisaForm::~TPesquisaForm() {
    Query.afterOpen = nullptr;
    Query.close();
}

void TPesquisaForm::trocaModelo(TPesquisaGridModel* modelo) {
    QItemSelectionModel* anterior = DBGrid1->selectionModel();
    DBGrid1->setModel(modelo);
    delete anterior;
    delete std::exchange(modelo_, modelo);
    // The grid's current row is the query's current row.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& atual) {
        modelo_->setLinhaAtual(atual.isValid() ? atual.row() : -1);
        if (atual.isValid() && Query.active()) Query.moveTo(modelo_->linhaDaQuery(atual.row()));
    });
}

QToolButton* TPesquisaForm::botaoNaBarra(const QString& nome, const QString& legenda, const QString& dica) {
    auto* b = botao(ToolBar2, legenda, dica);
    b->setObjectName(nome);
    auto* barra = static_cast<QHBoxLayout*>(ToolBar2->layout());
    barra->insertWidget(barra->indexOf(B_Tabela), b);
    return b;
}

void TPesquisaForm::divisorNaBarra() {
    auto* linha = new QFrame(ToolBar2);
    linha->setFrameShape(QFrame::VLine);
    linha->setFrameShadow(QFrame::Sunken);
    auto* barra = static_cast<QHBoxLayout*>(ToolBar2->layout());
    barra->insertWidget(barra->indexOf(B_Tabela), linha);
}

void TPesquisaForm::poePainel(QWidget* painel) { static_cast<QVBoxLayout*>(layout())->insertWidget(1, painel); }

void TPesquisaForm::abreQuery() { Query.open(); }

void TPesquisaForm::fechaQuery() {
    Query.close();
    modelo_->Recarrega();
}

QString TPesquisaForm::campoDaColuna(int column) const {
    return modelo_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

bool TPesquisaForm::vaiParaLinhaAtual() {
    const QModelIndex atual = DBGrid1->currentIndex();
    return Query.active() && atual.isValid() && Query.moveTo(modelo_->linhaDaQuery(atual.row()));
}

Variant TPesquisaForm::escolhe(int ResultField) {
    if (exec() == QDialog::Accepted && vaiParaLinhaAtual()) return Query.field(ResultField - 1).value();
    return Variant::null();
}

void TPesquisaForm::poeGradeNaPrimeiraLinha() {
    if (modelo_->rowCount() == 0) return;
    int coluna = qMax(0, DBGrid1->currentIndex().column());
    while (coluna < modelo_->columnCount() && DBGrid1->isColumnHidden(coluna)) ++coluna;
    if (coluna < modelo_->columnCount()) DBGrid1->setCurrentIndex(modelo_->index(0, coluna));
}

void TPesquisaForm::QueryAfterOpen(alvor::data::Query& DataSet) {
    modelo_->Recarrega();
    const QStringList campos = DataSet.fieldNames();
    for (int c = 0; c < campos.size(); ++c) DBGrid1->setColumnHidden(c, colunaOculta(campos.at(c)));
    DBGrid1->resizeColumnsToContents();
    poeGradeNaPrimeiraLinha();
}

void TPesquisaForm::FormShow(QObject*) {}
void TPesquisaForm::B_OKClick(QObject*) { done(QDialog::Accepted); }
void TPesquisaForm::B_CancelaClick(QObject*) { done(QDialog::Rejected); }
void TPesquisaForm::DBGrid1DblClick(QObject* Sender) { B_OKClick(Sender); }
void TPesquisaForm::OK1Click(QObject* Sender) { B_OKClick(Sender); }
void TPesquisaForm::Cancela1Click(QObject* Sender) { B_CancelaClick(Sender); }
bool TPesquisaForm::colunaOculta(const QString&) const { return false; }
bool TPesquisaForm::DBGrid1KeyDown(QObject*, int, Qt::KeyboardModifiers) { return false; }

void TPesquisaForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Application::instance().runHandler([this] { FormShow(this); });
}

bool TPesquisaForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        bool tomada = false;
        Application::instance().runHandler([&] { tomada = DBGrid1KeyDown(DBGrid1, tecla->key(), tecla->modifiers()); });
        if (tomada) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TPesquisaForm::keyPressEvent(QKeyEvent* event) {
    Application& app = Application::instance();
    if (event->key() == Qt::Key_Escape) {
        app.runHandler([this] { Cancela1Click(Cancela1); });
    } else if (eEnter(event->key())) {
        app.runHandler([this] { OK1Click(OK1); });
    } else if (event->key() == Qt::Key_F3) {
        if (Pesquisar1->isEnabled()) app.runHandler([this] { Pesquisar1Click(Pesquisar1); });
    } else {
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
}

// ---------------------------------------------------------------------------
// TPesquisaPorColuna

TPesquisaPorColuna::TPesquisaPorColuna(QWidget* parent, const QString& formName, const QStringList& operadores,
                                       BotaoDeBusca botaoDeBusca, const QString& legendaPesquisar1,
                                       const QString& legendaLocalizar1) :
    TPesquisaForm(parent, formName, legendaPesquisar1) {
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName("ComboBox2");
    ComboBox2->addItems(operadores);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName("Word_Search");
    RadioMaiuscula = new QRadioButton(QString::fromUtf8("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName("RadioMaiuscula");
    RadioMinuscula = new QRadioButton(QString::fromUtf8("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName("RadioMinuscula");
    RadioIdentico = new QRadioButton(QString::fromUtf8("&Idêntico"), Panel1);
    RadioIdentico->setObjectName("RadioIdentico");
    RadioMaiuscula->setChecked(true);

    auto* linhaBusca = new QHBoxLayout;
    linhaBusca->addWidget(ComboBox1, 2);
    linhaBusca->addWidget(ComboBox2, 1);
    linhaBusca->addWidget(Word_Search, 3);
    auto* linhaCaixa = new QHBoxLayout;
    linhaCaixa->addWidget(RadioMaiuscula);
    linhaCaixa->addWidget(RadioMinuscula);
    linhaCaixa->addWidget(RadioIdentico);
    linhaCaixa->addStretch();
    auto* painel = new QVBoxLayout(Panel1);
    painel->setContentsMargins(6, 4, 6, 4);
    painel->addLayout(linhaBusca);
    painel->addLayout(linhaCaixa);
    poePainel(Panel1);

    if (botaoDeBusca == BotaoDeBusca::NaBarra) {
        divisorNaBarra();
        B_Localiza = botaoNaBarra("B_Localiza", "&Localizar", QStringLiteral("Localiza um registro"));
        B_Localiza->setEnabled(false);
        connectClick(B_Localiza, this, [this] { executaBusca(B_Localiza); });
    } else {
        B_Pesquisa = new QToolButton(Panel1);
        B_Pesquisa->setObjectName("B_Pesquisa");
        B_Pesquisa->setText("&Pesquisar");
        B_Pesquisa->setFocusPolicy(Qt::NoFocus);
        linhaBusca->addWidget(B_Pesquisa);
        connectClick(B_Pesquisa, this, [this] { executaBusca(B_Pesquisa); });
    }

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName("PopupMenu2");
    Localizar1 = PopupMenu2->addAction(legendaLocalizar1);
    Localizar1->setObjectName("Localizar1");
    Localizar1->setShortcut(Qt::Key_Return);
    Localizar1->setShortcutContext(Qt::WidgetShortcut);
    connectClick(Localizar1, this, [this] { Localizar1Click(Localizar1); });

    connectGuarded(Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(Word_Search); });
    Word_Search->installEventFilter(this);
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu2->exec(Word_Search->mapToGlobal(pos)); });

    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Word_Search);
    setTabOrder(Word_Search, RadioMaiuscula);
    setTabOrder(RadioMaiuscula, DBGrid1);
}

void TPesquisaPorColuna::focaPalavraOuGrade() {
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TPesquisaPorColuna::envolve(const QString& abertura, const QString& sql, const QString& fecho) {
    fechaQuery();
    Query.clearSql();
    Query.addLine(abertura);
    Query.addLine(sql);
    Query.addLine(fecho);
    Query.addLine(clausulas_sql::kMarcadorWhere);
    Query.addLine(clausulas_sql::kMarcadorOrderBy);
}

void TPesquisaPorColuna::preencheColunas() {
    ComboBox1->clear();
    ComboBox1->addItems(Query.fieldNames());
}

void TPesquisaPorColuna::escolheColuna(int DefaultField) {
    ComboBox1->setCurrentIndex(DefaultField >= 1 && DefaultField <= ComboBox1->count() ? DefaultField - 1 : -1);
}

void TPesquisaPorColuna::escolheOperador(int DefaultOperator) {
    ComboBox2->setCurrentIndex(DefaultOperator >= 1 && DefaultOperator <= ComboBox2->count() ? DefaultOperator - 1
                                                                                             : -1);
}

void TPesquisaPorColuna::removeColuna(int posicao) {
    if (posicao < 0 || posicao >= ComboBox1->count()) return;
    const int escolhida = ComboBox1->currentIndex();
    ComboBox1->removeItem(posicao);
    ComboBox1->setCurrentIndex(escolhida == posicao ? -1 : escolhida > posicao ? escolhida - 1 : escolhida);
}

QString TPesquisaPorColuna::Predicado(const QString& operador, const QString& valor) {
    const QString v = aparaBrancos(valor);
    if (operador == "Iniciado") return "LIKE " + literalSql(v + '%') + ' ';
    if (operador == "Finalizado") return "LIKE " + literalSql('%' + v) + ' ';
    if (operador == "Contendo") return "LIKE " + literalSql('%' + v + '%') + ' ';
    return operador + ' ' + literalSql(v) + ' ';
}

QString TPesquisaPorColuna::palavraNoModo(const QString& palavra) const {
    if (RadioMaiuscula->isChecked()) return maiusculasDoBanco(palavra);
    if (RadioMinuscula->isChecked()) return minusculasDoBanco(palavra);
    return palavra;
}

QString TPesquisaPorColuna::expressaoDaColuna(const QString& coluna) const {
    const QString identificador = clausulas_sql::identificadorSql(coluna);
    if (RadioMaiuscula->isChecked()) return "Upper(" + identificador + ")";
    if (RadioMinuscula->isChecked()) return "Lower(" + identificador + ")";
    return identificador;
}

void TPesquisaPorColuna::escreveFiltro() {
    const int w = clausulas_sql::linhaDoMarcador(Query.sql(), clausulas_sql::kMarcadorWhere);
    const int o = clausulas_sql::linhaDoMarcador(Query.sql(), clausulas_sql::kMarcadorOrderBy);
    fechaQuery();
    for (int i = 0; i < o - w; ++i) Query.deleteLine(w);
    const QString filtro = "WHERE " + expressaoDaColuna(ComboBox1->currentText()) + ' ' +
                           Predicado(ComboBox2->currentText(), palavraNoModo(Word_Search->text()));
    Query.insertLine(w, clausulas_sql::kMarcadorWhere);
    Query.insertLine(w + 1, filtro);
}

void TPesquisaPorColuna::escolheSeUnica() {
    if (!Query.first()) return;
    if (Query.next()) {
        Query.first();
        if (DBGrid1->currentIndex().row() != 0) poeGradeNaPrimeiraLinha();
        alvor::forms::abortSilently();
    }
    B_OKClick(B_OK);
}

void TPesquisaPorColuna::DBGrid1TitleClick(int Column) {
    alvor::forms::ScreenCursor ampulheta;
    const QString campo = campoDaColuna(Column);
    fechaQuery();
    clausulas_sql::ordenaPor(Query, campo);
    abreQuery();
}

void TPesquisaPorColuna::Word_SearchChange(QObject*) {
    if (B_Localiza) B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TPesquisaPorColuna::Word_SearchKeyDown(QObject* Sender, int Key, Qt::KeyboardModifiers) {
    if (eEnter(Key)) Localizar1Click(Sender);
}

void TPesquisaPorColuna::Pesquisar1Click(QObject* Sender) { executaBusca(Sender); }

// The grid takes the focus also when the search stopped on a list of rows,
// so that the user can go on choosing among them with the keys.
void TPesquisaPorColuna::Localizar1Click(QObject* Sender) {
    try {
        executaBusca(Sender);
    } catch (const alvor::forms::Abort&) {
        if (isVisible()) DBGrid1->setFocus();
        throw;
    }
    if (isVisible()) DBGrid1->setFocus();
}

bool TPesquisaPorColuna::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Word_Search && event->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        if (eEnter(tecla->key())) {
            Application::instance().runHandler(
                [&] { Word_SearchKeyDown(Word_Search, tecla->key(), tecla->modifiers()); });
            return true;
        }
    }
    return TPesquisaForm::eventFilter(watched, event);
}
