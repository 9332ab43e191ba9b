// Hierarchical queries lowered to a recursive view (see rewrites.h).
//
// A block with CONNECT BY reads its rows from a view that walks them:
//   (WITH RECURSIVE
//      rows(the sources' columns, SEQ) AS (the rows of FROM, joined by the
//        join conditions of WHERE, numbered),
//      walk(the rows' columns, LEVEL, PATH, C1.., K1..) AS (the roots
//        UNION ALL the children of walked rows
//        ORDER BY LEVEL DESC, the sibling keys, SEQ [LIMIT n])
//    SELECT * [, ISLEAF] [, ISCYCLE] FROM walk) AS view
// The engine takes the next row to walk from a queue kept in that order, so
// the children of the row just walked come next: depth first, each parent
// before its children, siblings in their order. The view's rows come in that
// order, which numbers ROWNUM. PATH holds the loop keys of a row and its
// ancestors ("/k1/k2/": a row's values under the PRIORs of CONNECT BY, in
// hex), C1.. what the block reads from the walk (PRIOR, CONNECT_BY_ROOT and
// SYS_CONNECT_BY_PATH in its select list, WHERE and ORDER BY), K1.. the keys
// of ORDER SIBLINGS BY.
#include <QSet>

#include "dialect.h"
#include "rewrites.h"
#include "tree_copy.h"
#include "tree_walk.h"

namespace alvor::oradb::sql {
namespace {

constexpr SqlType N = SqlType::Number, V = SqlType::Varchar;

// ---- nodes of the lowered query ----

ExprPtr columnOf(TableRef& table, const QString& name, SqlType type, SourcePos pos) {
    auto c = std::make_unique<ColumnExpr>(pos, QStringList{name}, std::vector<bool>{true});
    c->binding = ColumnBinding::TableColumn;
    c->source = &table;
    c->column = name;
    c->type = type;
    return c;
}

ExprPtr literal(LiteralExpr::Value value, const QString& text, SqlType type, SourcePos pos) {
    auto l = std::make_unique<LiteralExpr>(pos, value, text);
    l->type = type;
    return l;
}
ExprPtr number(int n, SourcePos pos) { return literal(LiteralExpr::Value::Number, QString::number(n), N, pos); }
ExprPtr text(const QString& s, SourcePos pos) { return literal(LiteralExpr::Value::String, s, V, pos); }
ExprPtr null(SourcePos pos) { return literal(LiteralExpr::Value::Null, QString(), SqlType::Unknown, pos); }

ExprPtr binary(BinaryOp op, ExprPtr left, ExprPtr right, SqlType type) {
    const SourcePos pos = left->pos;
    auto b = std::make_unique<BinaryExpr>(pos, op, std::move(left), std::move(right));
    b->type = type;
    return b;
}

// parts[0] || parts[1] || ..., with the engine's ||.
ExprPtr concatOrNull(std::vector<ExprPtr> parts) {
    ExprPtr chain = std::move(parts[0]);
    for (size_t k = 1; k < parts.size(); ++k)
        chain = binary(BinaryOp::ConcatOrNull, std::move(chain), std::move(parts[k]), V);
    return chain;
}

std::unique_ptr<FunctionExpr> call(EngineFunction f, std::vector<ExprPtr> args, SqlType type, SourcePos pos) {
    auto c = std::make_unique<FunctionExpr>(pos, QStringList{QString::fromLatin1(f.name())});
    c->engine = f;
    c->args = std::move(args);
    c->type = type;
    return c;
}

ExprPtr call(EngineFunction f, ExprPtr arg, SqlType type) {
    const SourcePos pos = arg->pos;
    std::vector<ExprPtr> args;
    args.push_back(std::move(arg));
    return call(f, std::move(args), type, pos);
}

// f(args) OVER (): over all the rows of the query, in their order.
ExprPtr overAllRows(std::unique_ptr<FunctionExpr> f) {
    f->over = std::make_unique<WindowSpec>();
    return f;
}

SelectItem item(ExprPtr e, const QString& name) {
    SelectItem i;
    i.pos = e->pos;
    i.expr = std::move(e);
    i.outputName = name;
    return i;
}

std::unique_ptr<QueryExpr> queryOf(std::unique_ptr<SelectCore> core, std::vector<OutputColumn> columns) {
    auto q = std::make_unique<QueryExpr>();
    q->core = std::move(core);
    q->columns = std::move(columns);
    return q;
}

// A reference to a table of the view's WITH under the table's own name.
std::unique_ptr<TableRef> referenceTo(const CommonTable& t, JoinKind join = JoinKind::First) {
    auto ref = std::make_unique<TableRef>();
    ref->join = join;
    ref->common = &t;
    ref->columns = t.columns;
    ref->sqlAlias = t.sqlName;
    return ref;
}

// A source's column among the rows' columns.
QString rowColumn(const TableRef& source, const QString& column) { return source.sqlAlias + "." + column; }
QString carriedColumn(size_t k) { return QString("C%1").arg(k + 1); }
QString siblingKeyColumn(size_t k) { return QString("K%1").arg(k + 1); }

// What the block's own expressions read at one place of the lowered query.
struct Reading {
    TableRef* table;  // whose columns "ALIAS.COLUMN" stand for the sources' columns
    std::function<ExprPtr(SourcePos)> level;
    const Reading* parent = nullptr;  // the parent row, which PRIOR reads (in CONNECT BY)
    bool view = false;                // what the walk carries and CONNECT_BY_IS* are the table's columns
};

// LEVEL of the child of a walked row.
ExprPtr nextLevel(TableRef& walked, SourcePos pos) {
    return binary(BinaryOp::Add, columnOf(walked, "LEVEL", N, pos), number(1, pos), N);
}

class Lowering {
public:
    Lowering(SelectCore& block, QueryExpr& owner, QString view) :
        c_(block), owner_(owner), h_(*block.hierarchy), view_(std::move(view)), pos_(h_.pos) {
        for (const auto& ref : c_.from) sources_.insert(ref.get());
    }

    void run() {
        auto viewRef = std::make_unique<TableRef>();
        viewRef->sqlAlias = view_;
        TableRef& view = *viewRef;
        const Reading walked{&view, [&view](SourcePos pos) { return columnOf(view, "LEVEL", N, pos); }, nullptr, true};

        auto viewQuery = std::make_unique<QueryExpr>();
        viewQuery->with.push_back(rowsTable());
        const CommonTable& rows = *viewQuery->with.back();
        viewQuery->with.push_back(walkTable(rows, walked));
        const CommonTable& walk = *viewQuery->with.back();
        viewQuery->core = viewBlock(rows, walk, viewQuery->columns);
        view.columns = viewQuery->columns;
        view.subquery = std::move(viewQuery);

        auto readWalked = [&](ExprPtr& slot) { read(slot, walked); };
        for (SelectItem& item : c_.items) readWalked(item.expr);
        for (ExprPtr* slot : {&c_.where, &c_.having, &c_.rownum.bound})
            if (*slot) readWalked(*slot);
        for (ExprPtr& g : c_.groupBy) readWalked(g);
        forEachQueryExpr(owner_, readWalked);

        c_.from.clear();
        c_.from.push_back(std::move(viewRef));
        c_.hierarchy.reset();
    }

private:
    // rows(sources' columns, SEQ) AS (SELECT ..., row_number() OVER () FROM the sources WHERE the joins)
    std::unique_ptr<CommonTable> rowsTable() {
        auto core = std::make_unique<SelectCore>();
        std::vector<OutputColumn> columns;
        auto add = [&](ExprPtr value, const QString& name) {
            columns.push_back({name, value->type});
            core->items.push_back(item(std::move(value), name));
        };
        for (const auto& ref : c_.from) {
            for (const OutputColumn& col : ref->columns) {
                auto source = std::make_unique<ColumnExpr>(pos_, QStringList{col.name}, std::vector<bool>{true});
                source->binding = ColumnBinding::TableColumn;
                source->source = ref.get();
                source->column = col.name;
                source->type = col.type;
                add(std::move(source), rowColumn(*ref, col.name));
            }
            if (ref->table) {
                auto rowid = std::make_unique<ColumnExpr>(pos_, QStringList{"ROWID"}, std::vector<bool>{false});
                rowid->binding = ColumnBinding::Rowid;
                rowid->source = ref.get();
                rowid->column = "ROWID";
                rowid->type = SqlType::Rowid;
                add(std::move(rowid), rowColumn(*ref, "ROWID"));
            }
        }
        add(overAllRows(call("row_number", {}, N, pos_)), "SEQ");
        core->from = std::move(c_.from);
        core->where = std::move(h_.joins);
        return commonTable(view_ + " rows", queryOf(std::move(core), columns), columns);
    }

    std::unique_ptr<CommonTable> commonTable(const QString& name, std::unique_ptr<QueryExpr> query,
                                             std::vector<OutputColumn> columns) const {
        auto t = std::make_unique<CommonTable>();
        t->pos = pos_;
        t->name = t->sqlName = name;
        t->columns = std::move(columns);
        t->query = std::move(query);
        return t;
    }

    // walk(rows' columns, LEVEL, PATH, C.., K..) AS (roots UNION ALL children
    // ORDER BY LEVEL DESC, K.., SEQ [LIMIT n])
    std::unique_ptr<CommonTable> walkTable(const CommonTable& rows, const Reading& walked) {
        std::vector<OutputColumn> columns = rows.columns;
        const int level = int(columns.size());
        columns.push_back({"LEVEL", N});
        columns.push_back({"PATH", V});
        for (size_t k = 0; k < h_.carried.size(); ++k) columns.push_back({carriedColumn(k), h_.carried[k]->type});
        auto walk = commonTable(view_ + " walk", nullptr, columns);

        auto q = std::make_unique<QueryExpr>();
        q->op = SetOp::UnionAll;
        q->orderBy.push_back({nullptr, true, std::nullopt, level});
        for (size_t k = 0; k < h_.siblingsOrder.size(); ++k) {
            const OrderItem& o = h_.siblingsOrder[k];
            walk->columns.push_back({siblingKeyColumn(k), siblingKey(k).type});
            q->orderBy.push_back({nullptr, o.descending, o.nullsFirst, int(walk->columns.size()) - 1});
        }
        q->orderBy.push_back(
            {nullptr, false, std::nullopt, level - 1});  // siblings otherwise in the order of their rows
        q->left = queryOf(roots(rows), walk->columns);
        q->right = queryOf(children(rows, *walk), walk->columns);
        q->rownum.op = h_.rownum.op;
        if ((q->rownum.bound = std::move(h_.rownum.bound))) read(q->rownum.bound, walked);
        q->columns = walk->columns;
        walk->query = std::move(q);
        return walk;
    }

    std::unique_ptr<SelectCore> roots(const CommonTable& rows) {
        auto core = std::make_unique<SelectCore>();
        core->from.push_back(referenceTo(rows));
        TableRef& row = *core->from.back();
        const Reading root{&row, [](SourcePos pos) { return number(1, pos); }};
        copyRow(*core, row);
        core->items.push_back(item(number(1, pos_), "LEVEL"));
        core->items.push_back(item(
            h_.priors.empty() ? null(pos_) : concatOrNull(pieces(text("/", pos_), childKey(root), text("/", pos_))),
            "PATH"));
        for (size_t k = 0; k < h_.carried.size(); ++k)
            core->items.push_back(item(carriedAtRoot(k, root), carriedColumn(k)));
        for (size_t k = 0; k < h_.siblingsOrder.size(); ++k)
            core->items.push_back(item(readCopy(siblingKey(k), root), siblingKeyColumn(k)));
        if ((core->where = std::move(h_.startWith))) read(core->where, root);
        return core;
    }

    // The children of walked rows; a child is followed only where the
    // condition holds, so its loop check never sees other rows.
    std::unique_ptr<SelectCore> children(const CommonTable& rows, const CommonTable& walk) {
        auto core = std::make_unique<SelectCore>();
        core->from.push_back(referenceTo(walk));
        TableRef& walked = *core->from.back();
        core->from.push_back(referenceTo(rows, JoinKind::Inner));
        TableRef& row = *core->from.back();
        const Reading parent{&walked, [&walked](SourcePos pos) { return columnOf(walked, "LEVEL", N, pos); }};
        const Reading child{&row, [&walked](SourcePos pos) { return nextLevel(walked, pos); }, &parent};
        copyRow(*core, row);
        core->items.push_back(item(nextLevel(walked, pos_), "LEVEL"));
        core->items.push_back(item(h_.priors.empty() ? null(pos_)
                                                     : concatOrNull(pieces(columnOf(walked, "PATH", V, pos_),
                                                                           childKey(child), text("/", pos_))),
                                   "PATH"));
        for (size_t k = 0; k < h_.carried.size(); ++k)
            core->items.push_back(item(carriedToChild(k, child, walked), carriedColumn(k)));
        for (size_t k = 0; k < h_.siblingsOrder.size(); ++k)
            core->items.push_back(item(readCopy(siblingKey(k), child), siblingKeyColumn(k)));

        std::vector<ExprPtr> step = pieces(columnOf(walked, "PATH", V, pos_), childKey(child), nextLevel(walked, pos_),
                                           number(h_.noCycle ? 1 : 0, pos_));
        auto followed = std::make_unique<CaseExpr>(pos_);
        followed->whens.push_back({connects(child), call(Runtime::ConnectByStep, std::move(step), N, pos_)});
        followed->elseResult = number(0, pos_);
        row.on = binary(BinaryOp::And, connects(child), std::move(followed), SqlType::Unknown);
        return core;
    }

    // SELECT *, ISLEAF, ISCYCLE FROM walk
    std::unique_ptr<SelectCore> viewBlock(const CommonTable& rows, const CommonTable& walk,
                                          std::vector<OutputColumn>& columns) {
        auto core = std::make_unique<SelectCore>();
        core->from.push_back(referenceTo(walk));
        TableRef& walked = *core->from.back();
        SelectItem all;
        all.star = true;
        core->items.push_back(std::move(all));
        columns = walk.columns;
        if (h_.usesIsLeaf) {
            core->items.push_back(item(isLeaf(walked), "ISLEAF"));
            columns.push_back({"ISLEAF", N});
        }
        if (h_.usesIsCycle) {
            core->items.push_back(item(isCycle(rows, walked), "ISCYCLE"));
            columns.push_back({"ISCYCLE", N});
        }
        return core;
    }

    // A row is a leaf unless the next walked row is deeper.
    ExprPtr isLeaf(TableRef& walked) const {
        auto leaf = std::make_unique<CaseExpr>(pos_);
        ExprPtr next = overAllRows(call(EngineFunction("lead"), pieces(columnOf(walked, "LEVEL", N, pos_)), N, pos_));
        leaf->whens.push_back(
            {binary(BinaryOp::Gt, std::move(next), columnOf(walked, "LEVEL", N, pos_), SqlType::Unknown),
             number(0, pos_)});
        leaf->elseResult = number(1, pos_);
        return leaf;
    }

    // Whether one of a walked row's children is also its ancestor.
    ExprPtr isCycle(const CommonTable& rows, TableRef& walked) {
        auto core = std::make_unique<SelectCore>();
        core->from.push_back(referenceTo(rows));
        TableRef& row = *core->from.back();
        const Reading parent{&walked, [&walked](SourcePos pos) { return columnOf(walked, "LEVEL", N, pos); }};
        const Reading child{&row, [&walked](SourcePos pos) { return nextLevel(walked, pos); }, &parent};
        core->items.push_back(item(number(1, pos_), "1"));
        ExprPtr onPath = call(EngineFunction("instr"),
                              pieces(columnOf(walked, "PATH", V, pos_),
                                     concatOrNull(pieces(text("/", pos_), childKey(child), text("/", pos_)))),
                              N, pos_);
        core->where =
            binary(BinaryOp::And, connects(child),
                   binary(BinaryOp::Gt, std::move(onPath), number(0, pos_), SqlType::Unknown), SqlType::Unknown);
        auto exists = std::make_unique<ExistsExpr>(pos_);
        exists->query = queryOf(std::move(core), {{"1", N}});
        return exists;
    }

    template <class... Exprs>
    static std::vector<ExprPtr> pieces(Exprs... e) {
        std::vector<ExprPtr> list;
        (list.push_back(std::move(e)), ...);
        return list;
    }

    void copyRow(SelectCore& core, TableRef& row) const {
        for (const OutputColumn& col : row.columns)
            core.items.push_back(item(columnOf(row, col.name, col.type, pos_), col.name));
    }

    // CONNECT BY on the child being walked.
    ExprPtr connects(const Reading& child) const {
        return h_.connectBy ? readCopy(*h_.connectBy, child) : number(1, pos_);
    }

    // A row's values under the PRIORs of CONNECT BY, in hex: the same on a
    // row and on one of its ancestors make a loop.
    ExprPtr childKey(const Reading& r) const {
        if (h_.priors.empty()) return null(pos_);
        std::vector<ExprPtr> values;
        for (const UnaryExpr* prior : h_.priors) {
            if (!values.empty()) values.push_back(text(",", pos_));
            values.push_back(call(EngineFunction("quote"), readCopy(*prior->operand, r), V));
        }
        return call(EngineFunction("hex"), concatOrNull(std::move(values)), V);
    }

    const Expr& siblingKey(size_t k) const {
        const OrderItem& o = h_.siblingsOrder[k];
        return o.position >= 0 ? *c_.items[o.position].expr : *o.expr;
    }

    // The walk's values on a root, and on a child given its parent's.
    ExprPtr carriedAtRoot(size_t k, const Reading& root) const {
        const Expr& e = *h_.carried[k];
        if (const auto* u = e.as<UnaryExpr>())
            return u->op == UnaryExpr::Op::Prior ? null(e.pos) : readCopy(*u->operand, root);
        return pathStep(null(e.pos), *e.as<FunctionExpr>(), root);
    }

    ExprPtr carriedToChild(size_t k, const Reading& child, TableRef& walked) const {
        const Expr& e = *h_.carried[k];
        if (const auto* u = e.as<UnaryExpr>())
            return u->op == UnaryExpr::Op::Prior ? readCopy(*u->operand, *child.parent)
                                                 : columnOf(walked, carriedColumn(k), e.type, e.pos);
        return pathStep(columnOf(walked, carriedColumn(k), V, e.pos), *e.as<FunctionExpr>(), child);
    }

    // SYS_CONNECT_BY_PATH(value, separator) one level below `parentPath`.
    ExprPtr pathStep(ExprPtr parentPath, const FunctionExpr& f, const Reading& r) const {
        return call(f.builtin->sqlite, pieces(std::move(parentPath), readCopy(*f.args[1], r), readCopy(*f.args[0], r)),
                    V, f.pos);
    }

    ExprPtr readCopy(const Expr& e, const Reading& r) const {
        ExprPtr copy = copyExpr(e);
        read(copy, r);
        return copy;
    }

    // `slot` as read at `r`: the sources' columns, LEVEL, PRIOR and what the
    // walk carries become what stands for them there.
    void read(ExprPtr& slot, const Reading& r) const {
        Expr& e = *slot;
        if (r.view)
            for (size_t k = 0; k < h_.carried.size(); ++k)
                if (h_.carried[k] == &e) {
                    slot = columnOf(*r.table, carriedColumn(k), e.type, e.pos);
                    return;
                }
        if (const auto* c = e.as<ColumnExpr>()) {
            if (ExprPtr read = readColumn(*c, r)) slot = std::move(read);
            return;
        }
        if (auto* u = e.as<UnaryExpr>(); u && u->op == UnaryExpr::Op::Prior) {
            Q_ASSERT(r.parent);
            ExprPtr operand = std::move(u->operand);
            read(operand, *r.parent);
            slot = std::move(operand);
            return;
        }
        forEachChild(
            e, [&](ExprPtr& child) { read(child, r); },
            [&](QueryExpr& q) { forEachClauseExpr(q, [&](ExprPtr& inner) { read(inner, r); }); });
    }

    ExprPtr readColumn(const ColumnExpr& c, const Reading& r) const {
        switch (c.binding) {
        case ColumnBinding::TableColumn:
        case ColumnBinding::Rowid:
            if (!sources_.contains(c.source)) return nullptr;
            return columnOf(*r.table, rowColumn(*c.source, c.column), c.type, c.pos);
        case ColumnBinding::Level: return r.level(c.pos);
        case ColumnBinding::IsLeaf: return columnOf(*r.table, "ISLEAF", c.type, c.pos);
        case ColumnBinding::IsCycle: return columnOf(*r.table, "ISCYCLE", c.type, c.pos);
        default: return nullptr;
        }
    }

    SelectCore& c_;
    QueryExpr& owner_;
    Hierarchy& h_;
    const QString view_;
    const SourcePos pos_;
    QSet<const TableRef*> sources_;
};

}  // namespace

void lowerHierarchies(Statement& statement) {
    int views = 0;
    auto lower = [&](SelectCore& block, QueryExpr& owner) {
        if (block.hierarchy) Lowering(block, owner, QString("hierarchy %1").arg(++views)).run();
    };
    walk(statement, {.block = lower});
}

}  // namespace alvor::oradb::sql
