// The multi-select search dialog: a pick list over a statement given in
// parametrosPesquisa, with the column search of the global search dialog, an
// optional filter on an active flag ("Ativos"/"Inativos"), and, in
// multi-select mode, a check column "SEL" whose ticks stay in the query's
// local cache. It returns the chosen values as a list of strings.
#pragma once

#include <QStringList>
#include <memory>

#include "C_PesquisaBase.h"

class QCheckBox;

// What a caller sets before each Open; back to these defaults after every
// use (OK, Cancel or failure).
struct TParametrosPesquisa {
    QString Sql;                               // the statement to wrap
    alvor::data::Variant ResultField = 1;      // column of the returned values
    alvor::data::Variant DefaultField = 2;     // column chosen in the column list (1-based)
    alvor::data::Variant DefaultOperator = 3;  // operator chosen (1-based; 3 "Contendo")
    QString nomeCampoAtivo;                    // the active-flag column; empty: none
    pgStyle Style = pgWordSearch;              // carried, not consulted
    bool utilizaMultiplasSelecao = false;      // multi-select mode
};

// The grid of the multi-select dialog: the "SEL" column as a check box, rows
// whose active flag is not 1 in red while the flag filter is on, the current
// row in white on dark blue.
class TPesquisaReportModel : public TPesquisaGridModel {
public:
    using TPesquisaGridModel::TPesquisaGridModel;

    // The check column ("SEL"; none outside multi-select mode) and the
    // active-flag column that colours the rows (none: no colouring).
    void defineColunas(const QString& campoSelecao, const QString& campoAtivo);
    int colunaSelecao() const;
    bool selecionada(int row) const;
    // Ticks (1) or clears (0) grid row `row` in the query's local cache.
    void marca(int row, int valor);

    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    int colunaDoCampo(const QString& campo) const;

    QString campoSelecao_;
    QString campoAtivo_;
};

class TF_PesquisaGlobal5Report : public TPesquisaPorColuna {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    TParametrosPesquisa parametrosPesquisa;

    // Shows the list over parametrosPesquisa.Sql. On OK: a new list, owned
    // by the caller, of the chosen values as text (every ticked row in
    // multi-select mode, or the only row found); otherwise none. Never
    // raises: a failure goes to the application's exception handling and
    // gives what was collected so far. The parameters are reset afterwards.
    std::unique_ptr<QStringList> Open();

    QTableView* cxGrid1 = nullptr;  // the grid (DBGrid1 of the base)
    QWidget* pnlAtivo = nullptr;
    QCheckBox* chkAtivos = nullptr;
    QCheckBox* chkInativos = nullptr;
    QWidget* pnlMultiplasSelecao = nullptr;
    QToolButton* b_SelecionarTodos = nullptr;
    QToolButton* b_DesmarcarTodos = nullptr;
    QToolButton* b_InverterSelecao = nullptr;

    void FormCreate(QObject* Sender);
    // Fills the list at once with the search of the panel; a single row
    // found does not end the dialog.
    void FormShow(QObject* Sender) override;
    // Resets the parameters when the dialog closes without OK.
    void FormCloseQuery(QObject* Sender, bool& CanClose);
    // The user's search: a single row found is chosen at once (OK).
    virtual void B_LocalizaClick(QObject* Sender);
    virtual void chkAtivosClick(QObject* Sender);
    virtual void b_SelecionarTodosClick(QObject* Sender);
    virtual void b_DesmarcarTodosClick(QObject* Sender);
    virtual void b_InverterSelecaoClick(QObject* Sender);
    virtual void cxGrid1DBTableView1DblClick(QObject* Sender);
    void DBGrid1DblClick(QObject* Sender) override { cxGrid1DBTableView1DblClick(Sender); }
    // The grid sorts its own rows: ascending, then descending on the next
    // click of the same title. Ticks are kept; the order stays through later
    // searches of the same call.
    void DBGrid1TitleClick(int Column) override;

    void done(int r) override;

protected:
    void executaBusca(QObject* Sender) override { B_LocalizaClick(Sender); }
    bool colunaOculta(const QString& campo) const override;

private:
    void criaPaineis();
    void escreveSql();
    // Runs the search of the panel with the active-flag line and keeps the
    // grid's order; false when the flags allow no row (the user was told).
    bool busca();
    // Sorts the grid by the chosen title in the chosen direction.
    void ordenaGrade();
    void montaColunas();
    void coleta(QStringList& lista);
    // Sets "SEL" of every row, walking them in the grid's order.
    void marcaTodas(const std::function<int(bool selecionada)>& valor);
    TPesquisaReportModel* modeloReport() const;
    bool multiplaSelecao() const { return parametrosPesquisa.utilizaMultiplasSelecao; }

    // The grid's own order: the column sorted (-1: the query's order) and its direction.
    int colunaOrdenada_ = -1;
    Qt::SortOrder ordem_ = Qt::AscendingOrder;
};

// The one instance, made at library start-up and freed by LibExit.
extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
