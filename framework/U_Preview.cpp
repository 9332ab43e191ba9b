// TF_Preview: the preview window's controls, the bindings of its handlers and
// the handlers themselves (generation on first focus, go-to-page, zoom table,
// keys of the page box, printing, closing).
#include "U_Preview.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "NumEdit.h"
#include "platform/data/format_settings.h"
#include "platform/forms/application.h"
#include "platform/report/report.h"
#include "platform/report/viewer.h"

using alvor::forms::connectClick;
using alvor::forms::connectGuarded;
using alvor::report::Viewer;

namespace {

// The window's handlers that are not connections (the page box's focus
// and keys) run inside the application's exception dispatch too.
void rodaTratador(const std::function<void()>& tratador) { alvor::forms::Application::instance().runHandler(tratador); }

// A flat toolbar button: glyph above its caption, navy bold.
QToolButton* botaoDaBarraComLegenda(QWidget* parent, const QString& caption, const QString& hint,
                                    QStyle::StandardPixmap glyph) {
    auto* button = new QToolButton(parent);
    button->setText(caption);
    button->setToolTip(hint);
    button->setIcon(parent->style()->standardIcon(glyph));
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    // NoFocus means a click on the button leaves the keyboard focus where it was. The page box
    // therefore keeps its keys, and its exit handler does not run merely because a toolbar button
    // was pressed.
    button->setFocusPolicy(Qt::NoFocus);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    button->setPalette(palette);
    button->setMinimumWidth(60);
    return button;
}

// A flat glyph-only button of the paging panel.
QToolButton* botaoDeGlifo(QWidget* parent, const QString& hint, QStyle::StandardPixmap glyph) {
    auto* button = new QToolButton(parent);
    button->setToolTip(hint);
    button->setIcon(parent->style()->standardIcon(glyph));
    button->setAutoRaise(true);
    // The glyph buttons follow the same focus rule, so paging with them keeps the focus in the
    // page box and leaves its typed number alone.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A sunken panel with its caption above its controls.
QFrame* painelComTitulo(QWidget* parent, QLabel*& caption, const QString& text) {
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    // criaPainelDePaginas casts this layout back to QVBoxLayout to append its row of controls, so
    // the panel's layout must stay a vertical box.
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->setSpacing(2);
    // The caption label goes back to the caller through the reference, so the window keeps it as
    // one of its members.
    caption = new QLabel(text, panel);
    caption->setAlignment(Qt::AlignCenter);
    layout->addWidget(caption);
    return panel;
}

// The zoom choices, compared with the combo box's text in this order.
struct OpcaoDeZoom {
    QString item;
    Viewer::ZoomSetting setting;
    int percentage;  // for ZoomSetting::Percentage
};

const std::vector<OpcaoDeZoom>& opcoesDeZoom() {
    using Z = Viewer::ZoomSetting;
    // The list is built once, on first call, and shared by the combo box filling, the change
    // handler and the zoom-step handler. Combo box indices 0 to 8 match these positions, and
    // ppViewer1ZoomStep counts them as the fixed items. "Tamanho Normal" and "100%" both mean 100
    // percent, but only the second reads as a percentage.
    static const std::vector<OpcaoDeZoom> choices = {
        {QStringLiteral("Largura da Página"), Z::PageWidth, 0},
        {QStringLiteral("Página Inteira"), Z::WholePage, 0},
        {QStringLiteral("Tamanho Normal"), Z::Percentage, 100},
        {QStringLiteral("10%"), Z::Percentage, 10},
        {QStringLiteral("25%"), Z::Percentage, 25},
        {QStringLiteral("50%"), Z::Percentage, 50},
        {QStringLiteral("75%"), Z::Percentage, 75},
        {QStringLiteral("100%"), Z::Percentage, 100},
        {QStringLiteral("150%"), Z::Percentage, 150},
    };
    return choices;
}

}  // namespace

TF_Preview::TF_Preview(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Visualização"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(800, 600);  // the restored size; the window opens maximized

    // From top to bottom the window is the toolbar, the viewer and the status panel, with no
    // margins so the viewer reaches the edges.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    criaBarra();
    layout->addWidget(ToolBar1);
    ppViewer1 = new Viewer(this);
    ppViewer1->setFrameShape(QFrame::NoFrame);
    // The stretch factor of 1 gives the viewer all the spare height, while the toolbar and the
    // status panel keep their natural heights.
    layout->addWidget(ppViewer1, 1);
    criaPainelDeSituacao();
    layout->addWidget(Panel1);
    criaMenuDeContexto();
    // The handlers are bound last because ligaTratadores reaches every widget and action created
    // by the builders above.
    ligaTratadores();
}

TF_Preview::~TF_Preview() = default;

void TF_Preview::criaBarra() {
    ToolBar1 = new QFrame(this);
    ToolBar1->setFrameShape(QFrame::StyledPanel);
    ToolBar1->setFrameShadow(QFrame::Plain);
    auto* layout = new QHBoxLayout(ToolBar1);
    layout->setContentsMargins(4, 2, 4, 2);
    B_Sair = botaoDaBarraComLegenda(ToolBar1, QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                                    QStyle::SP_DialogCloseButton);
    B_Imprime = botaoDaBarraComLegenda(ToolBar1, QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"),
                                       QStyle::SP_FileDialogDetailedView);
    ToolButton7 = new QFrame(ToolBar1);
    ToolButton7->setFrameShape(QFrame::VLine);
    ToolButton7->setFrameShadow(QFrame::Sunken);
    layout->addWidget(B_Sair);
    layout->addWidget(B_Imprime);
    layout->addWidget(ToolButton7);
    // The paging panel must be built before the zoom panel, because criaPainelDeZoom sets a tab
    // order that starts at NumEdit1.
    layout->addWidget(criaPainelDePaginas());
    layout->addWidget(criaPainelDeZoom());
    layout->addWidget(criaPainelDeProcura());
    layout->addStretch(1);
}

QFrame* TF_Preview::criaPainelDePaginas() {
    Panel2 = painelComTitulo(ToolBar1, Label2, QStringLiteral("Paginação"));
    auto* row = new QHBoxLayout;
    row->setSpacing(1);
    SpeedButton3 = botaoDeGlifo(Panel2, QStringLiteral("Primeira página"), QStyle::SP_MediaSkipBackward);
    SpeedButton4 = botaoDeGlifo(Panel2, QStringLiteral("Página anterior"), QStyle::SP_MediaSeekBackward);
    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setAlignment(Qt::AlignHCenter);
    // The box holds a page number: no decimals, starting at 1. ppViewer1PageChange keeps it in
    // step with the viewer's current page.
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setValue(1);
    QFont font = NumEdit1->font();
    font.setBold(true);
    font.setPointSize(10);
    NumEdit1->setFont(font);
    NumEdit1->setFixedWidth(70);
    SpeedButton5 = botaoDeGlifo(Panel2, QStringLiteral("Próxima página"), QStyle::SP_MediaSeekForward);
    SpeedButton6 = botaoDeGlifo(Panel2, QStringLiteral("Última página"), QStyle::SP_MediaSkipForward);
    for (QWidget* control :
         {static_cast<QWidget*>(SpeedButton3), static_cast<QWidget*>(SpeedButton4), static_cast<QWidget*>(NumEdit1),
          static_cast<QWidget*>(SpeedButton5), static_cast<QWidget*>(SpeedButton6)})
        row->addWidget(control);
    // This static_cast relies on painelComTitulo having created a QVBoxLayout.
    static_cast<QVBoxLayout*>(Panel2->layout())->addLayout(row);
    return Panel2;
}

QFrame* TF_Preview::criaPainelDeZoom() {
    Panel3 = painelComTitulo(ToolBar1, Label3, QStringLiteral("Zoom"));
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    AdrockComboBox1->setEditable(false);
    // Items are added in opcoesDeZoom order, so combo index i is choice i.
    for (const OpcaoDeZoom& choice : opcoesDeZoom()) AdrockComboBox1->addItem(choice.item);
    Panel3->layout()->addWidget(AdrockComboBox1);
    // The page box comes first in focus order: it takes the focus as the window opens.
    setTabOrder(NumEdit1, AdrockComboBox1);
    return Panel3;
}

QFrame* TF_Preview::criaPainelDeProcura() {
    PanelProcura = painelComTitulo(ToolBar1, LabelProcura, QStringLiteral("Procurar"));
    EdtProcura = new QLineEdit(PanelProcura);
    EdtProcura->setToolTip(
        QStringLiteral("Texto a procurar: Enter ou F3 vai à próxima ocorrência, Shift+F3 à "
                       "anterior, Esc fecha"));
    EdtProcura->setMinimumWidth(160);
    EdtProcura->setClearButtonEnabled(true);
    // The filter lets eventFilter catch Esc in this box before the window's Esc shortcut does.
    EdtProcura->installEventFilter(this);
    PanelProcura->layout()->addWidget(EdtProcura);
    // The search panel stays hidden until Procurar1Click, or F3 with nothing to look for, shows
    // it.
    PanelProcura->hide();
    return PanelProcura;
}

void TF_Preview::criaPainelDeSituacao() {
    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(Panel1);
    layout->setContentsMargins(6, 2, 6, 2);
    // The placeholder text stays until the viewer first signals statusChanged.
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    QFont font = L_Status->font();
    font.setBold(true);
    L_Status->setFont(font);
    QPalette palette = L_Status->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    L_Status->setPalette(palette);
    layout->addWidget(L_Status);
}

void TF_Preview::criaMenuDeContexto() {
    PopupMenu1 = new QMenu(this);
    Imprime1 = PopupMenu1->addAction(QStringLiteral("Imprime"));
    Imprime1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    N1 = PopupMenu1->addSeparator();
    Irparapgina1 = PopupMenu1->addAction(QStringLiteral("Ir para página ..."));
    Irparapgina1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = PopupMenu1->addAction(QStringLiteral("Zoom"));
    Zoom1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    N3 = PopupMenu1->addSeparator();
    Sair1 = PopupMenu1->addAction(QStringLiteral("Sair"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    // These actions are not on the context menu. They are reachable only through their shortcuts,
    // once they have been added to the dialog below.
    auto atalho = [this](const QString& text, QList<QKeySequence> keys) {
        auto* action = new QAction(text, this);
        action->setShortcuts(keys);
        return action;
    };
    Procurar1 = atalho(QStringLiteral("Procurar"), {QKeySequence(Qt::CTRL | Qt::Key_F)});
    ProximaOcorrencia1 = atalho(QStringLiteral("Próxima ocorrência"), {QKeySequence(Qt::Key_F3)});
    OcorrenciaAnterior1 = atalho(QStringLiteral("Ocorrência anterior"), {QKeySequence(Qt::SHIFT | Qt::Key_F3)});
    AumentaZoom1 = atalho(QStringLiteral("Aumentar o zoom"),
                          {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    DiminuiZoom1 = atalho(QStringLiteral("Diminuir o zoom"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    // The shortcuts work wherever the focus is in the window.
    for (QAction* item : {Imprime1, Irparapgina1, Zoom1, Sair1, Procurar1, ProximaOcorrencia1, OcorrenciaAnterior1,
                          AumentaZoom1, DiminuiZoom1}) {
        item->setShortcutContext(Qt::WindowShortcut);
        // A shortcut only fires for an action added to a widget, which is why each action, menu
        // item or not, is added to the dialog.
        addAction(item);
    }
}

void TF_Preview::ligaTratadores() {
    connectClick(B_Sair, this, [this] { B_SairClick(B_Sair); });
    connectClick(B_Imprime, this, [this] { B_ImprimeClick(B_Imprime); });
    connectClick(SpeedButton3, this, [this] { SpeedButton3Click(SpeedButton3); });
    connectClick(SpeedButton4, this, [this] { SpeedButton4Click(SpeedButton4); });
    connectClick(SpeedButton5, this, [this] { SpeedButton5Click(SpeedButton5); });
    connectClick(SpeedButton6, this, [this] { SpeedButton6Click(SpeedButton6); });
    connectClick(Imprime1, this, [this] { Imprime1Click(Imprime1); });
    connectClick(Irparapgina1, this, [this] { Irparapgina1Click(Irparapgina1); });
    connectClick(Zoom1, this, [this] { Zoom1Click(Zoom1); });
    connectClick(Sair1, this, [this] { Sair1Click(Sair1); });
    connectClick(Procurar1, this, [this] { Procurar1Click(Procurar1); });
    connectClick(ProximaOcorrencia1, this, [this] { ProximaOcorrencia1Click(ProximaOcorrencia1); });
    connectClick(OcorrenciaAnterior1, this, [this] { OcorrenciaAnterior1Click(OcorrenciaAnterior1); });
    connectClick(AumentaZoom1, this, [this] { AumentaZoom1Click(AumentaZoom1); });
    connectClick(DiminuiZoom1, this, [this] { DiminuiZoom1Click(DiminuiZoom1); });
    // Enter in the search box searches forward, the same as F3.
    connectGuarded(EdtProcura, &QLineEdit::returnPressed, this, [this] { ProximaOcorrencia1Click(EdtProcura); });
    connectGuarded(ppViewer1, &Viewer::zoomStepped, this, [this] { ppViewer1ZoomStep(ppViewer1); });

    // OnEnter and OnExit run through rodaTratador, so the exception NumEdit1Exit throws for an
    // invalid page goes to the application's handler dispatch. The sender reference captured by
    // [&] is used only while the call runs.
    NumEdit1->OnEnter = [this](TNumEdit* sender) { rodaTratador([&] { NumEdit1Enter(sender); }); };
    NumEdit1->OnExit = [this](TNumEdit* sender) { rodaTratador([&] { NumEdit1Exit(sender); }); };
    // With this filter, every key reaches eventFilter before TNumEdit's own keyPressEvent.
    NumEdit1->installEventFilter(this);
    // QComboBox::activated fires only on a user choice. The setCurrentIndex calls in FormShow and
    // ppViewer1ZoomStep therefore never re-enter this handler.
    connectGuarded(AdrockComboBox1, &QComboBox::activated, this, [this] { AdrockComboBox1Change(AdrockComboBox1); });
    connectGuarded(ppViewer1, &Viewer::pageChanged, this, [this] { ppViewer1PageChange(ppViewer1); });
    connectGuarded(ppViewer1, &Viewer::statusChanged, this, [this] { ppViewer1StatusChange(ppViewer1); });
}

// ---- window events ---------------------------------------------------------------

void TF_Preview::Execute(alvor::report::Report& Report) {
    ppViewer1->setReport(&Report);
    // The guard detaches the report from the viewer when Execute leaves, whether exec returns or
    // throws, so the viewer never keeps a pointer to the caller's report.
    struct Detach {
        Viewer* viewer;
        ~Detach() { viewer->setReport(nullptr); }
    } detach{ppViewer1};
    setWindowState(windowState() | Qt::WindowMaximized);
    // exec blocks until the dialog closes; B_SairClick and Sair1 both end it through close.
    exec();
}

void TF_Preview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;  // restored from minimized: not a new showing
    rodaTratador([&] { FormShow(this); });
    activateWindow();  // the page box's focus entry generates the report
}

void TF_Preview::hideEvent(QHideEvent* event) {
    // A window closed while its report is still being generated stops it
    // (minimizing is a spontaneous hide and lets it go on).
    if (!event->spontaneous()) ppViewer1->cancelGeneration();
    QDialog::hideEvent(event);
}

// The menu pops up at the mouse position and blocks until an item is chosen or it is dismissed.
void TF_Preview::contextMenuEvent(QContextMenuEvent* event) { PopupMenu1->exec(event->globalPos()); }

bool TF_Preview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == NumEdit1 && event->type() == QEvent::KeyPress) {
        // key is a local copy. NumEdit1KeyDown receives it by reference and may set it to zero.
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        int key = keyEvent->key();
        rodaTratador([&] { NumEdit1KeyDown(NumEdit1, key, keyEvent->modifiers()); });
        // Only a key the handler zeroed, Return or Enter, is swallowed; the arrow and page keys it
        // scrolled with still reach the box. The zero is set before NumEdit1Exit can throw, so an
        // Enter with an invalid page is swallowed too.
        return key == 0;
    }
    // Esc in the search box closes the box, not the window.
    if (watched == EdtProcura && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Accepting the ShortcutOverride makes Qt deliver Esc to the box as a key press instead of
        // firing Sair1's Esc shortcut.
        event->accept();
        // Only the KeyPress closes the box, so one Esc closes it once even though both events
        // arrive.
        if (event->type() == QEvent::KeyPress) rodaTratador([&] { fechaProcura(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- handlers ----------------------------------------------------------------------

void TF_Preview::FormShow(QObject*) {
    // Clearing Executed lets NumEdit1Enter generate the report again for this showing.
    Executed = false;
    // setCurrentIndex does not emit activated, so the viewer's zoom is set directly on the next
    // line.
    AdrockComboBox1->setCurrentIndex(0);
    // Every showing starts at page width, as the zoom box says.
    ppViewer1->setZoomSetting(Viewer::ZoomSetting::PageWidth);
}

void TF_Preview::SpeedButton3Click(QObject*) { ppViewer1->firstPage(); }
void TF_Preview::SpeedButton4Click(QObject*) { ppViewer1->priorPage(); }
void TF_Preview::SpeedButton5Click(QObject*) { ppViewer1->nextPage(); }
void TF_Preview::SpeedButton6Click(QObject*) { ppViewer1->lastPage(); }

void TF_Preview::NumEdit1Enter(QObject*) {
    // The page box takes the focus as the window opens: the report is
    // generated once per showing, right after the window appears.
    if (Executed || ppViewer1->generating()) return;
    // With no report attached nothing is generated, yet Executed is still set, so later entries in
    // the same showing do nothing.
    if (alvor::report::Report* report = ppViewer1->report()) report->printToDevices();
    Executed = true;
}

void TF_Preview::NumEdit1Exit(QObject*) {
    // The box may hold pasted text that is no whole page number.
    const QString number = alvor::data::floatToStr(double(NumEdit1->Value()));
    bool whole = false;
    // For a value of 3, floatToStr gives "3" and toInt gives 3. For 2.5 the text carries a
    // fraction, toInt fails and whole stays false.
    const int pageNo = number.toInt(&whole);
    if (!whole)
        throw std::invalid_argument(
            QStringLiteral("\"%1\" não é um número de página válido. Digite o número inteiro da página.")
                .arg(number)
                .toStdString());
    // This runs on every exit from the box and on Enter, even when the number is already the
    // current page.
    ppViewer1->gotoPage(pageNo);
}

void TF_Preview::rolaNaVertical(int position) { ppViewer1->verticalScrollBar()->setValue(position); }
void TF_Preview::rolaNaHorizontal(int position) { ppViewer1->horizontalScrollBar()->setValue(position); }

void TF_Preview::NumEdit1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift) {
    const QScrollBar* vertical = ppViewer1->verticalScrollBar();
    const QScrollBar* horizontal = ppViewer1->horizontalScrollBar();
    const int top = 0;
    // bottom is the largest scroll position. For example, a vertical range of 2000 with a client
    // height of 600 gives 1400.
    const int bottom = ppViewer1->verticalRange() - ppViewer1->clientHeight();
    const int position = vertical->value();
    const int step = vertical->singleStep();
    // The keypad flag is masked out, so Ctrl with a keypad Home or End still counts as Ctrl alone.
    // Ctrl+Shift does not.
    const bool ctrlAlone = (Shift & ~Qt::KeypadModifier) == Qt::ControlModifier;
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Key = 0;  // handled here: the box would refuse it with a beep
        // Enter goes to the typed page at once while the box keeps the focus.
        NumEdit1Exit(Sender);
        break;
    case Qt::Key_PageUp:
        // At the very top, PageUp moves to the prior page and shows its bottom. Elsewhere it
        // scrolls ten steps: with a step of 20, that is 200 pixels up.
        if (position == top) {
            ppViewer1->priorPage();
            rolaNaVertical(ppViewer1->verticalRange() - ppViewer1->clientHeight());
        } else {
            rolaNaVertical(position - 10 * step);
        }
        break;
    case Qt::Key_PageDown:
        // This is an exact match with bottom: at 1400 in the example above, PageDown goes to the
        // next page and shows its top.
        if (position == bottom) {
            ppViewer1->nextPage();
            rolaNaVertical(top);
        } else {
            rolaNaVertical(position + 10 * step);
        }
        break;
    case Qt::Key_Home:
        if (ctrlAlone) ppViewer1->firstPage();
        else rolaNaVertical(top);
        break;
    case Qt::Key_End:
        if (ctrlAlone) ppViewer1->lastPage();
        else rolaNaVertical(bottom);
        break;
    // QScrollBar::setValue clamps to the bar's range, so Up at position 0 stays at 0 and Down at
    // the bottom stays there.
    case Qt::Key_Up: rolaNaVertical(position - step); break;
    case Qt::Key_Down: rolaNaVertical(position + step); break;
    case Qt::Key_Left: rolaNaHorizontal(horizontal->value() - horizontal->singleStep()); break;
    case Qt::Key_Right: rolaNaHorizontal(horizontal->value() + horizontal->singleStep()); break;
    default: break;
    }
}

void TF_Preview::AdrockComboBox1Change(QObject*) {
    // The choice is matched by its text, not its index, so the extra percentage item added by
    // ppViewer1ZoomStep is handled too.
    const QString chosen = AdrockComboBox1->currentText();
    bool listed = false;
    for (const OpcaoDeZoom& choice : opcoesDeZoom()) {
        if (chosen != choice.item) continue;
        if (choice.setting == Viewer::ZoomSetting::Percentage)
            ppViewer1->setZoomPercentage(choice.percentage);  // the viewer raises 10 to 25
        else ppViewer1->setZoomSetting(choice.setting);
        listed = true;
        break;
    }
    // The percentage a zoom step added to the list.
    if (!listed && chosen.endsWith(u'%')) ppViewer1->setZoomPercentage(chosen.chopped(1).toInt());
    // Focus returns to the page box, and this does not regenerate the report: NumEdit1Enter
    // returns while Executed is set or a generation runs.
    NumEdit1->setFocus();
}

// The zoom list shows the percentage a step reached: its own item when it
// has one, else one item after the fixed ones.
void TF_Preview::ppViewer1ZoomStep(QObject*) {
    // For example, a zoom of 125 shows as "125%".
    const QString shown = QStringLiteral("%1%").arg(ppViewer1->zoomPercentage());
    const int fixed = static_cast<int>(opcoesDeZoom().size());
    int index = -1;
    // "Tamanho Normal" never matches because its text is no percentage; 100 finds "100%" at index
    // 7.
    for (int each = 0; each < fixed; ++each)
        if (AdrockComboBox1->itemText(each) == shown) index = each;
    if (index < 0) {
        // There is only one extra slot. A step to 125 appends it at index 9, and a later 175
        // overwrites that item's text.
        if (AdrockComboBox1->count() == fixed) AdrockComboBox1->addItem(shown);
        else AdrockComboBox1->setItemText(fixed, shown);
        index = fixed;
    }
    // This does not emit activated, so showing the step's zoom never sets the zoom again.
    AdrockComboBox1->setCurrentIndex(index);
}

void TF_Preview::AumentaZoom1Click(QObject*) { ppViewer1->zoomIn(); }
void TF_Preview::DiminuiZoom1Click(QObject*) { ppViewer1->zoomOut(); }

void TF_Preview::Procurar1Click(QObject*) {
    PanelProcura->show();
    EdtProcura->setFocus();
    // Selecting the old text lets a new search term replace it by typing.
    EdtProcura->selectAll();
}

void TF_Preview::ProximaOcorrencia1Click(QObject*) { procura(true); }
void TF_Preview::OcorrenciaAnterior1Click(QObject*) { procura(false); }

// F3 with nothing to look for opens the box.
void TF_Preview::procura(bool forward) {
    // F3, Shift+F3 and Enter in the box all come here. Only with the panel shown and text in the
    // box does a search run; otherwise they just show and select the box.
    if (!PanelProcura->isVisible() || EdtProcura->text().isEmpty()) {
        Procurar1Click(EdtProcura);
        return;
    }
    ppViewer1->find(EdtProcura->text(), forward);
}

void TF_Preview::fechaProcura() {
    PanelProcura->hide();
    // Closing the box also clears the viewer's find state, and the focus returns to the page box
    // so its keys scroll again.
    ppViewer1->clearFind();
    NumEdit1->setFocus();
}

// Each page change reported by the viewer rewrites the number in the box.
void TF_Preview::ppViewer1PageChange(QObject*) { NumEdit1->setValue(ppViewer1->absolutePageNo()); }
void TF_Preview::ppViewer1StatusChange(QObject*) { L_Status->setText(ppViewer1->status()); }

void TF_Preview::B_ImprimeClick(QObject*) { ppViewer1->print(); }
// close hides the dialog non-spontaneously, so hideEvent cancels any generation in progress and
// exec in Execute returns.
void TF_Preview::B_SairClick(QObject*) { close(); }
// The menu item clicks the button, so both go through the button's one connected handler;
// Sair1Click does the same with B_Sair.
void TF_Preview::Imprime1Click(QObject*) { B_Imprime->click(); }
void TF_Preview::Irparapgina1Click(QObject*) { NumEdit1->setFocus(); }
void TF_Preview::Zoom1Click(QObject*) { AdrockComboBox1->setFocus(); }
void TF_Preview::Sair1Click(QObject*) { B_Sair->click(); }
