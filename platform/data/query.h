// Query: one SQL statement bound by alias to a Database, kept as a list of
// lines, with named parameters, navigation over its rows and typed field
// access (the platform's query component).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "datetime.h"
#include "driver.h"
#include "variant.h"

namespace alvor::data {

class Database;
class Query;

class Field {
public:
    QString fieldName() const;
    QString displayLabel() const;  // defaults to the field name
    void setDisplayLabel(const QString& label);
    FieldType dataType() const;
    int index() const;

    bool isNull() const;
    Variant value() const;
    QString asString() const;  // dates in the short date format, numbers with the decimal separator
    std::int32_t asInteger() const;
    double asFloat() const;
    DateTime asDateTime() const;
    QByteArray asBytes() const;

    // Local edit (cached updates): only between Query::edit() and post().
    void setValue(const Variant& v);

private:
    friend class Query;
    Field(Query* owner, int index) : owner_(owner), index_(index) {}
    Query* owner_;
    int index_;
};

// A parameter of the statement. Setting a value sets it for every occurrence
// of the name.
class Param {
public:
    QString name() const;
    FieldType dataType() const;
    void setDataType(FieldType t);
    Variant value() const;
    void setValue(const Variant& v);
    void setAsString(const QString& v);
    void setAsInteger(std::int32_t v);
    void setAsFloat(double v);
    void setAsDateTime(DateTime v);
    void clear();          // Null
    bool isBound() const;  // a value (possibly Null) was set

private:
    friend class Query;
    Param(Query* owner, QString name) : owner_(owner), name_(std::move(name)) {}
    Query* owner_;
    QString name_;
};

class Query {
public:
    explicit Query(const QString& databaseName = {});
    ~Query();  // closes
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    QString databaseName() const;
    void setDatabaseName(const QString& alias);

    // The statement as lines; joined with "\n" when sent. Changing the SQL
    // closes the query and rescans the parameters, keeping values already set
    // for names that remain.
    const QStringList& sql() const;
    void setSql(const QStringList& lines);
    void setSql(const QString& text);  // split on line breaks
    void addLine(const QString& line);
    void insertLine(int index, const QString& line);
    void deleteLine(int index);
    void clearSql();

    // Parameters found in the text: ":NAME" (letters, digits, '_', '$', '#',
    // letters with accents) or ":1"; never inside string literals, quoted
    // identifiers or comments; "::" and ":=" are not parameters. Names compare
    // without regard to case; in order of first occurrence.
    int paramCount() const;
    Param param(int index);
    Param paramByName(const QString& name);  // throws DataError when absent
    std::optional<Param> findParam(const QString& name);

    void open();     // runs the statement and fetches; throws DataError
    void execSql();  // runs a statement that returns no rows
    void close();
    bool active() const;

    // The after-open event, raised each time open() succeeds.
    std::function<void(Query&)> afterOpen;

    // Navigation over the fetched rows.
    bool first();
    bool next();   // false and eof() at the end
    bool prior();  // false and bof() at the start
    bool last();
    bool eof() const;
    bool bof() const;
    bool isEmpty() const;
    int recordCount();  // fetches all rows
    int recNo() const;  // 0-based current row, -1 when empty
    bool moveTo(int row);

    int fieldCount() const;
    Field field(int index);
    Field fieldByName(const QString& name);  // any letter case; throws DataError when absent
    std::optional<Field> findField(const QString& name);
    QStringList fieldNames() const;

    // Cached updates: edits of the current row that never reach the database.
    void edit();
    void post();
    void cancel();

private:
    friend class Field;
    friend class Param;
    struct State;
    std::unique_ptr<State> state_;
};

// A parameter occurrence in a statement: its upper-cased name and the offset
// and length of ":NAME" in the text. Shared by Query and by drivers that must
// place values by position.
struct ParamOccurrence {
    QString name;
    int offset = 0;
    int length = 0;
};
std::vector<ParamOccurrence> scanParams(const QString& sql);

}  // namespace alvor::data
