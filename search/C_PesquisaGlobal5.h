// The global search dialog of the report dialogs: a pick list over the result
// of any SELECT statement, with a word search on one result column and ordering
// by a click on a column title. It returns one column of the row the user
// picks, or Null. One instance (F_PesquisaGlobal5) serves every call.
#pragma once

#include "C_PesquisaBase.h"

class TF_PesquisaGlobal5 : public TPesquisaPorColuna {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5() override;

    // Shows the pick list modally over `SQL` (a SELECT without semicolon).
    // ResultField, DefaultField (1-based over every output column, ROWID
    // included) and DefaultOperator (1-based in ComboBox2) as the callers
    // know them; OrderField, when not blank, gives the first ordering.
    // Returns the ResultField-th value of the chosen row, or Null when the
    // dialog did not end with OK. A database error opening SQL propagates.
    alvor::data::Variant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                              const QString& OrderField);

    void FormShow(QObject* Sender) override;
    virtual void B_LocalizaClick(QObject* Sender);

protected:
    void executaBusca(QObject* Sender) override { B_LocalizaClick(Sender); }
    // A ROWID column is carried as a hidden key.
    bool colunaOculta(const QString& campo) const override;
};

// The one instance, made at library start-up and freed by LibExit.
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
