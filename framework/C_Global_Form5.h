// The root of the module's plain dialog windows: a white toolbar band across
// the top and, below it, the client area where a derived window lays out its
// controls. Single fixed border, centred on the screen on its first showing.
#pragma once

#include <QDialog>

class QFrame;

class TF_Global_Form5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);

    // Controls, named as the window definition names them.
    QFrame* Panel_ToolBar = nullptr;
    QFrame* Panel_TopToolBar = nullptr;
    QFrame* ToolBar1 = nullptr;
    QFrame* Panel_Separator_1 = nullptr;
    QFrame* Bevel_Panel = nullptr;
    QWidget* Panel_Client = nullptr;  // where a derived window lays out its controls

protected:
    // A sizeable window lets its layout follow the size the user gives it.
    void setSizeable(bool sizeable);
    void showEvent(QShowEvent* event) override;

private:
    bool centralizada_ = false;
};
