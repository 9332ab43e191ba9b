// What the module's search dialogs have in common: the query on "Data_Base"
// and its grid, the toolbar with OK and Cancel, the context menu with its
// keys (Enter OK, Esc Cancel, F3 search), the SQL texts they write (literals,
// identifiers, the marker lines) and, for the dialogs that search one result
// column, the column/operator/word panel with its case modes and the filter
// and order lines kept after the markers.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/data/query.h"
#include "platform/data/variant.h"

class QAction;
class QComboBox;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTableView;
class QToolButton;
class QWidget;

enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

namespace pesquisa {

// The operators of the column search, in the order DefaultOperator counts
// them: "Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>".
extern const QStringList kOperadores;

// Trim as the platform does: blanks and control characters at both ends.
QString aparaBrancos(const QString& texto);
// The text as an SQL character literal, inner quotes doubled.
QString literalSql(const QString& valor);
// The word in the letter case the database's Upper and Lower give the column,
// accented letters included ("gaúcho" gives "GAÚCHO"), so that it can match.
QString maiusculasDoBanco(const QString& texto);
QString minusculasDoBanco(const QString& texto);
bool eEnter(int key);

}  // namespace pesquisa

// The grid's view of a search dialog's query: one column per result field,
// titled with the field name, rows read from the query a page at a time as
// the grid scrolls, so a large result is never read through just to be
// shown. The rows may be sorted in the grid alone; each remembers its row in
// the query.
class TPesquisaGridModel : public QAbstractTableModel {
public:
    explicit TPesquisaGridModel(alvor::data::Query& query, QObject* parent = nullptr);

    // Takes the query's new state (after it opened or closed).
    void Recarrega();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    void setLinhaAtual(int row);  // row the indicator points at
    int linhaAtual() const { return linhaAtual_; }

    // The query's row shown on grid row `row`.
    int linhaDaQuery(int row) const;
    const alvor::data::Variant& valor(int row, int column) const;
    // Reads grid row `row` again from the query (after a local edit).
    void releLinha(int row);
    // Sorts the grid's rows by one column (every row is read first); the
    // query keeps its own order.
    void ordena(int column, Qt::SortOrder ordem);

protected:
    alvor::data::Query& query_;

private:
    struct Linha {
        int linhaDaQuery;
        std::vector<alvor::data::Variant> valores;
    };
    std::vector<alvor::data::Variant> leValores();

    QStringList campos_;
    std::vector<Linha> linhas_;
    bool esgotada_ = true;
    int linhaAtual_ = -1;
};

// The frame of every search dialog: caption "Pesquisa ", toolbar ToolBar2
// with B_OK, B_Cancela and the hidden B_Tabela, the read-only grid, the
// context menu PopupMenu1 (search item, OK, Cancela) and the keys.
class TPesquisaForm : public QDialog {
    Q_OBJECT
public:
    ~TPesquisaForm() override;

    QWidget* ToolBar2 = nullptr;
    QToolButton* B_OK = nullptr;
    QToolButton* B_Cancela = nullptr;
    QToolButton* B_Tabela = nullptr;
    QTableView* DBGrid1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Pesquisar1 = nullptr;
    QAction* OK1 = nullptr;
    QAction* Cancela1 = nullptr;

    alvor::data::Query Query;
    int Tag = 0;  // style of the current call: 1 word search, 0 plain list

    virtual void FormShow(QObject* Sender);
    virtual void B_OKClick(QObject* Sender);
    virtual void B_CancelaClick(QObject* Sender);
    virtual void DBGrid1DblClick(QObject* Sender);
    virtual void DBGrid1TitleClick(int Column) = 0;
    virtual void QueryAfterOpen(alvor::data::Query& DataSet);
    virtual void Pesquisar1Click(QObject* Sender) = 0;
    virtual void OK1Click(QObject* Sender);
    virtual void Cancela1Click(QObject* Sender);

protected:
    // `legendaPesquisar1`: the caption of the menu's search item.
    TPesquisaForm(QWidget* parent, const QString& formName, const QString& legendaPesquisar1);

    // A flat toolbar button placed before B_Tabela.
    QToolButton* botaoNaBarra(const QString& nome, const QString& legenda, const QString& dica = {});
    void divisorNaBarra();
    // The panel between the toolbar and the grid.
    void poePainel(QWidget* painel);
    // Replaces the grid's model (made on this form's query).
    void trocaModelo(TPesquisaGridModel* modelo);
    TPesquisaGridModel* modelo() const { return modelo_; }

    void abreQuery();
    void fechaQuery();  // the grid empties with it
    QString campoDaColuna(int column) const;
    // Puts the query on the grid's current row; false when there is none.
    bool vaiParaLinhaAtual();
    // Shows the dialog modally; on OK the ResultField-th value (1-based) of
    // the grid's current row, otherwise Null.
    alvor::data::Variant escolhe(int ResultField);
    void poeGradeNaPrimeiraLinha();

    // A result column the grid does not show.
    virtual bool colunaOculta(const QString& campo) const;

    // Keys reaching the grid before it handles them; true when taken.
    virtual bool DBGrid1KeyDown(QObject* Sender, int Key, Qt::KeyboardModifiers Shift);

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Closes the query when the call that opened it ends, however it ends.
    struct FechaAoSair {
        TPesquisaForm* form;
        ~FechaAoSair() { form->fechaQuery(); }
    };

private:
    QWidget* corpo_ = nullptr;
    TPesquisaGridModel* modelo_ = nullptr;
};

// The search dialogs that filter one result column: the panel Panel1 with
// the column list ComboBox1, the operator list ComboBox2, the word box and
// the three case modes; the filter line after the WHERE marker and the order
// line after the ORDER BY marker.
class TPesquisaPorColuna : public TPesquisaForm {
    Q_OBJECT
public:
    // Where the dialog has its search button: B_Localiza "&Localizar" on the
    // toolbar, enabled only with a word, or B_Pesquisa "&Pesquisar" in the
    // search panel, always enabled.
    enum class BotaoDeBusca { NaBarra, NoPainel };

    QWidget* Panel1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QLineEdit* Word_Search = nullptr;
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;
    QToolButton* B_Localiza = nullptr;  // BotaoDeBusca::NaBarra only
    QToolButton* B_Pesquisa = nullptr;  // BotaoDeBusca::NoPainel only
    QMenu* PopupMenu2 = nullptr;
    QAction* Localizar1 = nullptr;

    // The predicate of the filter line: the operator and the trimmed value as
    // a quoted SQL literal ("LIKE 'abc%' " for "Iniciado"), ending in a blank.
    static QString Predicado(const QString& operador, const QString& valor);

    virtual void Word_SearchChange(QObject* Sender);
    virtual void Word_SearchKeyDown(QObject* Sender, int Key, Qt::KeyboardModifiers Shift);
    // Runs the search, then puts the focus in the grid.
    virtual void Localizar1Click(QObject* Sender);
    void Pesquisar1Click(QObject* Sender) override;
    // Orders by the clicked column, always ascending; the filter stays.
    void DBGrid1TitleClick(int Column) override;

protected:
    TPesquisaPorColuna(QWidget* parent, const QString& formName, const QStringList& operadores, BotaoDeBusca botao,
                       const QString& legendaPesquisar1, const QString& legendaLocalizar1);

    // The dialog's search button handler.
    virtual void executaBusca(QObject* Sender) = 0;

    // On showing: the word box with its word selected (typing replaces it)
    // when searching (Tag 1), the grid otherwise.
    void focaPalavraOuGrade();
    // The query's statement becomes `sql` between the two lines given,
    // followed by the WHERE and ORDER BY marker lines.
    void envolve(const QString& abertura, const QString& sql, const QString& fecho);
    // The column list holds the query's field names; DefaultField and
    // DefaultOperator (1-based) choose the entries, none when out of range.
    void preencheColunas();
    void escolheColuna(int DefaultField);
    void escolheOperador(int DefaultOperator);
    // Takes an entry out of the column list, keeping the chosen column chosen
    // (none when it was the one taken out).
    void removeColuna(int posicao);
    // Replaces the filter line after the WHERE marker by the search of the
    // panel (column, operator, word in the case mode).
    void escreveFiltro();
    // After a search: one row is chosen at once (OK); with two or more the
    // grid goes to the first and the search ends silently. Counting stops at
    // the second row.
    void escolheSeUnica();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString expressaoDaColuna(const QString& coluna) const;
    QString palavraNoModo(const QString& palavra) const;
};
