// The second-generation search dialog: a pick list over the result of any
// SELECT statement with a word search on one result column, its own operator
// order ("Contendo" first) and a search that always leaves the list open for
// the user to choose from. No ROWID handling and no initial order.
#pragma once

#include "C_PesquisaBase.h"

class TF_PesquisaGlobal2 : public TPesquisaPorColuna {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal2() override;

    // Shows the pick list modally over `SQL`. ResultField and DefaultField
    // are 1-based over the output columns, DefaultOperator 1-based in this
    // dialog's operator list (1 = "Contendo"). Returns the ResultField-th
    // value of the chosen row, or Null when the dialog did not end with OK.
    // A database error opening SQL propagates.
    alvor::data::Variant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                              pgStyle Style);

    void FormShow(QObject* Sender) override;
    virtual void B_PesquisaClick(QObject* Sender);

protected:
    void executaBusca(QObject* Sender) override { B_PesquisaClick(Sender); }
    // Enter in the grid chooses the row.
    bool DBGrid1KeyDown(QObject* Sender, int Key, Qt::KeyboardModifiers Shift) override;
};

// The one instance, made at library start-up and freed by LibExit.
extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
