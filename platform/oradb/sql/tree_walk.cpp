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
    return f && f->builtin && f->builtin->builtin == Builtin::SysConnectByPath;
}

bool readsTheWalk(Expr& e) {
    if (const auto* u = e.as<UnaryExpr>())
        return u->op == UnaryExpr::Op::Prior || u->op == UnaryExpr::Op::ConnectByRoot;
    if (const auto* c = e.as<ColumnExpr>())
        return c->binding == ColumnBinding::IsLeaf || c->binding == ColumnBinding::IsCycle;
    return isConnectByPath(e);
}

void forEachBlockExpr(SelectCore& c, const ExprSlotVisitor& fn) {
    auto visit = [&](ExprPtr& slot) {
        if (slot) fn(slot);
    };
    for (auto& ref : c.from) visit(ref->on);
    for (SelectItem& item : c.items) visit(item.expr);
    visit(c.where);
    for (ExprPtr& g : c.groupBy) visit(g);
    visit(c.having);
    visit(c.rownum.bound);
    if (Hierarchy* h = c.hierarchy.get()) {
        visit(h->startWith);
        visit(h->connectBy);
        for (OrderItem& o : h->siblingsOrder)
            if (o.position < 0) visit(o.expr);
        visit(h->rownum.bound);
        visit(h->joins);
    }
}

void forEachQueryExpr(QueryExpr& q, const ExprSlotVisitor& fn) {
    for (OrderItem& o : q.orderBy)
        if (o.position < 0) fn(o.expr);
    for (ExprPtr* slot : {&q.offset, &q.fetchFirst, &q.rownum.bound})
        if (*slot) fn(*slot);
}

void forEachStatementExpr(Statement& s, const ExprSlotVisitor& fn) {
    switch (s.type) {
    case StatementType::Insert:
        for (ExprPtr& v : static_cast<InsertStatement&>(s).values) fn(v);
        break;
    case StatementType::Update: {
        auto& up = static_cast<UpdateStatement&>(s);
        for (auto& a : up.assignments) fn(a.value);
        for (ExprPtr* slot : {&up.where, &up.rownum.bound})
            if (*slot) fn(*slot);
        break;
    }
    case StatementType::Delete: {
        auto& del = static_cast<DeleteStatement&>(s);
        for (ExprPtr* slot : {&del.where, &del.rownum.bound})
            if (*slot) fn(*slot);
        break;
    }
    case StatementType::Call:
        for (ExprPtr& a : static_cast<CallStatement&>(s).args) fn(a);
        break;
    default: break;
    }
}

void forEachClauseExpr(QueryExpr& q, const ExprSlotVisitor& fn) {
    for (auto& t : q.with) forEachClauseExpr(*t->query, fn);
    if (q.core) {
        for (auto& ref : q.core->from)
            if (ref->subquery) forEachClauseExpr(*ref->subquery, fn);
        forEachBlockExpr(*q.core, fn);
    } else {
        forEachClauseExpr(*q.left, fn);
        forEachClauseExpr(*q.right, fn);
    }
    forEachQueryExpr(q, fn);
}

namespace {

void walkQuery(QueryExpr& q, const TreeVisitor& visitor);

// The queries in an expression, each walked.
void walkQueriesIn(Expr& e, const TreeVisitor& visitor) {
    forEachChild(
        e, [&](ExprPtr& child) { walkQueriesIn(*child, visitor); }, [&](QueryExpr& q) { walkQuery(q, visitor); });
}

void walkQuery(QueryExpr& q, const TreeVisitor& visitor) {
    auto nested = [&](ExprPtr& e) { walkQueriesIn(*e, visitor); };
    for (auto& t : q.with) walkQuery(*t->query, visitor);
    if (q.core) {
        for (auto& ref : q.core->from)
            if (ref->subquery) walkQuery(*ref->subquery, visitor);
        forEachBlockExpr(*q.core, nested);
    } else {
        walkQuery(*q.left, visitor);
        walkQuery(*q.right, visitor);
    }
    forEachQueryExpr(q, nested);
    if (q.core && visitor.block) visitor.block(*q.core, q);
    if (visitor.query) visitor.query(q);
}

}  // namespace

void walk(Statement& s, const TreeVisitor& visitor) {
    switch (s.type) {
    case StatementType::Select: walkQuery(*static_cast<SelectStatement&>(s).query, visitor); return;
    case StatementType::Block:
        for (auto& inner : static_cast<BlockStatement&>(s).body) walk(*inner, visitor);
        return;
    case StatementType::SetRole:
    case StatementType::Null: return;
    default: break;
    }
    if (auto* ins = s.type == StatementType::Insert ? static_cast<InsertStatement*>(&s) : nullptr; ins && ins->query)
        walkQuery(*ins->query, visitor);
    forEachStatementExpr(s, [&](ExprPtr& e) { walkQueriesIn(*e, visitor); });
    if (visitor.statement) visitor.statement(s);
}

}  // namespace alvor::oradb::sql
