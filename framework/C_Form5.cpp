// The single dialog base: close button, Esc through Sair1, Enter handling.
#include "C_Form5.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QMenu>
#include <QToolButton>

#include "barra_janela.h"
#include "platform/forms/application.h"

using alvor::forms::Application;
using alvor::forms::connectClick;

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent) {
    setObjectName("F_Form5");
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeable(true);
    QPalette paleta = palette();
    paleta.setColor(QPalette::WindowText, Qt::black);
    setPalette(paleta);

    B_Sair = barra_janela::botaoDaBarra(ToolBar1, "B_Sair", "&Sair", "Fechar a tela", barra_janela::Glifo::Sair);
    connectClick(B_Sair, this, [this] { B_SairClick(B_Sair); });

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName("PopupMenu3");
    Sair1 = PopupMenu3->addAction("&Sair");
    Sair1->setObjectName("Sair1");
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    addAction(Sair1);
    connectClick(Sair1, this, [this] { Sair1Click(Sair1); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu3->exec(mapToGlobal(pos)); });

    // Key preview: the window sees every key before the focused control.
    qApp->installEventFilter(this);
    Application::instance().runHandler([this] { TF_Single_Form5::FormCreate(this); });
}

TF_Single_Form5::~TF_Single_Form5() {
    qApp->removeEventFilter(this);
    Application::instance().runHandler([this] { TF_Single_Form5::FormDestroy(this); });
}

void TF_Single_Form5::showEvent(QShowEvent* event) {
    TF_Global_Form5::showEvent(event);
    Application::instance().runHandler([this] { FormShow(this); });
}

bool TF_Single_Form5::eventFilter(QObject* watched, QEvent* event) {
    if (barra_janela::previaDeTecla(this, watched, event, [this](QChar& Key) { FormKeyPress(this, Key); })) return true;
    return TF_Global_Form5::eventFilter(watched, event);
}

// Lets the window's pending messages (layout, polish) run before it is used.
void TF_Single_Form5::FormCreate(QObject*) { QCoreApplication::sendPostedEvents(); }
void TF_Single_Form5::FormShow(QObject*) {}
void TF_Single_Form5::FormDestroy(QObject*) {}

void TF_Single_Form5::FormKeyPress(QObject*, QChar& Key) { barra_janela::enterComoProximoControle(this, Key); }

void TF_Single_Form5::B_SairClick(QObject*) { close(); }

void TF_Single_Form5::Sair1Click(QObject*) { B_Sair->click(); }
