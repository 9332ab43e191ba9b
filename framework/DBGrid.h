// Data-aware grid of the module's list windows: a data source that shows the
// rows of a query (one column per field, or the columns a window defines,
// with caption and width), the grid over it whose title click names the
// clicked column, and a footer that counts the rows under a column.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QTableView>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/data/query.h"
#include "platform/data/variant.h"

class QLabel;
class TDBGrid;

// A column of a grid as a title click reports it.
struct TColumn {
    TDBGrid* Grid = nullptr;
    int Index = -1;
    QString FieldName;
};

// A column a window defines: the field it shows, its caption and its width
// in pixels (0: it takes the width left over).
struct TColunaGrade {
    QString FieldName;
    QString Caption;
    int Width = 0;
};

class TDataSource : public QAbstractTableModel {
public:
    // Shows `query` from now on: each successful open reloads the rows, and
    // Recarrega takes any other change (a close).
    explicit TDataSource(alvor::data::Query& query, QObject* parent = nullptr);
    ~TDataSource() override;

    alvor::data::Query& DataSet() const { return query_; }
    // Persistent columns; without them, one column per field titled with
    // the field's name.
    void setColunas(std::vector<TColunaGrade> colunas);
    const std::vector<TColunaGrade>& colunas() const { return colunas_; }

    // Reads the query's rows again (none when it is closed).
    void Recarrega();
    QString FieldName(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    alvor::data::Query& query_;
    std::vector<TColunaGrade> colunas_;
    QStringList campos_;  // the fields shown, in column order
    std::vector<std::vector<alvor::data::Variant>> linhas_;
};

class TDBGrid : public QTableView {
public:
    explicit TDBGrid(QWidget* parent = nullptr);

    void setDataSource(TDataSource* dataSource);
    TDataSource* DataSource() const { return dataSource_; }
    TColumn Column(int index);

    // Title click, run inside the application's exception dispatch.
    std::function<void(const TColumn& Column)> OnTitleClick;

private:
    void aplicaLarguras();
    TDataSource* dataSource_ = nullptr;
};

// The grid's footer: summaries aligned under their columns.
class TRodapeGrade : public QWidget {
public:
    explicit TRodapeGrade(TDBGrid* grade, QWidget* parent = nullptr);
    // The row count under `column`, formatted with the platform's float
    // format (",0" groups thousands).
    void adicionaContagem(int column, const QString& formato);
    QString Texto(int column) const;

private:
    struct Resumo {
        int coluna;
        QString formato;
        QLabel* rotulo;
    };
    void atualiza();
    TDBGrid* grade_;
    std::vector<Resumo> resumos_;
};
