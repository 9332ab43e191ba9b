// Toolbar pieces, centring and the keyboard habits shared by the base windows.
#include "barra_janela.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

#include "platform/forms/application.h"

namespace barra_janela {

namespace {

// Navy is used for the glyph outlines and for the toolbar buttons' caption text.
const QColor kMarinho(0, 0, 128);

// Pictures of the buttons: a magnifier, a printer, a sheet, an envelope, an
// open door, binoculars, a page with a list, and a bar chart.
void desenha(QPainter& p, Glifo glifo) {
    // Coordinates are on the 24×24 pixmap from desenhaGlifo, which has already set a navy 1.6 pen.
    // A case that changes the pen affects only its own icon, because each icon gets its own
    // painter.
    switch (glifo) {
    case Glifo::Visualiza:
        p.setBrush(QColor(210, 230, 255));
        p.drawEllipse(QRectF(3, 3, 12, 12));
        p.setPen(QPen(kMarinho, 3, Qt::SolidLine, Qt::RoundCap));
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
    case Glifo::Localiza:
        p.setBrush(QColor(60, 60, 90));
        p.drawRoundedRect(QRectF(2, 9, 9, 11), 3, 3);
        p.drawRoundedRect(QRectF(13, 9, 9, 11), 3, 3);
        p.drawRect(QRectF(9, 11, 6, 4));
        p.setBrush(QColor(170, 210, 255));
        p.drawEllipse(QRectF(3.5, 14, 6, 5));
        p.drawEllipse(QRectF(14.5, 14, 6, 5));
        break;
    case Glifo::Detalhe:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 2, 16, 20));
        for (double y : {7.0, 11.0, 15.0, 19.0}) p.drawLine(QPointF(7, y), QPointF(17, y));
        break;
    case Glifo::Grafico:
        p.drawLine(QPointF(3, 21), QPointF(21, 21));
        p.setBrush(QColor(90, 150, 220));
        p.drawRect(QRectF(5, 12, 4, 9));
        p.setBrush(QColor(230, 160, 60));
        p.drawRect(QRectF(10.5, 6, 4, 15));
        p.setBrush(QColor(110, 180, 90));
        p.drawRect(QRectF(16, 9, 4, 12));
        break;
    }
}

// Puts an item after the toolbar's last one, keeping a closing stretch last.
void poeNaBarra(QWidget* barra, QWidget* item) {
    // The static_cast requires the toolbar's layout to be a QBoxLayout, as the QHBoxLayout built
    // in criaFaixaDaBarra is.
    auto* linha = static_cast<QBoxLayout*>(barra->layout());
    const int ultimo = linha->count() - 1;
    // With three items and a stretch at index 2, the new item is inserted at 2 and the stretch
    // moves to 3, so it stays last.
    if (ultimo >= 0 && linha->itemAt(ultimo)->spacerItem()) linha->insertWidget(ultimo, item);
    else linha->addWidget(item);
}

// Gives a free function the protected "focus the next control in tab order".
struct MoveFoco : QWidget {
    // focusNextPrevChild is protected in QWidget. Naming it through this derived struct yields a
    // pointer to the QWidget member, which can then be called on any window; passing true moves
    // forward in tab order.
    static void proximo(QWidget* janela) {
        bool (QWidget::*focaProximo)(bool) = &MoveFoco::focusNextPrevChild;
        (janela->*focaProximo)(true);
    }
};

}  // namespace

QIcon desenhaGlifo(Glifo glifo) {
    // The icon starts fully transparent, so only the drawn shapes show on the white toolbar.
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kMarinho, 1.6));
    desenha(p, glifo);
    return QIcon(pixmap);
}

QFrame* painelBranco(QWidget* pai, const char* nome) {
    auto* painel = new QFrame(pai);
    painel->setObjectName(nome);
    // Without auto-fill, the white Window colour set below would not be painted.
    painel->setAutoFillBackground(true);
    QPalette paleta = painel->palette();
    paleta.setColor(QPalette::Window, Qt::white);
    painel->setPalette(paleta);
    return painel;
}

FaixaDaBarra criaFaixaDaBarra(QWidget* janela) {
    FaixaDaBarra faixa;
    faixa.painel = painelBranco(janela, "Panel_ToolBar");
    faixa.topo = painelBranco(faixa.painel, "Panel_TopToolBar");
    // The top strip is a fixed 3-pixel white margin above the buttons.
    faixa.topo->setFixedHeight(3);
    faixa.barra = painelBranco(faixa.painel, "ToolBar1");
    auto* linha = new QHBoxLayout(faixa.barra);
    linha->setContentsMargins(2, 0, 2, 2);
    linha->setSpacing(0);
    faixa.linhaInferior = new QFrame(faixa.painel);
    faixa.linhaInferior->setObjectName("Bevel_Panel");
    faixa.linhaInferior->setFrameShape(QFrame::HLine);
    faixa.linhaInferior->setFrameShadow(QFrame::Sunken);
    auto* coluna = new QVBoxLayout(faixa.painel);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);
    coluna->addWidget(faixa.topo);
    coluna->addWidget(faixa.barra);
    coluna->addWidget(faixa.linhaInferior);
    faixa.cliente = new QWidget(janela);
    faixa.cliente->setObjectName("Panel_Client");
    // This installs the window's top-level layout, so the window must not already have one.
    auto* corpo = new QVBoxLayout(janela);
    corpo->setContentsMargins(0, 0, 0, 0);
    corpo->setSpacing(0);
    corpo->addWidget(faixa.painel);
    // The stretch factor of 1 gives the client area all the height the band does not use.
    corpo->addWidget(faixa.cliente, 1);
    return faixa;
}

QToolButton* botaoDaBarra(QWidget* barra, const char* nome, const QString& legenda, const QString& dica, Glifo glifo) {
    auto* b = new QToolButton(barra);
    b->setObjectName(nome);
    b->setText(legenda);
    b->setToolTip(dica);
    b->setIcon(desenhaGlifo(glifo));
    b->setIconSize(QSize(24, 24));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    // The buttons never take focus, so clicking one leaves focus, and any edit in progress, in the
    // current field.
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumWidth(56);
    QFont fonte = b->font();
    fonte.setBold(true);
    b->setFont(fonte);
    QPalette paleta = b->palette();
    paleta.setColor(QPalette::ButtonText, kMarinho);
    b->setPalette(paleta);
    poeNaBarra(barra, b);
    return b;
}

QFrame* divisor(QWidget* barra, const char* nome) {
    auto* linha = new QFrame(barra);
    linha->setObjectName(nome);
    linha->setFrameShape(QFrame::VLine);
    linha->setFrameShadow(QFrame::Sunken);
    poeNaBarra(barra, linha);
    return linha;
}

void centralizaNaTela(QWidget* janela) {
    QScreen* tela = janela->screen();
    if (!tela) return;
    const QRect area = tela->availableGeometry();
    // Each dimension takes the larger of the size hint and the current size. For example, a hint
    // of 400×300 and a size of 500×200 give 500×300; on a screen area centred at (960,540) the
    // window moves to (710,390).
    const QSize tamanho = janela->sizeHint().expandedTo(janela->size());
    janela->move(area.center() - QPoint(tamanho.width() / 2, tamanho.height() / 2));
}

bool previaDeTecla(QWidget* janela, QObject* watched, QEvent* event,
                   const std::function<void(QChar& Key)>& formKeyPress) {
    // Only key presses delivered to widgets are examined. Everything else passes through
    // untouched.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    // The same event passing on to the control's parents is not looked at again.
    QWidget* foco = janela->focusWidget();
    // For example, with a line edit focused, the press is seen when it reaches the edit but not
    // again when it propagates to the edit's parent.
    if (foco ? watched != foco : watched != janela) return false;
    auto* tecla = static_cast<QKeyEvent*>(event);
    QChar caractere;
    // Return and keypad Enter become '\r' unless Ctrl or Alt is held. Shift+Enter is still '\r'.
    if ((tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) &&
        !(tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        caractere = QChar('\r');
    else if (!tecla->text().isEmpty()) caractere = tecla->text().at(0);
    // Keys with no text, such as arrows and function keys, never reach the handler.
    if (caractere.isNull()) return false;
    alvor::forms::Application::instance().runHandler([&] { formKeyPress(caractere); });
    // Returning true stops the event, so the control never sees a key the handler cleared.
    return caractere.isNull();
}

void enterComoProximoControle(QWidget* janela, QChar& Key) {
    if (Key != QChar('\r')) return;
    QWidget* ativo = janela->focusWidget();
    if (auto* grade = qobject_cast<QTableView*>(ativo)) {
        QAbstractItemModel* modelo = grade->model();
        // A grid with no model or no columns keeps the Enter and does nothing.
        if (!modelo || modelo->columnCount() == 0) return;
        const QModelIndex atual = grade->currentIndex();
        // With no current cell the column counts as -1, so the move lands on column 0 of row 0.
        const int coluna = atual.isValid() ? atual.column() : -1;
        // With 5 columns, column 2 goes to 3 and column 4 wraps to 0.
        const int proxima = coluna >= modelo->columnCount() - 1 ? 0 : coluna + 1;
        const int linha = atual.isValid() ? atual.row() : 0;
        if (modelo->rowCount() > 0) grade->setCurrentIndex(modelo->index(linha, proxima));
        // Key is left as '\r', so the grid also receives the Enter.
        return;
    }
    // Memos keep the Enter as a line break, and focus stays where it is.
    if (qobject_cast<QPlainTextEdit*>(ativo) || qobject_cast<QTextEdit*>(ativo)) return;
    // Clearing Key tells previaDeTecla the key was consumed, and then focus moves on.
    Key = QChar();
    MoveFoco::proximo(janela);
}

}  // namespace barra_janela
