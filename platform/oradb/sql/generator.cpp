// SQLite text from the syntax tree (see generator.h).
#include "generator.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

#include "column_checks.h"
#include "dialect.h"

namespace alvor::oradb::sql {
namespace {

const char* binaryOperator(BinaryOp op) {
    switch (op) {
    case BinaryOp::Add: return "+";
    case BinaryOp::Sub: return "-";
    case BinaryOp::Mul: return "*";
    case BinaryOp::Div: return nullptr;     // ora_div: exact, raises ORA-01476
    case BinaryOp::Concat: return nullptr;  // ora_concat: skips NULLs
    case BinaryOp::ConcatOrNull: return "||";
    case BinaryOp::Eq: return "=";
    case BinaryOp::Ne: return "<>";
    case BinaryOp::Lt: return "<";
    case BinaryOp::Le: return "<=";
    case BinaryOp::Gt: return ">";
    case BinaryOp::Ge: return ">=";
    case BinaryOp::And: return "AND";
    case BinaryOp::Or: return "OR";
    }
    return nullptr;
}

const char* setOperator(SetOp op) {
    switch (op) {
    case SetOp::UnionAll: return "UNION ALL";
    case SetOp::Union: return "UNION";
    case SetOp::Intersect: return "INTERSECT";
    case SetOp::Minus: return "EXCEPT";
    }
    return "";
}

const char* joinKeyword(JoinKind k) {
    switch (k) {
    case JoinKind::First: return "";
    case JoinKind::Comma: return ", ";
    case JoinKind::Inner: return " JOIN ";
    case JoinKind::Left: return " LEFT JOIN ";
    case JoinKind::Right: return " RIGHT JOIN ";
    case JoinKind::Full: return " FULL JOIN ";
    case JoinKind::Cross: return " CROSS JOIN ";
    }
    return "";
}

// Oracle sorts NULLs as the largest value: last ascending, first descending.
const char* orderSuffix(bool descending, std::optional<bool> nullsFirst) {
    const bool first = nullsFirst.value_or(descending);
    if (descending) return first ? " DESC NULLS FIRST" : " DESC NULLS LAST";
    return first ? " ASC NULLS FIRST" : " ASC NULLS LAST";
}

QString quoteIdent(const QString& name) {
    QString q = name;
    q.replace('"', "\"\"");
    return '"' + q + '"';
}

QString quoteString(const QString& text) {
    QString q = text;
    q.replace('\'', "''");
    return '\'' + q + '\'';
}

// Oracle writes ".5" and "5."; SQLite wants a digit on each side of the point.
QString numberLiteral(const QString& text) {
    QString n = text;
    if (n.startsWith('.')) n.prepend('0');
    const int e = n.indexOf(QRegularExpression("[eE]"));
    const int point = n.indexOf('.');
    if (point >= 0 && (point + 1 == n.size() || point + 1 == e)) n.insert(point + 1, '0');
    return n;
}

// The rowids a MERGE keeps aside between its INSERT and its DELETE.
const char* const kRowidsKept = "ora_rowids_kept";

class Generator {
public:
    // The engine keeps every constant of a condition in one list, searched
    // whole for a duplicate each time it meets another: a statement with
    // tens of thousands of literals (a long OR chain) would take time
    // quadratic in its length to prepare. A constant passed through a
    // function call is evaluated in place once instead, so a statement with
    // that many literals is written again with each of them so passed.
    GeneratedSql run(const Statement& s) {
        GeneratedSql out;
        out.sql = statement(s);
        if (constants_ > kMaxListedConstants) {
            params_.clear();
            passConstants_ = true;
            out.sql = statement(s);
        }
        out.params = params_;
        return out;
    }

private:
    static constexpr int kMaxListedConstants = 2000;
    int constants_ = 0;
    bool passConstants_ = false;
    bool constantContext_ = false;  // a window frame's offset, which the engine wants as written

    QString constant(const QString& sql) {
        ++constants_;
        return passConstants_ && !constantContext_ ? "coalesce(" + sql + ", NULL)" : sql;
    }

    QString statement(const Statement& s) {
        switch (s.type) {
        case StatementType::Select: return query(*static_cast<const SelectStatement&>(s).query);
        case StatementType::Insert: return insert(static_cast<const InsertStatement&>(s));
        case StatementType::Update: return update(static_cast<const UpdateStatement&>(s));
        case StatementType::Delete: {
            const auto& del = static_cast<const DeleteStatement&>(s);
            if (del.onlyRowidsKept)
                return "DELETE FROM " + target(*del.target) + " WHERE (" + (del.where ? expr(*del.where) : "1") +
                       ") AND rowid IN (SELECT \"r\" FROM temp." + quoteIdent(kRowidsKept) + ")";
            return "DELETE FROM " + target(*del.target) + dmlWhere(*del.target, del.where, del.rownum);
        }
        case StatementType::Call: {
            const auto& call = static_cast<const CallStatement&>(s);
            return "SELECT " + callText(call.routine->sqliteName, call.args);
        }
        default: return QString();
        }
    }

    QString target(const TableRef& ref) {
        return quoteIdent(ref.table->sqliteName) + " AS " + quoteIdent(ref.sqlAlias);
    }

    // Every value goes through its column's check; a NOT NULL column the
    // INSERT leaves out (but for a key the database numbers) is given NULL,
    // so it fails as Oracle's does, when a row is inserted.
    QString insert(const InsertStatement& s) {
        const CatalogTable& table = *s.target->table;
        QStringList cols;
        std::vector<const CatalogColumn*> columns;
        for (const auto& c : s.columns) {
            cols << quoteIdent(c.first);
            columns.push_back(table.column(c.first));
        }
        std::vector<const CatalogColumn*> omitted;
        for (const CatalogColumn& c : table.columns)
            if (c.notNull && !c.generated && std::find(columns.begin(), columns.end(), &c) == columns.end()) {
                cols << quoteIdent(c.name);
                omitted.push_back(&c);
            }
        QString sql = "INSERT INTO " + quoteIdent(table.sqliteName) + " (" + cols.join(", ") + ") ";
        QStringList values;
        if (s.query) {
            QStringList names;
            for (size_t k = 0; k < columns.size(); ++k) {
                names << quoteIdent(QString("c%1").arg(k + 1));
                values << checkedStore(table, *columns[k], names.last(), StoreKind::Insert);
            }
            for (const CatalogColumn* c : omitted) values << checkedStore(table, *c, "NULL", StoreKind::Insert);
            return sql + "WITH \"ora_inserted\"(" + names.join(", ") + ") AS (" + query(*s.query) + ") SELECT " +
                   values.join(", ") + " FROM \"ora_inserted\"";
        }
        for (size_t k = 0; k < s.values.size(); ++k)
            values << checkedStore(table, *columns[k], expr(*s.values[k]), StoreKind::Insert);
        for (const CatalogColumn* c : omitted) values << checkedStore(table, *c, "NULL", StoreKind::Insert);
        return sql + "VALUES (" + values.join(", ") + ")";
    }

    QString update(const UpdateStatement& s) {
        const CatalogTable& table = *s.target->table;
        QStringList sets;
        for (const auto& a : s.assignments)
            sets << quoteIdent(a.column) + " = " +
                        checkedStore(table, *table.column(a.column), expr(*a.value), StoreKind::Update);
        return "UPDATE " + target(*s.target) + " SET " + sets.join(", ") + dmlWhere(*s.target, s.where, s.rownum);
    }

    // WHERE of UPDATE and DELETE; with ROWNUM, the first rows that pass the
    // rest of it, picked by a query over the same table under the same alias.
    QString dmlWhere(const TableRef& target, const ExprPtr& where, const RownumLimit& rownum) {
        const QString condition = where ? " WHERE " + expr(*where) : QString();
        if (!rownum.bound) return condition;
        return " WHERE rowid IN (SELECT " + quoteIdent(target.sqlAlias) + ".rowid FROM " + this->target(target) +
               condition + " LIMIT " + rownumLimit(rownum) + " OFFSET 0)";
    }

    // ---- queries ----
    QString query(const QueryExpr& q) {
        // The rows of grouping sets are a compound: it is sorted by its columns.
        if (q.core && !q.core->groupingSets.empty())
            for (const OrderItem& o : q.orderBy)
                if (o.position < 0) raise(Ora::NotProperlyEnded, o.expr->pos);
        if (q.fetchFirst && (q.fetchPercent || q.fetchWithTies)) return rankedFetch(q);
        QString sql = withClause(q);
        sql += q.core ? core(*q.core)
                      : compoundMember(*q.left, false) + ' ' + setOperator(q.op) + ' ' + compoundMember(*q.right, true);
        if (q.core && q.core->rownum.bound && !q.orderBy.empty()) {
            // ROWNUM counts the rows before they are sorted: the block is
            // limited first, then sorted by its select list.
            for (const OrderItem& o : q.orderBy)
                if (o.position < 0) raise(Ora::NotProperlyEnded, o.expr->pos);
            sql = "SELECT * FROM (" + sql + ")";
        }
        if (!q.orderBy.empty()) {
            QStringList items;
            for (const OrderItem& o : q.orderBy)
                items << (o.position >= 0 ? QString::number(o.position + 1) : expr(*o.expr)) +
                             orderSuffix(o.descending, o.nullsFirst);
            sql += " ORDER BY " + items.join(", ");
        }
        if (q.rownum.bound) sql += " LIMIT " + rownumLimit(q.rownum);
        if (q.offset || q.fetchFirst)
            sql += " LIMIT " + (q.fetchFirst ? rowCount(*q.fetchFirst) : QString("-1")) + " OFFSET " +
                   (q.offset ? rowCount(*q.offset) : QString("0"));
        return sql;
    }

    // FETCH FIRST n PERCENT and WITH TIES count the rows in the query's
    // order: the query's rows, numbered and ranked by its ORDER BY keys
    // (those that are not select-list items carried as hidden columns),
    // keep those numbered past the offset whose number (with ties, whose
    // rank) is within offset + n; with PERCENT n is that share of all the
    // rows, rounded up. Without ORDER BY there are no ties.
    QString rankedFetch(const QueryExpr& q) {
        QStringList keys;
        QStringList hidden;
        for (const OrderItem& o : q.orderBy) {
            QString key;
            if (o.position >= 0) {
                key = quoteIdent(q.columns[o.position].name);
            } else {
                key = quoteIdent(QString("ORA$KEY%1").arg(hidden.size() + 1));
                hidden << expr(*o.expr) + " AS " + key;
            }
            keys << key + orderSuffix(o.descending, o.nullsFirst);
        }
        QString body;
        if (q.core) {
            hiddenItems_ = hidden;
            body = core(*q.core);
        } else {
            body = compoundMember(*q.left, false) + ' ' + setOperator(q.op) + ' ' + compoundMember(*q.right, true);
        }
        const QString order = keys.isEmpty() ? QString() : "ORDER BY " + keys.join(", ");
        const QString offset = q.offset ? rowCount(*q.offset) : QString("0");
        QString count = "coalesce(CAST(" + expr(*q.fetchFirst) + " AS REAL), 0)";
        count = q.fetchPercent
                    ? "max(0, CAST(" + call(Runtime::Ceil, "\"ORA$COUNT\" * " + count + " / 100.0") + " AS INTEGER))"
                    : "max(0, CAST(" + count + " AS INTEGER))";
        const QString last = QString(q.fetchWithTies && !keys.isEmpty() ? "\"ORA$RANK\"" : "\"ORA$ROW\"");
        // The rows are read back by their names, which must tell them apart.
        QStringList columns;
        for (const OutputColumn& c : q.columns) {
            if (columns.contains(quoteIdent(c.name))) raise(Ora::ColumnAmbiguous, q.pos);
            columns << quoteIdent(c.name);
        }
        return withClause(q) + "SELECT " + columns.join(", ") + " FROM (SELECT *, row_number() OVER (" + order +
               ") AS \"ORA$ROW\", rank() OVER (" + order + ") AS \"ORA$RANK\", count(*) OVER () AS \"ORA$COUNT\" FROM (" +
               body + ")) WHERE \"ORA$ROW\" > " + offset + " AND " + last + " <= " + offset + " + " + count +
               " ORDER BY \"ORA$ROW\"";
    }
    QStringList hiddenItems_;  // taken by the next query block written

    // Oracle takes a fractional count as its whole part, and a negative or
    // NULL one as no rows.
    QString rowCount(const Expr& count) { return "max(0, coalesce(CAST(" + expr(count) + " AS INTEGER), 0))"; }

    // The engine's WITH RECURSIVE also holds queries that do not name themselves.
    QString withClause(const QueryExpr& q) {
        if (q.with.empty()) return QString();
        QStringList tables;
        for (const auto& t : q.with) {
            QStringList columns;
            for (const OutputColumn& c : t->columns) columns << quoteIdent(c.name);
            tables << quoteIdent(t->sqlName) + "(" + columns.join(", ") + ") AS (" + query(*t->query) + ")";
        }
        return "WITH RECURSIVE " + tables.join(", ") + " ";
    }

    // SQLite takes neither parentheses nor ORDER BY in a compound's members.
    QString compoundMember(const QueryExpr& q, bool rightSide) {
        const bool wrap = !q.orderBy.empty() || q.offset || q.fetchFirst || !q.with.empty() || (rightSide && !q.core);
        return wrap ? "SELECT * FROM (" + query(q) + ")" : query(q);
    }

    // A block grouped by ROLLUP, CUBE or GROUPING SETS: the rows of each
    // grouping, one after the other.
    QString core(const SelectCore& c) {
        if (c.groupingSets.empty()) return groupingBranch(c, nullptr);
        const QStringList hidden = hiddenItems_;
        QStringList branches;
        for (const std::vector<size_t>& grouping : c.groupingSets) {
            hiddenItems_ = hidden;
            branches << groupingBranch(c, &grouping);
        }
        return "SELECT * FROM (" + branches.join(" UNION ALL ") + ")";
    }

    // What a GROUP BY expression reads in the grouping being written: NULL
    // where it is not grouped by, outside an aggregate's arguments.
    struct Grouping {
        const SelectCore* block = nullptr;
        const std::vector<size_t>* sets = nullptr;
        int aggregateDepth = 0;
    };
    Grouping grouping_;

    // Whether the grouping being written leaves out the GROUP BY expression `e`
    // (nothing when `e` is none).
    std::optional<bool> rolledUp(const Expr& e) const {
        if (!grouping_.block || !grouping_.sets) return std::nullopt;
        for (const auto& [node, indexes] : grouping_.block->groupRefs)
            if (node == &e) {
                for (size_t k : indexes)
                    if (std::find(grouping_.sets->begin(), grouping_.sets->end(), k) != grouping_.sets->end())
                        return false;
                return true;
            }
        return std::nullopt;
    }

    QString groupingBranch(const SelectCore& c, const std::vector<size_t>* sets) {
        const Grouping outer = std::exchange(grouping_, Grouping{&c, sets, 0});
        QString sql = block(c, sets);
        grouping_ = outer;
        return sql;
    }

    QString block(const SelectCore& c, const std::vector<size_t>* sets) {
        const QStringList hidden = std::exchange(hiddenItems_, {});
        QStringList items;
        for (const SelectItem& item : c.items)
            items << (item.star ? QString("*") : expr(*item.expr) + " AS " + quoteIdent(item.outputName));
        items << hidden;
        QString sql = QString("SELECT ") + (c.distinct ? "DISTINCT " : "") + items.join(", ");
        sql += " FROM " + fromList(c);
        if (c.where) sql += " WHERE " + expr(*c.where);
        if (sets) {
            QStringList groups;
            for (size_t k : *sets) groups << groupTerm(*c.groupBy[k]);
            // the grouping of all rows is one row, aggregated or not
            sql += " GROUP BY " + (groups.isEmpty() ? QString("coalesce(NULL, NULL)") : groups.join(", "));
        } else if (!c.groupBy.empty()) {
            QStringList groups;
            for (const ExprPtr& g : c.groupBy) groups << groupTerm(*g);
            sql += " GROUP BY " + groups.join(", ");
        }
        if (c.having) sql += " HAVING " + expr(*c.having);
        // OFFSET, even 0, keeps the engine from merging the block into an
        // enclosing query, where the limit would apply after its ORDER BY.
        if (c.rownum.bound) sql += " LIMIT " + rownumLimit(c.rownum) + " OFFSET 0";
        return sql;
    }

    QString fromList(const SelectCore& c) {
        QString sql;
        for (const auto& ref : c.from) {
            sql += joinKeyword(ref->join) + tableRef(*ref);
            if (ref->on) sql += " ON " + expr(*ref->on);
        }
        return sql;
    }

    // The rows ROWNUM <= n, < n or = n lets through.
    QString rownumLimit(const RownumLimit& limit) {
        const QString n = expr(*limit.bound);
        switch (limit.op) {
        case BinaryOp::Lt: return "max(0, coalesce(CAST(" + call(Runtime::Ceil, n) + " AS INTEGER), 0) - 1)";
        case BinaryOp::Eq: return "CASE WHEN " + n + " = 1 THEN 1 ELSE 0 END";
        default: return "max(0, coalesce(CAST(" + call(Runtime::Floor, n) + " AS INTEGER), 0))";
        }
    }

    // A call of one of ours without its place.
    static QString call(Runtime f, const QString& args) {
        return QString::fromLatin1(runtimeFunction(f).name) + "(" + args + ")";
    }

    // SQLite reads an integer constant in GROUP BY as a column position;
    // Oracle groups by the constant.
    QString groupTerm(const Expr& e) {
        if (e.kind == ExprKind::Literal) return "coalesce(" + expr(e) + ", NULL)";
        return expr(e);
    }

    QString tableRef(const TableRef& ref) {
        if (ref.subquery) return "(" + query(*ref.subquery) + ") AS " + quoteIdent(ref.sqlAlias);
        if (ref.isDual) return "(SELECT 'X' AS \"DUMMY\") AS " + quoteIdent(ref.sqlAlias);
        if (ref.common) {
            const QString name = quoteIdent(ref.common->sqlName);
            return ref.sqlAlias == ref.common->sqlName ? name : name + " AS " + quoteIdent(ref.sqlAlias);
        }
        return quoteIdent(ref.table->sqliteName) + " AS " + quoteIdent(ref.sqlAlias);
    }

    // ---- expressions ----
    QString expr(const Expr& e) {
        if (grouping_.aggregateDepth == 0 && rolledUp(e).value_or(false)) return "NULL";
        switch (e.kind) {
        case ExprKind::Literal: return constant(literal(*e.as<LiteralExpr>()));
        case ExprKind::Param: return constant(param(e.as<ParamExpr>()->name));
        case ExprKind::Column: return column(*e.as<ColumnExpr>());
        case ExprKind::Unary: return unary(*e.as<UnaryExpr>());
        case ExprKind::Binary: return movedDate(*e.as<BinaryExpr>());
        case ExprKind::Like: return like(*e.as<LikeExpr>());
        case ExprKind::Between: {
            const auto* b = e.as<BetweenExpr>();
            return "(" + expr(*b->value) + (b->negated ? " NOT" : "") + " BETWEEN " + expr(*b->low) + " AND " +
                   expr(*b->high) + ")";
        }
        case ExprKind::InList: {
            const auto* in = e.as<InListExpr>();
            QStringList items;
            for (const ExprPtr& item : in->list) items << expr(*item);
            return "(" + expr(*in->value) + (in->negated ? " NOT" : "") + " IN (" + items.join(", ") + "))";
        }
        case ExprKind::InSubquery: {
            const auto* in = e.as<InSubqueryExpr>();
            return "(" + expr(*in->value) + (in->negated ? " NOT" : "") + " IN (" + query(*in->query) + "))";
        }
        case ExprKind::Exists: return "EXISTS (" + query(*e.as<ExistsExpr>()->query) + ")";
        case ExprKind::IsNull: {
            const auto* n = e.as<IsNullExpr>();
            return "(" + expr(*n->value) + (n->negated ? " IS NOT NULL)" : " IS NULL)");
        }
        case ExprKind::Case: return caseText(*e.as<CaseExpr>());
        case ExprKind::Function: return function(*e.as<FunctionExpr>());
        case ExprKind::Subquery: return scalarSubquery(*e.as<SubqueryExpr>());
        case ExprKind::Conversion: {
            const auto* c = e.as<ConversionExpr>();
            const EngineFunction f = conversionFunction(c->from, c->type);
            return QString::fromLatin1(f.name()) + "(" + expr(*c->value) + place(f, c->pos) + ")";
        }
        }
        return QString();
    }

    // A scalar subquery gives one row or none; SQLite would take the first
    // of several, so unless one row is certain (an aggregate without GROUP
    // BY) the rows pass through ora_single_row, which raises ORA-01427.
    QString scalarSubquery(const SubqueryExpr& s) {
        const QueryExpr& q = *s.query;
        if (q.core && q.core->grouped && q.core->groupBy.empty() && q.orderBy.empty()) return "(" + query(q) + ")";
        const EngineFunction singleRow(Runtime::SingleRow);
        const QString error = s.mergeSource ? QString(", %1").arg(int(Ora::UnstableSourceRows)) : QString();
        return QString("(SELECT %1(%2%3%4) FROM (%5))")
            .arg(QString::fromLatin1(singleRow.name()), quoteIdent(q.columns[0].name), place(singleRow, s.pos), error,
                 query(q));
    }

    QString literal(const LiteralExpr& l) {
        switch (l.value) {
        case LiteralExpr::Value::Null: return "NULL";
        case LiteralExpr::Value::Number:
        case LiteralExpr::Value::Date:
        case LiteralExpr::Value::Timestamp: return numberLiteral(l.text);
        case LiteralExpr::Value::String: return quoteString(l.text);
        }
        return "NULL";
    }

    // Every occurrence of one name binds the one value: ?N by name.
    QString param(const QString& name) {
        for (size_t k = 0; k < params_.size(); ++k)
            if (params_[k] == name) return QString("?%1").arg(k + 1);
        params_.push_back(name);
        return QString("?%1").arg(params_.size());
    }

    QString column(const ColumnExpr& c) {
        switch (c.binding) {
        case ColumnBinding::TableColumn: return quoteIdent(c.source->sqlAlias) + "." + quoteIdent(c.column);
        case ColumnBinding::Rowid: return quoteIdent(c.source->sqlAlias) + ".rowid";
        case ColumnBinding::Rownum: return "row_number() OVER ()";
        case ColumnBinding::Sysdate: return call(Runtime::Sysdate, {});
        case ColumnBinding::User: return call(Runtime::User, {});
        case ColumnBinding::Level:
        case ColumnBinding::IsLeaf:
        case ColumnBinding::IsCycle: unlowered();
        case ColumnBinding::Unbound: break;
        }
        return "NULL";
    }

    // What only the walk of a hierarchical query has reaches the generator
    // as columns of the walk's view; anything else is a fault of the passes.
    [[noreturn]] static void unlowered() {
        throw std::logic_error("a hierarchical query reached the SQLite generator unlowered");
    }

    QString unary(const UnaryExpr& u) {
        switch (u.op) {
        case UnaryExpr::Op::Minus: return "(-" + expr(*u.operand) + ")";
        case UnaryExpr::Op::Plus: return expr(*u.operand);
        case UnaryExpr::Op::Not: return "(NOT " + expr(*u.operand) + ")";
        case UnaryExpr::Op::Prior:
        case UnaryExpr::Op::ConnectByRoot: unlowered();
        }
        return QString();
    }

    // A date moved by days stays among Oracle's dates: ORA-01841 at the
    // operator otherwise. Other operators as they are.
    QString movedDate(const BinaryExpr& b) {
        if (b.type != SqlType::Date || (b.op != BinaryOp::Add && b.op != BinaryOp::Sub)) return binary(b);
        const EngineFunction check(Runtime::CheckDate);
        return QString::fromLatin1(check.name()) + "(" + binary(b) + place(check, b.pos) + ")";
    }

    QString binary(const BinaryExpr& b) {
        if (b.op == BinaryOp::Concat) {
            QStringList parts;
            flattenConcat(b, parts);
            return concatCall(parts);
        }
        if (b.op == BinaryOp::Div) {
            const EngineFunction divide(Runtime::Divide);
            return QString::fromLatin1(divide.name()) + "(" + expr(*b.left) + ", " + expr(*b.right) +
                   place(divide, b.pos) + ")";
        }
        if (arithmeticLevel(b.op)) {
            std::vector<const Expr*> terms;
            std::vector<BinaryOp> ops;
            arithmeticChain(b, arithmeticLevel(b.op), terms, ops);
            if (needsDecimalArithmetic(terms)) return decimalChain(terms, ops);
            if (terms.size() <= kMaxFlatTerms) {
                QString sql = "(" + expr(*terms[0]);
                for (size_t k = 0; k < ops.size(); ++k)
                    sql += QString(" ") + binaryOperator(ops[k]) + ' ' + expr(*terms[k + 1]);
                return sql + ")";
            }
        }
        // AND and OR are exactly associative: the parser's balanced tree
        // keeps the engine's parse shallow however long the chain.
        return "(" + expr(*b.left) + ' ' + binaryOperator(b.op) + ' ' + expr(*b.right) + ")";
    }

    // + - and * are written out as the flat chain they were typed as, so
    // the engine adds from left to right as Oracle does (a balanced tree
    // would round in another order). A chain longer than the engine's
    // expression depth allows is left balanced.
    static constexpr size_t kMaxFlatTerms = 800;
    static int arithmeticLevel(BinaryOp op) {
        if (op == BinaryOp::Add || op == BinaryOp::Sub) return 1;
        if (op == BinaryOp::Mul) return 2;
        return 0;
    }
    static void arithmeticChain(const Expr& e, int level, std::vector<const Expr*>& terms, std::vector<BinaryOp>& ops) {
        const auto* b = e.as<BinaryExpr>();
        const bool inChain = b && arithmeticLevel(b->op) == level && (terms.empty() ? true : !b->parenthesized);
        if (!inChain || terms.size() > kMaxFlatTerms) {
            terms.push_back(&e);
            return;
        }
        arithmeticChain(*b->left, level, terms, ops);
        ops.push_back(b->op);
        // a right operand of the same level is a run's balanced rest unless written in parentheses
        if (const auto* r = b->right->as<BinaryExpr>(); r && arithmeticLevel(r->op) == level && !r->parenthesized)
            arithmeticChain(*r, level, terms, ops);
        else terms.push_back(b->right.get());
    }

    // Numbers add and multiply in decimal (ora_add, ora_mul), as Oracle's
    // NUMBER does: 0.1 + 0.2 is 0.3. Dates count days in the engine's own
    // arithmetic, and so do chains of whole numbers known as such before
    // the statement runs (integer literals, ROWNUM, LEVEL, COUNT), where
    // the engine's integers are exact already.
    static bool isWholeNumber(const Expr& e) {
        if (const auto* l = e.as<LiteralExpr>())
            return l->value == LiteralExpr::Value::Number && !l->text.contains('.') && !l->text.contains('e') &&
                   !l->text.contains('E') && l->text.size() <= 18;
        if (const auto* c = e.as<ColumnExpr>())
            return c->binding == ColumnBinding::Rownum || c->binding == ColumnBinding::Level;
        if (const auto* f = e.as<FunctionExpr>())
            return f->builtin && f->builtin->name && QLatin1String(f->builtin->name) == QLatin1String("COUNT");
        return false;
    }
    static bool needsDecimalArithmetic(const std::vector<const Expr*>& terms) {
        bool allWhole = true;
        for (const Expr* t : terms) {
            if (t->type == SqlType::Date) return false;
            allWhole = allWhole && isWholeNumber(*t);
        }
        return !allWhole;
    }

    // ora_add(signs, a, b, ...) and ora_mul(a, b, ...) compute from left to
    // right; a chain longer than one call takes starts the next call with
    // the result so far.
    QString decimalChain(const std::vector<const Expr*>& terms, const std::vector<BinaryOp>& ops) {
        const bool product = ops.front() == BinaryOp::Mul;
        QString sofar = expr(*terms[0]);
        for (size_t start = 1; start < terms.size(); start += kMaxCallArgs - 2) {
            const size_t end = std::min(terms.size(), start + kMaxCallArgs - 2);
            QString signs;
            QStringList args{sofar};
            for (size_t k = start; k < end; ++k) {
                signs += ops[k - 1] == BinaryOp::Sub ? '-' : '+';
                args << expr(*terms[k]);
            }
            if (!product) args.prepend(quoteString(signs));
            sofar = call(product ? Runtime::Multiply : Runtime::Add, args.join(", "));
        }
        return sofar;
    }

    // ora_concat takes at most kMaxCallArgs arguments: longer chains nest,
    // which || allows (it is associative, NULLs included).
    static constexpr int kMaxCallArgs = 100;
    static QString concatCall(QStringList parts) {
        while (parts.size() > kMaxCallArgs) {
            QStringList grouped;
            for (int k = 0; k < parts.size(); k += kMaxCallArgs)
                grouped << call(Runtime::Concat, parts.mid(k, kMaxCallArgs).join(", "));
            parts = grouped;
        }
        return call(Runtime::Concat, parts.join(", "));
    }

    void flattenConcat(const Expr& e, QStringList& parts) {
        if (const auto* b = e.as<BinaryExpr>(); b && b->op == BinaryOp::Concat) {
            flattenConcat(*b->left, parts);
            flattenConcat(*b->right, parts);
        } else {
            parts << expr(e);
        }
    }

    QString like(const LikeExpr& l) {
        const EngineFunction like(Runtime::Like);
        QString sql = QString::fromLatin1(like.name()) + "(" + expr(*l.value) + ", " + expr(*l.pattern);
        if (l.escape) sql += ", " + expr(*l.escape);
        sql += place(like, l.pos) + ")";
        return l.negated ? "(NOT " + sql + ")" : sql;
    }

    // DECODE matches NULL with NULL: IS instead of =.
    QString caseText(const CaseExpr& c) {
        QString sql = "CASE";
        if (c.operand && !c.matchNulls) sql += ' ' + expr(*c.operand);
        for (const auto& w : c.whens) {
            if (c.matchNulls) sql += " WHEN " + expr(*c.operand) + " IS " + expr(*w.condition);
            else sql += " WHEN " + expr(*w.condition);
            sql += " THEN " + expr(*w.result);
        }
        if (c.elseResult) sql += " ELSE " + expr(*c.elseResult);
        return sql + " END";
    }

    // GROUPING(e): 1 in a row where e is rolled up, else 0; GROUPING_ID(e, ...)
    // those bits as a number, the first argument's the highest.
    std::optional<QString> groupingFunction(const FunctionExpr& f) {
        if (!f.builtin || !f.builtin->name) return std::nullopt;
        const QLatin1String name(f.builtin->name);
        if (name != QLatin1String("GROUPING") && name != QLatin1String("GROUPING_ID")) return std::nullopt;
        qint64 bits = 0;
        for (const ExprPtr& a : f.args) bits = bits * 2 + (rolledUp(*a).value_or(false) ? 1 : 0);
        return QString::number(bits);
    }

    QString function(const FunctionExpr& f) {
        if (f.routine) return callText(f.routine->sqliteName, f.args);
        if (auto g = groupingFunction(f)) return *g;
        const bool aggregate = f.builtin && f.builtin->aggregate && !f.over;
        if (aggregate) ++grouping_.aggregateDepth;
        QString sql = functionCall(f);
        if (aggregate) --grouping_.aggregateDepth;
        return sql;
    }

    QString functionCall(const FunctionExpr& f) {
        const SqlType first = f.args.empty() ? SqlType::Unknown : f.args[0]->type;
        const EngineFunction engine = f.builtin ? engineFunction(*f.builtin, first) : f.engine;
        QString sql = QString::fromLatin1(engine.name()) + "(";
        if (f.starArg) {
            sql += "*";
        } else {
            if (f.distinct) sql += "DISTINCT ";
            QStringList args;
            for (const ExprPtr& a : f.args) args << expr(*a);
            if (f.builtin && (f.builtin->forms & WithinGroup)) args = listaggArgs(f, args);
            sql += args.join(", ") + (f.args.empty() ? QString() : place(engine, f.pos));
        }
        sql += ")";
        if (f.over) sql += " OVER (" + window(*f.over) + ")";
        return sql;
    }

    // ora_listagg(value, separator, overflow, indicator, directions, key...):
    // the aggregate sorts by the WITHIN GROUP keys itself (directions: one
    // 'A' or 'D' per key); overflow is a ListaggOverflow.
    QStringList listaggArgs(const FunctionExpr& f, QStringList args) {
        if (args.size() < 2) args << "NULL";
        const bool truncate = f.overflow && f.overflow->truncate;
        const ListaggOverflow overflow = !truncate               ? ListaggOverflow::Error
                                         : f.overflow->withCount ? ListaggOverflow::TruncateWithCount
                                                                 : ListaggOverflow::Truncate;
        args << QString::number(int(overflow)) << (truncate ? quoteString(f.overflow->indicator) : QString("NULL"));
        QString directions;
        QStringList keys;
        for (const auto& [e, desc] : f.withinGroup) {
            directions += desc ? 'D' : 'A';
            keys << expr(*e);
        }
        args << quoteString(directions) << keys;
        return args;
    }

    // The call's place as two last arguments, for the functions whose errors name it.
    static QString place(const EngineFunction& f, SourcePos pos) {
        if (!f.namesPlace()) return QString();
        return QString(", %1, %2").arg(pos.line).arg(pos.column);
    }

    QString window(const WindowSpec& w) {
        QStringList parts;
        if (!w.partitionBy.empty()) {
            QStringList p;
            for (const ExprPtr& e : w.partitionBy) p << expr(*e);
            parts << "PARTITION BY " + p.join(", ");
        }
        if (!w.orderBy.empty()) {
            QStringList o;
            for (size_t k = 0; k < w.orderBy.size(); ++k)
                o << expr(*w.orderBy[k].first) +
                         orderSuffix(w.orderBy[k].second, k < w.nullsFirst.size() ? w.nullsFirst[k] : std::nullopt);
            parts << "ORDER BY " + o.join(", ");
        }
        if (w.frame)
            parts << QString(w.frame->rows ? "ROWS" : "RANGE") + " BETWEEN " + frameBound(w.frame->start) + " AND " +
                         frameBound(w.frame->end);
        return parts.join(' ');
    }

    QString frameBound(const FrameBound& b) {
        const bool outer = constantContext_;
        constantContext_ = true;
        QString sql = frameBoundText(b);
        constantContext_ = outer;
        return sql;
    }
    QString frameBoundText(const FrameBound& b) {
        switch (b.kind) {
        case FrameBound::Kind::UnboundedPreceding: return "UNBOUNDED PRECEDING";
        case FrameBound::Kind::Preceding: return expr(*b.offset) + " PRECEDING";
        case FrameBound::Kind::CurrentRow: return "CURRENT ROW";
        case FrameBound::Kind::Following: return expr(*b.offset) + " FOLLOWING";
        case FrameBound::Kind::UnboundedFollowing: return "UNBOUNDED FOLLOWING";
        }
        return QString();
    }

    QString callText(const QString& sqliteName, const std::vector<ExprPtr>& args) {
        QStringList a;
        for (const ExprPtr& e : args) a << expr(*e);
        return sqliteName + "(" + a.join(", ") + ")";
    }

    std::vector<QString> params_;
};

void collect(const Statement& s, std::vector<GeneratedSql>& out) {
    if (s.type == StatementType::Block) {
        for (const auto& inner : static_cast<const BlockStatement&>(s).body) collect(*inner, out);
        return;
    }
    if (s.type == StatementType::Null || s.type == StatementType::SetRole) return;
    if (s.type == StatementType::Insert && static_cast<const InsertStatement&>(s).keepRowidsBefore) {
        const QString kept = "temp." + quoteIdent(kRowidsKept);
        out.push_back(
            {"CREATE TEMP TABLE IF NOT EXISTS " + quoteIdent(kRowidsKept) + " (\"r\" INTEGER PRIMARY KEY)", {}});
        out.push_back({"DELETE FROM " + kept, {}});
        out.push_back({"INSERT INTO " + kept + " SELECT rowid FROM " +
                           quoteIdent(static_cast<const InsertStatement&>(s).target->table->sqliteName),
                       {}});
    }
    out.push_back(Generator().run(s));
}

}  // namespace

std::vector<GeneratedSql> generateSqlite(const Statement& statement) {
    std::vector<GeneratedSql> out;
    collect(statement, out);
    return out;
}

}  // namespace alvor::oradb::sql
