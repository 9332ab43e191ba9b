// Name binding and type inference (see binder.h).
#include "binder.h"

#include <QSet>

#include "dialect.h"
#include "tree_walk.h"

namespace alvor::oradb::sql {
namespace {

// Where an expression of a block stands towards the block's CONNECT BY,
// which decides what LEVEL, PRIOR and the other hierarchical operators may
// do there: Rows is the select list, WHERE and ORDER BY, which read the
// walked rows; Carried the operand of PRIOR, CONNECT_BY_ROOT or
// SYS_CONNECT_BY_PATH there.
enum class HierarchyClause { None, Joins, StartWith, ConnectBy, SiblingsOrder, Rows, Carried };

struct Scope {
    const Scope* parent = nullptr;
    std::vector<TableRef*> sources;
    // ORDER BY of a plain query block may name the select list's items.
    const SelectCore* selectList = nullptr;
    bool aggregatesAllowed = false;
    Hierarchy* hierarchy = nullptr;  // the block's CONNECT BY, if it has one
    HierarchyClause clause = HierarchyClause::None;
};

// The error for a hierarchical operator or pseudocolumn in the wrong place,
// or nothing where `allowed` lists the clause.
void checkHierarchyPlace(const Scope& scope, std::initializer_list<HierarchyClause> allowed, Ora elsewhere,
                         SourcePos pos) {
    // A block with no CONNECT BY fails here whatever `allowed` lists, so LEVEL or PRIOR in a plain
    // query always gives ConnectByRequired rather than the clause-specific error.
    if (scope.clause == HierarchyClause::None) raise(Ora::ConnectByRequired, pos);
    for (HierarchyClause c : allowed)
        if (c == scope.clause) return;
    // Reached only when the block is hierarchical but its clause is not in `allowed`; raise does
    // not return (invalidIdentifier below relies on that as [[noreturn]]), so callers may go on as
    // if the place were valid.
    raise(elsewhere, pos);
}

// Wraps each part in double quotes and joins with dots, e.g. {"S", "T"} gives "S"."T", for the
// text of the error message.
QString quotedName(const QStringList& parts) {
    QStringList q;
    for (const QString& p : parts) q << '"' + p + '"';
    return q.join('.');
}

// Marked [[noreturn]] so callers can write `if (!col) invalidIdentifier(...)` and then dereference
// col.
[[noreturn]] void invalidIdentifier(const QStringList& parts, SourcePos pos) {
    raise(Ora::InvalidIdentifier, pos, quotedName(parts));
}

// Only a builtin flagged aggregate and written without OVER counts; SUM(x) OVER (...) is analytic
// and does not make a block grouped, and a catalog routine never counts.
bool isAggregateCall(const Expr& e) {
    const auto* f = e.as<FunctionExpr>();
    return f && f->builtin && f->builtin->aggregate && !f->over;
}

bool containsAggregate(Expr& e) { return anyNode(e, isAggregateCall); }

// Structural equality of two bound expressions (GROUP BY matching).
bool sameExpr(const Expr* a, const Expr* b) {
    if (!a || !b) return a == b;
    if (a->kind != b->kind) return false;
    switch (a->kind) {
    case ExprKind::Literal:
        // Literals match on both value kind and written text, so 1 and 1.0 are different GROUP BY
        // expressions.
        return a->as<LiteralExpr>()->value == b->as<LiteralExpr>()->value &&
               a->as<LiteralExpr>()->text == b->as<LiteralExpr>()->text;
    case ExprKind::Param: return a->as<ParamExpr>()->name == b->as<ParamExpr>()->name;
    case ExprKind::Column: {
        const auto *x = a->as<ColumnExpr>(), *y = b->as<ColumnExpr>();
        // Columns match by what they were bound to, not by how they were written: E.DEPTNO and
        // DEPTNO bound to the same source and column are equal.
        return x->binding == y->binding && x->source == y->source && x->column == y->column;
    }
    case ExprKind::Unary:
        return a->as<UnaryExpr>()->op == b->as<UnaryExpr>()->op &&
               sameExpr(a->as<UnaryExpr>()->operand.get(), b->as<UnaryExpr>()->operand.get());
    case ExprKind::Binary: {
        const auto *x = a->as<BinaryExpr>(), *y = b->as<BinaryExpr>();
        return x->op == y->op && sameExpr(x->left.get(), y->left.get()) && sameExpr(x->right.get(), y->right.get());
    }
    case ExprKind::Function: {
        const auto *x = a->as<FunctionExpr>(), *y = b->as<FunctionExpr>();
        // NVL(a, b) and COALESCE(a, b) are one function; a routine is the one its name gives
        const bool sameFunction = x->builtin || y->builtin ? x->builtin == y->builtin : x->name == y->name;
        // A windowed call never matches, not even an identical one.
        if (!sameFunction || x->args.size() != y->args.size() || x->distinct != y->distinct ||
            x->starArg != y->starArg || x->over || y->over)
            return false;
        for (size_t k = 0; k < x->args.size(); ++k)
            if (!sameExpr(x->args[k].get(), y->args[k].get())) return false;
        return true;
    }
    case ExprKind::Case: {
        const auto *x = a->as<CaseExpr>(), *y = b->as<CaseExpr>();
        if (x->whens.size() != y->whens.size() || x->matchNulls != y->matchNulls ||
            !sameExpr(x->operand.get(), y->operand.get()) || !sameExpr(x->elseResult.get(), y->elseResult.get()))
            return false;
        for (size_t k = 0; k < x->whens.size(); ++k)
            if (!sameExpr(x->whens[k].condition.get(), y->whens[k].condition.get()) ||
                !sameExpr(x->whens[k].result.get(), y->whens[k].result.get()))
                return false;
        return true;
    }
    case ExprKind::IsNull:
        return a->as<IsNullExpr>()->negated == b->as<IsNullExpr>()->negated &&
               sameExpr(a->as<IsNullExpr>()->value.get(), b->as<IsNullExpr>()->value.get());
    default: return false;
    }
}

// Returns the first type that is not Unknown, or Unknown if all are; inferType uses it to take a
// CASE's type from its results in order.
SqlType firstKnown(std::initializer_list<SqlType> types) {
    for (SqlType t : types)
        if (t != SqlType::Unknown) return t;
    return SqlType::Unknown;
}

// Oracle's type groups: a number, a text and a date never mix where one
// value must take the other's place (CASE branches, COALESCE arguments,
// the columns of a set operation). NULL and untyped binds go with any.
bool inOneGroup(SqlType a, SqlType b) {
    // Only NUMBER, VARCHAR and DATE are grouped: inOneGroup(Number, Varchar) is false,
    // inOneGroup(Number, Unknown) and inOneGroup(Rowid, Date) are true.
    auto grouped = [](SqlType t) { return t == SqlType::Number || t == SqlType::Varchar || t == SqlType::Date; };
    return !grouped(a) || !grouped(b) || a == b;
}

// ORA-00932 for the first value of `values` outside the group of the first typed one.
void checkOneGroup(const std::vector<const Expr*>& values) {
    // The expected type is set by the first non-null value, so an untyped NULL first leaves it
    // Unknown and the next typed value sets it: for (NULL, 'a', 1) expected stays Unknown, becomes
    // VARCHAR at 'a', and 1 raises ORA-00932 at its own position.
    SqlType expected = SqlType::Unknown;
    for (const Expr* v : values) {
        // A missing ELSE or missing argument is passed as null and skipped.
        if (!v) continue;
        // A ROWID first value sets nothing, since ROWID belongs to no group.
        if (expected == SqlType::Unknown) expected = v->type == SqlType::Rowid ? SqlType::Unknown : v->type;
        else if (!inOneGroup(expected, v->type))
            raise(Ora::InconsistentTypes, v->pos,
                  QString("expected %1 got %2").arg(typeName(expected), typeName(v->type)));
    }
}

// Binds one statement tree in place: it resolves each name to a catalogue table, a WITH query, an
// inline view, a merged join column, a pseudocolumn, a routine or a sequence, writes each
// expression's type, and raises the Oracle error for the first rule broken. Its state lasts for
// the whole statement: the aliases handed out and the stack of visible WITH queries.
class Binder {
public:
    // Keeps references only; the catalogue and the bind types must outlive the binder, which
    // bindStatement guarantees by using a temporary.
    Binder(const Catalog& catalog, const BindTypes& paramTypes) : catalog_(catalog), paramTypes_(paramTypes) {}

    void statement(Statement& s) {
        switch (s.type) {
        // A top-level query has no enclosing scope, so its names resolve only against its own
        // sources.
        case StatementType::Select: query(*static_cast<SelectStatement&>(s).query, nullptr); break;
        case StatementType::Insert: insert(static_cast<InsertStatement&>(s)); break;
        case StatementType::Update: update(static_cast<UpdateStatement&>(s)); break;
        case StatementType::Delete: {
            auto& del = static_cast<DeleteStatement&>(s);
            // DELETE binds its WHERE in a scope holding just the target; as a condition it admits
            // no aggregates.
            Scope scope;
            scope.sources.push_back(dmlTarget(*del.target));
            if (del.where) bindCondition(del.where, scope);
            break;
        }
        case StatementType::Call: call(static_cast<CallStatement&>(s)); break;
        case StatementType::Block:
            // Each inner statement is bound by the same binder, so aliases stay unique across the
            // whole block.
            for (auto& inner : static_cast<BlockStatement&>(s).body) statement(*inner);
            break;
        case StatementType::SetRole:
        case StatementType::Null: break;
        }
    }

private:
    // ---- sources ----
    QString allocateAlias(const QString& wanted) {
        // Aliases are unique ignoring case: asking for "E" three times gives "E", "E_2", "E_3"; an
        // empty wish gives "V", then "V_2".
        QString base = wanted.isEmpty() ? QStringLiteral("V") : wanted;
        QString candidate = base;
        for (int n = 2; usedAliases_.contains(candidate.toUpper()); ++n) candidate = QString("%1_%2").arg(base).arg(n);
        usedAliases_.insert(candidate.toUpper());
        return candidate;
    }

    void bindTable(TableRef& ref) {
        // A one-part name is looked up among visible WITH queries first, so a WITH query shadows a
        // catalogue table of the same name. Empty columns mean the WITH query is being defined
        // with no column list and its body names itself: defineCommonTable fills columns from a
        // column list before binding the body, but without one only afterwards.
        if (const CommonTable* named = ref.nameParts.size() == 1 ? visibleCommonTable(ref.nameParts[0]) : nullptr) {
            if (named->columns.empty())  // it names itself with no column list
                raise(Ora::RecursiveWithNeedsColumns, ref.pos);
            ref.common = named;
            ref.columns = named->columns;
            ref.sqlAlias = allocateAlias(ref.referenceName());
            return;
        }
        // Only a two-part name yields a schema; the table name is always the last part.
        const QString schema = ref.nameParts.size() == 2 ? ref.nameParts[0] : QString();
        const QString name = ref.nameParts.last();
        ref.table = catalog_.findTable(schema, name);
        if (!ref.table) {
            // DUAL is taken as built in only when the catalogue has no such table, so a catalogue
            // table named DUAL wins.
            if (name == "DUAL" && (schema.isEmpty() || schema == "SYS")) {
                ref.isDual = true;
                ref.columns = {{"DUMMY", SqlType::Varchar}};
                ref.sqlAlias = allocateAlias(ref.referenceName());
                return;
            }
            raise(Ora::TableNotFound, ref.pos);
        }
        // Columns are copied in catalogue order, which is the order SELECT * and an INSERT without
        // a column list use.
        for (const CatalogColumn& c : ref.table->columns) ref.columns.push_back({c.name, c.type});
        ref.sqlAlias = allocateAlias(ref.referenceName());
    }

    TableRef* dmlTarget(TableRef& ref) {
        bindTable(ref);
        // DUAL and read-only tables cannot be written.
        if (ref.isDual || (ref.table && ref.table->readOnly)) raise(Ora::InsufficientPrivileges, ref.pos);
        return &ref;
    }

    // ---- WITH ----
    const CommonTable* visibleCommonTable(const QString& name) const {
        // Searched from the end, so the innermost WITH query of a name hides outer ones.
        for (auto it = commonTables_.rbegin(); it != commonTables_.rend(); ++it)
            if ((*it)->name == name) return *it;
        return nullptr;
    }

    // A named query is visible from its own body on (a recursive WITH reads
    // the rows its anchor and earlier rounds gave) and to the rest of the query.
    void defineCommonTable(CommonTable& t, const Scope* outer) {
        // The SQL name comes from the same pool as table aliases, so it clashes with none of them.
        t.sqlName = allocateAlias(t.name);
        // With a column list the names go in before the body is bound, typed Unknown, so a
        // recursive reference in the body finds a non-empty column list.
        for (const QString& name : t.columnNames) t.columns.push_back({name, SqlType::Unknown});
        // Pushed before binding the body so the query is visible in its own body and to later WITH
        // entries.
        commonTables_.push_back(&t);
        query(*t.query, outer);
        const std::vector<OutputColumn>& produced = t.query->columns;
        // Without a list, names and types come from the body. With one, the counts must match and
        // only Unknown types are filled: WITH t(a, b) AS (SELECT 1, 'x' FROM DUAL) gives a NUMBER
        // and b VARCHAR.
        if (t.columnNames.isEmpty()) {
            t.columns = produced;
        } else if (produced.size() != t.columns.size()) {
            raise(Ora::WithColumnCountMismatch, t.pos);
        } else {
            for (size_t k = 0; k < produced.size(); ++k)
                if (t.columns[k].type == SqlType::Unknown) t.columns[k].type = produced[k].type;
        }
    }

    // The anchor of a recursive WITH gives the types its recursive member reads.
    void typeFromAnchor(const QueryExpr& compound) {
        // Called between the two operands of a set operation; if that operation is a WITH body,
        // its Unknown column types take the anchor's, so the recursive member reading the WITH
        // query sees types. A count mismatch is skipped here and raised by defineCommonTable once
        // the body is done.
        for (CommonTable* t : commonTables_)
            if (t->query.get() == &compound && t->columns.size() == compound.left->columns.size())
                for (size_t k = 0; k < t->columns.size(); ++k)
                    if (t->columns[k].type == SqlType::Unknown) t->columns[k].type = compound.left->columns[k].type;
    }

    // OFFSET n ROWS, FETCH FIRST n ROWS ONLY: numbers known before the query runs.
    void bindRowCount(ExprPtr& count, const Scope* outer) {
        // A null pointer means the clause is absent.
        if (!count) return;
        // A scope with no sources: the count may use the enclosing query's names and binds but
        // none of this query's own columns.
        Scope scope;
        scope.parent = outer;
        bindValue(count, scope);
        // Only DATE is refused here; other types pass this check.
        if (count->type == SqlType::Date) raise(Ora::InconsistentTypes, count->pos, "expected NUMBER got DATE");
    }

    // ---- queries ----
    void query(QueryExpr& q, const Scope* outer) {
        // The WITH stack height on entry; shrinking back to it at the end hides this query's WITH
        // entries from everything outside it.
        const size_t visible = commonTables_.size();
        // Entries are defined in order, so each sees those written before it.
        for (auto& t : q.with) defineCommonTable(*t, outer);
        if (q.core) {
            core(*q.core, outer, q);
        } else {
            // Left first, then anchor types, then right: the recursive member in the right operand
            // needs the types the anchor gave.
            query(*q.left, outer);
            typeFromAnchor(q);
            query(*q.right, outer);
            // Operand column counts must match; the error points at the right operand.
            if (q.left->columns.size() != q.right->columns.size()) raise(Ora::QueryBlockColumnsMismatch, q.right->pos);
            // Column by column the two types must share a group; the error points at the item
            // written in the right operand's first block.
            for (size_t k = 0; k < q.left->columns.size(); ++k)
                if (!inOneGroup(q.left->columns[k].type, q.right->columns[k].type))
                    raise(Ora::SetOperandTypeMismatch, columnPos(*q.right, k));
            // Names come from the left operand; an Unknown type takes the right one's, so SELECT
            // NULL ... UNION SELECT 5 ... gives a NUMBER column.
            q.columns = q.left->columns;
            for (size_t k = 0; k < q.columns.size(); ++k)
                if (q.columns[k].type == SqlType::Unknown) q.columns[k].type = q.right->columns[k].type;
        }
        // ORDER BY is bound after the columns exist, because positions and names resolve against
        // q.columns.
        orderBy(q, outer);
        bindRowCount(q.offset, outer);
        bindRowCount(q.fetchFirst, outer);
        commonTables_.resize(visible);
    }

    // Where a set operation's operand writes its column k: the item of its first block.
    static SourcePos columnPos(const QueryExpr& q, size_t k) {
        // Follows left operands down to the first block; for (A UNION B) MINUS C it uses A's
        // items. A k beyond that block's items falls back to the query's position.
        const QueryExpr* first = &q;
        while (!first->core && first->left) first = first->left.get();
        if (first->core && k < first->core->items.size()) return first->core->items[k].pos;
        return q.pos;
    }

    // The scope of a block's own clauses; the hierarchical ones narrow `clause`.
    static Scope blockScope(SelectCore& c, const Scope* outer) {
        // Sources are the block's FROM items in written order; clause starts at Rows only when the
        // block has CONNECT BY, and the hierarchical clauses narrow it from there.
        Scope scope;
        scope.parent = outer;
        for (auto& ref : c.from) scope.sources.push_back(ref.get());
        scope.hierarchy = c.hierarchy.get();
        scope.clause = c.hierarchy ? HierarchyClause::Rows : HierarchyClause::None;
        return scope;
    }

    // A copy with just the clause changed; the sources vector is copied with it.
    static Scope clauseScope(const Scope& scope, HierarchyClause clause) {
        Scope narrowed = scope;
        narrowed.clause = clause;
        return narrowed;
    }

    void hierarchy(SelectCore& c, QueryExpr& owner, const Scope& scope) {
        Hierarchy& h = *c.hierarchy;
        // START WITH is optional and CONNECT BY is always bound; both are conditions, so neither
        // admits aggregates.
        if (h.startWith) bindCondition(h.startWith, clauseScope(scope, HierarchyClause::StartWith));
        bindCondition(h.connectBy, clauseScope(scope, HierarchyClause::ConnectBy));
        for (OrderItem& item : h.siblingsOrder) {
            // Passes the enclosing scope because bindOrderItem rebuilds this block's scope from
            // the block itself. An item resolving to a select-list position is refused if that
            // item's expression is flagged by readsTheWalk or reads ROWNUM anywhere inside.
            bindOrderItem(item, owner, scope.parent, HierarchyClause::SiblingsOrder);
            if (item.position >= 0 && anyNode(*c.items[item.position].expr, [](Expr& e) {
                    const auto* col = e.as<ColumnExpr>();
                    return readsTheWalk(e) || (col && col->binding == ColumnBinding::Rownum);
                }))
                raise(Ora::PseudoColumnNotAllowed, item.expr->pos);
        }
    }

    // Sources are bound first, then ON conditions, USING/NATURAL merging, WHERE, GROUP BY, star
    // expansion, the select list (which fills owner.columns), HAVING, the grouping check, and the
    // hierarchy last. The hierarchy must follow the select list because SIBLINGS ORDER BY may name
    // its items.
    void core(SelectCore& c, const Scope* outer, QueryExpr& owner) {
        for (auto& ref : c.from) {
            if (ref->subquery) {
                query(*ref->subquery, outer);  // an inline view sees the enclosing query, not its siblings
                ref->columns = ref->subquery->columns;
                // An inline view's alias is allocated from its written alias, or "V" when it has
                // none.
                ref->sqlAlias = allocateAlias(ref->alias);
            } else {
                bindTable(*ref);
            }
        }
        Scope scope = blockScope(c, outer);
        // Each ON condition sees every source of the block. An old-style (+) mark is refused in an
        // ANSI join, and in a hierarchical block the Joins clause rejects LEVEL and PRIOR.
        for (auto& ref : c.from)
            if (ref->on) {
                if (hasOuterJoinMark(*ref->on)) raise(Ora::OldStyleOuterJoinWithAnsi, ref->on->pos);
                bindCondition(ref->on,
                              clauseScope(scope, c.hierarchy ? HierarchyClause::Joins : HierarchyClause::None));
            }
        // After the written ON conditions and before WHERE, so unqualified merged names in WHERE
        // and later clauses find their merged value.
        mergeJoinColumns(c);
        if (c.where) bindCondition(c.where, scope);
        // GROUP BY keys are bound in the block scope, where aggregates are not allowed.
        for (ExprPtr& g : c.groupBy) bindValue(g, scope);

        // Stars become ordinary bound items before the loop, so each expanded column gets an
        // output name and a place in owner.columns.
        expandStars(c, scope);
        Scope selectScope = scope;
        // Only the select list and HAVING may hold aggregates.
        selectScope.aggregatesAllowed = true;
        for (SelectItem& item : c.items) {
            bindValue(item.expr, selectScope);
            // Named after binding because binding may replace the expression: a package function
            // written without parentheses becomes a FunctionExpr with parenthesised false, so its
            // name is its last part.
            item.outputName = outputName(item);
            owner.columns.push_back({item.outputName, item.expr->type});
        }
        if (c.having) bindValue(c.having, selectScope);
        // Grouping sets of a hierarchical block's walked rows are not taken.
        if (c.hierarchy && !c.groupingSets.empty()) raise(Ora::NotProperlyEnded, c.hierarchy->pos);
        // Runs after HAVING is bound, because it compares bound expressions with sameExpr.
        checkGrouping(c);
        if (c.hierarchy) hierarchy(c, owner, scope);
    }

    // ---- JOIN ... USING and NATURAL JOIN ----
    // The left side of a join is the sources joined since the last comma.
    void mergeJoinColumns(SelectCore& c) {
        // The left side of a USING or NATURAL join is every source from the last First or Comma
        // entry up to the join: in FROM a, b JOIN c USING (x), c's left side is {b} only.
        size_t groupStart = 0;
        for (size_t k = 0; k < c.from.size(); ++k) {
            TableRef& ref = *c.from[k];
            if (ref.join == JoinKind::First || ref.join == JoinKind::Comma) groupStart = k;
            if (!ref.natural && ref.usingColumns.empty()) continue;
            std::vector<TableRef*> left;
            for (size_t j = groupStart; j < k; ++j) left.push_back(c.from[j].get());
            // Written USING names keep their own positions; names found by NATURAL are positioned
            // at the join.
            std::vector<std::pair<QString, SourcePos>> names = ref.usingColumns;
            // NATURAL takes each left-side column that the right side also has, once, in left-side
            // order.
            if (ref.natural) {
                QSet<QString> seen;
                for (TableRef* l : left)
                    for (const OutputColumn& col : l->columns)
                        if (!seen.contains(col.name) && hasColumn(ref, col.name)) {
                            seen.insert(col.name);
                            names.emplace_back(col.name, ref.pos);
                        }
            }
            std::vector<ExprPtr> equalities;
            for (const auto& [name, pos] : names) {
                // A name already merged into this join is ambiguous.
                for (const TableRef::MergedColumn& m : ref.merged)
                    if (m.name == name) raise(Ora::ColumnAmbiguous, pos);
                // The name must come from exactly one left-side source and also exist on the
                // right.
                TableRef* from = leftSideOf(name, left, pos);
                if (!from || !hasColumn(ref, name)) invalidIdentifier({name}, pos);
                // The merged column takes its type from the left side.
                TableRef::MergedColumn m{name, from, columnType(*from, name)};
                // Both sides are built already bound, so the generated condition needs no further
                // binding.
                auto eq = std::make_unique<BinaryExpr>(pos, BinaryOp::Eq, boundColumn(*from, name, pos),
                                                       boundColumn(ref, name, pos));
                equalities.push_back(std::move(eq));
                ref.merged.push_back(std::move(m));
            }
            // A NATURAL join of sources with no column in common is their cross product.
            if (equalities.empty()) {
                // A constant 1 = 1 gives the join a condition that holds for every row pair.
                ref.on = std::make_unique<BinaryExpr>(
                    ref.pos, BinaryOp::Eq, std::make_unique<LiteralExpr>(ref.pos, LiteralExpr::Value::Number, "1"),
                    std::make_unique<LiteralExpr>(ref.pos, LiteralExpr::Value::Number, "1"));
                continue;
            }
            // One AND link for each equality after the first: USING (a, b, c) gives three
            // equalities and two links, combined by leftToRight.
            std::vector<ChainLink> links;
            for (size_t j = 1; j < equalities.size(); ++j) links.push_back({BinaryOp::And, equalities[j]->pos});
            int height = 0;
            ref.on = leftToRight(std::move(equalities), links, height);
        }
    }

    // Exact, case-sensitive name match over the source's columns.
    static bool hasColumn(const TableRef& ref, const QString& name) {
        for (const OutputColumn& col : ref.columns)
            if (col.name == name) return true;
        return false;
    }
    // Unknown when the source has no such column.
    static SqlType columnType(const TableRef& ref, const QString& name) {
        for (const OutputColumn& col : ref.columns)
            if (col.name == name) return col.type;
        return SqlType::Unknown;
    }

    // Which source of a join's left side gives `name`: the one a merged
    // column of an earlier join reads, or the one source that has it.
    static TableRef* leftSideOf(const QString& name, const std::vector<TableRef*>& left, SourcePos pos) {
        // Earlier merges win, newest first: in a JOIN b USING (x) JOIN c USING (x), c's left side
        // is {a, b}, b has merged x reading a, so c's x is joined to a's.
        for (auto it = left.rbegin(); it != left.rend(); ++it)
            for (const TableRef::MergedColumn& m : (*it)->merged)
                if (m.name == name) return m.left;
        // Otherwise exactly one left-side source may have the name; two raise ColumnAmbiguous,
        // none returns null.
        TableRef* found = nullptr;
        for (TableRef* l : left)
            if (hasColumn(*l, name)) {
                if (found) raise(Ora::ColumnAmbiguous, pos);
                found = l;
            }
        return found;
    }

    // The column is created already bound, so bindColumn returns at once when it meets it.
    static ExprPtr boundColumn(TableRef& src, const QString& name, SourcePos pos) {
        auto col = std::make_unique<ColumnExpr>(pos, QStringList{name}, std::vector<bool>{true});
        col->binding = ColumnBinding::TableColumn;
        col->source = &src;
        col->column = name;
        col->type = columnType(src, name);
        return col;
    }

    // The value an unqualified name of a merged column stands for.
    static ExprPtr mergedValue(TableRef& right, const TableRef::MergedColumn& m, SourcePos pos) {
        // A RIGHT join reads the right side's column, a FULL join COALESCE(left, right), and any
        // other join the left side's.
        if (right.join == JoinKind::Right) return boundColumn(right, m.name, pos);
        if (right.join != JoinKind::Full) return boundColumn(*m.left, m.name, pos);
        auto f = std::make_unique<FunctionExpr>(pos, QStringList{"COALESCE"});
        f->builtin = &builtin(Builtin::Coalesce);
        f->args.push_back(boundColumn(*m.left, m.name, pos));
        f->args.push_back(boundColumn(right, m.name, pos));
        // The COALESCE gets the merged type directly rather than through functionType.
        f->type = m.type;
        return f;
    }

    // An unqualified name of a column a join merged, in this scope or an outer one.
    static bool bindMergedColumn(ExprPtr& e, const Scope& scope) {
        // Only unqualified names can stand for a merged column.
        const auto* c = e->as<ColumnExpr>();
        if (c->parts.size() != 1) return false;
        // Scopes are walked outward. In each, sources are tried newest first, so the last join
        // merging the name gives its value.
        for (const Scope* s = &scope; s; s = s->parent) {
            for (auto it = s->sources.rbegin(); it != s->sources.rend(); ++it)
                for (const TableRef::MergedColumn& m : (*it)->merged)
                    if (m.name == c->parts[0]) {
                        e = mergedValue(**it, m, c->pos);
                        return true;
                    }
            // A scope whose sources have the name unmerged stops the search, so an outer merged
            // column never hides a local one; resolveColumn then binds it. Merges are checked
            // before this, so in a JOIN b USING (x) a bare x is the merged value, not ambiguous.
            for (TableRef* src : s->sources)
                if (hasColumn(*src, c->parts[0])) return false;  // a column of this scope's sources
        }
        return false;
    }

    // A merged column named with a qualifier.
    static void checkNotMerged(const TableRef& src, const QString& name, const Scope& scope, SourcePos pos) {
        // Naming either side of a merged column with a qualifier is refused, with the NATURAL or
        // USING error chosen by the join holding the merge; only the scope where the qualifier
        // matched is searched.
        for (TableRef* other : scope.sources)
            for (const TableRef::MergedColumn& m : other->merged)
                if (m.name == name && (other == &src || m.left == &src))
                    raise(other->natural ? Ora::NaturalColumnQualified : Ora::UsingColumnQualified, pos);
    }

    // Rebuilds the item list. A bare * lists each merged column once, first, then every source's
    // other columns. A qualified t.* lists all columns of the matching sources, merged ones
    // included. A qualifier matching no source raises invalid identifier.
    void expandStars(SelectCore& c, Scope& scope) {
        std::vector<SelectItem> expanded;
        for (SelectItem& item : c.items) {
            if (!item.star) {
                expanded.push_back(std::move(item));
                continue;
            }
            bool matched = false;
            const bool all = item.starQualifier.isEmpty();
            // each merged column once, read as its unqualified name reads it: from the last join merging it
            QSet<QString> listed;
            if (all)
                for (TableRef* src : scope.sources)
                    for (const TableRef::MergedColumn& first : src->merged) {
                        // `listed` keeps a name merged by several joins to one item.
                        if (listed.contains(first.name)) continue;
                        listed.insert(first.name);
                        TableRef* last = src;
                        const TableRef::MergedColumn* m = &first;
                        // Scans every source so the value comes from the last join merging the
                        // name, as an unqualified reference reads it.
                        for (TableRef* other : scope.sources)
                            for (const TableRef::MergedColumn& later : other->merged)
                                if (later.name == first.name) {
                                    last = other;
                                    m = &later;
                                }
                        SelectItem one;
                        one.pos = item.pos;
                        one.expr = mergedValue(*last, *m, item.pos);
                        one.alias = m->name;
                        // aliasGiven makes outputName use the column name rather than the
                        // expression text.
                        one.aliasGiven = true;
                        expanded.push_back(std::move(one));
                    }
            // True when src is either side of a merge of `name`.
            auto mergedHere = [&](const TableRef* src, const QString& name) {
                for (TableRef* other : scope.sources)
                    for (const TableRef::MergedColumn& m : other->merged)
                        if (m.name == name && (other == src || m.left == src)) return true;
                return false;
            };
            for (TableRef* src : scope.sources) {
                if (!all && !refersTo(*src, item.starQualifier)) continue;
                matched = true;
                for (const OutputColumn& col : src->columns) {
                    // Only a bare * skips merged columns, which already appeared once above.
                    if (all && mergedHere(src, col.name)) continue;
                    SelectItem one;
                    one.pos = item.pos;
                    // Built already bound, so bindColumn skips it later.
                    auto ref = std::make_unique<ColumnExpr>(item.pos, QStringList{col.name}, std::vector<bool>{true});
                    ref->binding = ColumnBinding::TableColumn;
                    ref->source = src;
                    ref->column = col.name;
                    ref->type = col.type;
                    one.expr = std::move(ref);
                    one.alias = col.name;
                    one.aliasGiven = true;
                    expanded.push_back(std::move(one));
                }
            }
            if (!matched) invalidIdentifier(item.starQualifier, item.pos);
        }
        // The moved-from items are replaced by the expanded list.
        c.items = std::move(expanded);
    }

    // How Oracle names an item: its alias, the column's name, or the
    // expression's text upper-cased without blanks.
    static QString outputName(const SelectItem& item) {
        // E.SAL gives "SAL"; a function written with parentheses falls through to its text, so
        // "nvl(a, 0)" becomes "NVL(A,0)". Blanks and case inside string literals change too.
        if (item.aliasGiven) return item.alias;
        if (const auto* col = item.expr->as<ColumnExpr>()) return col->parts.last();
        if (const auto* f = item.expr->as<FunctionExpr>(); f && !f->parenthesised) return f->name.last();
        QString name;
        for (QChar ch : item.sourceText)
            if (!ch.isSpace()) name += ch;
        return name.toUpper();
    }

    static bool refersTo(const TableRef& src, const QStringList& qualifier) {
        // One part compares the source's reference name.
        if (qualifier.size() == 1) return src.referenceName() == qualifier[0];
        // SCHEMA.TABLE: only a table written without alias
        return qualifier.size() == 2 && src.table && src.alias.isEmpty() && src.table->schema == qualifier[0] &&
               src.table->name == qualifier[1];
    }

    // The final ORDER BY binds in the Rows clause, where aggregates are allowed.
    void orderBy(QueryExpr& q, const Scope* outer) {
        for (OrderItem& item : q.orderBy) bindOrderItem(item, q, outer, HierarchyClause::Rows);
    }

    // ORDER BY n, a name of the select list, or an expression of the block.
    void bindOrderItem(OrderItem& item, QueryExpr& q, const Scope* outer, HierarchyClause clause) {
        // A number literal is a 1-based position: ORDER BY 2 gives position 1. Text that toInt
        // cannot read, such as 1.5, or a value outside 1..columns, raises OrderByItemOutOfRange.
        if (auto* lit = item.expr->as<LiteralExpr>(); lit && lit->value == LiteralExpr::Value::Number) {
            bool ok = false;
            const int n = lit->text.toInt(&ok);
            if (!ok || n < 1 || n > int(q.columns.size())) raise(Ora::OrderByItemOutOfRange, lit->pos);
            item.position = n - 1;
            return;
        }
        // A bare name matching an output column name exactly takes that column's position.
        if (auto* col = item.expr->as<ColumnExpr>(); col && col->parts.size() == 1) {
            for (size_t k = 0; k < q.columns.size(); ++k)
                if (q.columns[k].name == col->parts[0]) {
                    item.position = int(k);
                    return;
                }
        }
        // A set operation has no block to bind an expression in, so anything other than a position
        // or output name is out of range.
        if (!q.core) raise(Ora::OrderByItemOutOfRange, item.expr->pos);
        // The block scope is rebuilt for the item. The clause is narrowed only in a hierarchical
        // block, and SIBLINGS ORDER BY admits no aggregates.
        Scope scope = blockScope(*q.core, outer);
        if (q.core->hierarchy) scope.clause = clause;
        scope.aggregatesAllowed = clause == HierarchyClause::Rows;
        bindValue(item.expr, scope);
    }

    // Oracle: in a grouped query every column outside an aggregate must be
    // a GROUP BY expression (ORA-00979), or with no GROUP BY at all, none
    // may appear (ORA-00937).
    void checkGrouping(SelectCore& c) {
        // A block is grouped if it has GROUP BY, HAVING, grouping sets, or an aggregate anywhere
        // in its select list.
        bool hasAggregate = !c.groupBy.empty() || c.having || !c.groupingSets.empty();
        for (SelectItem& item : c.items) hasAggregate = hasAggregate || containsAggregate(*item.expr);
        c.grouped = hasAggregate;
        if (!hasAggregate) return;
        // Only select items and HAVING are checked.
        for (SelectItem& item : c.items) checkGrouped(*item.expr, c);
        if (c.having) checkGrouped(*c.having, c);
    }

    void checkGrouped(Expr& e, SelectCore& c) {
        // The whole expression is matched against the GROUP BY keys first. With GROUP BY a+1, the
        // item (a+1)*2 does not match, so checkGrouped descends and a+1 then matches key 0. With
        // grouping sets each match is recorded with its key indices in groupRefs.
        std::vector<size_t> matches;
        for (size_t k = 0; k < c.groupBy.size(); ++k)
            if (sameExpr(&e, c.groupBy[k].get())) matches.push_back(k);
        if (!matches.empty()) {
            if (!c.groupingSets.empty()) c.groupRefs.emplace_back(&e, std::move(matches));
            return;
        }
        // Aggregates and subqueries are accepted without looking inside.
        if (isAggregateCall(e) || e.kind == ExprKind::Subquery || e.kind == ExprKind::Exists ||
            e.kind == ExprKind::InSubquery)
            return;
        // Only columns of this block's own sources are refused; a correlated outer column is fixed
        // per group. LEVEL, SYSDATE, ROWNUM and the other pseudocolumns pass. With no GROUP BY the
        // error is ORA-00937, otherwise ORA-00979.
        if (auto* col = e.as<ColumnExpr>();
            col && (col->binding == ColumnBinding::TableColumn || col->binding == ColumnBinding::Rowid)) {
            if (isLocalSource(col->source, c)) {
                if (c.groupBy.empty()) raise(Ora::NotSingleGroup, col->pos);
                raise(Ora::NotGroupBy, col->pos);
            }
            return;
        }
        // Any other expression is checked through its child expressions; nested queries are left
        // alone.
        forEachChild(
            e, [&](ExprPtr& child) { checkGrouped(*child, c); }, [](QueryExpr&) {});
    }

    // Matches by pointer against this block's FROM items.
    static bool isLocalSource(const TableRef* src, const SelectCore& c) {
        for (const auto& ref : c.from)
            if (ref.get() == src) return true;
        return false;
    }

    // ---- DML and calls ----
    void insert(InsertStatement& s) {
        // The target must be writable; dmlTarget raises otherwise.
        TableRef* target = dmlTarget(*s.target);
        std::vector<OutputColumn> columns;
        // With no column list, all target columns in catalogue order; otherwise each name must be
        // a catalogue column of the target.
        if (s.columns.empty()) {
            columns = target->columns;
        } else {
            for (auto& [name, pos] : s.columns) {
                const CatalogColumn* col = target->table->column(name);
                if (!col) invalidIdentifier({name}, pos);
                columns.push_back({col->name, col->type});
            }
        }
        // The column list is rewritten as the resolved catalogue names, each at the statement's
        // position.
        s.columns.clear();
        for (const OutputColumn& c : columns) s.columns.emplace_back(c.name, s.pos);
        const size_t given = s.query ? 0 : s.values.size();
        // INSERT ... SELECT binds its query with no outer scope, and the query's column count must
        // equal the target list: fewer gives NotEnoughValues, more TooManyValues.
        if (s.query) {
            query(*s.query, nullptr);
            if (s.query->columns.size() != columns.size())
                raise(s.query->columns.size() < columns.size() ? Ora::NotEnoughValues : Ora::TooManyValues,
                      s.query->pos);
            return;
        }
        // The same count rule applies to VALUES.
        if (given != columns.size()) raise(given < columns.size() ? Ora::NotEnoughValues : Ora::TooManyValues, s.pos);
        // An empty scope: VALUES expressions cannot name target columns.
        Scope scope;
        for (ExprPtr& v : s.values) bindValue(v, scope);
    }

    void update(UpdateStatement& s) {
        Scope scope;
        // The target is the only source, so SET values and WHERE may read its columns, as in SET
        // SAL = SAL * 2.
        scope.sources.push_back(dmlTarget(*s.target));
        for (auto& a : s.assignments) {
            // Each assigned column must exist in the catalogue table.
            if (!s.target->table->column(a.column)) invalidIdentifier({a.column}, a.pos);
            bindValue(a.value, scope);
        }
        if (s.where) bindCondition(s.where, scope);
    }

    void call(CallStatement& s) {
        // Not found gives PLS-00201 with the dotted name as written; a function rather than a
        // procedure gives PLS-00221 with the last part only.
        s.routine = catalog_.findRoutine(s.name);
        const QString written = s.name.join('.');
        if (!s.routine)
            raise(Ora::PlSqlCompilation, s.pos, QString("PLS-00201: identifier '%1' must be declared").arg(written));
        if (!s.routine->isProcedure)
            raise(Ora::PlSqlCompilation, s.pos,
                  QString("PLS-00221: '%1' is not a procedure or is undefined").arg(s.name.last()));
        checkArgumentCount(*s.routine, int(s.args.size()), s.pos);
        // Arguments are bound with no sources.
        Scope scope;
        for (ExprPtr& a : s.args) bindValue(a, scope);
    }

    // Bounds are inclusive: with minArgs 1 and maxArgs 3, calls with 0 or 4 arguments raise
    // PLS-00306.
    static void checkArgumentCount(const CatalogRoutine& r, int count, SourcePos pos) {
        if (count < r.minArgs || count > r.maxArgs)
            raise(Ora::PlSqlCompilation, pos,
                  QString("PLS-00306: wrong number or types of arguments in call to '%1'").arg(r.name));
    }

    // ---- expressions ----
    void bindCondition(ExprPtr& e, const Scope& scope) {
        // Conditions such as WHERE, ON, START WITH and CONNECT BY never admit aggregates.
        // bindValue keeps the caller's setting, which is false except where a caller turned it on.
        Scope s = scope;
        s.aggregatesAllowed = false;
        bindExpr(e, s);
    }
    void bindValue(ExprPtr& e, const Scope& scope) { bindExpr(e, scope); }

    // Columns and functions bind their own parts and return early. A subquery of any form is
    // refused in CONNECT BY.
    void bindExpr(ExprPtr& e, const Scope& scope) {
        switch (e->kind) {
        case ExprKind::Column: bindColumn(e, scope); return;
        case ExprKind::Function: bindFunction(e, scope); return;
        case ExprKind::Subquery:
        case ExprKind::Exists:
        case ExprKind::InSubquery:
            if (scope.clause == HierarchyClause::ConnectBy) raise(Ora::SubqueryInConnectBy, e->pos);
            break;
        default: break;
        }
        // PRIOR and CONNECT_BY_ROOT are handled apart and get their type there, not from
        // inferType.
        if (auto* u = e->as<UnaryExpr>(); u && (u->op == UnaryExpr::Op::Prior || u->op == UnaryExpr::Op::ConnectByRoot))
            return bindHierarchicalOperator(*u, scope);
        // A nested query gets this scope as its parent, so it may name the enclosing block's
        // columns.
        forEachChild(
            *e, [&](ExprPtr& child) { bindExpr(child, scope); }, [&](QueryExpr& q) { query(q, &scope); });
        // Typed after the children, whose types inferType reads.
        inferType(*e);
    }

    // PRIOR in CONNECT BY marks the parent's side; PRIOR and CONNECT_BY_ROOT
    // in the rest of the block read the parent's and the root's values.
    void bindHierarchicalOperator(UnaryExpr& u, const Scope& scope) {
        using C = HierarchyClause;
        // PRIOR is allowed in CONNECT BY and the rows clauses. CONNECT_BY_ROOT is refused in START
        // WITH and CONNECT BY with its own error and allowed only in the rows clauses.
        const bool prior = u.op == UnaryExpr::Op::Prior;
        if (prior) checkHierarchyPlace(scope, {C::ConnectBy, C::Rows}, Ora::PseudoColumnNotAllowed, u.pos);
        else if (scope.clause == C::StartWith || scope.clause == C::ConnectBy)
            raise(Ora::ConnectByRootNotAllowed, u.pos);
        else checkHierarchyPlace(scope, {C::Rows}, Ora::PseudoColumnNotAllowed, u.pos);
        // The operand is bound in Carried, which neither operator's place check lists, so PRIOR
        // PRIOR x is refused; LEVEL is still allowed there.
        bindExpr(u.operand, clauseScope(scope, C::Carried));
        u.type = u.operand->type;
        // The place checks passed, so the block has a hierarchy. A PRIOR in CONNECT BY is a
        // parent-side mark; any other use is a value carried along the walk.
        if (scope.clause == C::ConnectBy) scope.hierarchy->priors.push_back(&u);
        else scope.hierarchy->carried.push_back(&u);
    }

    void inferType(Expr& e) {
        switch (e.kind) {
        case ExprKind::Literal: {
            const auto v = e.as<LiteralExpr>()->value;
            // Number and string literals get NUMBER and VARCHAR, NULL stays Unknown so it fits any
            // group, and any other literal kind is DATE.
            e.type = v == LiteralExpr::Value::Number   ? SqlType::Number
                     : v == LiteralExpr::Value::String ? SqlType::Varchar
                     : v == LiteralExpr::Value::Null   ? SqlType::Unknown
                                                       : SqlType::Date;
            break;
        }
        case ExprKind::Param: {
            auto* p = e.as<ParamExpr>();
            // A bind takes its type from paramTypes_ by name; typeKnown records whether one was
            // given.
            auto it = paramTypes_.find(p->name);
            p->typeKnown = it != paramTypes_.end();
            e.type = p->typeKnown ? it->second : SqlType::Unknown;
            break;
        }
        case ExprKind::Unary:
            // NOT is a condition with no value type; any other unary operator here gives NUMBER.
            e.type = e.as<UnaryExpr>()->op == UnaryExpr::Op::Not ? SqlType::Unknown : SqlType::Number;
            break;
        case ExprKind::Binary: e.type = binaryType(*e.as<BinaryExpr>()); break;
        case ExprKind::Case: {
            auto* c = e.as<CaseExpr>();
            // CASE results and ELSE must share a type group.
            if (!c->matchNulls) {  // DECODE converts to its first result's type instead
                std::vector<const Expr*> results;
                for (auto& w : c->whens) results.push_back(w.result.get());
                results.push_back(c->elseResult.get());
                checkOneGroup(results);
            }
            // The type is the first known result in order, then the ELSE: CASE WHEN c THEN NULL
            // WHEN d THEN 2 ELSE 'x' is NUMBER.
            SqlType t = SqlType::Unknown;
            for (auto& w : c->whens) t = firstKnown({t, w.result->type});
            e.type = firstKnown({t, c->elseResult ? c->elseResult->type : SqlType::Unknown});
            break;
        }
        case ExprKind::Subquery: {
            auto& q = *e.as<SubqueryExpr>()->query;
            // A scalar subquery must yield exactly one column and takes its type.
            if (q.columns.size() != 1) raise(Ora::TooManyValues, e.pos);
            e.type = q.columns[0].type;
            break;
        }
        case ExprKind::InSubquery: {
            auto& q = *e.as<InSubqueryExpr>()->query;
            // An IN subquery must yield one column; the IN itself is a condition.
            if (q.columns.size() != 1) raise(Ora::TooManyValues, e.pos);
            e.type = SqlType::Unknown;
            break;
        }
        default:
            e.type = SqlType::Unknown;  // conditions
            break;
        }
    }

    // Dates take and give days: date ± number is a date, date − date a
    // number of days; anything else mixing a date is Oracle's ORA-00932/00975.
    static SqlType binaryType(const BinaryExpr& b) {
        // SYSDATE - 1 is DATE, SYSDATE - HIREDATE is NUMBER, 1 - SYSDATE raises ORA-00932, and
        // Unknown + Unknown is NUMBER. Concatenation is always VARCHAR.
        const SqlType l = b.left->type, r = b.right->type;
        switch (b.op) {
        case BinaryOp::Concat: return SqlType::Varchar;
        case BinaryOp::Add:
            if (l == SqlType::Date && r == SqlType::Date) raise(Ora::DatePlusDate, b.pos);
            return (l == SqlType::Date || r == SqlType::Date) ? SqlType::Date : SqlType::Number;
        case BinaryOp::Sub:
            if (l == SqlType::Date) return r == SqlType::Date ? SqlType::Number : SqlType::Date;
            if (r == SqlType::Date) raise(Ora::InconsistentTypes, b.pos, "expected NUMBER got DATE");
            return SqlType::Number;
        case BinaryOp::Mul:
        case BinaryOp::Div:
            if (l == SqlType::Date || r == SqlType::Date)
                raise(Ora::InconsistentTypes, b.pos, "expected NUMBER got DATE");
            return SqlType::Number;
        default: return SqlType::Unknown;  // comparisons and logic
        }
    }

    void bindColumn(ExprPtr& e, const Scope& scope) {
        // SELECT * and USING joins write their columns already bound
        if (e->as<ColumnExpr>()->binding != ColumnBinding::Unbound) return;
        // Resolution order: merged join columns, then source columns and pseudocolumns, then
        // parameterless package functions, then sequences. A source column therefore wins over a
        // routine or sequence with the same name.
        if (bindMergedColumn(e, scope)) return;
        auto* c = e->as<ColumnExpr>();
        if (resolveColumn(*c, scope)) return;
        // A package function called without parentheses.
        if (const CatalogRoutine* r = catalog_.findRoutine(c->parts); r && !r->isProcedure) {
            auto f = std::make_unique<FunctionExpr>(c->pos, c->parts);
            f->parenthesised = false;
            f->routine = r;
            checkArgumentCount(*r, 0, c->pos);
            f->type = r->returnType;
            e = std::move(f);
            return;
        }
        // SEQ.NEXTVAL, SCHEMA.SEQ.CURRVAL: sequences live in the database
        // file, not in the catalogue, so the call names the sequence and the
        // connection's function looks it up when it runs (ORA-02289 there).
        if (c->parts.size() >= 2 && c->parts.size() <= 3 &&
            (c->parts.last() == "NEXTVAL" || c->parts.last() == "CURRVAL")) {
            // Two or three parts ending in NEXTVAL or CURRVAL: the other parts form the sequence
            // name passed as a string, so S.SEQ.NEXTVAL passes 'S.SEQ'.
            const bool next = c->parts.last() == "NEXTVAL";
            auto f = std::make_unique<FunctionExpr>(c->pos, QStringList{next ? "NEXTVAL" : "CURRVAL"});
            f->engine = EngineFunction(next ? "alvor_seq_nextval" : "alvor_seq_currval");
            f->parenthesised = false;  // a result column named NEXTVAL or CURRVAL, as Oracle names it
            f->args.push_back(std::make_unique<LiteralExpr>(c->pos, LiteralExpr::Value::String,
                                                            c->parts.mid(0, c->parts.size() - 1).join('.')));
            // The argument is typed here because bindColumn returns before inferType would reach
            // it.
            f->args.back()->type = SqlType::Varchar;
            f->type = SqlType::Number;
            e = std::move(f);
            return;
        }
        invalidIdentifier(c->parts, c->pos);
    }

    // Names of more than three parts never resolve here.
    bool resolveColumn(ColumnExpr& c, const Scope& scope) {
        const QStringList& p = c.parts;
        if (p.size() > 3) return false;
        for (const Scope* s = &scope; s; s = s->parent) {
            // An unqualified name is searched across every source of a scope; two hits raise
            // ColumnAmbiguous. The first scope with any hit wins, so inner names hide outer ones.
            if (p.size() == 1) {
                TableRef* found = nullptr;
                for (TableRef* src : s->sources)
                    for (const OutputColumn& col : src->columns)
                        if (col.name == p[0]) {
                            if (found) raise(Ora::ColumnAmbiguous, c.pos);
                            found = src;
                            c.type = col.type;
                        }
                if (found) {
                    c.binding = ColumnBinding::TableColumn;
                    c.source = found;
                    c.column = p[0];
                    return true;
                }
                continue;
            }
            // For a qualified name, the first source the qualifier refers to decides. A column, or
            // an unquoted ROWID on a catalogue table, binds; anything else raises at once, with no
            // outer search.
            const QStringList qualifier = p.mid(0, p.size() - 1);
            for (TableRef* src : s->sources) {
                if (!refersTo(*src, qualifier)) continue;
                for (const OutputColumn& col : src->columns)
                    if (col.name == p.last()) {
                        checkNotMerged(*src, col.name, *s, c.pos);
                        c.binding = ColumnBinding::TableColumn;
                        c.source = src;
                        c.column = col.name;
                        c.type = col.type;
                        return true;
                    }
                if (p.last() == "ROWID" && !c.quoted.back() && src->table) {
                    bindRowid(c, src);
                    return true;
                }
                invalidIdentifier(p, c.pos);
            }
        }
        // Pseudocolumns come only after no source has the name, so a table column named LEVEL
        // hides the pseudocolumn. A quoted or qualified name is never a pseudocolumn. A qualifier
        // matching nothing returns false, leaving routines and sequences to bindColumn.
        if (p.size() == 1 && !c.quoted[0]) return bindPseudoColumn(c, scope);
        return false;
    }

    bool bindPseudoColumn(ColumnExpr& c, const Scope& scope) {
        const QString& name = c.parts[0];
        // SYSDATE, ROWNUM and USER are valid in any clause.
        if (name == "SYSDATE") {
            c.binding = ColumnBinding::Sysdate;
            c.type = SqlType::Date;
            return true;
        }
        if (name == "ROWNUM") {
            c.binding = ColumnBinding::Rownum;
            c.type = SqlType::Number;
            return true;
        }
        if (name == "USER") {
            c.binding = ColumnBinding::User;
            c.type = SqlType::Varchar;
            return true;
        }
        using C = HierarchyClause;
        if (name == "LEVEL") {
            // LEVEL is allowed anywhere in a hierarchical block except its join conditions.
            checkHierarchyPlace(scope, {C::StartWith, C::ConnectBy, C::SiblingsOrder, C::Rows, C::Carried},
                                Ora::PseudoColumnNotAllowed, c.pos);
            c.binding = ColumnBinding::Level;
            c.type = SqlType::Number;
            return true;
        }
        // CONNECT_BY_ISLEAF and CONNECT_BY_ISCYCLE are allowed only in the rows clauses, and each
        // marks the hierarchy as using it. CONNECT_BY_ISCYCLE also needs NOCYCLE.
        if (name == "CONNECT_BY_ISLEAF") {
            checkHierarchyPlace(scope, {C::Rows}, Ora::PseudoColumnNotAllowed, c.pos);
            c.binding = ColumnBinding::IsLeaf;
            c.type = SqlType::Number;
            scope.hierarchy->usesIsLeaf = true;
            return true;
        }
        if (name == "CONNECT_BY_ISCYCLE") {
            checkHierarchyPlace(scope, {C::Rows}, Ora::PseudoColumnNotAllowed, c.pos);
            if (!scope.hierarchy->noCycle) raise(Ora::NocycleRequired, c.pos);
            c.binding = ColumnBinding::IsCycle;
            c.type = SqlType::Number;
            scope.hierarchy->usesIsCycle = true;
            return true;
        }
        if (name == "ROWID") {
            // A bare ROWID needs exactly one catalogue table among the innermost scope's sources;
            // inline views, DUAL and WITH queries are skipped. Two raise ColumnAmbiguous; none
            // returns false.
            TableRef* only = nullptr;
            for (TableRef* src : scope.sources) {
                if (!src->table) continue;
                if (only) raise(Ora::ColumnAmbiguous, c.pos);
                only = src;
            }
            if (!only) return false;
            bindRowid(c, only);
            return true;
        }
        return false;
    }

    static void bindRowid(ColumnExpr& c, TableRef* src) {
        c.binding = ColumnBinding::Rowid;
        c.source = src;
        c.column = "ROWID";
        c.type = SqlType::Rowid;
    }

    // A one-part name not already bound is looked up among builtins. Otherwise it must be a
    // catalogue function; a procedure, like an unknown name, is an invalid identifier.
    void bindFunction(ExprPtr& e, const Scope& scope) {
        auto* f = e->as<FunctionExpr>();
        // the parser binds its own calls (CAST, TRIM, NVL, ...) as it makes them
        if (!f->builtin && f->name.size() == 1) f->builtin = findBuiltin(f->name[0]);
        if (!f->builtin) {
            f->routine = catalog_.findRoutine(f->name);
            if (!f->routine || f->routine->isProcedure) invalidIdentifier(f->name, f->pos);
            checkArgumentCount(*f->routine, int(f->args.size()), f->pos);
        } else {
            const FunctionSpec& signature = *f->builtin;
            // A star counts as one argument: COUNT(*) has no args but starArg gives n = 1. A
            // negative maxArgs means no upper bound.
            const int n = int(f->args.size()) + (f->starArg ? 1 : 0);
            if (n < signature.minArgs) raise(Ora::NotEnoughArguments, f->pos);
            if (signature.maxArgs >= 0 && n > signature.maxArgs) raise(Ora::TooManyArguments, f->pos);
            if (f->starArg && !(signature.forms & StarArgument)) raise(Ora::MissingExpression, f->pos);
            // A plain aggregate needs aggregatesAllowed, so SUM(x) in WHERE raises
            // GroupFunctionNotAllowed.
            if (signature.aggregate && !f->over && !scope.aggregatesAllowed)
                raise(Ora::GroupFunctionNotAllowed, f->pos);
        }
        Scope argScope = scope;
        if (f->builtin && f->builtin->aggregate && !f->over)
            argScope.aggregatesAllowed = false;  // no aggregate inside an aggregate (a window over one is fine)
        // SYS_CONNECT_BY_PATH is allowed only in the rows clauses; it is recorded as carried and
        // its arguments are bound in Carried.
        if (isConnectByPath(*f)) {
            checkHierarchyPlace(scope, {HierarchyClause::Rows}, Ora::ConnectByPathNotAllowed, f->pos);
            scope.hierarchy->carried.push_back(f);
            argScope.clause = HierarchyClause::Carried;
        }
        for (ExprPtr& a : f->args) bindExpr(a, argScope);
        // WITHIN GROUP and an overflow clause are accepted only by builtins with the WithinGroup
        // form.
        if (!f->withinGroup.empty() && !(f->builtin && (f->builtin->forms & WithinGroup)))
            raise(Ora::NotProperlyEnded, f->pos);
        if (f->overflow && !(f->builtin && (f->builtin->forms & WithinGroup)))
            raise(Ora::MissingRightParenthesis, f->overflow->pos);
        for (auto& o : f->withinGroup) bindExpr(o.first, argScope);
        // PARTITION BY and window ORDER BY use the call's own scope, not argScope, so RANK() OVER
        // (ORDER BY SUM(x)) keeps the select list's permission for aggregates.
        if (f->over) {
            for (ExprPtr& p : f->over->partitionBy) bindExpr(p, scope);
            for (auto& o : f->over->orderBy) bindExpr(o.first, scope);
        }
        checkWindow(*f, scope);
        // COALESCE takes one type group; NVL converts its second argument to the first's type
        if (f->builtin && f->builtin->builtin == Builtin::Coalesce && f->name.last() != "NVL") {
            std::vector<const Expr*> args;
            for (const ExprPtr& a : f->args) args.push_back(a.get());
            checkOneGroup(args);
        }
        f->type = functionType(*f);
    }

    // Oracle's rules for analytic calls: ranking and offset functions need
    // OVER with ORDER BY, a frame needs ORDER BY, a RANGE offset one key.
    void checkWindow(FunctionExpr& f, const Scope& scope) {
        // Catalogue routines count as Optional. Without OVER, a function with any other window use
        // raises MissingWindowSpecification.
        const WindowUse use = f.builtin ? f.builtin->window : WindowUse::Optional;
        if (!f.over) {
            if (use != WindowUse::Optional) raise(Ora::MissingWindowSpecification, f.pos);
            return;
        }
        // Routines and WITHIN GROUP builtins cannot take OVER. ORDER BY is required for
        // RequiredOrdered functions and whenever a frame is given.
        if (f.routine || (f.builtin && (f.builtin->forms & WithinGroup))) raise(Ora::NotProperlyEnded, f.pos);
        if (f.over->orderBy.empty() && (use == WindowUse::RequiredOrdered || f.over->frame))
            raise(Ora::MissingWindowOrderBy, f.pos);
        if (!f.over->frame) return;
        // Frame offsets are bound in the block scope. A RANGE frame (rows false) with an offset
        // needs exactly one ORDER BY key, so SUM(x) OVER (ORDER BY a, b RANGE 1 PRECEDING) raises
        // InvalidWindowFrame.
        for (FrameBound* b : {&f.over->frame->start, &f.over->frame->end}) {
            if (!b->offset) continue;
            bindExpr(b->offset, scope);
            if (!f.over->frame->rows && f.over->orderBy.size() != 1) raise(Ora::InvalidWindowFrame, b->pos);
        }
    }

    static SqlType functionType(const FunctionExpr& f) {
        // A routine gives its declared type. A builtin follows its rule: Fixed is a set type;
        // ArgType copies one argument, Unknown if absent; FirstKnownArgType takes the first known
        // type from that argument on, so with arg 0 and args (NULL, 5) it is NUMBER; DateOrNumber
        // is DATE only when the first argument is.
        if (f.routine) return f.routine->returnType;
        const ResultType& result = f.builtin->result;
        const SqlType first = f.args.empty() ? SqlType::Unknown : f.args[0]->type;
        switch (result.rule) {
        case ResultType::Rule::Fixed: return result.type;
        case ResultType::Rule::ArgType:
            return size_t(result.arg) < f.args.size() ? f.args[result.arg]->type : SqlType::Unknown;
        case ResultType::Rule::FirstKnownArgType: {
            for (size_t k = result.arg; k < f.args.size(); ++k)
                if (f.args[k]->type != SqlType::Unknown) return f.args[k]->type;
            return SqlType::Unknown;
        }
        case ResultType::Rule::DateOrNumber: return first == SqlType::Date ? SqlType::Date : SqlType::Number;
        }
        // Reached only for a rule value the switch does not list.
        return SqlType::Unknown;
    }

    const Catalog& catalog_;
    const BindTypes& paramTypes_;
    // Upper-cased aliases and WITH names handed out so far; never cleared, so names are unique
    // across subqueries and the statements of a block.
    QSet<QString> usedAliases_;
    std::vector<CommonTable*> commonTables_;  // visible WITH queries, innermost last
};

}  // namespace

// A fresh binder per statement, so alias allocation restarts each time. The tree is changed in
// place: bindings, types, expanded stars, rewritten INSERT column lists and generated join
// conditions.
void bindStatement(Statement& statement, const Catalog& catalog, const BindTypes& paramTypes) {
    Binder(catalog, paramTypes).statement(statement);
}

}  // namespace alvor::oradb::sql
