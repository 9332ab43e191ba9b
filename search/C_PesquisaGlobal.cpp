// The first-generation search dialog: the caller's query with its
// :WordSearch parameter, the three match modes, and the order rewritten into
// the statement by a title click.
#include "C_PesquisaGlobal.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

#include "framework/clausulas_sql.h"
#include "platform/forms/abort.h"
#include "platform/forms/application.h"
#include "platform/forms/message_service.h"
#include "platform/forms/screen_cursor.h"

using alvor::data::Variant;
using alvor::forms::Application;
using alvor::forms::connectClick;
using namespace pesquisa;

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : TPesquisaForm(parent, "F_PesquisaGlobal", "&Pesquisar") {
    criaPainel();
}

TF_PesquisaGlobal::~TF_PesquisaGlobal() {
    if (F_PesquisaGlobal == this) F_PesquisaGlobal = nullptr;
}

void TF_PesquisaGlobal::criaPainel() {
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Label1 = new QLabel("Modo de Pesquisa:", Panel1);
    Label1->setObjectName("Label1");
    auto radio = [this](const char* nome, const QString& legenda, const QString& dica) {
        auto* r = new QRadioButton(legenda, Panel1);
        r->setObjectName(nome);
        r->setToolTip(dica);
        return r;
    };
    RadioButton1 = radio("RadioButton1", QString::fromUtf8("Conteúdo"),
                         QString::fromUtf8("Considera o conteúdo do campo para executar a pesquisa"));
    RadioButton2 = radio("RadioButton2", QString::fromUtf8("Iniciado por"),
                         QString::fromUtf8("Considera o início do campo para executar a pesquisa"));
    RadioButton3 = radio("RadioButton3", QString::fromUtf8("Finalizado por"),
                         QString::fromUtf8("Considera o final do campo para executar a pesquisa"));
    RadioButton1->setChecked(true);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName("Word_Search");
    B_Pesquisa = new QToolButton(Panel1);
    B_Pesquisa->setObjectName("B_Pesquisa");
    B_Pesquisa->setText("&Pesquisar");
    B_Pesquisa->setFocusPolicy(Qt::NoFocus);

    auto* linha = new QHBoxLayout(Panel1);
    linha->setContentsMargins(6, 4, 6, 4);
    linha->addWidget(Label1);
    linha->addWidget(RadioButton1);
    linha->addWidget(RadioButton2);
    linha->addWidget(RadioButton3);
    linha->addWidget(Word_Search, 1);
    linha->addWidget(B_Pesquisa);
    poePainel(Panel1);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName("PopupMenu2");
    Pesquisar2 = PopupMenu2->addAction("&Localizar");
    Pesquisar2->setObjectName("Pesquisar2");
    Pesquisar2->setShortcut(Qt::Key_Return);
    Pesquisar2->setShortcutContext(Qt::WidgetShortcut);
    connectClick(Pesquisar2, this, [this] { Pesquisar2Click(Pesquisar2); });
    connectClick(B_Pesquisa, this, [this] { B_PesquisaClick(B_Pesquisa); });
    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Panel1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu2->exec(Panel1->mapToGlobal(pos)); });
    Word_Search->installEventFilter(this);
    setTabOrder(Word_Search, DBGrid1);
}

Variant TF_PesquisaGlobal::Open() {
    FechaAoSair fechaAoSair{this};
    Variant resultado = Variant::null();
    if (exec() != QDialog::Accepted || !vaiParaLinhaAtual()) return resultado;
    resultado = Query.field(ResultField - 1).value();
    Results.resize(Query.fieldCount());
    for (int c = 0; c < Query.fieldCount(); ++c) Results[c] = Query.field(c).value();
    return resultado;
}

Variant TF_PesquisaGlobal::GetResults(int index) const {
    if (index < 1 || index > static_cast<int>(Results.size())) return Variant::null();
    return Results.at(index - 1);
}

QString TF_PesquisaGlobal::ValorDaPesquisa() const {
    const QString palavra = aparaBrancos(maiusculasDoBanco(Word_Search->text()));
    if (RadioButton2->isChecked()) return palavra + '%';
    if (RadioButton3->isChecked()) return '%' + palavra;
    return '%' + palavra + '%';
}

void TF_PesquisaGlobal::reabreComAPalavra() {
    Query.paramByName("WordSearch").setAsString(ValorDaPesquisa());
    fechaQuery();
    abreQuery();
}

void TF_PesquisaGlobal::FormShow(QObject*) {
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->clear();
    Panel1->setVisible(WordSearch);
    if (WordSearch) {
        Word_Search->setFocus();
        Query.paramByName("WordSearch").setAsString(ValorDaPesquisa());
    } else {
        DBGrid1->setFocus();
    }
    fechaQuery();
    abreQuery();
}

void TF_PesquisaGlobal::B_PesquisaClick(QObject*) {
    alvor::forms::ScreenCursor ampulheta;
    reabreComAPalavra();
}

void TF_PesquisaGlobal::Pesquisar1Click(QObject* Sender) { B_PesquisaClick(Sender); }

void TF_PesquisaGlobal::Pesquisar2Click(QObject* Sender) {
    B_PesquisaClick(Sender);
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(int Column) {
    const QString campo = campoDaColuna(Column);
    // The statement is rewritten while the grid is empty.
    fechaQuery();
    OrdenaPeloTitulo(Query, campo);
}

bool TF_PesquisaGlobal::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Word_Search && event->type() == QEvent::KeyPress && eEnter(static_cast<QKeyEvent*>(event)->key())) {
        Application::instance().runHandler([this] { Pesquisar2Click(Word_Search); });
        return true;
    }
    return TPesquisaForm::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// The order rewritten into the statement

namespace {

const QString kAscendente = QStringLiteral(" ASC /* ORDER ASC */");
const QString kDescendente = QStringLiteral(" DESC /* ORDER DESC */");

// The text from `inicio` to `fim` (-1: the end less its final line break).
QString trecho(const QString& texto, qsizetype inicio, qsizetype fim) {
    if (fim < 0) {
        fim = texto.size();
        if (texto.endsWith("\r\n")) fim -= 2;
    }
    return fim > inicio ? texto.mid(inicio, fim - inicio) : QString();
}

}  // namespace

void OrdenaPeloTitulo(alvor::data::Query& query, const QString& campo) {
    alvor::forms::ScreenCursor ampulheta;
    const QStringList anterior = query.sql();
    const QString s = anterior.join("\r\n") + "\r\n";
    const QString minusculo = s.toLower();
    const qsizetype w = minusculo.indexOf("where");
    const qsizetype o = minusculo.indexOf("order by");

    const QString base = s.left(w >= 0 ? w : o >= 0 ? o : s.size());
    const QString filtro = w >= 0 ? trecho(s, w + 6, o > w ? o : -1) : QString();
    const QString ordem = o >= 0 ? trecho(s, o + 9, -1) : QString();

    const QString identificador = clausulas_sql::identificadorSql(campo);
    QString novo = base;
    if (!filtro.trimmed().isEmpty()) novo += " where " + filtro.trimmed();
    const QString direcao = s.contains(" order by " + identificador + kAscendente) ? kDescendente : kAscendente;
    // A statement whose order text is exactly the clicked column (written by
    // its author, without a direction) gets no order clause and is shown in
    // the database's own order. Kept as it has always behaved: callers may
    // rely on it.
    if (ordem != identificador) novo += " order by " + identificador + direcao;

    // Setting the text keeps the values of the parameters that remain.
    query.setSql(QStringList{novo});
    try {
        query.close();
        query.open();
    } catch (const std::exception&) {
        alvor::forms::MessageService::instance().showMessage("Erro no filtro!", alvor::forms::MessageIcon::Error,
                                                             alvor::forms::MessageButton::Ok);
        query.setSql(anterior);
        query.close();
        query.open();
        alvor::forms::abortSilently();
    }
}
