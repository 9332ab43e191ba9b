// The single-record or working dialog: the root window plus a close button,
// Esc to close (through the context menu's "Sair", which clicks the close
// button, so Esc does whatever the button does) and Enter moving to the next
// control.
//
// The base's creation step runs in its constructor, so it always comes before
// a derived window's own creation steps (which the derived constructor runs);
// FormShow runs on each showing (a derived override calls the base first).
#pragma once

#include "C_Global_Form5.h"

class QAction;
class QMenu;
class QToolButton;

class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);
    ~TF_Single_Form5() override;

    QToolButton* B_Sair = nullptr;
    QMenu* PopupMenu3 = nullptr;
    QAction* Sair1 = nullptr;

    // Event handlers.
    virtual void FormCreate(QObject* Sender);
    virtual void FormShow(QObject* Sender);
    virtual void FormDestroy(QObject* Sender);
    // Key is the character typed ('\r' for Enter); setting it to QChar()
    // consumes the key.
    virtual void FormKeyPress(QObject* Sender, QChar& Key);
    virtual void B_SairClick(QObject* Sender);
    virtual void Sair1Click(QObject* Sender);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
