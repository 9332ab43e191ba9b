// Look-ups in the catalogue of the embedded ERP database: tables by schema and
// name, package routines by the one to three name parts a statement writes.
#include "catalog.h"

namespace alvor::oradb {

const CatalogColumn* CatalogTable::column(const QString& upperName) const {
    for (const CatalogColumn& c : columns)
        if (c.name == upperName) return &c;
    return nullptr;
}

QString declaredType(const CatalogColumn& column) {
    switch (column.type) {
    case SqlType::Varchar: return QString("VARCHAR2(%1)").arg(column.length > 0 ? column.length : 4000);
    case SqlType::Number:
        if (column.precision <= 0) return "NUMBER";
        if (column.scale == 0) return QString("NUMBER(%1)").arg(column.precision);
        return QString("NUMBER(%1,%2)").arg(column.precision).arg(column.scale);
    case SqlType::Date: return "DATE";
    case SqlType::Blob: return "BLOB";
    case SqlType::Rowid: return "ROWID";
    default: return "UNDEFINED";
    }
}

void Catalog::addTable(CatalogTable table) { tables_.push_back(std::move(table)); }

void Catalog::addRoutine(CatalogRoutine routine) { routines_.push_back(std::move(routine)); }

const CatalogTable* Catalog::findTable(const QString& schema, const QString& name) const {
    const QString upperName = name.toUpper();
    const QString upperSchema = schema.isEmpty() ? defaultSchema.toUpper() : schema.toUpper();
    for (const CatalogTable& t : tables_)
        if (t.schema == upperSchema && t.name == upperName) return &t;
    if (!schema.isEmpty()) return nullptr;
    // Unqualified and not in the default schema: the name stands for the one
    // table of that name in any schema, as a public synonym would.
    const CatalogTable* found = nullptr;
    for (const CatalogTable& t : tables_) {
        if (t.name != upperName) continue;
        if (found) return nullptr;
        found = &t;
    }
    return found;
}

const CatalogRoutine* Catalog::findRoutine(const QStringList& parts) const {
    QStringList upper;
    for (const QString& p : parts) upper << p.toUpper();
    const QString defSchema = defaultSchema.toUpper();
    auto matches = [](const CatalogRoutine& r, const QString& schema, const QString& package, const QString& name) {
        return r.schema == schema && r.package == package && r.name == name;
    };
    for (const CatalogRoutine& r : routines_) {
        switch (upper.size()) {
        case 1:
            if (matches(r, defSchema, QString(), upper[0])) return &r;
            break;
        case 2:  // SCHEMA.NAME, or PACKAGE.NAME in the default schema
            if (matches(r, upper[0], QString(), upper[1]) || matches(r, defSchema, upper[0], upper[1])) return &r;
            break;
        case 3:
            if (matches(r, upper[0], upper[1], upper[2])) return &r;
            break;
        default: return nullptr;
        }
    }
    return nullptr;
}

}  // namespace alvor::oradb
