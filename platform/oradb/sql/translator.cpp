// The translation pipeline and its cache: parse, bind names and types,
// rewrite, generate SQLite text.
#include "translator.h"

#include <sqlite3.h>
#include <QHash>
#include <mutex>

#include "../../data/errors.h"
#include "binder.h"
#include "generator.h"
#include "parser.h"
#include "rewrites.h"

namespace alvor::oradb {

namespace {

StatementKind kindOf(const sql::Statement& s) {
    switch (s.type) {
    case sql::StatementType::Select: return StatementKind::Query;
    case sql::StatementType::Block: return StatementKind::Block;
    case sql::StatementType::SetRole: return StatementKind::SetRole;
    default: return StatementKind::Dml;
    }
}

QString cacheKey(const QString& oracleSql, const NlsSettings& nls, const ParamTypes& paramTypes) {
    QString key = nls.key();
    for (const auto& [name, type] : paramTypes) key += QString("|%1=%2").arg(name).arg(int(type));
    return key + '\x1f' + oracleSql;
}

std::shared_ptr<const Translation> compile(const QString& oracleSql, const Catalog& catalog,
                                           const ParamTypes& paramTypes) {
    std::unique_ptr<sql::Statement> statement = sql::parseStatement(oracleSql);
    sql::bindStatement(*statement, catalog, paramTypes);
    // The rewrite passes, each over the whole statement, in this order:
    // - outer-join marks first: they turn WHERE conditions into LEFT JOINs,
    //   which must happen before the joins of a hierarchical block are taken
    //   out of its WHERE (the marked conditions would go with them); and a
    //   misplaced mark is reported before a type error;
    // - implicit conversions, before any pass takes an expression out of the
    //   comparison it stands in (a ROWNUM bound, converted to a number because
    //   ROWNUM is one) or copies it (CONNECT BY, into the walk);
    // - ROWNUM limits, out of WHERE, CONNECT BY, UPDATE and DELETE;
    // - the joins of hierarchical blocks, out of their WHERE;
    // - last the lowering of hierarchical blocks to recursive views, which
    //   needs the three before settled (its copies carry the conversions, the
    //   walk's row limit and the joins of its rows) and leaves only what the
    //   engine runs as it stands. A pass that must meet every expression once,
    //   as written, runs before it.
    sql::eliminateJoinMarks(*statement);
    sql::insertImplicitConversions(*statement);
    sql::limitRownum(*statement);
    sql::separateHierarchyJoins(*statement);
    sql::lowerHierarchies(*statement);

    auto t = std::make_shared<Translation>();
    t->kind = kindOf(*statement);
    for (sql::GeneratedSql& g : sql::generateSqlite(*statement))
        t->statements.push_back({std::move(g.sql), std::move(g.params)});
    if (t->kind == StatementKind::Query)
        for (const sql::OutputColumn& c : static_cast<sql::SelectStatement&>(*statement).query->columns)
            t->columns.push_back({c.name, c.type});
    if (t->kind == StatementKind::SetRole) {
        const auto& role = static_cast<sql::SetRoleStatement&>(*statement);
        t->role = role.role;
        t->password = role.password;
    }
    return t;
}

}  // namespace

struct Translator::Cache {
    std::mutex mutex;
    QHash<QString, std::shared_ptr<const Translation>> entries;
    static constexpr int kMaxEntries = 2000;
};

Translator::Translator(const Catalog& catalog) : catalog_(catalog), cache_(std::make_unique<Cache>()) {}

Translator::~Translator() = default;

std::shared_ptr<const Translation> Translator::translate(const QString& oracleSql, const NlsSettings& nls,
                                                         const ParamTypes& paramTypes) {
    const QString key = cacheKey(oracleSql, nls, paramTypes);
    {
        std::lock_guard lock(cache_->mutex);
        if (auto it = cache_->entries.constFind(key); it != cache_->entries.constEnd()) return it.value();
    }
    auto translation = compile(oracleSql, catalog_, paramTypes);
    std::lock_guard lock(cache_->mutex);
    if (cache_->entries.size() >= Cache::kMaxEntries) cache_->entries.clear();
    cache_->entries.insert(key, translation);
    return translation;
}

std::optional<OraError> engineLimitError(const QString& sqliteMessage) {
    static const char* const kLimits[] = {"parser stack overflow", "Expression tree is too large",
                                          "too many arguments on function", "too many terms in compound SELECT"};
    for (const char* limit : kLimits)
        if (sqliteMessage.contains(QLatin1String(limit)))
            return OraError(Ora::InvalidStatement, std::nullopt, "nested too deeply for the embedded database");
    return std::nullopt;
}

void createSqliteFunction(sqlite3* db, const char* name, int args, int flags, void* data, SqliteFunction scalar,
                          SqliteFunction step, void (*final)(sqlite3_context*), void (*value)(sqlite3_context*),
                          SqliteFunction inverse) {
    const int rc =
        inverse ? sqlite3_create_window_function(db, name, args, flags, data, step, final, value, inverse, nullptr)
                : sqlite3_create_function_v2(db, name, args, flags, data, scalar, step, final, nullptr);
    if (rc != SQLITE_OK)
        throw alvor::data::DataError(QString("Não foi possível registrar a função %1 no banco de dados embutido: %2")
                                         .arg(QString::fromUtf8(name), QString::fromUtf8(sqlite3_errstr(rc))));
}

}  // namespace alvor::oradb
