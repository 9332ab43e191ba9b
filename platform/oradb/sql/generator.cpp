// SQLite text from the syntax tree (see generator.h).
#include "generator.h"

#include <QRegularExpression>
#include <optional>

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

class Generator {
public:
    GeneratedSql run(const Statement& s) {
        GeneratedSql out;
        out.sql = statement(s);
        out.params = params_;
        return out;
    }

private:
    QString statement(const Statement& s) {
        switch (s.type) {
        case StatementType::Select: return query(*static_cast<const SelectStatement&>(s).query);
        case StatementType::Insert: return insert(static_cast<const InsertStatement&>(s));
        case StatementType::Update: return update(static_cast<const UpdateStatement&>(s));
        case StatementType::Delete: {
            const auto& del = static_cast<const DeleteStatement&>(s);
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

    QString insert(const InsertStatement& s) {
        QStringList cols;
        for (const auto& c : s.columns) cols << quoteIdent(c.first);
        QString sql = "INSERT INTO " + quoteIdent(s.target->table->sqliteName) + " (" + cols.join(", ") + ") ";
        if (s.query) return sql + query(*s.query);
        QStringList values;
        for (const ExprPtr& v : s.values) values << expr(*v);
        return sql + "VALUES (" + values.join(", ") + ")";
    }

    QString update(const UpdateStatement& s) {
        QStringList sets;
        for (const auto& a : s.assignments) sets << quoteIdent(a.column) + " = " + expr(*a.value);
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
        std::optional<Within> walked;
        if (q.core && q.core->hierarchy) walked.emplace(*this, walkedRows(*q.core));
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
        if (q.offset || q.fetchFirst)
            sql += " LIMIT " + (q.fetchFirst ? rowCount(*q.fetchFirst) : QString("-1")) + " OFFSET " +
                   (q.offset ? rowCount(*q.offset) : QString("0"));
        return sql;
    }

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

    QString core(const SelectCore& c) {
        QStringList items;
        for (const SelectItem& item : c.items) items << expr(*item.expr) + " AS " + quoteIdent(item.outputName);
        QString sql = QString("SELECT ") + (c.distinct ? "DISTINCT " : "") + items.join(", ");
        sql += " FROM " + (c.hierarchy ? walkView(c) : fromList(c));
        if (c.where) sql += " WHERE " + expr(*c.where);
        if (!c.groupBy.empty()) {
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

    // ---- hierarchical queries ----
    // A block with CONNECT BY reads its rows from a view that walks them:
    //   WITH RECURSIVE rows AS (the rows of FROM, numbered),
    //     walk AS (the roots UNION ALL the children of walked rows
    //              ORDER BY LEVEL DESC, sibling keys, number)
    //   SELECT * FROM walk
    // The engine takes the next row to walk from a queue kept in that order,
    // so the children of the row just walked come next: depth first, each
    // parent before its children, siblings in their order. The view's rows
    // come in that order, which numbers ROWNUM.

    // Where the columns of a hierarchical block's sources are read (empty
    // table: from the sources themselves), what LEVEL is there, and the
    // parent row PRIOR reads in CONNECT BY.
    struct WalkContext {
        WalkContext(const SelectCore* c, QString t, QString l, QString pt = {}, QString pl = {}, bool carries = false) :
            core(c),
            table(std::move(t)),
            level(std::move(l)),
            parentTable(std::move(pt)),
            parentLevel(std::move(pl)),
            carriesWalkValues(carries) {}
        const SelectCore* core;
        QString table;
        QString level;
        QString parentTable, parentLevel;
        bool carriesWalkValues;  // the view: PRIOR, CONNECT_BY_ROOT, ... are its columns
    };

    class Within {
    public:
        Within(Generator& g, WalkContext context) : g_(g) { g_.walks_.push_back(std::move(context)); }
        ~Within() { g_.walks_.pop_back(); }
        Within(const Within&) = delete;
        Within& operator=(const Within&) = delete;

    private:
        Generator& g_;
    };

    WalkContext walkedRows(const SelectCore& c) {
        const QString view = QString("hierarchy %1").arg(++walkCount_);
        return {&c, view, quoteIdent(view) + ".\"LEVEL\"", {}, {}, true};
    }

    static QString walkColumn(const TableRef& source, const QString& column) { return source.sqlAlias + "." + column; }

    const WalkContext* walkOf(const TableRef* source) const {
        for (auto it = walks_.rbegin(); it != walks_.rend(); ++it)
            for (const auto& ref : it->core->from)
                if (ref.get() == source) return it->table.isEmpty() ? nullptr : &*it;
        return nullptr;
    }

    // The walk's value `e` stands for, as a column of the view.
    std::optional<QString> carriedColumn(const Expr& e) const {
        if (walks_.empty() || !walks_.back().carriesWalkValues) return std::nullopt;
        const auto& carried = walks_.back().core->hierarchy->carried;
        for (size_t k = 0; k < carried.size(); ++k)
            if (carried[k] == &e) return quoteIdent(walks_.back().table) + "." + quoteIdent(QString("C%1").arg(k + 1));
        return std::nullopt;
    }

    // The tables of one walk: the rows of FROM, and the walk over them.
    struct WalkTables {
        QString rows, walk;
        QStringList columns;  // of the rows: the sources' columns, then the row's number
        QString level() const { return quoteIdent(walk) + ".\"LEVEL\""; }
        QString carried(size_t k) const { return quoteIdent(walk) + "." + quoteIdent(QString("C%1").arg(k + 1)); }
    };

    QString walkView(const SelectCore& c) {
        const Hierarchy& h = *c.hierarchy;
        const QString view = walks_.back().table;
        WalkTables t{view + " rows", view + " walk", {}};
        const QString rows = rowsTable(c, t);
        const QString walk = walkTable(c, t);
        QString computed;
        if (h.usesIsLeaf) computed += ", CASE WHEN lead(\"LEVEL\") OVER () > \"LEVEL\" THEN 0 ELSE 1 END AS \"ISLEAF\"";
        if (h.usesIsCycle) computed += ", " + isCycle(c, t) + " AS \"ISCYCLE\"";
        return "(WITH RECURSIVE " + rows + ", " + walk + " SELECT *" + computed + " FROM " + quoteIdent(t.walk) +
               ") AS " + quoteIdent(view);
    }

    // rows(columns) AS (SELECT the sources' columns, a number FROM ... WHERE the joins)
    QString rowsTable(const SelectCore& c, WalkTables& t) {
        QStringList sources;
        for (const auto& ref : c.from) {
            for (const OutputColumn& col : ref->columns) {
                t.columns << walkColumn(*ref, col.name);
                sources << quoteIdent(ref->sqlAlias) + "." + quoteIdent(col.name);
            }
            if (ref->table) {
                t.columns << walkColumn(*ref, "ROWID");
                sources << quoteIdent(ref->sqlAlias) + ".rowid";
            }
        }
        t.columns << "SEQ";
        Within direct(*this, {&c, {}, {}});
        QString sql = "SELECT " + sources.join(", ") + ", row_number() OVER () FROM " + fromList(c);
        if (c.hierarchy->joins) sql += " WHERE " + expr(*c.hierarchy->joins);
        return quoteIdent(t.rows) + "(" + quotedList(t.columns) + ") AS (" + sql + ")";
    }

    // walk(the rows' columns, LEVEL, PATH, carried values, sibling keys) AS
    // (roots UNION ALL children ORDER BY LEVEL DESC, sibling keys, number)
    QString walkTable(const SelectCore& c, const WalkTables& t) {
        const Hierarchy& h = *c.hierarchy;
        QStringList columns = t.columns;
        columns << "LEVEL"
                << "PATH";
        for (size_t k = 0; k < h.carried.size(); ++k) columns << QString("C%1").arg(k + 1);
        QStringList order{QString("%1 DESC").arg(t.columns.size() + 1)};
        for (size_t k = 0; k < h.siblingsOrder.size(); ++k) {
            columns << QString("K%1").arg(k + 1);
            order << QString::number(columns.size()) +
                         orderSuffix(h.siblingsOrder[k].descending, h.siblingsOrder[k].nullsFirst);
        }
        order << QString::number(t.columns.size());  // siblings otherwise in the order of their rows
        const QString limit = h.rownum.bound ? " LIMIT " + rownumLimit(h.rownum) : QString();
        return quoteIdent(t.walk) + "(" + quotedList(columns) + ") AS (" + roots(c, t) + " UNION ALL " +
               children(c, t) + " ORDER BY " + order.join(", ") + limit + ")";
    }

    QStringList copiedRow(const WalkTables& t) {
        QStringList values;
        for (const QString& col : t.columns) values << quoteIdent(t.rows) + "." + quoteIdent(col);
        return values;
    }

    QString roots(const SelectCore& c, const WalkTables& t) {
        const Hierarchy& h = *c.hierarchy;
        Within root(*this, {&c, t.rows, "1"});
        QStringList values = copiedRow(t);
        values << "1" << (h.priors.empty() ? QString("NULL") : "'/' || hex(" + loopKey(h) + ") || '/'");
        for (const Expr* e : h.carried) values << carriedAtRoot(*e);
        for (const OrderItem& o : h.siblingsOrder) values << siblingKey(c, o);
        QString sql = "SELECT " + values.join(", ") + " FROM " + quoteIdent(t.rows);
        if (h.startWith) sql += " WHERE " + expr(*h.startWith);
        return sql;
    }

    // The children of walked rows; a child is followed only where the
    // condition holds, so its loop check never sees other rows.
    QString children(const SelectCore& c, const WalkTables& t) {
        const Hierarchy& h = *c.hierarchy;
        Within child(*this, childOf(c, t));
        const QString key = childKey(h);
        QStringList values = copiedRow(t);
        values << t.level() + " + 1"
               << (h.priors.empty() ? QString("NULL") : quoteIdent(t.walk) + ".\"PATH\" || " + key + " || '/'");
        for (size_t k = 0; k < h.carried.size(); ++k) values << carriedToChild(*h.carried[k], t.carried(k));
        for (const OrderItem& o : h.siblingsOrder) values << siblingKey(c, o);
        const QString connect = connectCondition(h);
        const QString step =
            QString("ora_connect_by_step(%1.\"PATH\", %2, %3 + 1, %4%5)")
                .arg(quoteIdent(t.walk), key, t.level(), h.noCycle ? "1" : "0", place("ora_connect_by_step", h.pos));
        return "SELECT " + values.join(", ") + " FROM " + quoteIdent(t.walk) + " JOIN " + quoteIdent(t.rows) + " ON " +
               connect + " AND CASE WHEN " + connect + " THEN " + step + " ELSE 0 END";
    }

    WalkContext childOf(const SelectCore& c, const WalkTables& t) {
        return {&c, t.rows, t.level() + " + 1", t.walk, t.level()};
    }

    // Whether one of a walked row's children is also its ancestor.
    QString isCycle(const SelectCore& c, const WalkTables& t) {
        Within child(*this, childOf(c, t));
        return "EXISTS (SELECT 1 FROM " + quoteIdent(t.rows) + " WHERE " + connectCondition(*c.hierarchy) +
               " AND instr(" + quoteIdent(t.walk) + ".\"PATH\", '/' || " + childKey(*c.hierarchy) + " || '/') > 0)";
    }

    QString connectCondition(const Hierarchy& h) { return h.connectBy ? expr(*h.connectBy) : QString("1"); }

    QString childKey(const Hierarchy& h) { return h.priors.empty() ? QString("NULL") : "hex(" + loopKey(h) + ")"; }

    static QString quotedList(const QStringList& names) {
        QStringList quoted;
        for (const QString& name : names) quoted << quoteIdent(name);
        return quoted.join(", ");
    }

    // A row's values under the PRIORs of CONNECT BY: the same values on a
    // row and on one of its ancestors make a loop.
    QString loopKey(const Hierarchy& h) {
        QStringList values;
        for (const UnaryExpr* prior : h.priors) values << "quote(" + expr(*prior->operand) + ")";
        return values.join(" || ',' || ");
    }

    QString siblingKey(const SelectCore& c, const OrderItem& o) {
        return expr(o.position >= 0 ? *c.items[o.position].expr : *o.expr);
    }

    // The walk's values on a root, and on a child given the parent's (`parentValue`).
    QString carriedAtRoot(const Expr& e) {
        if (const auto* u = e.as<UnaryExpr>()) return u->op == UnaryExpr::Op::Prior ? "NULL" : expr(*u->operand);
        const auto& f = *e.as<FunctionExpr>();
        return pathStep("NULL", f);
    }

    QString carriedToChild(const Expr& e, const QString& parentValue) {
        if (const auto* u = e.as<UnaryExpr>()) return u->op == UnaryExpr::Op::Prior ? parent(*u->operand) : parentValue;
        const auto& f = *e.as<FunctionExpr>();
        return pathStep(parentValue, f);
    }

    // SYS_CONNECT_BY_PATH(value, separator) one level below `parentPath`.
    QString pathStep(const QString& parentPath, const FunctionExpr& f) {
        return QString("ora_connect_by_path(%1, %2, %3%4)")
            .arg(parentPath, expr(*f.args[1]), expr(*f.args[0]), place("ora_connect_by_path", f.pos));
    }

    // `e` on the parent row of the child being walked.
    QString parent(const Expr& e) {
        const WalkContext& child = walks_.back();
        Within parentRow(*this, {child.core, child.parentTable, child.parentLevel});
        return expr(e);
    }

    // The rows ROWNUM <= n, < n or = n lets through.
    QString rownumLimit(const RownumLimit& limit) {
        const QString n = expr(*limit.bound);
        switch (limit.op) {
        case BinaryOp::Lt: return "max(0, coalesce(CAST(ora_ceil(" + n + ") AS INTEGER), 0) - 1)";
        case BinaryOp::Eq: return "CASE WHEN " + n + " = 1 THEN 1 ELSE 0 END";
        default: return "max(0, coalesce(CAST(ora_floor(" + n + ") AS INTEGER), 0))";
        }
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
        if (ref.common) return quoteIdent(ref.common->sqlName) + " AS " + quoteIdent(ref.sqlAlias);
        return quoteIdent(ref.table->sqliteName) + " AS " + quoteIdent(ref.sqlAlias);
    }

    // ---- expressions ----
    QString expr(const Expr& e) {
        if (auto column = carriedColumn(e)) return *column;
        switch (e.kind) {
        case ExprKind::Literal: return literal(*e.as<LiteralExpr>());
        case ExprKind::Param: return param(e.as<ParamExpr>()->name);
        case ExprKind::Column: return column(*e.as<ColumnExpr>());
        case ExprKind::Unary: return unary(*e.as<UnaryExpr>());
        case ExprKind::Binary: return binary(*e.as<BinaryExpr>());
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
            const char* name = conversionFunction(c->from, c->type);
            return QString::fromLatin1(name) + "(" + expr(*c->value) + place(name, c->pos) + ")";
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
        return QString("(SELECT ora_single_row(%1, %2, %3) FROM (%4))")
            .arg(quoteIdent(q.columns[0].name))
            .arg(s.pos.line)
            .arg(s.pos.column)
            .arg(query(q));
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
        case ColumnBinding::TableColumn:
        case ColumnBinding::Rowid:
            if (const WalkContext* walk = walkOf(c.source))
                return quoteIdent(walk->table) + "." + quoteIdent(walkColumn(*c.source, c.column));
            if (c.binding == ColumnBinding::Rowid) return quoteIdent(c.source->sqlAlias) + ".rowid";
            return quoteIdent(c.source->sqlAlias) + "." + quoteIdent(c.column);
        case ColumnBinding::Level: return walks_.back().level;
        case ColumnBinding::IsLeaf: return quoteIdent(walks_.back().table) + ".\"ISLEAF\"";
        case ColumnBinding::IsCycle: return quoteIdent(walks_.back().table) + ".\"ISCYCLE\"";
        case ColumnBinding::Rownum: return "row_number() OVER ()";
        case ColumnBinding::Sysdate: return "ora_sysdate()";
        case ColumnBinding::User: return "ora_user()";
        case ColumnBinding::Unbound: break;
        }
        return "NULL";
    }

    QString unary(const UnaryExpr& u) {
        switch (u.op) {
        case UnaryExpr::Op::Minus: return "(-" + expr(*u.operand) + ")";
        case UnaryExpr::Op::Plus: return expr(*u.operand);
        case UnaryExpr::Op::Not: return "(NOT " + expr(*u.operand) + ")";
        case UnaryExpr::Op::Prior: return parent(*u.operand);  // in CONNECT BY
        case UnaryExpr::Op::ConnectByRoot: break;              // always a column of the walk
        }
        return QString();
    }

    QString binary(const BinaryExpr& b) {
        if (b.op == BinaryOp::Concat) {
            QStringList parts;
            flattenConcat(b, parts);
            return concatCall(parts);
        }
        if (b.op == BinaryOp::Div)
            return "ora_div(" + expr(*b.left) + ", " + expr(*b.right) + place("ora_div", b.pos) + ")";
        if (arithmeticLevel(b.op)) {
            std::vector<const Expr*> terms;
            std::vector<BinaryOp> ops;
            arithmeticChain(b, arithmeticLevel(b.op), terms, ops);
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

    // ora_concat takes at most kMaxCallArgs arguments: longer chains nest,
    // which || allows (it is associative, NULLs included).
    static constexpr int kMaxCallArgs = 100;
    static QString concatCall(QStringList parts) {
        while (parts.size() > kMaxCallArgs) {
            QStringList grouped;
            for (int k = 0; k < parts.size(); k += kMaxCallArgs)
                grouped << "ora_concat(" + parts.mid(k, kMaxCallArgs).join(", ") + ")";
            parts = grouped;
        }
        return "ora_concat(" + parts.join(", ") + ")";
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
        QString call = "ora_like(" + expr(*l.value) + ", " + expr(*l.pattern);
        if (l.escape) call += ", " + expr(*l.escape);
        call += place("ora_like", l.pos) + ")";
        return l.negated ? "(NOT " + call + ")" : call;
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

    QString function(const FunctionExpr& f) {
        if (f.routine) return callText(f.routine->sqliteName, f.args);
        const FunctionSpec& signature = *f.builtin;
        const SqlType first = f.args.empty() ? SqlType::Unknown : f.args[0]->type;
        const char* name = signature.sqlite;
        if (first == SqlType::Date && signature.sqliteForDate) name = signature.sqliteForDate;
        if (first == SqlType::Varchar && signature.sqliteForText) name = signature.sqliteForText;
        QString sql = QString::fromLatin1(name) + "(";
        if (f.starArg) {
            sql += "*";
        } else {
            if (f.distinct) sql += "DISTINCT ";
            QStringList args;
            for (const ExprPtr& a : f.args) args << expr(*a);
            if (signature.forms & WithinGroup) args = listaggArgs(f, args);
            sql += args.join(", ") + (f.args.empty() ? QString() : place(name, f.pos));
        }
        sql += ")";
        if (f.over) sql += " OVER (" + window(*f.over) + ")";
        return sql;
    }

    // ora_listagg(value, separator, overflow, indicator, directions, key...):
    // the aggregate sorts by the WITHIN GROUP keys itself (directions: one
    // 'A' or 'D' per key); overflow 0 raises ORA-01489 past the limit, 1
    // truncates, 2 truncates and counts what it left out.
    QStringList listaggArgs(const FunctionExpr& f, QStringList args) {
        if (args.size() < 2) args << "NULL";
        const bool truncate = f.overflow && f.overflow->truncate;
        args << QString::number(truncate ? (f.overflow->withCount ? 2 : 1) : 0)
             << (truncate ? quoteString(f.overflow->indicator) : QString("NULL"));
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
    static QString place(const char* sqliteFunction, SourcePos pos) {
        if (!takesPlace(sqliteFunction)) return QString();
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
            for (const auto& [e, desc] : w.orderBy) o << expr(*e) + orderSuffix(desc, std::nullopt);
            parts << "ORDER BY " + o.join(", ");
        }
        if (w.frame)
            parts << QString(w.frame->rows ? "ROWS" : "RANGE") + " BETWEEN " + frameBound(w.frame->start) + " AND " +
                         frameBound(w.frame->end);
        return parts.join(' ');
    }

    QString frameBound(const FrameBound& b) {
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
    std::vector<WalkContext> walks_;  // the hierarchical blocks being written, innermost last
    int walkCount_ = 0;
};

void collect(const Statement& s, std::vector<GeneratedSql>& out) {
    if (s.type == StatementType::Block) {
        for (const auto& inner : static_cast<const BlockStatement&>(s).body) collect(*inner, out);
        return;
    }
    if (s.type == StatementType::Null || s.type == StatementType::SetRole) return;
    out.push_back(Generator().run(s));
}

}  // namespace

std::vector<GeneratedSql> generateSqlite(const Statement& statement) {
    std::vector<GeneratedSql> out;
    collect(statement, out);
    return out;
}

}  // namespace alvor::oradb::sql
