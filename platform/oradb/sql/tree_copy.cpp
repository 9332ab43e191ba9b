// Deep copies of bound syntax trees (see tree_copy.h).
#include "tree_copy.h"

#include <unordered_map>

namespace alvor::oradb::sql {
namespace {

class Copier {
public:
    ExprPtr expr(const Expr& e) {
        ExprPtr copy = node(e);
        copy->type = e.type;
        return copy;
    }

private:
    ExprPtr optional(const ExprPtr& e) { return e ? expr(*e) : nullptr; }

    std::vector<ExprPtr> list(const std::vector<ExprPtr>& items) {
        std::vector<ExprPtr> copies;
        for (const ExprPtr& e : items) copies.push_back(expr(*e));
        return copies;
    }

    std::vector<std::pair<ExprPtr, bool>> sortKeys(const std::vector<std::pair<ExprPtr, bool>>& keys) {
        std::vector<std::pair<ExprPtr, bool>> copies;
        for (const auto& [e, descending] : keys) copies.emplace_back(expr(*e), descending);
        return copies;
    }

    ExprPtr node(const Expr& e) {
        switch (e.kind) {
        case ExprKind::Literal: {
            const auto& l = *e.as<LiteralExpr>();
            return std::make_unique<LiteralExpr>(l.pos, l.value, l.text);
        }
        case ExprKind::Param: {
            const auto& p = *e.as<ParamExpr>();
            auto copy = std::make_unique<ParamExpr>(p.pos, p.name);
            copy->typeKnown = p.typeKnown;
            return copy;
        }
        case ExprKind::Column: return column(*e.as<ColumnExpr>());
        case ExprKind::Unary: {
            const auto& u = *e.as<UnaryExpr>();
            return std::make_unique<UnaryExpr>(u.pos, u.op, expr(*u.operand));
        }
        case ExprKind::Binary: {
            const auto& b = *e.as<BinaryExpr>();
            auto copy = std::make_unique<BinaryExpr>(b.pos, b.op, expr(*b.left), expr(*b.right));
            copy->parenthesized = b.parenthesized;
            return copy;
        }
        case ExprKind::Like: {
            const auto& l = *e.as<LikeExpr>();
            auto copy = std::make_unique<LikeExpr>(l.pos);
            copy->value = expr(*l.value);
            copy->pattern = expr(*l.pattern);
            copy->escape = optional(l.escape);
            copy->negated = l.negated;
            return copy;
        }
        case ExprKind::Between: {
            const auto& b = *e.as<BetweenExpr>();
            auto copy = std::make_unique<BetweenExpr>(b.pos);
            copy->value = expr(*b.value);
            copy->low = expr(*b.low);
            copy->high = expr(*b.high);
            copy->negated = b.negated;
            return copy;
        }
        case ExprKind::InList: {
            const auto& in = *e.as<InListExpr>();
            auto copy = std::make_unique<InListExpr>(in.pos);
            copy->value = expr(*in.value);
            copy->list = list(in.list);
            copy->negated = in.negated;
            return copy;
        }
        case ExprKind::InSubquery: {
            const auto& in = *e.as<InSubqueryExpr>();
            auto copy = std::make_unique<InSubqueryExpr>(in.pos);
            copy->value = expr(*in.value);
            copy->query = query(*in.query);
            copy->negated = in.negated;
            return copy;
        }
        case ExprKind::Exists: {
            auto copy = std::make_unique<ExistsExpr>(e.pos);
            copy->query = query(*e.as<ExistsExpr>()->query);
            return copy;
        }
        case ExprKind::IsNull: {
            const auto& n = *e.as<IsNullExpr>();
            return std::make_unique<IsNullExpr>(n.pos, expr(*n.value), n.negated);
        }
        case ExprKind::Case: {
            const auto& c = *e.as<CaseExpr>();
            auto copy = std::make_unique<CaseExpr>(c.pos);
            copy->operand = optional(c.operand);
            for (const auto& w : c.whens) copy->whens.push_back({expr(*w.condition), expr(*w.result)});
            copy->elseResult = optional(c.elseResult);
            copy->matchNulls = c.matchNulls;
            return copy;
        }
        case ExprKind::Function: return function(*e.as<FunctionExpr>());
        case ExprKind::Subquery: {
            auto copy = std::make_unique<SubqueryExpr>(e.pos);
            copy->query = query(*e.as<SubqueryExpr>()->query);
            copy->mergeSource = e.as<SubqueryExpr>()->mergeSource;
            return copy;
        }
        case ExprKind::Conversion: {
            const auto& c = *e.as<ConversionExpr>();
            return std::make_unique<ConversionExpr>(expr(*c.value), c.type);
        }
        }
        Q_UNREACHABLE();
    }

    ExprPtr column(const ColumnExpr& c) {
        auto copy = std::make_unique<ColumnExpr>(c.pos, c.parts, c.quoted);
        copy->outerJoinMark = c.outerJoinMark;
        copy->binding = c.binding;
        copy->source = reference(c.source);
        copy->column = c.column;
        copy->selectItem = c.selectItem;
        return copy;
    }

    ExprPtr function(const FunctionExpr& f) {
        auto copy = std::make_unique<FunctionExpr>(f.pos, f.name);
        copy->args = list(f.args);
        copy->distinct = f.distinct;
        copy->starArg = f.starArg;
        copy->parenthesised = f.parenthesised;
        if (f.over) {
            copy->over = std::make_unique<WindowSpec>();
            copy->over->partitionBy = list(f.over->partitionBy);
            copy->over->orderBy = sortKeys(f.over->orderBy);
            copy->over->nullsFirst = f.over->nullsFirst;
            if (const auto& frame = f.over->frame) {
                copy->over->frame.emplace();
                copy->over->frame->rows = frame->rows;
                for (auto [from, to] : {std::pair{&frame->start, &copy->over->frame->start},
                                        std::pair{&frame->end, &copy->over->frame->end}}) {
                    to->kind = from->kind;
                    to->offset = optional(from->offset);
                    to->pos = from->pos;
                }
            }
        }
        copy->withinGroup = sortKeys(f.withinGroup);
        copy->overflow = f.overflow;
        copy->builtin = f.builtin;
        copy->routine = f.routine;
        copy->engine = f.engine;
        return copy;
    }

    std::unique_ptr<QueryExpr> query(const QueryExpr& q) {
        auto copy = std::make_unique<QueryExpr>();
        copy->pos = q.pos;
        for (const auto& t : q.with) {
            auto table = std::make_unique<CommonTable>();
            commonTables_[t.get()] = table.get();  // before its query, which may read it
            table->pos = t->pos;
            table->name = t->name;
            table->columnNames = t->columnNames;
            table->columns = t->columns;
            table->sqlName = t->sqlName;
            table->query = query(*t->query);
            copy->with.push_back(std::move(table));
        }
        if (q.core) copy->core = core(*q.core);
        copy->op = q.op;
        if (q.left) copy->left = query(*q.left);
        if (q.right) copy->right = query(*q.right);
        copy->orderBy = orderItems(q.orderBy);
        copy->offset = optional(q.offset);
        copy->fetchFirst = optional(q.fetchFirst);
        copy->fetchPercent = q.fetchPercent;
        copy->fetchWithTies = q.fetchWithTies;
        copy->rownum = rownum(q.rownum);
        copy->columns = q.columns;
        return copy;
    }

    std::vector<OrderItem> orderItems(const std::vector<OrderItem>& items) {
        std::vector<OrderItem> copies;
        for (const OrderItem& o : items) copies.push_back({optional(o.expr), o.descending, o.nullsFirst, o.position});
        return copies;
    }

    RownumLimit rownum(const RownumLimit& limit) { return {optional(limit.bound), limit.op}; }

    // A walk is lowered before the block it is in (its pass works innermost
    // first), so a copied block has none.
    std::unique_ptr<SelectCore> core(const SelectCore& c) {
        Q_ASSERT(!c.hierarchy);
        auto copy = std::make_unique<SelectCore>();
        copy->distinct = c.distinct;
        copy->grouped = c.grouped;
        for (const auto& ref : c.from) {
            copy->from.push_back(std::make_unique<TableRef>());
            tableRefs_[ref.get()] = copy->from.back().get();
        }
        for (size_t k = 0; k < c.from.size(); ++k) tableRef(*c.from[k], *copy->from[k]);
        for (const SelectItem& item : c.items) {
            SelectItem one;
            one.expr = optional(item.expr);
            one.star = item.star;
            one.starQualifier = item.starQualifier;
            one.alias = item.alias;
            one.aliasGiven = item.aliasGiven;
            one.sourceText = item.sourceText;
            one.pos = item.pos;
            one.outputName = item.outputName;
            copy->items.push_back(std::move(one));
        }
        copy->where = optional(c.where);
        copy->groupBy = list(c.groupBy);
        copy->having = optional(c.having);
        copy->rownum = rownum(c.rownum);
        return copy;
    }

    void tableRef(const TableRef& from, TableRef& to) {
        to.pos = from.pos;
        to.join = from.join;
        to.on = optional(from.on);
        to.nameParts = from.nameParts;
        if (from.subquery) to.subquery = query(*from.subquery);
        to.alias = from.alias;
        to.isDual = from.isDual;
        to.table = from.table;
        auto common = commonTables_.find(from.common);
        to.common = common != commonTables_.end() ? common->second : from.common;
        to.columns = from.columns;
        to.sqlAlias = from.sqlAlias;
    }

    TableRef* reference(TableRef* original) const {
        auto it = tableRefs_.find(original);
        return it != tableRefs_.end() ? it->second : original;
    }

    std::unordered_map<const TableRef*, TableRef*> tableRefs_;
    std::unordered_map<const CommonTable*, const CommonTable*> commonTables_;
};

}  // namespace

ExprPtr copyExpr(const Expr& e) { return Copier().expr(e); }

}  // namespace alvor::oradb::sql
