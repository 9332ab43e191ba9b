// Pieces shared by the module's base windows: the white toolbar band with its
// flat, navy, glyph-over-caption buttons, centring on the screen, and the
// keyboard habits of the ERP's dialogs (key preview, Enter as "next control").
#pragma once

#include <QChar>
#include <QIcon>
#include <QString>
#include <functional>

class QEvent;
class QFrame;
class QObject;
class QToolButton;
class QWidget;

namespace barra_janela {

// The toolbar buttons' pictures, drawn rather than loaded.
enum class Glifo { Visualiza, Imprime, Exportar, Envia, Sair, Localiza, Detalhe, Grafico };
QIcon desenhaGlifo(Glifo glifo);

// A white panel (the toolbar band and its strips).
QFrame* painelBranco(QWidget* pai, const char* nome);

// The frame of a base window: the white band across the top (a thin strip,
// the toolbar with its items in a row, a bottom line) and, below it, the
// client area that takes the rest of the window.
struct FaixaDaBarra {
    QFrame* painel;
    QFrame* topo;
    QFrame* barra;
    QFrame* linhaInferior;
    QWidget* cliente;
};
FaixaDaBarra criaFaixaDaBarra(QWidget* janela);

// A flat toolbar button after the toolbar's last item (before a closing
// stretch): glyph above the caption, bold navy text, never taking the focus.
QToolButton* botaoDaBarra(QWidget* barra, const char* nome, const QString& legenda, const QString& dica, Glifo glifo);
// A vertical divider after the toolbar's last item, likewise.
QFrame* divisor(QWidget* barra, const char* nome);

// Moves a window to the centre of its screen's available area.
void centralizaNaTela(QWidget* janela);

// Key preview. Called from an application-wide event filter: when `event` is
// a key press delivered to `janela`'s focused control (or to `janela` when no
// control has the focus), hands the typed character to `formKeyPress` inside
// the application's exception dispatch (Enter arrives as '\r'). Returns true
// when the handler consumed the key (set it to QChar()).
bool previaDeTecla(QWidget* janela, QObject* watched, QEvent* event,
                   const std::function<void(QChar& Key)>& formKeyPress);

// Enter as "next control": in a data grid the selected column moves one to
// the right, wrapping from the last to the first, and the grid still gets the
// key; a multi-line memo gets the line break; anywhere else the key is
// consumed and the focus moves to the next control in tab order.
void enterComoProximoControle(QWidget* janela, QChar& Key);

}  // namespace barra_janela
