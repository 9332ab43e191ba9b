// The consult (list) window: the single dialog plus locate, details, print
// and chart buttons, the printer settings derived windows print with, and
// re-sorting of a list by a click on a grid column title.
#pragma once

#include <memory>

#include "C_Form5.h"
#include "DBGrid.h"

class QFrame;
class QPrinter;

class TF_Consult_Form5 : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget* parent = nullptr);
    ~TF_Consult_Form5() override;

    QFrame* ToolButton1 = nullptr;  // divider after B_Sair
    QToolButton* B_Localiza = nullptr;
    QToolButton* b_detalhe = nullptr;  // no action in the base
    QToolButton* b_imprime = nullptr;  // no action in the base
    QToolButton* b_grafico = nullptr;  // hidden, no action in the base
    std::unique_ptr<QPrinter> PrintDialog1;

    // Takes the focus away from the focused control, so that the value being
    // edited is committed. Derived windows override it and call it first.
    virtual void B_LocalizaClick(QObject* Sender);

    // Re-sorts the clicked grid's query by the clicked column, ascending, and
    // opens it again (bind it to a grid with TDBGrid::OnTitleClick). The
    // query's statement keeps the marker lines of its WHERE and ORDER BY
    // regions. A failing open leaves the query closed with the new statement
    // and raises; the screen cursor is restored on every path.
    void CliqueTitulo(const TColumn& Column);
};
