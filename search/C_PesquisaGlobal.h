// The first-generation search dialog: the caller prepares the query itself
// (its statement unchanged, with a parameter "WordSearch" when searching is
// on) and the dialog fills that parameter from the typed word; a click on a
// column title rewrites the statement's order, ascending then descending.
// It returns one column of the chosen row and keeps all of its values.
#pragma once

#include <vector>

#include "C_PesquisaBase.h"

class QLabel;

class TF_PesquisaGlobal : public TPesquisaForm {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal() override;

    // Set by the caller before Open, with Query's statement.
    int ResultField = 1;      // 1-based column of the value Open returns
    bool WordSearch = false;  // search panel on; the statement then has :WordSearch

    // Shows the list modally. Returns the ResultField-th value of the chosen
    // row, or Null when the dialog did not end with OK.
    alvor::data::Variant Open();
    // The index-th value (1-based) of the row chosen in the last Open that
    // ended with OK; Null for an index outside that row.
    alvor::data::Variant GetResults(int index) const;
    std::vector<alvor::data::Variant> Results;

    QWidget* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;  // "Conteúdo"
    QRadioButton* RadioButton2 = nullptr;  // "Iniciado por"
    QRadioButton* RadioButton3 = nullptr;  // "Finalizado por"
    QLineEdit* Word_Search = nullptr;
    QToolButton* B_Pesquisa = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* Pesquisar2 = nullptr;

    // The value given to :WordSearch: the word upper-cased as the database
    // upper-cases the column (accented letters too), trimmed, and wrapped in
    // the match mode's wildcards.
    QString ValorDaPesquisa() const;

    void FormShow(QObject* Sender) override;
    virtual void B_PesquisaClick(QObject* Sender);
    void Pesquisar1Click(QObject* Sender) override;
    // Runs the search, then puts the focus in the grid.
    virtual void Pesquisar2Click(QObject* Sender);
    void DBGrid1TitleClick(int Column) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void criaPainel();
    void reabreComAPalavra();
};

// Orders `query` by the field `campo` by rewriting its statement: ascending,
// or descending when the statement is ordered by that field ascending. The
// statement's parameters keep their values. When the new statement fails,
// says "Erro no filtro!", reopens the previous one and ends silently.
void OrdenaPeloTitulo(alvor::data::Query& query, const QString& campo);

// The one instance, made at library start-up and freed by LibExit.
extern TF_PesquisaGlobal* F_PesquisaGlobal;
