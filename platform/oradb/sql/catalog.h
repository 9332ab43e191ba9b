// The catalogue the Oracle-dialect translator binds names against: schemas,
// tables with typed columns, and the packages' native routines. The ERP
// contract (erp_schema.cpp) fills one; tests may build small ones.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace alvor::oradb {

// Oracle's types as the statements see them. Dates are stored in SQLite as
// the platform's serial days (REAL), numbers as INTEGER or REAL, text as TEXT.
enum class SqlType { Unknown, Number, Varchar, Date, Blob, Rowid };

struct CatalogColumn {
    QString name;  // upper case
    SqlType type = SqlType::Unknown;
    bool notNull = false;
};

struct CatalogTable {
    QString schema;  // upper case, e.g. "ALVOR_VEN"
    QString name;    // upper case, e.g. "ROMANEIO"
    std::vector<CatalogColumn> columns;
    QString sqliteName;      // the table's name in SQLite, e.g. "ALVOR_VEN.ROMANEIO" quoted by the generator
    bool temporary = false;  // private to the connection (TEMP table)

    const CatalogColumn* column(const QString& upperName) const;
};

// A package function or procedure implemented natively and registered in
// SQLite under `sqliteName`. A call names it as SCHEMA.PACKAGE.NAME or
// SCHEMA.NAME (any letter case), with or without parentheses when it takes no
// arguments.
struct CatalogRoutine {
    QString schema;   // upper case
    QString package;  // upper case, empty for a stand-alone routine
    QString name;     // upper case
    bool isProcedure = false;
    int minArgs = 0;
    int maxArgs = 0;
    SqlType returnType = SqlType::Unknown;  // Unknown for procedures
    QString sqliteName;                     // SQLite function name, e.g. "alvor_pkg_alvor_get_empresa"
};

class Catalog {
public:
    void addTable(CatalogTable table);
    void addRoutine(CatalogRoutine routine);

    // `schema` empty: the default schema is tried, then any schema holding a
    // table of that name if exactly one does. Names compare upper-cased.
    const CatalogTable* findTable(const QString& schema, const QString& name) const;
    // parts: 1 to 3 upper-cased name parts as written (NAME, SCHEMA.NAME,
    // SCHEMA.PACKAGE.NAME).
    const CatalogRoutine* findRoutine(const QStringList& parts) const;

    QString defaultSchema = "ALVOR";
    const std::vector<CatalogTable>& tables() const { return tables_; }
    const std::vector<CatalogRoutine>& routines() const { return routines_; }

private:
    std::vector<CatalogTable> tables_;
    std::vector<CatalogRoutine> routines_;
};

}  // namespace alvor::oradb
