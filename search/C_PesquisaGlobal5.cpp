// The global search dialog: builds the wrapped statement with its WHERE and
// ORDER BY marker lines, edits the filter and order lines in place, and keeps
// the grid, the column list and the keys of the window.
#include "C_PesquisaGlobal5.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QFrame>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

#include "platform/forms/abort.h"
#include "platform/forms/application.h"
#include "platform/forms/screen_cursor.h"

using alvor::data::Variant;
using alvor::forms::Application;

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

namespace {

const QString kMarcadorWhere = QStringLiteral("/* Clausula WHERE */");
const QString kMarcadorOrderBy = QStringLiteral("/* Clausula ORDER BY */");

// Rows the grid reads from the query at a time.
constexpr int kLinhasPorPagina = 64;

// The operators of ComboBox2, in the order DefaultOperator counts them.
const QStringList kOperadores = {"Iniciado", "Finalizado", "Contendo", "=", "<",
                                 "<=",       ">",          ">=",       "<>"};

// Trim as the platform does: blanks and control characters at both ends.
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

// A result column's name as a quoted identifier; an inner double quote is
// doubled so that no column name can change what the statement does.
QString identificadorSql(const QString& nome) {
    QString dobrado = nome;
    dobrado.replace('"', "\"\"");
    return '"' + dobrado + '"';
}

// Case changes of the word limited to the ASCII letters: the database's own
// Upper/Lower decides for every other letter of the column.
QString asciiMaiusculas(QString texto) {
    for (QChar& c : texto)
        if (c >= 'a' && c <= 'z') c = QChar(c.unicode() - 'a' + 'A');
    return texto;
}

QString asciiMinusculas(QString texto) {
    for (QChar& c : texto)
        if (c >= 'A' && c <= 'Z') c = QChar(c.unicode() - 'A' + 'a');
    return texto;
}

bool eEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

QToolButton* botao(QWidget* barra, const QString& legenda, const QString& dica = {}) {
    auto* b = new QToolButton(barra);
    b->setText(legenda);
    b->setToolTip(dica);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    barra->layout()->addWidget(b);
    return b;
}

void divisor(QWidget* barra) {
    auto* linha = new QFrame(barra);
    linha->setFrameShape(QFrame::VLine);
    linha->setFrameShadow(QFrame::Sunken);
    barra->layout()->addWidget(linha);
}

}  // namespace

// ---------------------------------------------------------------------------
// TPesquisaGridModel

TPesquisaGridModel::TPesquisaGridModel(alvor::data::Query& query, QObject* parent)
    : QAbstractTableModel(parent), query_(query) {}

void TPesquisaGridModel::Recarrega() {
    beginResetModel();
    rows_.clear();
    currentRow_ = -1;
    fieldNames_ = query_.active() ? query_.fieldNames() : QStringList();
    exhausted_ = !query_.active();
    endResetModel();
    if (canFetchMore({})) fetchMore({});
}

int TPesquisaGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TPesquisaGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(fieldNames_.size());
}

QVariant TPesquisaGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    const Variant& value = rows_.at(index.row()).at(index.column());
    return value.isNullOrEmpty() ? QString() : value.toString();
}

QVariant TPesquisaGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal)
        return section < fieldNames_.size() ? fieldNames_.at(section) : QVariant();
    return section == currentRow_ ? QStringLiteral("\u25B6") : QString();
}

bool TPesquisaGridModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !exhausted_ && query_.active();
}

// Reads the next page of rows; the query's current row is left where the
// grid has it.
void TPesquisaGridModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    Application::instance().runHandler([&] {
        const int atual = query_.recNo();
        const int inicio = static_cast<int>(rows_.size());
        std::vector<std::vector<Variant>> pagina;
        for (int linha = inicio; linha < inicio + kLinhasPorPagina; ++linha) {
            if (!query_.moveTo(linha)) {
                exhausted_ = true;
                break;
            }
            std::vector<Variant> valores;
            valores.reserve(fieldNames_.size());
            for (int c = 0; c < fieldNames_.size(); ++c) valores.push_back(query_.field(c).value());
            pagina.push_back(std::move(valores));
        }
        if (atual >= 0) query_.moveTo(atual);
        if (pagina.empty()) return;
        beginInsertRows({}, inicio, inicio + static_cast<int>(pagina.size()) - 1);
        for (auto& valores : pagina) rows_.push_back(std::move(valores));
        endInsertRows();
    });
}

void TPesquisaGridModel::setLinhaAtual(int row) {
    const int anterior = currentRow_;
    currentRow_ = row;
    if (anterior >= 0) emit headerDataChanged(Qt::Vertical, anterior, anterior);
    if (row >= 0) emit headerDataChanged(Qt::Vertical, row, row);
}

// ---------------------------------------------------------------------------
// TF_PesquisaGlobal5: construction

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent) : QDialog(parent), Query("Data_Base") {
    setObjectName("F_PesquisaGlobal5");
    criaControles();
    ligaEventos();
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() {
    Query.afterOpen = nullptr;
    Query.close();
    if (F_PesquisaGlobal5 == this) F_PesquisaGlobal5 = nullptr;
}

void TF_PesquisaGlobal5::criaControles() {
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
    divisor(ToolBar2);
    B_Localiza = botao(ToolBar2, "&Localizar", QStringLiteral("Localiza um registro"));
    B_Localiza->setObjectName("B_Localiza");
    B_Localiza->setEnabled(false);
    B_Tabela = botao(ToolBar2, "&Tabela");
    B_Tabela->setObjectName("B_Tabela");
    B_Tabela->setVisible(false);
    barra->addStretch();

    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName("ComboBox2");
    ComboBox2->addItems(kOperadores);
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

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName("DBGrid1");
    model_ = new TPesquisaGridModel(Query, this);
    DBGrid1->setModel(model_);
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

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar2);
    layout->addWidget(Panel1);
    layout->addWidget(DBGrid1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    Pesquisar1 = PopupMenu1->addAction("&Localizar");
    Pesquisar1->setObjectName("Pesquisar1");
    Pesquisar1->setShortcut(Qt::Key_F3);
    PopupMenu1->addSeparator();
    OK1 = PopupMenu1->addAction("OK");
    OK1->setObjectName("OK1");
    OK1->setShortcut(Qt::Key_Return);
    Cancela1 = PopupMenu1->addAction("Cancela");
    Cancela1->setObjectName("Cancela1");
    Cancela1->setShortcut(Qt::Key_Escape);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName("PopupMenu2");
    Localizar1 = PopupMenu2->addAction("Localizar");
    Localizar1->setObjectName("Localizar1");
    Localizar1->setShortcut(Qt::Key_Return);

    // The keys of the menus are handled by the window itself (keyPressEvent
    // and the word box's filter), so the menus' shortcuts are only shown.
    for (QAction* a : {Pesquisar1, OK1, Cancela1, Localizar1}) a->setShortcutContext(Qt::WidgetShortcut);

    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Word_Search);
    setTabOrder(Word_Search, RadioMaiuscula);
    setTabOrder(RadioMaiuscula, DBGrid1);
}

void TF_PesquisaGlobal5::ligaEventos() {
    Application& app = Application::instance();
    auto liga = [&](QToolButton* b, void (TF_PesquisaGlobal5::*handler)(QObject*)) {
        connect(b, &QToolButton::clicked, this, app.guarded([this, b, handler] { (this->*handler)(b); }));
    };
    liga(B_OK, &TF_PesquisaGlobal5::B_OKClick);
    liga(B_Cancela, &TF_PesquisaGlobal5::B_CancelaClick);
    liga(B_Localiza, &TF_PesquisaGlobal5::B_LocalizaClick);

    auto ligaAcao = [&](QAction* a, void (TF_PesquisaGlobal5::*handler)(QObject*)) {
        connect(a, &QAction::triggered, this, app.guarded([this, a, handler] { (this->*handler)(a); }));
    };
    ligaAcao(Pesquisar1, &TF_PesquisaGlobal5::Pesquisar1Click);
    ligaAcao(OK1, &TF_PesquisaGlobal5::OK1Click);
    ligaAcao(Cancela1, &TF_PesquisaGlobal5::Cancela1Click);
    ligaAcao(Localizar1, &TF_PesquisaGlobal5::Localizar1Click);

    connect(Word_Search, &QLineEdit::textChanged, this,
            app.guarded([this] { Word_SearchChange(Word_Search); }));
    Word_Search->installEventFilter(this);
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu2->exec(Word_Search->mapToGlobal(pos)); });

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->exec(mapToGlobal(pos)); });
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->exec(DBGrid1->viewport()->mapToGlobal(pos)); });

    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            app.guarded([this] { DBGrid1DblClick(DBGrid1); }));
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        Application::instance().runHandler([&] { DBGrid1TitleClick(section); });
    });
    // The grid's current row is the query's current row.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) {
                model_->setLinhaAtual(atual.isValid() ? atual.row() : -1);
                if (atual.isValid() && Query.active()) Query.moveTo(atual.row());
            });

    Query.afterOpen = [this](alvor::data::Query& q) { QueryAfterOpen(q); };
}

// ---------------------------------------------------------------------------
// Open

Variant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField,
                                 int DefaultOperator, pgStyle Style, const QString& OrderField) {
    Query.close();
    model_->Recarrega();
    Query.clearSql();
    Query.addLine("SELECT * FROM (");
    Query.addLine(SQL);
    Query.addLine(")");
    Query.addLine(kMarcadorWhere);
    Query.addLine(kMarcadorOrderBy);
    if (!OrderField.trimmed().isEmpty())
        Query.addLine("ORDER BY " + identificadorSql(OrderField.trimmed()));

    // Between calls the query is closed, whichever way this call ends.
    struct FechaAoSair {
        TF_PesquisaGlobal5* form;
        ~FechaAoSair() {
            form->Query.close();
            form->model_->Recarrega();
        }
    } fechaAoSair{this};

    abreQuery();

    const bool busca = Style == pgWordSearch;
    B_Localiza->setVisible(busca);
    Panel1->setVisible(busca);
    Pesquisar1->setEnabled(busca);
    if (busca) {
        const QStringList campos = Query.fieldNames();
        ComboBox1->clear();
        ComboBox1->addItems(campos);
        int posicaoRowid = -1;
        for (int i = 0; i < campos.size(); ++i)
            if (campos.at(i).toUpper() == "ROWID") posicaoRowid = i;
        ComboBox1->setCurrentIndex(DefaultField - 1 < campos.size() ? DefaultField - 1 : -1);
        if (posicaoRowid >= 0) {
            const int escolhida = ComboBox1->currentIndex();
            ComboBox1->removeItem(posicaoRowid);
            // The chosen column stays chosen; choosing the ROWID itself leaves none.
            ComboBox1->setCurrentIndex(escolhida == posicaoRowid ? -1
                                       : escolhida > posicaoRowid ? escolhida - 1
                                                                  : escolhida);
        }
        ComboBox2->setCurrentIndex(DefaultOperator - 1 < ComboBox2->count() ? DefaultOperator - 1 : -1);
        Tag = 1;
    } else {
        Tag = 0;
    }

    Variant resultado = Variant::null();
    if (exec() == QDialog::Accepted) {
        const QModelIndex atual = DBGrid1->currentIndex();
        if (Query.active() && atual.isValid() && Query.moveTo(atual.row()))
            resultado = Query.field(ResultField - 1).value();
    }
    return resultado;
}

void TF_PesquisaGlobal5::abreQuery() {
    Query.open();
}

// ---------------------------------------------------------------------------
// Handlers

void TF_PesquisaGlobal5::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Application::instance().runHandler([this] { FormShow(this); });
}

void TF_PesquisaGlobal5::FormShow(QObject*) {
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::QueryAfterOpen(alvor::data::Query& DataSet) {
    model_->Recarrega();
    const QStringList campos = DataSet.fieldNames();
    int primeiraVisivel = -1;
    for (int c = 0; c < campos.size(); ++c) {
        const bool rowid = campos.at(c).toUpper() == "ROWID";
        DBGrid1->setColumnHidden(c, rowid);
        if (!rowid && primeiraVisivel < 0) primeiraVisivel = c;
    }
    DBGrid1->resizeColumnsToContents();
    if (model_->rowCount() > 0 && primeiraVisivel >= 0)
        DBGrid1->setCurrentIndex(model_->index(0, primeiraVisivel));
}

void TF_PesquisaGlobal5::Word_SearchChange(QObject*) {
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::Word_SearchKeyDown(QObject* Sender, int Key, Qt::KeyboardModifiers) {
    if (eEnter(Key)) Localizar1Click(Sender);
}

int TF_PesquisaGlobal5::linhaDoMarcador(const QString& marcador) const {
    const QStringList& linhas = Query.sql();
    for (int i = static_cast<int>(linhas.size()) - 1; i >= 0; --i)
        if (linhas.at(i).contains(marcador)) return i;
    return 0;
}

QString TF_PesquisaGlobal5::palavraNoModo(const QString& palavra) const {
    if (RadioMaiuscula->isChecked()) return asciiMaiusculas(palavra);
    if (RadioMinuscula->isChecked()) return asciiMinusculas(palavra);
    return palavra;
}

QString TF_PesquisaGlobal5::expressaoDaColuna(const QString& coluna) const {
    const QString identificador = identificadorSql(coluna);
    if (RadioMaiuscula->isChecked()) return "Upper(" + identificador + ")";
    if (RadioMinuscula->isChecked()) return "Lower(" + identificador + ")";
    return identificador;
}

QString TF_PesquisaGlobal5::Predicado(const QString& operador, const QString& valor) {
    const QString v = aparaBrancos(valor);
    if (operador == "Iniciado") return "LIKE " + literalSql(v + '%') + ' ';
    if (operador == "Finalizado") return "LIKE " + literalSql('%' + v) + ' ';
    if (operador == "Contendo") return "LIKE " + literalSql('%' + v + '%') + ' ';
    return operador + ' ' + literalSql(v) + ' ';
}

void TF_PesquisaGlobal5::B_LocalizaClick(QObject*) {
    {
        alvor::forms::ScreenCursor ampulheta;
        const int w = linhaDoMarcador(kMarcadorWhere);
        const int o = linhaDoMarcador(kMarcadorOrderBy);
        Query.close();
        model_->Recarrega();
        for (int i = 0; i < o - w; ++i) Query.deleteLine(w);

        const QString filtro = "WHERE " + expressaoDaColuna(ComboBox1->currentText()) + ' ' +
                               Predicado(ComboBox2->currentText(), palavraNoModo(Word_Search->text()));
        Query.insertLine(w, kMarcadorWhere);
        Query.insertLine(w + 1, filtro);
        abreQuery();
    }
    // Only zero, one or more matters: the count stops at the second row.
    if (!Query.first()) return;
    if (Query.next()) {
        Query.first();
        if (DBGrid1->currentIndex().row() != 0 && model_->rowCount() > 0)
            DBGrid1->setCurrentIndex(model_->index(0, qMax(0, DBGrid1->currentIndex().column())));
        alvor::forms::abortSilently();
    }
    B_OKClick(B_OK);
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int Column) {
    alvor::forms::ScreenCursor ampulheta;
    const QString campo = model_->headerData(Column, Qt::Horizontal, Qt::DisplayRole).toString();
    const int o = linhaDoMarcador(kMarcadorOrderBy);
    Query.close();
    model_->Recarrega();
    while (Query.sql().size() > o) Query.deleteLine(o);
    Query.addLine(kMarcadorOrderBy);
    Query.addLine("ORDER BY " + identificadorSql(campo));
    abreQuery();
}

void TF_PesquisaGlobal5::B_OKClick(QObject*) { done(QDialog::Accepted); }
void TF_PesquisaGlobal5::B_CancelaClick(QObject*) { done(QDialog::Rejected); }
void TF_PesquisaGlobal5::DBGrid1DblClick(QObject* Sender) { B_OKClick(Sender); }
void TF_PesquisaGlobal5::Pesquisar1Click(QObject* Sender) { B_LocalizaClick(Sender); }
void TF_PesquisaGlobal5::OK1Click(QObject* Sender) { B_OKClick(Sender); }
void TF_PesquisaGlobal5::Cancela1Click(QObject* Sender) { B_CancelaClick(Sender); }

// The grid takes the focus also when the search stopped on a list of rows,
// so that the user can go on choosing among them with the keys.
void TF_PesquisaGlobal5::Localizar1Click(QObject* Sender) {
    try {
        B_LocalizaClick(Sender);
    } catch (const alvor::forms::Abort&) {
        if (isVisible()) DBGrid1->setFocus();
        throw;
    }
    if (isVisible()) DBGrid1->setFocus();
}

// ---------------------------------------------------------------------------
// Keys

bool TF_PesquisaGlobal5::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Word_Search && event->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        if (eEnter(tecla->key())) {
            Application::instance().runHandler(
                [&] { Word_SearchKeyDown(Word_Search, tecla->key(), tecla->modifiers()); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_PesquisaGlobal5::keyPressEvent(QKeyEvent* event) {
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
