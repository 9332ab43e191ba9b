// Rewrite passes: outer-join marks to LEFT JOINs, implicit conversions made
// explicit (see rewrites.h).
#include "rewrites.h"

#include <QSet>
#include <map>

#include "dialect.h"
#include "tree_walk.h"

namespace alvor::oradb::sql {
namespace {

// ---- eliminateJoinMarks ------------------------------------------------

void splitConjuncts(ExprPtr e, std::vector<ExprPtr>& out) {
    if (auto* b = e->as<BinaryExpr>(); b && b->op == BinaryOp::And) {
        splitConjuncts(std::move(b->left), out);
        splitConjuncts(std::move(b->right), out);
        return;
    }
    out.push_back(std::move(e));
}

ExprPtr joinConjuncts(std::vector<ExprPtr>& parts) {
    if (parts.empty()) return nullptr;
    std::vector<ChainLink> links;
    for (size_t k = 1; k < parts.size(); ++k) links.push_back({BinaryOp::And, parts[k]->pos});
    int height = 0;
    return leftToRight(std::move(parts), links, height);
}

struct ConjunctSources {
    QSet<TableRef*> marked;
    QSet<TableRef*> plain;
};

// The sources of this query block that a conjunct names, with or without
// (+). Subqueries are their own blocks and are not looked into.
void collectSources(Expr& e, const QSet<TableRef*>& local, bool underOr, ConjunctSources& out) {
    if (auto* c = e.as<ColumnExpr>()) {
        if (!local.contains(c->source)) return;
        if (c->outerJoinMark) {
            if (underOr) raise(Ora::OuterJoinInOr, c->pos);
            out.marked.insert(c->source);
        } else {
            out.plain.insert(c->source);
        }
        return;
    }
    const bool orHere =
        underOr || (e.as<BinaryExpr>() && e.as<BinaryExpr>()->op == BinaryOp::Or) || e.kind == ExprKind::InList;
    forEachChild(
        e, [&](ExprPtr& child) { collectSources(*child, local, orHere, out); }, [](QueryExpr&) {});
}

void eliminateJoinMarksIn(SelectCore& core, QueryExpr&) {
    if (!core.where || !hasOuterJoinMark(*core.where)) return;
    QSet<TableRef*> local;
    for (auto& ref : core.from) {
        if (ref->join != JoinKind::First && ref->join != JoinKind::Comma)
            raise(Ora::OldStyleOuterJoinWithAnsi, ref->pos);
        local.insert(ref.get());
    }
    std::vector<ExprPtr> conjuncts;
    splitConjuncts(std::move(core.where), conjuncts);

    std::vector<ExprPtr> filters;
    std::map<TableRef*, std::vector<ExprPtr>> joinConditions;
    std::map<TableRef*, QSet<TableRef*>> dependsOn;
    for (ExprPtr& conjunct : conjuncts) {
        ConjunctSources sources;
        collectSources(*conjunct, local, false, sources);
        if (sources.marked.isEmpty()) {
            filters.push_back(std::move(conjunct));
            continue;
        }
        if (sources.marked.size() > 1) raise(Ora::OuterJoinTwoTables, conjunct->pos);
        TableRef* optional = *sources.marked.begin();
        sources.plain.remove(optional);
        dependsOn[optional].unite(sources.plain);
        joinConditions[optional].push_back(std::move(conjunct));
    }

    // Inner tables first, in the order written; then each optional table
    // once every table its join condition names is placed.
    std::vector<std::unique_ptr<TableRef>> pending = std::move(core.from);
    core.from.clear();
    QSet<TableRef*> placed;
    for (auto& ref : pending)
        if (ref && !joinConditions.count(ref.get())) {
            placed.insert(ref.get());
            core.from.push_back(std::move(ref));
        }
    for (size_t remaining = joinConditions.size(); remaining > 0;) {
        bool progress = false;
        for (auto& ref : pending) {
            if (!ref || !dependsOn[ref.get()].subtract(placed).isEmpty()) continue;
            ref->join = JoinKind::Left;
            ref->on = joinConjuncts(joinConditions[ref.get()]);
            placed.insert(ref.get());
            core.from.push_back(std::move(ref));
            --remaining;
            progress = true;
        }
        if (!progress) {
            for (auto& ref : pending)
                if (ref) raise(Ora::OuterJoinCycle, ref->pos);
        }
    }
    if (core.from.empty()) return;
    core.from.front()->join = JoinKind::First;
    for (size_t k = 1; k < core.from.size(); ++k)
        if (core.from[k]->join == JoinKind::First) core.from[k]->join = JoinKind::Comma;
    // A (+)-only block whose first table became optional (all tables marked)
    if (core.from.front()->on) core.from.front()->on.reset();
    core.where = joinConjuncts(filters);
}

// ---- insertImplicitConversions -----------------------------------------

bool isUntypedParam(const Expr& e) {
    const auto* p = e.as<ParamExpr>();
    return p && !p->typeKnown;
}

void convert(ExprPtr& slot, SqlType to) {
    if (!conversionFunction(slot->type, to)) return;
    slot = std::make_unique<ConversionExpr>(std::move(slot), to);
}

[[noreturn]] void inconsistent(SqlType expected, SqlType got, SourcePos pos) {
    raise(Ora::InconsistentTypes, pos, QString("expected %1 got %2").arg(typeName(expected), typeName(got)));
}

// Make `slot` a value of type `to`, as Oracle does when a value of one type
// is used where another is expected.
void coerceTo(ExprPtr& slot, SqlType to) {
    const SqlType from = slot->type;
    if (from == to || to == SqlType::Unknown) return;
    if (from == SqlType::Unknown) {
        if (isUntypedParam(*slot) && (to == SqlType::Number || to == SqlType::Date)) convert(slot, to);
        return;
    }
    if ((from == SqlType::Date && to == SqlType::Number) || (from == SqlType::Number && to == SqlType::Date))
        inconsistent(to, from, slot->pos);
    if (from == SqlType::Blob || to == SqlType::Blob) inconsistent(to, from, slot->pos);
    convert(slot, to);
}

// Oracle compares two fixed-length texts blank-padded: text literals, CHAR
// values and USER, so 'a ' = 'a'. Trailing blanks are cut off both sides.
bool isBlankPadded(const Expr& e) {
    if (const auto* l = e.as<LiteralExpr>()) return l->value == LiteralExpr::Value::String;
    if (const auto* c = e.as<ColumnExpr>()) return c->binding == ColumnBinding::User;
    const auto* f = e.as<FunctionExpr>();
    return f && f->builtin &&
           (f->builtin->builtin == Builtin::CastAsChar || f->builtin->builtin == Builtin::RtrimBlanks);
}

void cutTrailingBlanks(ExprPtr& slot) {
    const SourcePos pos = slot->pos;
    auto f = std::make_unique<FunctionExpr>(pos, QStringList{"RTRIM"});
    f->builtin = &builtin(Builtin::RtrimBlanks);
    f->type = SqlType::Varchar;
    f->args.push_back(std::move(slot));
    f->args.push_back(std::make_unique<LiteralExpr>(pos, LiteralExpr::Value::String, " "));
    f->args.back()->type = SqlType::Varchar;
    slot = std::move(f);
}

// Oracle compares text with a number as numbers, text with a date as dates.
void unifyForComparison(ExprPtr& a, ExprPtr& b) {
    if (isBlankPadded(*a) && isBlankPadded(*b)) {
        cutTrailingBlanks(a);
        cutTrailingBlanks(b);
        return;
    }
    const SqlType ta = a->type, tb = b->type;
    if (ta == tb) return;
    auto numericOrDate = [](SqlType t) { return t == SqlType::Number || t == SqlType::Date || t == SqlType::Rowid; };
    if (numericOrDate(ta) && (tb == SqlType::Varchar || isUntypedParam(*b)))
        coerceTo(b, ta == SqlType::Rowid ? SqlType::Number : ta);
    else if (numericOrDate(tb) && (ta == SqlType::Varchar || isUntypedParam(*a)))
        coerceTo(a, tb == SqlType::Rowid ? SqlType::Number : tb);
    else if (ta != SqlType::Unknown && tb != SqlType::Unknown && ta != SqlType::Rowid && tb != SqlType::Rowid)
        inconsistent(ta, tb, b->pos);
}

bool isComparison(BinaryOp op) {
    return op == BinaryOp::Eq || op == BinaryOp::Ne || op == BinaryOp::Lt || op == BinaryOp::Le || op == BinaryOp::Gt ||
           op == BinaryOp::Ge;
}

void convertBinary(BinaryExpr& b) {
    if (isComparison(b.op)) {
        unifyForComparison(b.left, b.right);
        return;
    }
    switch (b.op) {
    case BinaryOp::Add:
    case BinaryOp::Sub:
        // date ± days keeps the date; text takes part as a number
        if (b.left->type != SqlType::Date) coerceTo(b.left, SqlType::Number);
        if (b.right->type != SqlType::Date) coerceTo(b.right, SqlType::Number);
        break;
    case BinaryOp::Mul:
    case BinaryOp::Div:
        coerceTo(b.left, SqlType::Number);
        coerceTo(b.right, SqlType::Number);
        break;
    case BinaryOp::Concat:
        // numbers are written by the concatenation itself; dates need the
        // session's date format, which only the static type reveals
        if (b.left->type == SqlType::Date) coerceTo(b.left, SqlType::Varchar);
        if (b.right->type == SqlType::Date) coerceTo(b.right, SqlType::Varchar);
        break;
    default: break;
    }
}

SqlType argTarget(ArgRule rule, SqlType resultType) {
    switch (rule) {
    case ArgRule::Text: return SqlType::Varchar;
    case ArgRule::Number: return SqlType::Number;
    case ArgRule::Date: return SqlType::Date;
    case ArgRule::SameAsResult: return resultType;
    case ArgRule::Any: break;
    }
    return SqlType::Unknown;
}

void convertFunction(FunctionExpr& f) {
    if (!f.builtin) return;
    const auto& rules = f.builtin->argTypes;
    for (size_t k = 0; k < f.args.size(); ++k) {
        const ArgRule rule = rules.empty() ? ArgRule::Any : rules[std::min(k, rules.size() - 1)];
        const SqlType target = argTarget(rule, f.type);
        // A Varchar result type of COALESCE takes numbers as text; other mixes convert to the result.
        if (target != SqlType::Unknown && f.args[k]->type != SqlType::Unknown) coerceTo(f.args[k], target);
    }
}

// The conversions in an expression, from its leaves up; the queries in it
// are converted by the walk before it.
void convertExpr(ExprPtr& slot) {
    Expr& e = *slot;
    forEachChild(
        e, [](ExprPtr& child) { convertExpr(child); }, [](QueryExpr&) {});
    switch (e.kind) {
    case ExprKind::Binary: convertBinary(*e.as<BinaryExpr>()); break;
    case ExprKind::Between: {
        auto* b = e.as<BetweenExpr>();
        unifyForComparison(b->value, b->low);
        unifyForComparison(b->value, b->high);
        break;
    }
    case ExprKind::InList: {
        auto* in = e.as<InListExpr>();
        for (ExprPtr& item : in->list) unifyForComparison(in->value, item);
        break;
    }
    case ExprKind::InSubquery: {
        auto* in = e.as<InSubqueryExpr>();
        const SqlType column = in->query->columns.empty() ? SqlType::Unknown : in->query->columns[0].type;
        if (column == SqlType::Number || column == SqlType::Date) coerceTo(in->value, column);
        break;
    }
    case ExprKind::Like: {
        auto* l = e.as<LikeExpr>();
        coerceTo(l->value, SqlType::Varchar);
        coerceTo(l->pattern, SqlType::Varchar);
        break;
    }
    case ExprKind::Case: {
        auto* c = e.as<CaseExpr>();
        if (c->operand)
            for (auto& w : c->whens) unifyForComparison(c->operand, w.condition);
        // DECODE gives its first result's type: the other results convert to it
        if (c->matchNulls && !c->whens.empty()) {
            const SqlType target = c->whens.front().result->type;
            for (auto& w : c->whens) coerceTo(w.result, target);
            if (c->elseResult) coerceTo(c->elseResult, target);
        }
        break;
    }
    case ExprKind::Function: convertFunction(*e.as<FunctionExpr>()); break;
    default: break;
    }
}

// OFFSET and FETCH FIRST count rows.
void convertQuery(QueryExpr& q) {
    for (ExprPtr* count : {&q.offset, &q.fetchFirst})
        if (*count) {
            convertExpr(*count);
            coerceTo(*count, SqlType::Number);
        }
    for (OrderItem& o : q.orderBy)
        if (o.position < 0) convertExpr(o.expr);
}

SqlType columnType(const TableRef& target, const QString& column) {
    const CatalogColumn* c = target.table ? target.table->column(column) : nullptr;
    return c ? c->type : SqlType::Unknown;
}

// A value stored into a column takes the column's type.
void coerceForStore(ExprPtr& value, SqlType columnType) {
    if (columnType == SqlType::Varchar && (value->type == SqlType::Number || value->type == SqlType::Date))
        convert(value, SqlType::Varchar);
    else if (columnType == SqlType::Number || columnType == SqlType::Date) coerceTo(value, columnType);
}

// A value inserted or assigned takes its column's type.
void convertStore(Statement& s) {
    switch (s.type) {
    case StatementType::Insert: {
        auto& ins = static_cast<InsertStatement&>(s);
        for (size_t k = 0; k < ins.values.size(); ++k) {
            convertExpr(ins.values[k]);
            coerceForStore(ins.values[k], columnType(*ins.target, ins.columns[k].first));
        }
        break;
    }
    case StatementType::Update: {
        auto& up = static_cast<UpdateStatement&>(s);
        for (auto& a : up.assignments) {
            convertExpr(a.value);
            coerceForStore(a.value, columnType(*up.target, a.column));
        }
        if (up.where) convertExpr(up.where);
        break;
    }
    default: forEachStatementExpr(s, convertExpr); break;
    }
}

// ---- limitRownum ---------------------------------------------------------

bool isRownum(Expr& e) {
    const auto* c = e.as<ColumnExpr>();
    return c && c->binding == ColumnBinding::Rownum;
}

[[noreturn]] void refuseRownum(Expr& e) {
    SourcePos at = e.pos;
    anyNode(e, [&](Expr& n) { return isRownum(n) && (at = n.pos, true); });
    raise(Ora::NotProperlyEnded, at);
}

// ROWNUM <= n, ROWNUM < n, ROWNUM = n, or the same turned round (n >= ROWNUM).
bool takeRownumBound(ExprPtr& conjunct, RownumLimit& limit) {
    auto* b = conjunct->as<BinaryExpr>();
    if (!b || limit.bound) return false;
    const bool left = isRownum(*b->left);
    ExprPtr& bound = left ? b->right : b->left;
    if (!isRownum(left ? *b->left : *b->right) || anyNode(*bound, isRownum)) return false;
    BinaryOp op = b->op;
    if (!left) op = op == BinaryOp::Ge ? BinaryOp::Le : op == BinaryOp::Gt ? BinaryOp::Lt : op;
    if (op != BinaryOp::Le && op != BinaryOp::Lt && op != BinaryOp::Eq) return false;
    limit.op = op;
    limit.bound = std::move(bound);
    return true;
}

// ROWNUM > n or ROWNUM >= n (n >= ROWNUM turned round): a row is numbered
// only once it passes, so the first candidate is always row 1 and the bound
// lets every row through or none; it becomes the same test of 1.
bool takeRownumLowerBound(ExprPtr& conjunct) {
    auto* b = conjunct->as<BinaryExpr>();
    if (!b) return false;
    const bool left = isRownum(*b->left);
    ExprPtr& rownum = left ? b->left : b->right;
    ExprPtr& bound = left ? b->right : b->left;
    if (!isRownum(*rownum) || anyNode(*bound, isRownum)) return false;
    // n < ROWNUM is ROWNUM > n, n <= ROWNUM is ROWNUM >= n
    const BinaryOp lower = left ? BinaryOp::Gt : BinaryOp::Lt, lowerOrEqual = left ? BinaryOp::Ge : BinaryOp::Le;
    if (b->op != lower && b->op != lowerOrEqual) return false;
    const SourcePos pos = rownum->pos;
    rownum = std::make_unique<LiteralExpr>(pos, LiteralExpr::Value::Number, "1");
    rownum->type = SqlType::Number;
    return true;
}

// Takes the ROWNUM bound out of a WHERE; any other use of ROWNUM there, or
// one where the rows cannot be limited (`limitable` false), is refused.
// `lowerBounds`: ROWNUM > n and ROWNUM >= n are tests of the first row.
void takeRownumLimit(ExprPtr& where, RownumLimit& limit, bool limitable, bool lowerBounds = true) {
    if (!where || !anyNode(*where, isRownum)) return;
    std::vector<ExprPtr> conjuncts, rest;
    splitConjuncts(std::move(where), conjuncts);
    for (ExprPtr& c : conjuncts) {
        if (!anyNode(*c, isRownum)) rest.push_back(std::move(c));
        else if (lowerBounds && takeRownumLowerBound(c)) rest.push_back(std::move(c));
        else if (!limitable || !takeRownumBound(c, limit)) refuseRownum(*c);
    }
    where = joinConjuncts(rest);
}

// LEVEL, ROWNUM and what reads the walked rows only exist after the walk.
bool needsTheWalk(Expr& e) {
    const auto* c = e.as<ColumnExpr>();
    return readsTheWalk(e) || (c && (c->binding == ColumnBinding::Level || c->binding == ColumnBinding::Rownum));
}

void limitRownumIn(SelectCore& core, QueryExpr&) {
    for (auto& ref : core.from)
        if (ref->on && anyNode(*ref->on, isRownum)) refuseRownum(*ref->on);
    for (ExprPtr& g : core.groupBy)
        if (anyNode(*g, isRownum)) refuseRownum(*g);
    if (core.having && anyNode(*core.having, isRownum)) refuseRownum(*core.having);
    if (Hierarchy* h = core.hierarchy.get()) {
        if (h->startWith && anyNode(*h->startWith, isRownum)) refuseRownum(*h->startWith);
        const SourcePos connectPos = h->connectBy->pos;
        takeRownumLimit(h->connectBy, h->rownum, true, false);
        if (h->rownum.bound && anyNode(*h->rownum.bound, needsTheWalk)) raise(Ora::NotProperlyEnded, connectPos);
        for (OrderItem& o : h->siblingsOrder)
            if (anyNode(*o.expr, isRownum)) refuseRownum(*o.expr);
    }
    takeRownumLimit(core.where, core.rownum, !core.grouped && !core.distinct);
}

// UPDATE and DELETE change the first rows that pass the rest of the WHERE.
void limitRownumInDml(Statement& s) {
    switch (s.type) {
    case StatementType::Update: {
        auto& up = static_cast<UpdateStatement&>(s);
        for (auto& a : up.assignments)
            if (anyNode(*a.value, isRownum)) refuseRownum(*a.value);
        takeRownumLimit(up.where, up.rownum, true);
        break;
    }
    case StatementType::Delete: {
        auto& del = static_cast<DeleteStatement&>(s);
        takeRownumLimit(del.where, del.rownum, true);
        break;
    }
    default: break;
    }
}

// ---- separateHierarchyJoins -----------------------------------------------

bool joinsTwoSources(Expr& e, const QSet<TableRef*>& local) {
    QSet<TableRef*> named;
    anyNode(e, [&](Expr& n) {
        if (const auto* c = n.as<ColumnExpr>(); c && local.contains(c->source)) named.insert(c->source);
        return false;
    });
    return named.size() > 1;
}

void separateHierarchyJoinsIn(SelectCore& core, QueryExpr&) {
    if (!core.hierarchy || core.from.size() < 2 || !core.where) return;
    QSet<TableRef*> local;
    for (auto& ref : core.from) local.insert(ref.get());
    std::vector<ExprPtr> conjuncts, joins, filters;
    splitConjuncts(std::move(core.where), conjuncts);
    for (ExprPtr& c : conjuncts)
        (joinsTwoSources(*c, local) && !anyNode(*c, needsTheWalk) ? joins : filters).push_back(std::move(c));
    core.hierarchy->joins = joinConjuncts(joins);
    core.where = joinConjuncts(filters);
}

}  // namespace

void eliminateJoinMarks(Statement& statement) { walk(statement, {.block = eliminateJoinMarksIn}); }

void insertImplicitConversions(Statement& statement) {
    walk(statement, {.block = [](SelectCore& block, QueryExpr&) { forEachBlockExpr(block, convertExpr); },
                     .query = convertQuery,
                     .statement = convertStore});
}

void limitRownum(Statement& statement) { walk(statement, {.block = limitRownumIn, .statement = limitRownumInDml}); }

void separateHierarchyJoins(Statement& statement) { walk(statement, {.block = separateHierarchyJoinsIn}); }

}  // namespace alvor::oradb::sql
