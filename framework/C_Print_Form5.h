// The base window of the module's report dialogs: a white toolbar with the
// standard buttons (captions in Portuguese, Spanish and English), the guard
// that runs a report action once at a time, Enter moving to the next control,
// the printer setup dialog and a preview of a report. A derived dialog puts
// its filter controls into Panel_Client and supplies the report actions by
// overriding B_VisualizaClick (and B_ImprimeClick, or binding both buttons to
// its B_VisualizaClick through the window definition it passes in).
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <map>
#include <memory>

class QFrame;
class QKeyEvent;
class QPrinter;
class QToolButton;
class QWidget;

namespace alvor::data {
class Query;
}
namespace alvor::forms {
class TranslationComponent;
}
namespace alvor::report {
class Report;
}

// A click action: the handler and the object that raised the event.
using TNotifyEvent = std::function<void(QObject* Sender)>;

class TF_Print_Form5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Print_Form5(QWidget* parent = nullptr);
    ~TF_Print_Form5() override;

    // Controls, named as the window definition names them.
    QFrame* Panel_ToolBar = nullptr;
    QFrame* Panel_TopToolBar = nullptr;
    QWidget* ToolBar1 = nullptr;
    QToolButton* B_Visualiza = nullptr;
    QToolButton* B_Imprime = nullptr;
    QToolButton* B_Exportar = nullptr;  // hidden; a derived dialog may show it and give it an action
    QToolButton* B_Envia = nullptr;     // hidden, likewise
    QToolButton* B_Sair = nullptr;
    QFrame* ToolButton1 = nullptr;  // divider after B_Sair
    QFrame* Bevel_Panel = nullptr;
    QWidget* Panel_Client = nullptr;         // where a derived dialog lays out its filters
    std::unique_ptr<QPrinter> PrintDialog1;  // the settings the printer setup dialog edits
    alvor::forms::TranslationComponent* siLang_F_Print_Form5 = nullptr;

    // True exactly while a report action started from B_Visualiza or
    // B_Imprime is running.
    bool BotaoClicado = false;
    // The click actions the window definition bound to the two report
    // buttons, kept by FormCreate when it put the guard in front of them.
    TNotifyEvent EventoVisualizaFilho;
    TNotifyEvent EventoImprimeFilho;

    // The click action of a button, run inside the application's exception
    // dispatch when the button is clicked.
    void setOnClick(QToolButton* button, TNotifyEvent action);
    TNotifyEvent onClick(QToolButton* button) const;

    // Event handlers.
    void FormCreate(QObject* Sender);
    virtual void FormShow(QObject* Sender);
    // Key is the character typed; setting it to QChar() consumes the key.
    virtual void FormKeyPress(QObject* Sender, QChar& Key);
    virtual void B_VisualizaClick(QObject* Sender);
    virtual void B_ImprimeClick(QObject* Sender);
    virtual void B_SairClick(QObject* Sender);
    virtual void ToolButton6Click(QObject* Sender);
    virtual void B_ConfiguraClick(QObject* Sender);

    // The guarded report actions bound to B_Visualiza and B_Imprime.
    void DisparaVisualiza(QObject* Sender);
    void DisparaImprime(QObject* Sender);

    // Shows the window modally; see setVisible for what opening it runs.
    int exec() override;

    // Shows `Report` (whose device is already the screen) in a new preview
    // window owned by the application, released on every path.
    void Preview(QObject* Sender, alvor::report::Report& Report);

    // Export of a report's data or layout (C_Print_Form5_exportar.cpp).
    // The workbook of the query's first NumeroTotalColunas fields (all when
    // 0), each value typed by reading its text, as the spreadsheet program
    // writes it; asks before replacing a file; errors reach the exception
    // handler.
    void exportar_excel(alvor::data::Query& Q_Registro, const QString& caminho, int NumeroTotalColunas);
    // The workbook of the query's rows, typed by field type, replacing a file
    // without asking; offers to open it. Any failure ends in one message.
    void exportar_excel2(alvor::data::Query& Q_Registro, const QString& caminho);
    // The report printed into a PDF file; asks before replacing a file;
    // errors reach the exception handler. The report keeps the PDF device.
    void exportar_pdf(alvor::report::Report& ppRelatorio, const QString& caminho);
    // The export dialog (TF_RelatorioExportar) on the query and the report,
    // shown modally and released when it closes.
    void exportar_relatorio(alvor::data::Query* Q_Registro, alvor::report::Report* ppRelatorio, int NumeroTotalColunas);
    // Opens a workbook in the desktop's application for it, else in the office
    // suite's spreadsheet program; warns when neither starts.
    void AbrirPlanilha(const QString& caminho);

protected:
    // What the window definition of a derived dialog binds: the click
    // handlers of the two report buttons (called virtually, so a derived
    // override is the one that runs) and, when the dialog has a caption of
    // its own, that caption, which the base's translations then leave alone.
    struct DefinicaoJanela {
        void (TF_Print_Form5::*visualiza)(QObject*) = &TF_Print_Form5::B_VisualizaClick;
        void (TF_Print_Form5::*imprime)(QObject*) = &TF_Print_Form5::B_ImprimeClick;
        QString titulo;
    };
    TF_Print_Form5(QWidget* parent, const DefinicaoJanela& definicao);

    // Opening (show or exec) runs FormShow before the window appears; when
    // it fails (its error already shown) the window stays closed and exec
    // returns Rejected. Restoring a minimised window is no opening.
    void setVisible(bool visible) override;
    void showEvent(QShowEvent* event) override;
    // Esc does not close a report dialog: what the user typed stays.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void criaControles();
    void criaTraducoes(bool traduzTitulo);
    void ligaDefinicao(const DefinicaoJanela& definicao);
    void dispara(QObject* Sender, const TNotifyEvent& evento);

    bool abre();  // runs FormShow; false when it failed

    std::map<QToolButton*, TNotifyEvent> acoes_;
    bool centralizada_ = false;
    bool presetsFeitos_ = false;  // exec ran FormShow before showing
};
