// Child visiting of the syntax tree (see tree_walk.h).
#include "tree_walk.h"

#include "dialect.h"

namespace alvor::oradb::sql {

void forEachChild(Expr& e, const ExprSlotVisitor& onExpr, const QueryVisitor& onQuery) {
    auto visit = [&](ExprPtr& slot) {
        if (slot) onExpr(slot);
    };
    switch (e.kind) {
    case ExprKind::Literal:
    case ExprKind::Param:
    case ExprKind::Column: break;
    case ExprKind::Unary: visit(e.as<UnaryExpr>()->operand); break;
    case ExprKind::Binary:
        visit(e.as<BinaryExpr>()->left);
        visit(e.as<BinaryExpr>()->right);
        break;
    case ExprKind::Like: {
        auto* l = e.as<LikeExpr>();
        visit(l->value);
        visit(l->pattern);
        visit(l->escape);
        break;
    }
    case ExprKind::Between: {
        auto* b = e.as<BetweenExpr>();
        visit(b->value);
        visit(b->low);
        visit(b->high);
        break;
    }
    case ExprKind::InList: {
        auto* in = e.as<InListExpr>();
        visit(in->value);
        for (ExprPtr& item : in->list) visit(item);
        break;
    }
    case ExprKind::InSubquery:
        visit(e.as<InSubqueryExpr>()->value);
        onQuery(*e.as<InSubqueryExpr>()->query);
        break;
    case ExprKind::Exists: onQuery(*e.as<ExistsExpr>()->query); break;
    case ExprKind::IsNull: visit(e.as<IsNullExpr>()->value); break;
    case ExprKind::Case: {
        auto* c = e.as<CaseExpr>();
        visit(c->operand);
        for (auto& w : c->whens) {
            visit(w.condition);
            visit(w.result);
        }
        visit(c->elseResult);
        break;
    }
    case ExprKind::Function: {
        auto* f = e.as<FunctionExpr>();
        for (ExprPtr& a : f->args) visit(a);
        for (auto& o : f->withinGroup) visit(o.first);
        if (f->over) {
            for (ExprPtr& p : f->over->partitionBy) visit(p);
            for (auto& o : f->over->orderBy) visit(o.first);
            if (f->over->frame) {
                if (f->over->frame->start.offset) visit(f->over->frame->start.offset);
                if (f->over->frame->end.offset) visit(f->over->frame->end.offset);
            }
        }
        break;
    }
    case ExprKind::Subquery: onQuery(*e.as<SubqueryExpr>()->query); break;
    case ExprKind::Conversion: visit(e.as<ConversionExpr>()->value); break;
    }
}

bool anyNode(Expr& e, const std::function<bool(Expr&)>& test) {
    if (test(e)) return true;
    bool found = false;
    forEachChild(
        e, [&](ExprPtr& child) { found = found || anyNode(*child, test); }, [](QueryExpr&) {});
    return found;
}

namespace {

bool isAssociative(BinaryOp op) {
    return op == BinaryOp::Or || op == BinaryOp::And || op == BinaryOp::Add || op == BinaryOp::Mul ||
           op == BinaryOp::Concat;
}

struct ChainTerm {
    ExprPtr expr;
    int height = 0;
};

// terms[from, to) joined by one operator; links[k] stands between terms[k] and terms[k + 1].
ChainTerm balanced(std::vector<ChainTerm>& terms, const std::vector<ChainLink>& links, size_t from, size_t to) {
    if (to - from == 1) return std::move(terms[from]);
    const size_t mid = from + (to - from + 1) / 2;  // three terms stay ((a op b) op c)
    ChainTerm left = balanced(terms, links, from, mid);
    ChainTerm right = balanced(terms, links, mid, to);
    const ChainLink& link = links[mid - 1];
    return {std::make_unique<BinaryExpr>(link.pos, link.op, std::move(left.expr), std::move(right.expr)),
            std::max(left.height, right.height) + 1};
}

}  // namespace

ExprPtr leftToRight(std::vector<ExprPtr> terms, const std::vector<ChainLink>& links, int& height) {
    ChainTerm result{std::move(terms[0]), 0};
    for (size_t i = 0; i < links.size();) {
        size_t end = i + 1;  // links[i, end) form one run
        if (isAssociative(links[i].op))
            while (end < links.size() && links[end].op == links[i].op) ++end;
        std::vector<ChainTerm> run;
        run.push_back(std::move(result));
        for (size_t k = i; k < end; ++k) run.push_back({std::move(terms[k + 1]), 0});
        const std::vector<ChainLink> runLinks(links.begin() + i, links.begin() + end);
        result = balanced(run, runLinks, 0, run.size());
        i = end;
    }
    height = result.height;
    return std::move(result.expr);
}

bool hasOuterJoinMark(Expr& e) {
    return anyNode(e, [](Expr& n) {
        const auto* c = n.as<ColumnExpr>();
        return c && c->outerJoinMark;
    });
}

bool isConnectByPath(const Expr& e) {
    const auto* f = e.as<FunctionExpr>();
    return f && f->builtin && QLatin1String(f->builtin->oracleName) == QLatin1String("SYS_CONNECT_BY_PATH");
}

bool readsTheWalk(Expr& e) {
    if (const auto* u = e.as<UnaryExpr>())
        return u->op == UnaryExpr::Op::Prior || u->op == UnaryExpr::Op::ConnectByRoot;
    if (const auto* c = e.as<ColumnExpr>())
        return c->binding == ColumnBinding::IsLeaf || c->binding == ColumnBinding::IsCycle;
    return isConnectByPath(e);
}

namespace {

void coresInExpr(ExprPtr& e, const std::function<void(SelectCore&)>& fn) {
    if (!e) return;
    forEachChild(
        *e, [&](ExprPtr& child) { coresInExpr(child, fn); }, [&](QueryExpr& q) { forEachCore(q, fn); });
}

}  // namespace

void forEachCore(QueryExpr& q, const std::function<void(SelectCore&)>& fn) {
    for (auto& t : q.with) forEachCore(*t->query, fn);
    if (!q.core) {
        forEachCore(*q.left, fn);
        forEachCore(*q.right, fn);
    } else {
        SelectCore& c = *q.core;
        for (auto& ref : c.from) {
            if (ref->subquery) forEachCore(*ref->subquery, fn);
            coresInExpr(ref->on, fn);
        }
        for (SelectItem& item : c.items) coresInExpr(item.expr, fn);
        coresInExpr(c.where, fn);
        for (ExprPtr& g : c.groupBy) coresInExpr(g, fn);
        coresInExpr(c.having, fn);
        if (Hierarchy* h = c.hierarchy.get()) {
            coresInExpr(h->startWith, fn);
            coresInExpr(h->connectBy, fn);
            for (OrderItem& o : h->siblingsOrder) coresInExpr(o.expr, fn);
        }
        fn(c);
    }
    for (OrderItem& o : q.orderBy) coresInExpr(o.expr, fn);
}

void forEachCore(Statement& s, const std::function<void(SelectCore&)>& fn) {
    switch (s.type) {
    case StatementType::Select: forEachCore(*static_cast<SelectStatement&>(s).query, fn); break;
    case StatementType::Insert: {
        auto& ins = static_cast<InsertStatement&>(s);
        for (ExprPtr& v : ins.values) coresInExpr(v, fn);
        if (ins.query) forEachCore(*ins.query, fn);
        break;
    }
    case StatementType::Update: {
        auto& up = static_cast<UpdateStatement&>(s);
        for (auto& a : up.assignments) coresInExpr(a.value, fn);
        coresInExpr(up.where, fn);
        break;
    }
    case StatementType::Delete: coresInExpr(static_cast<DeleteStatement&>(s).where, fn); break;
    case StatementType::Call:
        for (ExprPtr& a : static_cast<CallStatement&>(s).args) coresInExpr(a, fn);
        break;
    case StatementType::Block:
        for (auto& inner : static_cast<BlockStatement&>(s).body) forEachCore(*inner, fn);
        break;
    case StatementType::SetRole:
    case StatementType::Null: break;
    }
}

}  // namespace alvor::oradb::sql
