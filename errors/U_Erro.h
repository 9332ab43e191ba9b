// The module's error window and its exception handler. Translate is the
// application's exception event once DBSync has run:
//   - a message carrying the accounting-posting marker "CTB_ONLINE" has the
//     database record the posting's inconsistencies, lists them (when there
//     are any) and clears them again; the error window is not shown;
//   - any other message is shown as the database's readable translation,
//     the raw message kept as the technical text that "Copiar informações
//     técnicas" puts on the clipboard.
// If the translation itself fails, the window shows the original message and
// the technical text holds both the original and the translation's failure.
// If recording an accounting posting's inconsistencies fails, there is no
// list to show: the window shows the posting's message with the record's
// failure, and the technical text holds both.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <exception>

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);

    // The raw message of the last error shown in the window.
    QString sMensagemTecnica;

    QLabel* Image1 = nullptr;  // background picture
    QLabel* Image2 = nullptr;  // the sign above the message
    QPlainTextEdit* Memo1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Copiarinformaestcnicas1 = nullptr;
    QAction* Fechar1 = nullptr;

    // The application exception event. Sender is not used.
    void Translate(QObject* Sender, const std::exception& E);

    // Event handlers.
    void SpeedButton1Click(QObject* Sender);
    void Copiarinformaestcnicas1Click(QObject* Sender);

    // The lines "Copiar informações técnicas" puts on the clipboard, each
    // followed by a carriage return and line feed.
    QStringList InformacoesTecnicas() const;

    static inline const QString kMarcadorContabilizacao = QStringLiteral("CTB_ONLINE");

protected:
    // Enter closes the window (Fechar1) wherever the focus is.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void criaControles();
    // Shows the window with `exibida` in the memo; `tecnica` is what
    // "Copiar informações técnicas" copies.
    void mostra(const QString& exibida, const QString& tecnica);
    void mostraTraducao(const QString& mensagem);
    void listaInconsistencias();
    // The technical text of a message whose handling failed: the message, an
    // empty line, and `motivo` followed by the failure's message.
    static QString comFalha(const QString& mensagem, const QString& motivo, const std::exception& falha);
};

// The one instance, made at library start-up and freed by LibExit.
extern TF_Erro* F_Erro;
