// TF_Preview: the module's report preview window. A report dialog hands it a
// report whose device is the screen; the window generates the report into
// its page viewer once per showing and gives the user paging, a go-to-page
// box, zoom (also Ctrl+wheel and Ctrl+plus/minus), finding text (Ctrl+F,
// F3, Shift+F3), printing and closing by toolbar, context menu and keyboard.
#pragma once

#include <QDialog>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class TNumEdit;

namespace alvor::report {
class Report;
class Viewer;
}  // namespace alvor::report

class TF_Preview : public QDialog {
    Q_OBJECT

public:
    explicit TF_Preview(QWidget* owner = nullptr);
    ~TF_Preview() override;

    // Attaches `Report` to the viewer and shows the window modally; returns
    // when the user closes it. The caller owns the report and the window and
    // has set the report's device to the screen.
    void Execute(alvor::report::Report& Report);

    // True once the report has been generated during the current showing.
    bool Executed = false;

    // Controls, in the window's layout order.
    QFrame* ToolBar1 = nullptr;
    QToolButton* B_Sair = nullptr;
    QToolButton* B_Imprime = nullptr;
    QFrame* ToolButton7 = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* Label2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    TNumEdit* NumEdit1 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    QToolButton* SpeedButton6 = nullptr;
    QFrame* Panel3 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* AdrockComboBox1 = nullptr;
    QFrame* PanelProcura = nullptr;  // hidden until Ctrl+F
    QLabel* LabelProcura = nullptr;
    QLineEdit* EdtProcura = nullptr;
    alvor::report::Viewer* ppViewer1 = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* L_Status = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Imprime1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Irparapgina1 = nullptr;
    QAction* Zoom1 = nullptr;
    QAction* N3 = nullptr;
    QAction* Sair1 = nullptr;
    // Window shortcuts without a menu entry.
    QAction* Procurar1 = nullptr;            // Ctrl+F
    QAction* ProximaOcorrencia1 = nullptr;   // F3
    QAction* OcorrenciaAnterior1 = nullptr;  // Shift+F3
    QAction* AumentaZoom1 = nullptr;         // Ctrl++ (and Ctrl+=)
    QAction* DiminuiZoom1 = nullptr;         // Ctrl+-

    // Event handlers; each runs inside the application's exception dispatch.
    virtual void FormShow(QObject* Sender);
    virtual void SpeedButton3Click(QObject* Sender);
    virtual void SpeedButton4Click(QObject* Sender);
    virtual void SpeedButton5Click(QObject* Sender);
    virtual void SpeedButton6Click(QObject* Sender);
    virtual void NumEdit1Enter(QObject* Sender);
    virtual void NumEdit1Exit(QObject* Sender);
    // `Key` is a Qt key code; setting it to 0 consumes the key.
    virtual void NumEdit1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    virtual void AdrockComboBox1Change(QObject* Sender);
    virtual void ppViewer1PageChange(QObject* Sender);
    virtual void ppViewer1StatusChange(QObject* Sender);
    virtual void B_ImprimeClick(QObject* Sender);
    virtual void B_SairClick(QObject* Sender);
    virtual void Imprime1Click(QObject* Sender);
    virtual void Irparapgina1Click(QObject* Sender);
    virtual void Zoom1Click(QObject* Sender);
    virtual void Sair1Click(QObject* Sender);
    virtual void Procurar1Click(QObject* Sender);
    virtual void ProximaOcorrencia1Click(QObject* Sender);
    virtual void OcorrenciaAnterior1Click(QObject* Sender);
    virtual void AumentaZoom1Click(QObject* Sender);
    virtual void DiminuiZoom1Click(QObject* Sender);
    virtual void ppViewer1ZoomStep(QObject* Sender);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void criaBarra();
    QFrame* criaPainelDePaginas();
    QFrame* criaPainelDeZoom();
    QFrame* criaPainelDeProcura();
    void procura(bool forward);
    void fechaProcura();
    void criaPainelDeSituacao();
    void criaMenuDeContexto();
    void ligaTratadores();
    void rolaNaVertical(int position);
    void rolaNaHorizontal(int position);
};
