// Query: the statement text and its parameters, the run through the
// Database found by alias, and a row cache that is filled forward from the
// driver's cursor as navigation needs it (so prior() and first() work on a
// forward-only cursor, and a loop over a large result keeps only the rows
// already read). The cache is a compact RowStore; a value becomes a Variant
// again when it is read.
#include "platform/data/query.h"

#include <QRegularExpression>

#include "platform/data/database.h"
#include "platform/data/errors.h"
#include "platform/data/format_settings.h"
#include "platform/data/row_store.h"

namespace alvor::data {

namespace {

// One parameter of the text. isBound is kept apart from the value because Null, as set by clear(),
// is a legal bound value.
struct ParamSlot {
    QString name;  // upper-cased
    BoundValue bound;
    bool isBound = false;
};

// The declared type that setValue infers from a value. Any whole-number variant counts as Integer
// before the switch is reached. Unknown tells setValue to keep the declared type it had before.
FieldType declaredTypeOf(const Variant& value) {
    if (value.isWholeNumber()) return FieldType::Integer;
    switch (value.type()) {
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency: return FieldType::Float;
    case VarType::Date: return FieldType::Date;
    case VarType::OleStr:
    case VarType::String:
    case VarType::UString: return FieldType::String;
    case VarType::Boolean: return FieldType::Boolean;
    case VarType::Blob: return FieldType::Blob;
    default: return FieldType::Unknown;
    }
}

}  // namespace

// All of Query's data. Field and Param hold only the owning Query and an index or a name, and they
// read through this state on every call.
struct Query::State {
    QString databaseName;
    QStringList sql;
    std::vector<ParamSlot> params;

    bool active = false;
    // Set by run() only after the driver executes the statement. Cleared by close(), by execSql()
    // and by an open() that is rejected.
    Database* database = nullptr;  // attached while active
    std::unique_ptr<Cursor> cursor;
    std::vector<ColumnInfo> columns;
    std::vector<QString> displayLabels;
    // Rows read so far, in order. current indexes into these rows.
    RowStore rows;
    std::vector<Variant> fetched;  // the driver's row, reused from fetch to fetch
    bool fetchedAll = false;
    int current = -1;
    bool eof = true;
    bool bof = true;

    bool editing = false;
    // A copy of the current row while editing. It is written back by post() and dropped by
    // cancel().
    std::vector<Variant> editBuffer;

    ParamSlot* slot(const QString& name) {
        // Lookup is by trimmed, upper-cased name with a linear search. It returns nullptr when the
        // name is no longer in the text. A returned pointer lasts only until setSql rebuilds
        // params.
        const QString key = name.trimmed().toUpper();
        for (ParamSlot& p : params)
            if (p.name == key) return &p;
        return nullptr;
    }

    // Reads one more row from the cursor; false when there is none.
    bool fetchOne() {
        // Once the end is reached, fetchedAll stops any further calls to the cursor.
        if (fetchedAll || !cursor) return false;
        if (cursor->next(fetched)) {
            rows.append(fetched);
            return true;
        }
        fetchedAll = true;
        cursor.reset();  // frees the driver's statement as soon as it is read through
        return false;
    }

    void fetchAll() {
        while (fetchOne()) {
        }
    }

    // Runs the statement on the Database named by alias, after checking
    // that every parameter has a value.
    std::unique_ptr<Cursor> run();

    bool hasRow(int index) {
        // Fetches until the index is cached or the cursor runs out. For example, with 3 rows
        // cached, hasRow(4) fetches rows 3 and 4. A negative index fetches nothing and returns
        // false.
        while (index >= rows.rowCount())
            if (!fetchOne()) return false;
        return index >= 0;
    }
};

// ---------------------------------------------------------------------------
// Field

namespace {

// Thrown by every Field accessor, and by field(), fieldByName() and edit(), when the query is not
// open.
[[noreturn]] void notActive() {
    throw DataError("A consulta não está aberta: abra-a (open) antes de ler seus campos.");
}

}  // namespace

QString Field::fieldName() const {
    if (!owner_->state_->active) notActive();
    return owner_->state_->columns.at(index_).name;
}

QString Field::displayLabel() const {
    if (!owner_->state_->active) notActive();
    const QString& label = owner_->state_->displayLabels.at(index_);
    return label.isEmpty() ? fieldName() : label;
}

void Field::setDisplayLabel(const QString& label) {
    if (!owner_->state_->active) notActive();
    owner_->state_->displayLabels.at(index_) = label;
}

FieldType Field::dataType() const {
    if (!owner_->state_->active) notActive();
    return owner_->state_->columns.at(index_).type;
}

int Field::index() const { return index_; }

// While editing, the edit buffer is returned, so changes are visible before post(). Without a
// current row the value is Null.
Variant Field::value() const {
    Query::State& s = *owner_->state_;
    if (!s.active) notActive();
    if (s.editing) return s.editBuffer.at(index_);
    if (s.current < 0 || s.current >= s.rows.rowCount()) return Variant::null();
    return s.rows.value(s.current, index_);
}

bool Field::isNull() const { return value().isNullOrEmpty(); }
QString Field::asString() const { return value().toString(); }
std::int32_t Field::asInteger() const { return value().toInt(); }
double Field::asFloat() const { return value().toDouble(); }
DateTime Field::asDateTime() const { return value().toDateTime(); }
QByteArray Field::asBytes() const { return value().toBytes(); }

void Field::setValue(const Variant& v) {
    Query::State& s = *owner_->state_;
    if (!s.active) notActive();
    if (!s.editing)
        throw DataError("A consulta não está em edição: chame edit() antes de alterar o campo '" + fieldName() + "'.");
    s.editBuffer.at(index_) = v;
}

// ---------------------------------------------------------------------------
// Param

QString Param::name() const { return name_; }

FieldType Param::dataType() const {
    // Unknown once the name has left the text.
    ParamSlot* p = owner_->state_->slot(name_);
    return p ? p->bound.declared : FieldType::Unknown;
}

// Finds the slot again on each call, so a Param taken before setSql still works if its name
// remains in the text. It throws once the name is gone.
#define ALVOR_PARAM_SLOT                        \
    ParamSlot* p = owner_->state_->slot(name_); \
    if (!p) throw DataError(QStringLiteral("Parâmetro '%1' não existe mais no texto da consulta.").arg(name_));

void Param::setDataType(FieldType t) {
    ALVOR_PARAM_SLOT
    p->bound.declared = t;
}

Variant Param::value() const {
    ParamSlot* p = owner_->state_->slot(name_);
    return p ? p->bound.value : Variant();
}

// The declared type follows the new value unless the value's type maps to Unknown. For example,
// setDataType(String) followed by setValue(5) leaves the declared type as Integer.
void Param::setValue(const Variant& v) {
    ALVOR_PARAM_SLOT
    p->bound.value = v;
    const FieldType declared = declaredTypeOf(v);
    if (declared != FieldType::Unknown) p->bound.declared = declared;
    p->isBound = true;
}

void Param::setAsString(const QString& v) {
    ALVOR_PARAM_SLOT
    p->bound = {Variant(v), FieldType::String};
    p->isBound = true;
}

void Param::setAsInteger(std::int32_t v) {
    ALVOR_PARAM_SLOT
    p->bound = {Variant(v), FieldType::Integer};
    p->isBound = true;
}

void Param::setAsFloat(double v) {
    ALVOR_PARAM_SLOT
    p->bound = {Variant(v), FieldType::Float};
    p->isBound = true;
}

void Param::setAsDateTime(DateTime v) {
    ALVOR_PARAM_SLOT
    p->bound = {Variant(v), FieldType::Date};
    p->isBound = true;
}

void Param::clear() {
    ALVOR_PARAM_SLOT
    p->bound.value = Variant::null();
    p->isBound = true;
}

#undef ALVOR_PARAM_SLOT

bool Param::isBound() const {
    ParamSlot* p = owner_->state_->slot(name_);
    return p && p->isBound;
}

// ---------------------------------------------------------------------------
// Query: text and parameters

Query::Query(const QString& databaseName) : state_(std::make_unique<State>()) { state_->databaseName = databaseName; }

Query::~Query() { close(); }

QString Query::databaseName() const { return state_->databaseName; }

void Query::setDatabaseName(const QString& alias) {
    // The same alias is a no-op. Any other alias closes the query, since an open query is attached
    // to the old Database.
    if (alias == state_->databaseName) return;
    close();
    state_->databaseName = alias;
}

const QStringList& Query::sql() const { return state_->sql; }

namespace {

// Parameter slots for a new text: names in order of first occurrence, values
// kept for names the old text had too.
std::vector<ParamSlot> rescan(const QStringList& lines, std::vector<ParamSlot> old) {
    // Each name is kept once. A slot found in the old list is moved over with its value. For
    // example, old [A=1, B=2] and new text ":B :C :b" give [B=2 bound, C unbound].
    std::vector<ParamSlot> result;
    for (const ParamOccurrence& occurrence : scanParams(lines.join('\n'))) {
        const bool seen =
            std::any_of(result.begin(), result.end(), [&](const ParamSlot& p) { return p.name == occurrence.name; });
        if (seen) continue;
        const auto kept =
            std::find_if(old.begin(), old.end(), [&](const ParamSlot& p) { return p.name == occurrence.name; });
        result.push_back(kept != old.end() ? std::move(*kept) : ParamSlot{occurrence.name, {}, false});
    }
    return result;
}

}  // namespace

void Query::setSql(const QStringList& lines) {
    close();
    state_->sql = lines;
    state_->params = rescan(state_->sql, std::move(state_->params));
}

void Query::setSql(const QString& text) {
    // "\r\n" is tried first, so a Windows line break splits once rather than twice.
    static const QRegularExpression lineBreak("\r\n|\r|\n");
    setSql(text.split(lineBreak));
}

void Query::addLine(const QString& line) {
    QStringList lines = state_->sql;
    lines.append(line);
    setSql(lines);
}

void Query::insertLine(int index, const QString& line) {
    QStringList lines = state_->sql;
    // An index past the end appends the line. A negative index inserts it at the front.
    lines.insert(std::clamp(index, 0, static_cast<int>(lines.size())), line);
    setSql(lines);
}

void Query::deleteLine(int index) {
    // An index out of range is ignored and the text stays as it is.
    if (index < 0 || index >= state_->sql.size()) return;
    QStringList lines = state_->sql;
    lines.removeAt(index);
    setSql(lines);
}

void Query::clearSql() { setSql(QStringList()); }

int Query::paramCount() const { return static_cast<int>(state_->params.size()); }

Param Query::param(int index) {
    if (index < 0 || index >= paramCount())
        throw DataError(
            QStringLiteral("Parâmetro de índice %1 não existe (a consulta tem %2).").arg(index).arg(paramCount()));
    return Param(this, state_->params[index].name);
}

Param Query::paramByName(const QString& name) {
    if (auto p = findParam(name)) return *p;
    throw DataError(QStringLiteral("Parâmetro '%1' não encontrado no texto da consulta.").arg(name));
}

std::optional<Param> Query::findParam(const QString& name) {
    // The returned Param carries the stored, upper-cased name.
    if (ParamSlot* p = state_->slot(name)) return Param(this, p->name);
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Query: running

namespace {

Database& databaseFor(const QString& alias) {
    Database* db = Database::find(alias);
    if (!db)
        throw DataError(QStringLiteral("Nenhum banco de dados com o alias '%1' nesta sessão: "
                                       "crie o Database com esse alias antes de usar a consulta.")
                            .arg(alias));
    return *db;
}

}  // namespace

// Every parameter is checked before the Database is looked up, so an unbound parameter is reported
// first. database is set only after execute() succeeds.
std::unique_ptr<Cursor> Query::State::run() {
    BoundParams bound;
    for (const ParamSlot& p : params) {
        if (!p.isBound)
            throw DataError(QStringLiteral("Parâmetro '%1' sem valor: atribua um valor (ou "
                                           "Null) antes de executar a consulta.")
                                .arg(p.name));
        bound.emplace(p.name, p.bound);
    }
    Database& db = databaseFor(databaseName);
    std::unique_ptr<Cursor> cursor = db.connection().execute(sql.join('\n'), bound);
    database = &db;
    return cursor;
}

// Order matters here: run, reject a statement that returns no columns, install the cursor, mark
// the query active and attach it, then read the first row so that eof is known.
void Query::open() {
    if (state_->active) return;
    State& s = *state_;
    std::unique_ptr<Cursor> cursor = s.run();
    if (cursor->columns().empty()) {
        // The query was never attached, so the pointer set by run() is dropped. The cursor is
        // destroyed when this function returns.
        s.database = nullptr;
        throw DataError("A instrução não devolve registros: use execSql() em vez de open().");
    }
    s.columns = cursor->columns();
    s.displayLabels.assign(s.columns.size(), QString());
    s.cursor = std::move(cursor);
    s.rows.reset(static_cast<int>(s.columns.size()));
    s.fetchedAll = false;
    s.active = true;
    s.database->attach(this);
    try {
        // One row is enough to tell whether the result is empty.
        s.hasRow(0);
    } catch (...) {
        close();  // a failed first fetch leaves no half-open query behind
        throw;
    }
    s.current = s.rows.rowCount() == 0 ? -1 : 0;
    s.bof = true;
    s.eof = s.rows.rowCount() == 0;
    if (afterOpen) afterOpen(*this);
}

void Query::execSql() {
    // Any open result is closed first. The cursor returned by run() is a temporary and is
    // destroyed at once, and the query stays inactive.
    close();
    state_->run();
    state_->database = nullptr;
}

void Query::close() {
    State& s = *state_;
    // close() can run on a query that is already closed. It then only resets fields that are
    // already reset.
    if (s.database) s.database->detach(this);
    s.database = nullptr;
    s.cursor.reset();
    s.columns.clear();
    s.displayLabels.clear();
    s.rows.reset(0);
    s.fetched = {};
    s.fetchedAll = false;
    s.active = false;
    s.current = -1;
    s.eof = s.bof = true;
    s.editing = false;
    s.editBuffer.clear();
}

bool Query::active() const { return state_->active; }

// ---------------------------------------------------------------------------
// Query: navigation

bool Query::first() {
    if (!state_->active) return false;
    // Every navigation method posts a pending edit before it moves, so an edit always lands on the
    // row it was made on.
    post();
    State& s = *state_;
    s.current = s.hasRow(0) ? 0 : -1;
    s.bof = true;
    s.eof = s.current < 0;
    return s.current >= 0;
}

bool Query::next() {
    if (!state_->active) return false;
    post();
    State& s = *state_;
    // A current row of −1 means the result is empty, so next() stays at eof.
    if (s.current >= 0 && s.hasRow(s.current + 1)) {
        ++s.current;
        s.bof = false;
        s.eof = false;
        return true;
    }
    s.eof = true;
    return false;
}

bool Query::prior() {
    if (!state_->active) return false;
    post();
    State& s = *state_;
    // prior() never fetches, because every earlier row is already cached.
    if (s.current > 0) {
        --s.current;
        s.bof = false;
        s.eof = false;
        return true;
    }
    s.bof = true;
    return false;
}

bool Query::last() {
    if (!state_->active) return false;
    post();
    State& s = *state_;
    // Reads the rest of the result into the cache, since the last row can only be known from the
    // end of the cursor.
    s.fetchAll();
    s.current = s.rows.rowCount() - 1;
    s.eof = true;
    s.bof = s.current < 0;  // as the platform has it: a one-row result is not at bof after last()
    return s.current >= 0;
}

bool Query::eof() const { return state_->eof; }
bool Query::bof() const { return state_->bof; }

// An inactive query counts as empty.
bool Query::isEmpty() const { return !state_->active || state_->rows.rowCount() == 0; }

int Query::recordCount() {
    if (!state_->active) return 0;
    state_->fetchAll();
    return state_->rows.rowCount();
}

int Query::recNo() const { return state_->current; }

bool Query::moveTo(int row) {
    // A negative row is rejected before any fetch. On success, bof and eof are both false, even at
    // row 0.
    if (!state_->active || row < 0) return false;
    post();
    State& s = *state_;
    if (!s.hasRow(row)) return false;
    s.current = row;
    s.bof = s.eof = false;
    return true;
}

// ---------------------------------------------------------------------------
// Query: fields

int Query::fieldCount() const { return static_cast<int>(state_->columns.size()); }

Field Query::field(int index) {
    if (!state_->active) notActive();
    if (index < 0 || index >= fieldCount())
        throw DataError(
            QStringLiteral("Campo de índice %1 não existe (a consulta tem %2 campos).").arg(index).arg(fieldCount()));
    return Field(this, index);
}

Field Query::fieldByName(const QString& name) {
    // On a closed query there are no columns, so findField finds nothing. The check that follows
    // reports that the query is not open, rather than that the field is missing.
    if (auto f = findField(name)) return *f;
    if (!state_->active) notActive();
    throw DataError(QStringLiteral("Campo '%1' não encontrado na consulta.").arg(name));
}

std::optional<Field> Query::findField(const QString& name) {
    const QString wanted = name.trimmed();
    for (int i = 0; i < fieldCount(); ++i)
        if (state_->columns[i].name.compare(wanted, Qt::CaseInsensitive) == 0) return Field(this, i);
    return std::nullopt;
}

QStringList Query::fieldNames() const {
    QStringList names;
    for (const ColumnInfo& c : state_->columns) names.append(c.name);
    return names;
}

// ---------------------------------------------------------------------------
// Query: cached updates, local to the row cache

void Query::edit() {
    State& s = *state_;
    if (!s.active) notActive();
    // A second edit() keeps the buffer and any changes already made in it.
    if (s.editing) return;
    if (s.current < 0) throw DataError("A consulta está vazia: não há registro para editar.");
    // The current row is copied so that changes stay apart from the cache until post().
    s.editBuffer = s.rows.row(s.current);
    s.editing = true;
}

void Query::post() {
    State& s = *state_;
    if (!s.editing) return;
    // Only the cached row changes; nothing is sent to the database.
    s.rows.replace(s.current, s.editBuffer);
    s.editBuffer.clear();
    s.editing = false;
}

void Query::cancel() {
    // Drops any pending changes. On a query that is not open or not editing, it has no effect.
    state_->editing = false;
    state_->editBuffer.clear();
}

}  // namespace alvor::data
