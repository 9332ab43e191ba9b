// The Qt pass-through driver. Named parameters are turned into positional
// '?' markers here, once per occurrence, because not every Qt driver binds a
// name that appears twice in a statement.
#include "platform/data/qt_driver.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <limits>

#include "platform/data/errors.h"
#include "platform/data/query.h"
#include "platform/data/sql_text.h"

namespace alvor::data {

// Maps a Qt value to the layer's Variant by its meta type. Invalid and null values both become
// Null. Signed integers become 32-bit when they fit and 64-bit otherwise. Unsigned integers take
// the narrowest signed type that holds them, and fall back to UInt64 only above the 64-bit signed
// maximum. Any type not listed is carried as its string form.
Variant fromQVariant(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return Variant::null();
    switch (value.metaType().id()) {
    case QMetaType::QDate: return Variant(DateTime::fromDate(value.toDate()));
    case QMetaType::QDateTime: return Variant(DateTime::fromDateTime(value.toDateTime()));
    // A time has no date, so it becomes a fraction of a day: milliseconds since midnight over the
    // 86,400,000 in a day. For example, 06:00 gives 21,600,000 / 86,400,000 = 0.25.
    case QMetaType::QTime: return Variant(DateTime(value.toTime().msecsSinceStartOfDay() / 86'400'000.0));
    case QMetaType::QByteArray: return Variant::fromBlob(value.toByteArray());
    case QMetaType::Bool: return Variant(value.toBool());
    case QMetaType::Double:
    case QMetaType::Float: return Variant(value.toDouble());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong: {
        const qlonglong n = value.toLongLong();
        // For example, 3,000,000,000 is above the 32-bit maximum of 2,147,483,647, so it is
        // returned as a 64-bit value.
        if (n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max())
            return Variant(static_cast<std::int32_t>(n));
        return Variant(static_cast<std::int64_t>(n));
    }
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong n = value.toULongLong();
        // For example, 4,000,000,000 fails this test but passes the next one, so it becomes a
        // signed 64-bit value. 2^64 − 1 fails both tests and is kept as UInt64.
        if (n <= static_cast<qulonglong>(std::numeric_limits<std::int32_t>::max()))
            return Variant(static_cast<std::int32_t>(n));
        if (n <= static_cast<qulonglong>(std::numeric_limits<std::int64_t>::max()))
            return Variant(static_cast<std::int64_t>(n));
        return Variant::fromUInt64(n);
    }
    // Strings land here too, as does every meta type not named above, through QVariant::toString.
    default: return Variant(value.toString());
    }
}

namespace {

// The value as the parameter's declared type asks for it.
Variant coerced(const BoundValue& bound) {
    // Null and Empty values pass through untouched, so the declared-type conversions below apply
    // only to a value that is present.
    const Variant& v = bound.value;
    if (v.isNullOrEmpty()) return v;
    // The declared type wins over the value's own type: the value is converted with Variant's own
    // conversion for that type. Unknown and any unlisted type keep the value as it is.
    switch (bound.declared) {
    case FieldType::String: return Variant(v.toString());
    case FieldType::Integer: return Variant(v.toInt64());
    case FieldType::Float: return Variant(v.toDouble());
    case FieldType::Date: return Variant(v.toDateTime());
    case FieldType::Boolean: return Variant(v.toBool());
    case FieldType::Blob: return Variant::fromBlob(v.toBytes());
    default: return v;
    }
}

}  // namespace

// Binds the coerced value as the QVariant type nearest to it. Empty and Null both become an
// invalid QVariant. UInt64 goes through its decimal string to qulonglong, so a value above the
// 64-bit signed range keeps every digit. Single, Double and Currency go as double.
QVariant toQVariant(const BoundValue& bound) {
    const Variant v = coerced(bound);
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null: return QVariant();
    case VarType::Boolean: return v.toBool();
    case VarType::Date: return v.toDateTime().toQDateTime();
    case VarType::Blob: return v.toBytes();
    case VarType::UInt64: return QVariant::fromValue<qulonglong>(v.toString().toULongLong());
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency: return v.toDouble();
    default: break;
    }
    // Numeric types not handled by the switch go as a 64-bit integer. Everything else goes as
    // text.
    if (v.isNumeric()) return QVariant::fromValue<qlonglong>(v.toInt64());
    return v.toString();
}

// Column type for a Qt field's meta type. QTime counts as Date, matching fromQVariant, which turns
// times into DateTime values. Meta types not listed give Unknown.
FieldType fieldTypeOf(QMetaType type) {
    switch (type.id()) {
    case QMetaType::QString:
    case QMetaType::QChar: return FieldType::String;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::SChar:
    case QMetaType::UChar: return FieldType::Integer;
    case QMetaType::Double:
    case QMetaType::Float: return FieldType::Float;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime: return FieldType::Date;
    case QMetaType::QByteArray: return FieldType::Blob;
    case QMetaType::Bool: return FieldType::Boolean;
    default: return FieldType::Unknown;
    }
}

namespace {

// Cursor over an executed QSqlQuery. Column names and types are read once, in the constructor, and
// only for a SELECT. A statement that is not a SELECT has no columns, which Query::open treats as
// a statement that returns no records.
class QtSqlCursor : public Cursor {
public:
    explicit QtSqlCursor(QSqlQuery query) : query_(std::move(query)) {
        if (!query_.isSelect()) return;
        const QSqlRecord record = query_.record();
        for (int i = 0; i < record.count(); ++i)
            columns_.push_back({record.fieldName(i), fieldTypeOf(record.field(i).metaType())});
    }

    const std::vector<ColumnInfo>& columns() const override { return columns_; }

    bool next(std::vector<Variant>& row) override {
        // With no columns, next() never advances the Qt query.
        if (columns_.empty() || !query_.next()) return false;
        row.clear();
        row.reserve(columns_.size());
        // The row is cleared and refilled by column position, so the caller can reuse one vector
        // for every fetch.
        for (int i = 0; i < static_cast<int>(columns_.size()); ++i) row.push_back(fromQVariant(query_.value(i)));
        return true;
    }

private:
    QSqlQuery query_;
    std::vector<ColumnInfo> columns_;
};

// A statement with its named parameters in positional form: the text with
// '?' in place of each ":NAME" and the names in order of occurrence. Comments
// go: Qt's own placeholder scan does not know them, and would take a ":x" or
// a quote inside a comment for statement text.
struct PositionalStatement {
    // The statement with comments removed and a '?' in place of each parameter.
    QString sql;
    // Upper-cased names, one for each '?' in order. A repeated name appears once for each
    // occurrence.
    QStringList names;
};

PositionalStatement toPositional(const QString& text) {
    const QString sql = withoutComments(text);
    PositionalStatement result;
    int copied = 0;
    for (const ParamOccurrence& occurrence : scanParams(sql)) {
        // Copies the text between the end of the previous parameter and this parameter's colon.
        result.sql += QStringView(sql).mid(copied, occurrence.offset - copied);
        result.sql += '?';
        result.names.append(occurrence.name);
        copied = occurrence.offset + occurrence.length;
    }
    result.sql += QStringView(sql).mid(copied);
    return result;
}

class QtSqlConnection : public Connection {
public:
    // Reads the parameter lines, checks that the named Qt driver is available, registers a Qt
    // connection under a new name and opens it. If opening fails, the registration is removed
    // before the error is thrown.
    explicit QtSqlConnection(const QStringList& params) {
        const QString qtDriver = paramValue(params, "QT DRIVER").trimmed();
        if (qtDriver.isEmpty())
            throw DataError(
                "Parâmetro \"QT DRIVER\" ausente: informe o driver Qt da conexão "
                "(por exemplo QT DRIVER=QSQLITE).");
        if (!QSqlDatabase::isDriverAvailable(qtDriver))
            throw DataError(QStringLiteral("Driver Qt '%1' não disponível nesta instalação.").arg(qtDriver));
        // Each instance needs its own connection name, because addDatabase with a name already in
        // use replaces that connection. The counter is atomic so that concurrent constructions
        // still get distinct numbers.
        static std::atomic<int> counter{0};
        name_ = QStringLiteral("alvor_data_%1").arg(++counter);
        db_ = QSqlDatabase::addDatabase(qtDriver, name_);
        QString databaseName = paramValue(params, "DATABASE NAME");
        if (databaseName.isEmpty()) databaseName = paramValue(params, "SERVER NAME");
        db_.setDatabaseName(databaseName);
        db_.setHostName(paramValue(params, "HOST"));
        const QString port = paramValue(params, "PORT").trimmed();
        // The port is set only when given. Text that is not a number makes toInt return 0.
        if (!port.isEmpty()) db_.setPort(port.toInt());
        db_.setUserName(paramValue(params, "USER NAME"));
        db_.setPassword(paramValue(params, "PASSWORD"));
        db_.setConnectOptions(paramValue(params, "QT OPTIONS"));
        if (!db_.open()) {
            // The error text is read before removeConnection, which resets db_.
            const QString message = db_.lastError().text();
            removeConnection();
            throw DataError(QStringLiteral("Não foi possível conectar ao banco de dados: %1").arg(message));
        }
    }

    ~QtSqlConnection() override { close(); }

    // Prepares the positional form and binds one value per '?', in occurrence order, by looking up
    // each upper-cased name. A name without a value throws before exec.
    std::unique_ptr<Cursor> execute(const QString& sql, const BoundParams& params) override {
        if (!isOpen()) throw DataError("A conexão com o banco de dados está fechada.");
        const PositionalStatement statement = toPositional(sql);
        QSqlQuery query(db_);
        // Must be set before exec. The query keeps its own row cache, so the Qt cursor never needs
        // to move backwards.
        query.setForwardOnly(true);
        if (!query.prepare(statement.sql)) throw DataError(query.lastError().text());
        for (const QString& name : statement.names) {
            const auto it = params.find(name);
            if (it == params.end()) throw DataError(QStringLiteral("Parâmetro '%1' sem valor.").arg(name));
            query.addBindValue(toQVariant(it->second));
        }
        if (!query.exec()) throw DataError(query.lastError().text());
        return std::make_unique<QtSqlCursor>(std::move(query));
    }

    void close() override {
        // An empty name means the connection is already closed, so calling close() again, or the
        // destructor after close(), does nothing.
        if (name_.isEmpty()) return;
        db_.close();
        removeConnection();
    }

    bool isOpen() const override { return !name_.isEmpty() && db_.isOpen(); }

    QString driverName() const override { return QStringLiteral("QT"); }

private:
    void removeConnection() {
        // The handle is released before removeDatabase, because Qt warns when a connection being
        // removed still has a QSqlDatabase referring to it. Clearing name_ marks the connection as
        // closed.
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        name_.clear();
    }

    QString name_;
    QSqlDatabase db_;
};

}  // namespace

std::unique_ptr<Connection> openQtConnection(const QStringList& params) {
    return std::make_unique<QtSqlConnection>(params);
}

}  // namespace alvor::data
