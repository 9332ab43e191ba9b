// Data source, grid and footer of the list windows.
#include "DBGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>

#include "platform/data/format_settings.h"
#include "platform/forms/application.h"

using alvor::data::Query;

// ---------------------------------------------------------------------------
// TDataSource

TDataSource::TDataSource(Query& query, QObject* parent) : QAbstractTableModel(parent), query_(query) {
    // The query may outlive the data source or be destroyed before it: the
    // event only reaches a data source that still exists.
    QPointer<TDataSource> fonte(this);
    // Each new data source wraps the query's earlier afterOpen handler and runs it first, so every
    // data source on the same query still reloads. The QPointer capture skips a data source that
    // has since been destroyed.
    query_.afterOpen = [fonte, anterior = query.afterOpen](Query& q) {
        if (anterior) anterior(q);
        if (fonte) fonte->Recarrega();
    };
    // afterOpen only fires on later opens, so a query that is already open is read here.
    Recarrega();
}

TDataSource::~TDataSource() = default;

void TDataSource::setColunas(std::vector<TColunaGrade> colunas) {
    colunas_ = std::move(colunas);
    // The shown columns change, so the row snapshot is rebuilt to match them.
    Recarrega();
}

// Copies every row into linhas_; the view reads only this snapshot, never the live cursor.
// Clearing happens between beginResetModel and endResetModel so attached views never index rows
// that are gone.
void TDataSource::Recarrega() {
    beginResetModel();
    linhas_.clear();
    campos_.clear();
    // Defined columns take priority over the query's fields. With no defined columns and a closed
    // query, the model has zero columns and zero rows.
    if (!colunas_.empty()) {
        for (const TColunaGrade& coluna : colunas_) campos_ << coluna.FieldName;
    } else if (query_.active()) {
        campos_ = query_.fieldNames();
    }
    if (query_.active()) {
        // Field indexes are looked up once per reload. A defined column whose field the query
        // lacks gets -1, and every row then shows it empty.
        std::vector<int> indices;
        for (const QString& campo : campos_) {
            const auto field = query_.findField(campo);
            indices.push_back(field ? field->index() : -1);
        }
        for (bool ha = query_.first(); ha; ha = query_.next()) {
            std::vector<alvor::data::Variant> linha;
            for (int indice : indices)
                linha.push_back(indice < 0 ? alvor::data::Variant::null() : query_.field(indice).value());
            linhas_.push_back(std::move(linha));
        }
        // Leaves the cursor on the first record rather than past the end, so code reading the
        // query after a reload sees row one.
        query_.first();
    }
    endResetModel();
}

QString TDataSource::FieldName(int column) const {
    // Out-of-range columns yield an empty name instead of failing.
    return column >= 0 && column < campos_.size() ? campos_.at(column) : QString();
}

int TDataSource::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(linhas_.size());
}

int TDataSource::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(campos_.size());
}

QVariant TDataSource::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    const alvor::data::Variant& valor = linhas_.at(index.row()).at(index.column());
    // Null or empty values show as blank; dates go through the platform's date format.
    if (valor.isNullOrEmpty()) return QString();
    if (valor.type() == alvor::data::VarType::Date) return alvor::data::dateToStr(valor.toDateTime());
    return valor.toString();
}

QVariant TDataSource::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= campos_.size()) return {};
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    if (role != Qt::DisplayRole) return {};
    // A non-empty defined caption wins; otherwise the field name is the title.
    if (!colunas_.empty() && !colunas_.at(section).Caption.isEmpty()) return colunas_.at(section).Caption;
    return campos_.at(section);
}

// ---------------------------------------------------------------------------
// TDBGrid

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent) {
    // Read-only, with one cell selected at a time.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    alvor::forms::connectGuarded(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (OnTitleClick) OnTitleClick(Column(section));
    });
}

void TDBGrid::setDataSource(TDataSource* dataSource) {
    dataSource_ = dataSource;
    setModel(dataSource);
    aplicaLarguras();
    // After each reload the defined widths are applied again, and the current cell moves to the
    // top-left cell when there is any data.
    connect(dataSource, &QAbstractItemModel::modelReset, this, [this] {
        aplicaLarguras();
        if (model()->rowCount() > 0 && model()->columnCount() > 0) setCurrentIndex(model()->index(0, 0));
    });
}

TColumn TDBGrid::Column(int index) { return {this, index, dataSource_ ? dataSource_->FieldName(index) : QString()}; }

void TDBGrid::aplicaLarguras() {
    if (!dataSource_) return;
    const auto& colunas = dataSource_->colunas();
    // Only a last column defined with width 0 stretches; other width-0 columns keep the header's
    // default width.
    horizontalHeader()->setStretchLastSection(!colunas.empty() && colunas.back().Width == 0);
    for (int i = 0; i < static_cast<int>(colunas.size()); ++i)
        if (colunas[i].Width > 0) setColumnWidth(i, colunas[i].Width);
}

// ---------------------------------------------------------------------------
// TRodapeGrade

TRodapeGrade::TRodapeGrade(TDBGrid* grade, QWidget* parent) : QWidget(parent), grade_(grade) {
    // One text line plus 6 pixels, leaving the 2-pixel margin that atualiza places around each
    // label.
    setMinimumHeight(fontMetrics().height() + 6);
    setAutoFillBackground(true);
    connect(grade->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { atualiza(); });
    connect(grade->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { atualiza(); });
    // Counts only follow reloads when the grid already has its data source as the footer is built.
    if (grade->model()) {
        connect(grade->model(), &QAbstractItemModel::modelReset, this, [this] { atualiza(); });
        connect(grade->model(), &QAbstractItemModel::rowsInserted, this, [this] { atualiza(); });
    }
}

void TRodapeGrade::adicionaContagem(int column, const QString& formato) {
    auto* rotulo = new QLabel(this);
    rotulo->setObjectName(QStringLiteral("resumo%1").arg(column));
    resumos_.push_back({column, formato, rotulo});
    atualiza();
}

QString TRodapeGrade::Texto(int column) const {
    for (const Resumo& resumo : resumos_)
        if (resumo.coluna == column) return resumo.rotulo->text();
    return {};
}

void TRodapeGrade::atualiza() {
    const int linhas = grade_->model() ? grade_->model()->rowCount() : 0;
    const int inicio = grade_->verticalHeader()->isVisible() ? grade_->verticalHeader()->width() : 0;
    for (Resumo& resumo : resumos_) {
        resumo.rotulo->setText(alvor::data::formatFloat(resumo.formato, linhas));
        // For example, a visible 30-pixel row header, a column at viewport position 100 and a
        // 1-pixel frame give x = 131; the label then starts at 133 and is 4 pixels narrower than
        // the column.
        const int x = inicio + grade_->columnViewportPosition(resumo.coluna) + grade_->frameWidth();
        resumo.rotulo->setGeometry(x + 2, 2, grade_->columnWidth(resumo.coluna) - 4, height() - 4);
    }
}
