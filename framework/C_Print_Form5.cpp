// The report dialog base: toolbar and its translations, the guard of the two
// report buttons, Enter as "next control", printer setup and preview.
#include "C_Print_Form5.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPrinter>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "U_Preview.h"
#include "barra_janela.h"
#include "module/U_Datamodule_Library.h"
#include "platform/forms/abort.h"
#include "platform/forms/application.h"
#include "platform/forms/language_dispatcher.h"
#include "platform/forms/message_service.h"

using alvor::forms::Application;
using alvor::forms::StandardMessageTexts;
using alvor::forms::Texts3;
using barra_janela::botaoDaBarra;
using barra_janela::Glifo;

namespace {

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

TF_Print_Form5::TF_Print_Form5(QWidget* parent, const DefinicaoJanela& definicao) :
    QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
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

    const barra_janela::FaixaDaBarra faixa = barra_janela::criaFaixaDaBarra(this);
    Panel_ToolBar = faixa.painel;
    Panel_TopToolBar = faixa.topo;
    ToolBar1 = faixa.barra;
    auto* barra = static_cast<QBoxLayout*>(ToolBar1->layout());
    B_Visualiza = botaoDaBarra(ToolBar1, "B_Visualiza", "&Visualiza", QString::fromUtf8("Exibir o relatório em vídeo"),
                               Glifo::Visualiza);
    B_Imprime =
        botaoDaBarra(ToolBar1, "B_Imprime", "&Imprime", QString::fromUtf8("Imprimir o relatório"), Glifo::Imprime);
    B_Exportar = botaoDaBarra(ToolBar1, "B_Exportar", "E&xportar", "Exportar", Glifo::Exportar);
    B_Envia = botaoDaBarra(ToolBar1, "B_Envia", "&Envia", "Enviar E-mail", Glifo::Envia);
    B_Sair = botaoDaBarra(ToolBar1, "B_Sair", "&Sair", "Fechar a janela", Glifo::Sair);
    B_Exportar->setVisible(false);
    B_Envia->setVisible(false);
    ToolButton1 = barra_janela::divisor(ToolBar1, "ToolButton1");
    barra->addStretch();
    Bevel_Panel = faixa.linhaInferior;
    Panel_Client = faixa.cliente;
    // Single fixed border: the window takes the size its contents need.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    PrintDialog1 = std::make_unique<QPrinter>();
}

void TF_Print_Form5::criaTraducoes(bool traduzTitulo) {
    using alvor::forms::TranslationComponent;
    siLang_F_Print_Form5 = new TranslationComponent(this);
    siLang_F_Print_Form5->setObjectName("siLang_F_Print_Form5");
    if (traduzTitulo) siLang_F_Print_Form5->addTranslation(this, "windowTitle", t3("Relatorio", "Reporte", "Report"));
    siLang_F_Print_Form5->addTranslation(B_Visualiza, "text", t3("&Visualiza", "&Ver", "&View"));
    siLang_F_Print_Form5->addTranslation(B_Imprime, "text", t3("&Imprime", "&Imprime", "&Print"));
    siLang_F_Print_Form5->addTranslation(B_Envia, "text", t3("&Envia", "&Envia", "&Send"));
    siLang_F_Print_Form5->addTranslation(B_Sair, "text", t3("&Sair", "&Salir", "E&xit"));
    siLang_F_Print_Form5->addTranslation(
        B_Visualiza, "toolTip",
        t3("Exibir o relatório em vídeo", "Vea el informe en video", "View the report on video"));
    siLang_F_Print_Form5->addTranslation(B_Imprime, "toolTip",
                                         t3("Imprimir o relatório", "Imprimir el informe", "Print the report"));
    siLang_F_Print_Form5->addTranslation(B_Envia, "toolTip", t3("Enviar E-mail", "Enviar correo", "Send E-mail"));
    siLang_F_Print_Form5->addTranslation(B_Sair, "toolTip",
                                         t3("Fechar a janela", "Cierre la ventana", "Close the window"));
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
        alvor::forms::connectClick(b, this, [this, b] {
            if (const TNotifyEvent acao = onClick(b)) acao(b);
        });
    }
}

void TF_Print_Form5::setOnClick(QToolButton* button, TNotifyEvent action) { acoes_[button] = std::move(action); }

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
        barra_janela::centralizaNaTela(this);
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
    if (barra_janela::previaDeTecla(this, watched, event, [this](QChar& Key) { FormKeyPress(this, Key); })) return true;
    return QDialog::eventFilter(watched, event);
}

void TF_Print_Form5::FormKeyPress(QObject*, QChar& Key) { barra_janela::enterComoProximoControle(this, Key); }
