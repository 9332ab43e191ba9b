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

using alvor::report::Viewer;

namespace {

void runHandler(const std::function<void()>& handler) { alvor::forms::Application::instance().runHandler(handler); }

// A flat toolbar button: glyph above its caption, navy bold.
QToolButton* toolbarButton(QWidget* parent, const QString& caption, const QString& hint, QStyle::StandardPixmap glyph) {
    auto* button = new QToolButton(parent);
    button->setText(caption);
    button->setToolTip(hint);
    button->setIcon(parent->style()->standardIcon(glyph));
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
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
QToolButton* glyphButton(QWidget* parent, const QString& hint, QStyle::StandardPixmap glyph) {
    auto* button = new QToolButton(parent);
    button->setToolTip(hint);
    button->setIcon(parent->style()->standardIcon(glyph));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A sunken panel with its caption above its controls.
QFrame* captionedPanel(QWidget* parent, QLabel*& caption, const QString& text) {
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->setSpacing(2);
    caption = new QLabel(text, panel);
    caption->setAlignment(Qt::AlignCenter);
    layout->addWidget(caption);
    return panel;
}

// The zoom choices, compared with the combo box's text in this order.
struct ZoomChoice {
    QString item;
    Viewer::ZoomSetting setting;
    int percentage;  // for ZoomSetting::Percentage
};

const std::vector<ZoomChoice>& zoomChoices() {
    using Z = Viewer::ZoomSetting;
    static const std::vector<ZoomChoice> choices = {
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

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    createToolBar();
    layout->addWidget(ToolBar1);
    ppViewer1 = new Viewer(this);
    ppViewer1->setFrameShape(QFrame::NoFrame);
    layout->addWidget(ppViewer1, 1);
    createStatusPanel();
    layout->addWidget(Panel1);
    createPopupMenu();
    bindHandlers();
}

TF_Preview::~TF_Preview() = default;

void TF_Preview::createToolBar() {
    ToolBar1 = new QFrame(this);
    ToolBar1->setFrameShape(QFrame::StyledPanel);
    ToolBar1->setFrameShadow(QFrame::Plain);
    auto* layout = new QHBoxLayout(ToolBar1);
    layout->setContentsMargins(4, 2, 4, 2);
    B_Sair = toolbarButton(ToolBar1, QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                           QStyle::SP_DialogCloseButton);
    B_Imprime = toolbarButton(ToolBar1, QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"),
                              QStyle::SP_FileDialogDetailedView);
    ToolButton7 = new QFrame(ToolBar1);
    ToolButton7->setFrameShape(QFrame::VLine);
    ToolButton7->setFrameShadow(QFrame::Sunken);
    layout->addWidget(B_Sair);
    layout->addWidget(B_Imprime);
    layout->addWidget(ToolButton7);
    layout->addWidget(createPagingPanel());
    layout->addWidget(createZoomPanel());
    layout->addStretch(1);
}

QFrame* TF_Preview::createPagingPanel() {
    Panel2 = captionedPanel(ToolBar1, Label2, QStringLiteral("Paginação"));
    auto* row = new QHBoxLayout;
    row->setSpacing(1);
    SpeedButton3 = glyphButton(Panel2, QStringLiteral("Primeira página"), QStyle::SP_MediaSkipBackward);
    SpeedButton4 = glyphButton(Panel2, QStringLiteral("Página anterior"), QStyle::SP_MediaSeekBackward);
    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setAlignment(Qt::AlignHCenter);
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setValue(1);
    QFont font = NumEdit1->font();
    font.setBold(true);
    font.setPointSize(10);
    NumEdit1->setFont(font);
    NumEdit1->setFixedWidth(70);
    SpeedButton5 = glyphButton(Panel2, QStringLiteral("Próxima página"), QStyle::SP_MediaSeekForward);
    SpeedButton6 = glyphButton(Panel2, QStringLiteral("Última página"), QStyle::SP_MediaSkipForward);
    for (QWidget* control :
         {static_cast<QWidget*>(SpeedButton3), static_cast<QWidget*>(SpeedButton4), static_cast<QWidget*>(NumEdit1),
          static_cast<QWidget*>(SpeedButton5), static_cast<QWidget*>(SpeedButton6)})
        row->addWidget(control);
    static_cast<QVBoxLayout*>(Panel2->layout())->addLayout(row);
    return Panel2;
}

QFrame* TF_Preview::createZoomPanel() {
    Panel3 = captionedPanel(ToolBar1, Label3, QStringLiteral("Zoom"));
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    AdrockComboBox1->setEditable(false);
    for (const ZoomChoice& choice : zoomChoices()) AdrockComboBox1->addItem(choice.item);
    Panel3->layout()->addWidget(AdrockComboBox1);
    // The page box comes first in focus order: it takes the focus as the window opens.
    setTabOrder(NumEdit1, AdrockComboBox1);
    return Panel3;
}

void TF_Preview::createStatusPanel() {
    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(Panel1);
    layout->setContentsMargins(6, 2, 6, 2);
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    QFont font = L_Status->font();
    font.setBold(true);
    L_Status->setFont(font);
    QPalette palette = L_Status->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    L_Status->setPalette(palette);
    layout->addWidget(L_Status);
}

void TF_Preview::createPopupMenu() {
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
    // The shortcuts work wherever the focus is in the window.
    for (QAction* item : {Imprime1, Irparapgina1, Zoom1, Sair1}) {
        item->setShortcutContext(Qt::WindowShortcut);
        addAction(item);
    }
}

void TF_Preview::bindHandlers() {
    auto bindClick = [this](QToolButton* button, void (TF_Preview::*handler)(QObject*)) {
        connect(button, &QToolButton::clicked, this,
                [this, button, handler] { runHandler([&] { (this->*handler)(button); }); });
    };
    bindClick(B_Sair, &TF_Preview::B_SairClick);
    bindClick(B_Imprime, &TF_Preview::B_ImprimeClick);
    bindClick(SpeedButton3, &TF_Preview::SpeedButton3Click);
    bindClick(SpeedButton4, &TF_Preview::SpeedButton4Click);
    bindClick(SpeedButton5, &TF_Preview::SpeedButton5Click);
    bindClick(SpeedButton6, &TF_Preview::SpeedButton6Click);

    auto bindItem = [this](QAction* item, void (TF_Preview::*handler)(QObject*)) {
        connect(item, &QAction::triggered, this,
                [this, item, handler] { runHandler([&] { (this->*handler)(item); }); });
    };
    bindItem(Imprime1, &TF_Preview::Imprime1Click);
    bindItem(Irparapgina1, &TF_Preview::Irparapgina1Click);
    bindItem(Zoom1, &TF_Preview::Zoom1Click);
    bindItem(Sair1, &TF_Preview::Sair1Click);

    NumEdit1->OnEnter = [this](TNumEdit* sender) { runHandler([&] { NumEdit1Enter(sender); }); };
    NumEdit1->OnExit = [this](TNumEdit* sender) { runHandler([&] { NumEdit1Exit(sender); }); };
    NumEdit1->installEventFilter(this);
    connect(AdrockComboBox1, &QComboBox::activated, this,
            [this] { runHandler([&] { AdrockComboBox1Change(AdrockComboBox1); }); });
    connect(ppViewer1, &Viewer::pageChanged, this, [this] { runHandler([&] { ppViewer1PageChange(ppViewer1); }); });
    connect(ppViewer1, &Viewer::statusChanged, this, [this] { runHandler([&] { ppViewer1StatusChange(ppViewer1); }); });
}

// ---- window events ---------------------------------------------------------------

void TF_Preview::Execute(alvor::report::Report& Report) {
    ppViewer1->setReport(&Report);
    struct Detach {
        Viewer* viewer;
        ~Detach() { viewer->setReport(nullptr); }
    } detach{ppViewer1};
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

void TF_Preview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;  // restored from minimized: not a new showing
    runHandler([&] { FormShow(this); });
    activateWindow();  // the page box's focus entry generates the report
}

void TF_Preview::hideEvent(QHideEvent* event) {
    // A window closed while its report is still being generated stops it
    // (minimizing is a spontaneous hide and lets it go on).
    if (!event->spontaneous()) ppViewer1->cancelGeneration();
    QDialog::hideEvent(event);
}

void TF_Preview::contextMenuEvent(QContextMenuEvent* event) { PopupMenu1->exec(event->globalPos()); }

bool TF_Preview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == NumEdit1 && event->type() == QEvent::KeyPress) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        int key = keyEvent->key();
        runHandler([&] { NumEdit1KeyDown(NumEdit1, key, keyEvent->modifiers()); });
        return key == 0;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- handlers ----------------------------------------------------------------------

void TF_Preview::FormShow(QObject*) {
    Executed = false;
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
    if (alvor::report::Report* report = ppViewer1->report()) report->printToDevices();
    Executed = true;
}

void TF_Preview::NumEdit1Exit(QObject*) {
    // The box may hold pasted text that is no whole page number.
    const QString number = alvor::data::floatToStr(double(NumEdit1->Value()));
    bool whole = false;
    const int pageNo = number.toInt(&whole);
    if (!whole)
        throw std::invalid_argument(
            QStringLiteral("\"%1\" não é um número de página válido. Digite o número inteiro da página.")
                .arg(number)
                .toStdString());
    ppViewer1->gotoPage(pageNo);
}

void TF_Preview::scrollVertically(int position) { ppViewer1->verticalScrollBar()->setValue(position); }
void TF_Preview::scrollHorizontally(int position) { ppViewer1->horizontalScrollBar()->setValue(position); }

void TF_Preview::NumEdit1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift) {
    const QScrollBar* vertical = ppViewer1->verticalScrollBar();
    const QScrollBar* horizontal = ppViewer1->horizontalScrollBar();
    const int top = 0;
    const int bottom = ppViewer1->verticalRange() - ppViewer1->clientHeight();
    const int position = vertical->value();
    const int step = vertical->singleStep();
    const bool ctrlAlone = (Shift & ~Qt::KeypadModifier) == Qt::ControlModifier;
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Key = 0;  // handled here: the box would refuse it with a beep
        NumEdit1Exit(Sender);
        break;
    case Qt::Key_PageUp:
        if (position == top) {
            ppViewer1->priorPage();
            scrollVertically(ppViewer1->verticalRange() - ppViewer1->clientHeight());
        } else {
            scrollVertically(position - 10 * step);
        }
        break;
    case Qt::Key_PageDown:
        if (position == bottom) {
            ppViewer1->nextPage();
            scrollVertically(top);
        } else {
            scrollVertically(position + 10 * step);
        }
        break;
    case Qt::Key_Home:
        if (ctrlAlone) ppViewer1->firstPage();
        else scrollVertically(top);
        break;
    case Qt::Key_End:
        if (ctrlAlone) ppViewer1->lastPage();
        else scrollVertically(bottom);
        break;
    case Qt::Key_Up: scrollVertically(position - step); break;
    case Qt::Key_Down: scrollVertically(position + step); break;
    case Qt::Key_Left: scrollHorizontally(horizontal->value() - horizontal->singleStep()); break;
    case Qt::Key_Right: scrollHorizontally(horizontal->value() + horizontal->singleStep()); break;
    default: break;
    }
}

void TF_Preview::AdrockComboBox1Change(QObject*) {
    const QString chosen = AdrockComboBox1->currentText();
    for (const ZoomChoice& choice : zoomChoices()) {
        if (chosen != choice.item) continue;
        if (choice.setting == Viewer::ZoomSetting::Percentage)
            ppViewer1->setZoomPercentage(choice.percentage);  // the viewer raises 10 to 25
        else ppViewer1->setZoomSetting(choice.setting);
        break;
    }
    NumEdit1->setFocus();
}

void TF_Preview::ppViewer1PageChange(QObject*) { NumEdit1->setValue(ppViewer1->absolutePageNo()); }
void TF_Preview::ppViewer1StatusChange(QObject*) { L_Status->setText(ppViewer1->status()); }

void TF_Preview::B_ImprimeClick(QObject*) { ppViewer1->print(); }
void TF_Preview::B_SairClick(QObject*) { close(); }
void TF_Preview::Imprime1Click(QObject*) { B_Imprime->click(); }
void TF_Preview::Irparapgina1Click(QObject*) { NumEdit1->setFocus(); }
void TF_Preview::Zoom1Click(QObject*) { AdrockComboBox1->setFocus(); }
void TF_Preview::Sair1Click(QObject*) { B_Sair->click(); }
