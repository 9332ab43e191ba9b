// The report dialog base: toolbar and its translations, the guard of the two
// report buttons, Enter as "next control", printer setup and preview.
#include "C_Print_Form5.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScreen>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "module/U_Datamodule_Library.h"
#include "platform/forms/abort.h"
#include "platform/forms/application.h"
#include "platform/forms/language_dispatcher.h"
#include "platform/forms/message_service.h"
#include "U_Preview.h"

using alvor::forms::Application;
using alvor::forms::StandardMessageTexts;
using alvor::forms::Texts3;

namespace {

enum class Glifo { Visualiza, Imprime, Exportar, Envia, Sair };

// The buttons' pictures, drawn rather than loaded: a magnifier, a printer, a
// sheet, an envelope and an open door.
QIcon desenhaGlifo(Glifo glifo) {
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 128), 1.6));
    switch (glifo) {
    case Glifo::Visualiza:
        p.setBrush(QColor(210, 230, 255));
        p.drawEllipse(QRectF(3, 3, 12, 12));
        p.setPen(QPen(QColor(0, 0, 128), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14, 14), QPointF(21, 21));
        break;
    case Glifo::Imprime:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 2, 10, 7));
        p.setBrush(QColor(190, 190, 200));
        p.drawRoundedRect(QRectF(2, 9, 20, 9), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 15, 10, 7));
        break;
    case Glifo::Exportar:
        p.setBrush(QColor(220, 245, 220));
        p.drawRect(QRectF(4, 2, 16, 20));
        p.drawLine(QPointF(4, 9), QPointF(20, 9));
        p.drawLine(QPointF(4, 15), QPointF(20, 15));
        p.drawLine(QPointF(12, 2), QPointF(12, 22));
        break;
    case Glifo::Envia:
        p.setBrush(QColor(255, 250, 220));
        p.drawRect(QRectF(2, 5, 20, 14));
        p.drawLine(QPointF(2, 5), QPointF(12, 13));
        p.drawLine(QPointF(22, 5), QPointF(12, 13));
        break;
    case Glifo::Sair: {
        p.setBrush(QColor(235, 225, 200));
        p.drawRect(QRectF(5, 2, 12, 20));
        QPainterPath porta;
        porta.moveTo(5, 2);
        porta.lineTo(13, 5);
        porta.lineTo(13, 23);
        porta.lineTo(5, 22);
        porta.closeSubpath();
        p.setBrush(QColor(150, 100, 60));
        p.drawPath(porta);
        break;
    }
    }
    return QIcon(pixmap);
}

QToolButton* botaoDaBarra(QWidget* barra, const char* nome, const QString& legenda,
                          const QString& dica, Glifo glifo) {
    auto* b = new QToolButton(barra);
    b->setObjectName(nome);
    b->setText(legenda);
    b->setToolTip(dica);
    b->setIcon(desenhaGlifo(glifo));
    b->setIconSize(QSize(24, 24));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumWidth(56);
    QFont fonte = b->font();
    fonte.setBold(true);
    b->setFont(fonte);
    QPalette paleta = b->palette();
    paleta.setColor(QPalette::ButtonText, QColor(0, 0, 128));  // navy
    b->setPalette(paleta);
    barra->layout()->addWidget(b);
    return b;
}

QFrame* painelBranco(QWidget* pai, const char* nome) {
    auto* painel = new QFrame(pai);
    painel->setObjectName(nome);
    painel->setAutoFillBackground(true);
    QPalette paleta = painel->palette();
    paleta.setColor(QPalette::Window, Qt::white);
    painel->setPalette(paleta);
    return painel;
}

// Standard message-box texts: the Portuguese and English columns keep the
// English texts, the Spanish column has its own.
std::array<StandardMessageTexts, alvor::forms::kLanguageCount> textosDasCaixas() {
    StandardMessageTexts ingles;
    StandardMessageTexts espanhol;
    espanhol.warning = "Advertencia";
    espanhol.error = "Error";
    espanhol.information = QString::fromUtf8("Información");
    espanhol.confirm = "Confirmar";
    espanhol.yes = QString::fromUtf8("&Sí");
    espanhol.no = "&No";
    espanhol.ok = "OK";
    espanhol.cancel = "Cancelar";
    espanhol.abort = "&Abortar";
    espanhol.retry = "&Reintente";
    espanhol.ignore = "&Pasar por alto";
    espanhol.all = "&Todo";
    espanhol.noToAll = "N&o a todo";
    espanhol.yesToAll = QString::fromUtf8("Sí &a todo");
    espanhol.help = "&Ayudar";
    return {ingles, espanhol, ingles};
}

Texts3 t3(const char* pt, const char* es, const char* en) {
    return {QString::fromUtf8(pt), QString::fromUtf8(es), QString::fromUtf8(en)};
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation

TF_Print_Form5::TF_Print_Form5(QWidget* parent) : TF_Print_Form5(parent, DefinicaoJanela{}) {}

TF_Print_Form5::TF_Print_Form5(QWidget* parent, const DefinicaoJanela& definicao)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("F_Print_Form5");
    criaControles();
    criaTraducoes(definicao.titulo.isEmpty());
    if (!definicao.titulo.isEmpty()) setWindowTitle(definicao.titulo);
    ligaDefinicao(definicao);
    // Key preview: the window sees every key before the focused control.
    qApp->installEventFilter(this);
    Application::instance().runHandler([this] { FormCreate(this); });
}

TF_Print_Form5::~TF_Print_Form5() { qApp->removeEventFilter(this); }

void TF_Print_Form5::criaControles() {
    setWindowTitle("Relatorio");
    QFont fonte;
    fonte.setFamilies({"MS Sans Serif", "Liberation Sans", "Sans Serif"});
    fonte.setPointSize(8);
    setFont(fonte);
    QPalette paleta = palette();
    paleta.setColor(QPalette::WindowText, Qt::black);
    setPalette(paleta);

    Panel_ToolBar = painelBranco(this, "Panel_ToolBar");
    Panel_TopToolBar = painelBranco(Panel_ToolBar, "Panel_TopToolBar");
    Panel_TopToolBar->setFixedHeight(3);
    ToolBar1 = painelBranco(Panel_ToolBar, "ToolBar1");
    auto* barra = new QHBoxLayout(ToolBar1);
    barra->setContentsMargins(2, 0, 2, 2);
    barra->setSpacing(0);
    B_Visualiza = botaoDaBarra(ToolBar1, "B_Visualiza", "&Visualiza",
                               QString::fromUtf8("Exibir o relatório em vídeo"), Glifo::Visualiza);
    B_Imprime = botaoDaBarra(ToolBar1, "B_Imprime", "&Imprime",
                             QString::fromUtf8("Imprimir o relatório"), Glifo::Imprime);
    B_Exportar = botaoDaBarra(ToolBar1, "B_Exportar", "E&xportar", "Exportar", Glifo::Exportar);
    B_Envia = botaoDaBarra(ToolBar1, "B_Envia", "&Envia", "Enviar E-mail", Glifo::Envia);
    B_Sair = botaoDaBarra(ToolBar1, "B_Sair", "&Sair", "Fechar a janela", Glifo::Sair);
    B_Exportar->setVisible(false);
    B_Envia->setVisible(false);
    ToolButton1 = new QFrame(ToolBar1);
    ToolButton1->setObjectName("ToolButton1");
    ToolButton1->setFrameShape(QFrame::VLine);
    ToolButton1->setFrameShadow(QFrame::Sunken);
    barra->addWidget(ToolButton1);
    barra->addStretch();
    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName("Bevel_Panel");
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);

    auto* faixa = new QVBoxLayout(Panel_ToolBar);
    faixa->setContentsMargins(0, 0, 0, 0);
    faixa->setSpacing(0);
    faixa->addWidget(Panel_TopToolBar);
    faixa->addWidget(ToolBar1);
    faixa->addWidget(Bevel_Panel);

    Panel_Client = new QWidget(this);
    Panel_Client->setObjectName("Panel_Client");

    auto* janela = new QVBoxLayout(this);
    janela->setContentsMargins(0, 0, 0, 0);
    janela->setSpacing(0);
    janela->addWidget(Panel_ToolBar);
    janela->addWidget(Panel_Client, 1);
    // Single fixed border: the window takes the size its contents need.
    janela->setSizeConstraint(QLayout::SetFixedSize);

    PrintDialog1 = std::make_unique<QPrinter>();
}

void TF_Print_Form5::criaTraducoes(bool traduzTitulo) {
    using alvor::forms::TranslationComponent;
    siLang_F_Print_Form5 = new TranslationComponent(this);
    siLang_F_Print_Form5->setObjectName("siLang_F_Print_Form5");
    if (traduzTitulo)
        siLang_F_Print_Form5->addTranslation(this, "windowTitle", t3("Relatorio", "Reporte", "Report"));
    siLang_F_Print_Form5->addTranslation(B_Visualiza, "text", t3("&Visualiza", "&Ver", "&View"));
    siLang_F_Print_Form5->addTranslation(B_Imprime, "text", t3("&Imprime", "&Imprime", "&Print"));
    siLang_F_Print_Form5->addTranslation(B_Envia, "text", t3("&Envia", "&Envia", "&Send"));
    siLang_F_Print_Form5->addTranslation(B_Sair, "text", t3("&Sair", "&Salir", "E&xit"));
    siLang_F_Print_Form5->addTranslation(
        B_Visualiza, "toolTip",
        t3("Exibir o relatório em vídeo", "Vea el informe en video", "View the report on video"));
    siLang_F_Print_Form5->addTranslation(
        B_Imprime, "toolTip", t3("Imprimir o relatório", "Imprimir el informe", "Print the report"));
    siLang_F_Print_Form5->addTranslation(B_Envia, "toolTip",
                                         t3("Enviar E-mail", "Enviar correo", "Send E-mail"));
    siLang_F_Print_Form5->addTranslation(
        B_Sair, "toolTip", t3("Fechar a janela", "Cierre la ventana", "Close the window"));
    siLang_F_Print_Form5->setMessageTexts(textosDasCaixas());
    if (DataModule_Library && DataModule_Library->siLangDispatcher_Main)
        siLang_F_Print_Form5->setDispatcher(DataModule_Library->siLangDispatcher_Main);
}

void TF_Print_Form5::ligaDefinicao(const DefinicaoJanela& definicao) {
    auto liga = [this](void (TF_Print_Form5::*handler)(QObject*)) -> TNotifyEvent {
        return [this, handler](QObject* Sender) { (this->*handler)(Sender); };
    };
    setOnClick(B_Visualiza, liga(definicao.visualiza));
    setOnClick(B_Imprime, liga(definicao.imprime));
    setOnClick(B_Sair, liga(&TF_Print_Form5::B_SairClick));
    for (QToolButton* b : {B_Visualiza, B_Imprime, B_Exportar, B_Envia, B_Sair}) {
        connect(b, &QToolButton::clicked, this, [this, b] {
            const TNotifyEvent acao = onClick(b);
            if (acao) Application::instance().runHandler([&] { acao(b); });
        });
    }
}

void TF_Print_Form5::setOnClick(QToolButton* button, TNotifyEvent action) {
    acoes_[button] = std::move(action);
}

TNotifyEvent TF_Print_Form5::onClick(QToolButton* button) const {
    auto it = acoes_.find(button);
    return it == acoes_.end() ? TNotifyEvent() : it->second;
}

// Puts the guard in front of the two report buttons.
void TF_Print_Form5::FormCreate(QObject*) {
    QCoreApplication::sendPostedEvents();
    EventoVisualizaFilho = onClick(B_Visualiza);
    EventoImprimeFilho = onClick(B_Imprime);
    setOnClick(B_Visualiza, [this](QObject* Sender) { DisparaVisualiza(Sender); });
    setOnClick(B_Imprime, [this](QObject* Sender) { DisparaImprime(Sender); });
    BotaoClicado = false;
}

// ---------------------------------------------------------------------------
// The guard

void TF_Print_Form5::DisparaVisualiza(QObject* Sender) { dispara(Sender, EventoVisualizaFilho); }
void TF_Print_Form5::DisparaImprime(QObject* Sender) { dispara(Sender, EventoImprimeFilho); }

// Report generation and modal windows keep processing messages, so a second
// click can arrive while the first action still runs: it is dropped.
void TF_Print_Form5::dispara(QObject* Sender, const TNotifyEvent& evento) {
    // Leaving the focused control commits the value being edited before the
    // report reads it.
    if (QWidget* ativo = focusWidget()) ativo->clearFocus();
    if (BotaoClicado) alvor::forms::abortSilently();
    BotaoClicado = true;
    struct Libera {
        bool& flag;
        ~Libera() { flag = false; }
    } libera{BotaoClicado};
    if (evento) evento(Sender);
}

// ---------------------------------------------------------------------------
// Handlers

bool TF_Print_Form5::abre() {
    return Application::instance().runHandler([this] { FormShow(this); });
}

int TF_Print_Form5::exec() {
    if (!isVisible()) {
        if (!abre()) {
            setResult(QDialog::Rejected);
            return QDialog::Rejected;
        }
        presetsFeitos_ = true;
    }
    return QDialog::exec();
}

void TF_Print_Form5::setVisible(bool visible) {
    if (visible && !isVisible() && !std::exchange(presetsFeitos_, false) && !abre()) return;
    QDialog::setVisible(visible);
}

void TF_Print_Form5::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!centralizada_) {
        centralizada_ = true;
        if (QScreen* tela = screen()) {
            const QRect area = tela->availableGeometry();
            const QSize tamanho = sizeHint().expandedTo(size());
            move(area.center() - QPoint(tamanho.width() / 2, tamanho.height() / 2));
        }
    }
}

void TF_Print_Form5::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_Print_Form5::FormShow(QObject*) {}
void TF_Print_Form5::B_VisualizaClick(QObject*) {}
void TF_Print_Form5::B_ImprimeClick(QObject*) {}
void TF_Print_Form5::B_SairClick(QObject*) { close(); }
void TF_Print_Form5::ToolButton6Click(QObject*) { close(); }

void TF_Print_Form5::B_ConfiguraClick(QObject*) {
    alvor::forms::MessageService::instance().printSetup(*PrintDialog1, this);
}

void TF_Print_Form5::Preview(QObject*, alvor::report::Report& Report) {
    std::unique_ptr<TF_Preview> janela(Application::instance().own(new TF_Preview()));
    janela->Execute(Report);
}

// ---------------------------------------------------------------------------
// Enter as "next control"

bool TF_Print_Form5::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && teclaDaJanela(watched, static_cast<QKeyEvent*>(event))) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        QChar caractere;
        if ((tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) &&
            !(tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            caractere = QChar('\r');
        else if (!tecla->text().isEmpty())
            caractere = tecla->text().at(0);
        if (caractere.isNull()) return false;
        Application::instance().runHandler([&] { FormKeyPress(this, caractere); });
        return caractere.isNull();  // consumed
    }
    return QDialog::eventFilter(watched, event);
}

// A key press is the window's when it is delivered to its focused control
// (or to the window itself when no control has the focus); the same event
// passing on to the control's parents is not looked at again.
bool TF_Print_Form5::teclaDaJanela(QObject* watched, QKeyEvent*) {
    if (!watched->isWidgetType()) return false;
    QWidget* foco = focusWidget();
    return foco ? watched == foco : watched == this;
}

void TF_Print_Form5::FormKeyPress(QObject*, QChar& Key) {
    if (Key != QChar('\r')) return;
    QWidget* ativo = focusWidget();
    if (auto* grade = qobject_cast<QTableView*>(ativo)) {
        // The grid also receives the Enter; its selected column moves right,
        // wrapping from the last column to the first.
        QAbstractItemModel* modelo = grade->model();
        if (!modelo || modelo->columnCount() == 0) return;
        const QModelIndex atual = grade->currentIndex();
        const int coluna = atual.isValid() ? atual.column() : -1;
        const int proxima = coluna >= modelo->columnCount() - 1 ? 0 : coluna + 1;
        const int linha = atual.isValid() ? atual.row() : 0;
        if (modelo->rowCount() > 0) grade->setCurrentIndex(modelo->index(linha, proxima));
        return;
    }
    if (qobject_cast<QPlainTextEdit*>(ativo) || qobject_cast<QTextEdit*>(ativo)) return;
    Key = QChar();
    focusNextChild();
}
