// The root dialog window: toolbar band, client area, font and centring.
#include "C_Global_Form5.h"

#include <QBoxLayout>
#include <QFrame>

#include "barra_janela.h"

using barra_janela::painelBranco;

TF_Global_Form5::TF_Global_Form5(QWidget* parent) :
    QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("F_Global_Form5");
    setWindowTitle(QString::fromUtf8("<Inserir um Título>"));
    QFont fonte;
    fonte.setFamilies({"MS Sans Serif", "Liberation Sans", "Sans Serif"});
    fonte.setPointSize(8);
    setFont(fonte);

    const barra_janela::FaixaDaBarra faixa = barra_janela::criaFaixaDaBarra(this);
    Panel_ToolBar = faixa.painel;
    Panel_TopToolBar = faixa.topo;
    ToolBar1 = faixa.barra;
    ToolBar1->setMinimumHeight(26);
    Panel_Separator_1 = painelBranco(ToolBar1, "Panel_Separator_1");
    Panel_Separator_1->setFixedWidth(1);
    ToolBar1->layout()->addWidget(Panel_Separator_1);
    static_cast<QBoxLayout*>(ToolBar1->layout())->addStretch();
    Bevel_Panel = faixa.linhaInferior;

    Panel_Client = faixa.cliente;
    setSizeable(false);
}

void TF_Global_Form5::setSizeable(bool sizeable) {
    layout()->setSizeConstraint(sizeable ? QLayout::SetDefaultConstraint : QLayout::SetFixedSize);
    setSizeGripEnabled(sizeable);
}

void TF_Global_Form5::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!centralizada_) {
        centralizada_ = true;
        barra_janela::centralizaNaTela(this);
    }
}
