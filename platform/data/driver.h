// The driver side of the database-access layer: what a database engine must
// offer so that Database and Query can run statements on it. Statement
// translation, if any, belongs to the driver, never to the query.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "variant.h"

namespace alvor::data {

enum class FieldType { Unknown, String, Integer, Float, Date, Blob, Boolean };

struct ColumnInfo {
    QString name;  // as the database names it (e.g. upper-cased alias)
    FieldType type = FieldType::Unknown;
};

// A parameter value as the query hands it to a driver. `declared` is the type
// the query declared for it (Unknown: take the variant's own type).
struct BoundValue {
    Variant value;
    FieldType declared = FieldType::Unknown;
};

// Named values, keyed by the parameter name upper-cased (":Chave" and
// ":CHAVE" are one parameter); positional ":1" parameters are keyed "1".
using BoundParams = std::map<QString, BoundValue>;

// Forward-only result of a statement. A statement that returns no rows (DML,
// blocks) gives a cursor with no columns.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual const std::vector<ColumnInfo>& columns() const = 0;
    // Fills `row` (one Variant per column; Null for SQL NULL) and returns true,
    // or returns false at the end.
    virtual bool next(std::vector<Variant>& row) = 0;
};

// One open session on a database. Shared (through ConnectionRegistry
// handles) by every Database that adopts it.
class Connection {
public:
    virtual ~Connection() = default;
    // Runs one statement with its named parameters. Throws DataError.
    virtual std::unique_ptr<Cursor> execute(const QString& sql, const BoundParams& params) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual QString driverName() const = 0;
};

// Opens connections from a parameter list (lines "NAME=value").
using DriverFactory = std::function<std::unique_ptr<Connection>(const QStringList& params)>;

// Process-wide driver table: Database picks its factory by driver name (any
// letter case). The Qt pass-through driver registers itself as "QT"; the
// embedded ERP database registers "ORACLE" when its library is linked in.
class DriverRegistry {
public:
    static void registerDriver(const QString& name, DriverFactory factory);
    static DriverFactory find(const QString& name);  // empty function when unknown
};

// Value of NAME in a list of "NAME=value" lines (case-insensitive name), or
// the fallback when absent.
QString paramValue(const QStringList& params, const QString& name, const QString& fallback = {});

}  // namespace alvor::data
