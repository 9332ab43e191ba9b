// The global search dialog of the report dialogs: a pick list over the result
// of any SELECT statement, with a word search on one result column and ordering
// by a click on a column title. It returns one column of the row the user
// picks, or Null. One instance (F_PesquisaGlobal5) serves every call.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/data/query.h"
#include "platform/data/variant.h"

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTableView;
class QToolButton;
class QWidget;

enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

// The grid's view of the dialog's query: one column per result field, titled
// with the field name, rows read from the query a page at a time as the grid
// scrolls, so a large result is never read through just to be shown.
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

private:
    alvor::data::Query& query_;
    QStringList fieldNames_;
    std::vector<std::vector<alvor::data::Variant>> rows_;
    bool exhausted_ = true;
    int currentRow_ = -1;
};

class TF_PesquisaGlobal5 : public QDialog {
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
    alvor::data::Variant Open(const QString& SQL, int ResultField, int DefaultField,
                              int DefaultOperator, pgStyle Style, const QString& OrderField);

    // The predicate of the filter line: the operator and the trimmed value as
    // a quoted SQL literal ("LIKE 'abc%' " for "Iniciado"), ending in a blank.
    static QString Predicado(const QString& operador, const QString& valor);

    // Controls, named as the window definition names them.
    QWidget* ToolBar2 = nullptr;
    QToolButton* B_OK = nullptr;
    QToolButton* B_Cancela = nullptr;
    QToolButton* B_Localiza = nullptr;
    QToolButton* B_Tabela = nullptr;
    QWidget* Panel1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QLineEdit* Word_Search = nullptr;
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;
    QTableView* DBGrid1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* Pesquisar1 = nullptr;
    QAction* OK1 = nullptr;
    QAction* Cancela1 = nullptr;
    QAction* Localizar1 = nullptr;

    alvor::data::Query Query;
    int Tag = 0;  // style of the current call: 1 word search, 0 plain list

    // Event handlers.
    virtual void FormShow(QObject* Sender);
    virtual void Word_SearchChange(QObject* Sender);
    virtual void Word_SearchKeyDown(QObject* Sender, int Key, Qt::KeyboardModifiers Shift);
    virtual void B_OKClick(QObject* Sender);
    virtual void B_CancelaClick(QObject* Sender);
    virtual void B_LocalizaClick(QObject* Sender);
    virtual void DBGrid1DblClick(QObject* Sender);
    virtual void DBGrid1TitleClick(int Column);
    virtual void QueryAfterOpen(alvor::data::Query& DataSet);
    virtual void Pesquisar1Click(QObject* Sender);
    virtual void OK1Click(QObject* Sender);
    virtual void Cancela1Click(QObject* Sender);
    virtual void Localizar1Click(QObject* Sender);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void criaControles();
    void ligaEventos();
    void abreQuery();
    int linhaDoMarcador(const QString& marcador) const;
    QString expressaoDaColuna(const QString& coluna) const;
    QString palavraNoModo(const QString& palavra) const;

    TPesquisaGridModel* model_ = nullptr;
};

// The one instance, made at library start-up and freed by LibExit.
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
