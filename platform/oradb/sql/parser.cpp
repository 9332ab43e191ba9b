// Recursive-descent parser of the Oracle dialect (see parser.h).
#include "parser.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <optional>

#include "aggregate_functions.h"
#include "dialect.h"
#include "format_models.h"
#include "lexer.h"
#include "tree_copy.h"
#include "tree_walk.h"

namespace alvor::oradb::sql {
namespace {

// Words that end an expression or a table reference, so they are never taken
// for an alias.
const QSet<QString> kReserved = {
    "SELECT",   "FROM",   "WHERE",     "GROUP", "HAVING", "ORDER", "BY",      "UNION",  "INTERSECT", "MINUS", "AND",
    "OR",       "NOT",    "IN",        "IS",    "NULL",   "LIKE",  "BETWEEN", "EXISTS", "CASE",      "WHEN",  "THEN",
    "ELSE",     "END",    "AS",        "ON",    "JOIN",   "LEFT",  "RIGHT",   "FULL",   "INNER",     "OUTER", "CROSS",
    "DISTINCT", "UNIQUE", "ALL",       "INTO",  "VALUES", "SET",   "CONNECT", "START",  "WITH",      "PRIOR", "FOR",
    "ESCAPE",   "OVER",   "PARTITION", "ASC",   "DESC",   "NULLS", "OFFSET",  "FETCH",
    "NATURAL",  "USING"};

// How deep expressions and queries may nest: the tree is walked
// recursively, so its height stays bounded whatever the input.
constexpr int kMaxNesting = 1000;

// Holds the token list, the index `i_` of the next token to read and the current tree height
// `depth_`; `statement()` is the only public entry. Most parse methods read forward from `i_`. The
// GROUP BY, multitable INSERT, MERGE and multi-column SET parsers also save `i_` and reset it, so
// the same tokens can be read again into fresh trees.
class Parser {
public:
    // `sql_` keeps a reference to the caller's text, so that text must outlive the parser. `peek`
    // returns the last token for any lookahead past the end, so the token list is expected to
    // finish with the End token that `expectEnd` checks for.
    Parser(const QString& sql, std::vector<Token> tokens) : sql_(sql), t_(std::move(tokens)) {}

    // Chooses the statement kind from the first token alone. Queries may open with a parenthesis.
    // A BEGIN block checks its own end and returns early. Every other kind must be followed
    // directly by the End token.
    std::unique_ptr<Statement> statement() {
        std::unique_ptr<Statement> s;
        const Token& first = peek();
        // `startsQuery` looks through only one parenthesis, so the separate "(" test sends
        // `((SELECT ...))` to `query()` as well, where `setTerm` unwraps each level.
        if (startsQuery() || first.isSymbol("(")) {
            auto select = std::make_unique<SelectStatement>(first.pos);
            select->query = query();
            s = std::move(select);
        } else if (first.isWord("INSERT")) {
            s = insertStatement();
        } else if (first.isWord("UPDATE")) {
            s = updateStatement();
        } else if (first.isWord("DELETE")) {
            s = deleteStatement();
        } else if (first.isWord("MERGE")) {
            s = mergeStatement();
        } else if (first.isWord("BEGIN")) {
            s = block();
            // Anything after the block's END, even a second block, is reported as a PL/SQL error
            // at that token rather than as NotProperlyEnded.
            if (peek().kind != TokenKind::End)
                raise(Ora::PlSqlCompilation, peek().pos,
                      QString("PL/SQL: encountered the symbol \"%1\" after END").arg(peek().text));
            return s;
        } else if (first.isWord("SET")) {
            s = setRole();
        } else {
            raise(Ora::InvalidStatement, first.pos);
        }
        expectEnd();
        return s;
    }

private:
    // One more level of the syntax tree's height; released on scope exit.
    class Nesting {
    public:
        // Each guard remembers in `levels_` how much it added, so the destructor gives back
        // exactly that amount even after later `add` calls on the same guard.
        explicit Nesting(Parser& p) : p_(p) { add(1); }
        ~Nesting() { p_.depth_ -= levels_; }
        void add(int more) {
            levels_ += more;
            p_.depth_ += more;
            // The check runs on every increase, so a deep chain fails at the token where the bound
            // is first passed.
            if (p_.depth_ > kMaxNesting) raise(Ora::InvalidStatement, p_.peek().pos, "nested too deeply");
        }

    private:
        Parser& p_;
        int levels_ = 0;
    };

    // ---- token helpers ----
    const Token& peek(int ahead = 0) const { return t_[std::min<size_t>(i_ + ahead, t_.size() - 1)]; }
    // Returns the current token and advances, but never past the last token, so repeated calls at
    // the end keep returning End.
    const Token& next() {
        const Token& t = t_[i_];
        if (i_ + 1 < t_.size()) ++i_;
        return t;
    }
    // Gives the token just consumed; at the very start it gives the first token.
    const Token& previous() const { return t_[i_ > 0 ? i_ - 1 : 0]; }
    bool acceptWord(const char* w) {
        if (peek().isWord(w)) {
            next();
            return true;
        }
        return false;
    }
    bool acceptSymbol(const char* s) {
        if (peek().isSymbol(s)) {
            next();
            return true;
        }
        return false;
    }

    void expectWord(const char* w) {
        if (!acceptWord(w)) raise(Ora::MissingKeyword, peek().pos);
    }
    void expectSymbol(const char* s) {
        if (acceptSymbol(s)) return;
        // The two parentheses get their own error codes; any other expected symbol is reported as
        // a missing expression at the token found instead.
        if (QLatin1String(s) == QLatin1String(")")) raise(Ora::MissingRightParenthesis, peek().pos);
        if (QLatin1String(s) == QLatin1String("(")) raise(Ora::MissingLeftParenthesis, peek().pos);
        raise(Ora::MissingExpression, peek().pos);
    }
    void expectEnd() {
        // A trailing semicolon after a plain SQL statement is rejected as an invalid character,
        // not as an improperly ended statement.
        if (peek().isSymbol(";")) raise(Ora::InvalidCharacter, peek().pos);
        if (peek().kind != TokenKind::End) raise(Ora::NotProperlyEnded, peek().pos);
    }

    // item, item, ...: `item` parses one; there is at least one.
    template <typename ParseItem>
    void commaList(ParseItem&& item) {
        // The do-while parses one item before looking for a comma, so the list is never empty, and
        // a trailing comma makes the next item's parser fail.
        do item();
        while (acceptSymbol(","));
    }
    std::vector<ExprPtr> expressionList() {
        std::vector<ExprPtr> list;
        commaList([&] { list.push_back(expression()); });
        return list;
    }
    // expr [ASC | DESC], ...: each key with whether it sorts descending.
    std::vector<std::pair<ExprPtr, bool>> sortKeys() {
        std::vector<std::pair<ExprPtr, bool>> keys;
        commaList([&] {
            auto e = expression();
            const bool desc = acceptWord("DESC");
            if (!desc) acceptWord("ASC");
            keys.emplace_back(std::move(e), desc);
        });
        return keys;
    }

    bool isName(const Token& t) const {
        // A quoted word is always a name, even when its text is reserved; an unquoted word is one
        // only if it is not in `kReserved`. Numbers and symbols never are.
        return t.kind == TokenKind::QuotedWord || (t.kind == TokenKind::Word && !kReserved.contains(t.text));
    }
    // Consumes and returns the identifier at the cursor, raising InvalidIdentifier at its position
    // if the token cannot be a name.
    QString name(const char* what = "invalid identifier") {
        const Token& t = peek();
        if (!isName(t)) raise(Ora::InvalidIdentifier, t.pos);
        next();
        return t.text;
    }
    // An optional alias: [AS] name.
    QString alias(bool allowAs) {
        // With `allowAs`, AS must be followed by a name. Without AS, any non-reserved name is
        // taken, so in `SELECT x total FROM t` the alias is `total`, while in `SELECT x FROM t`
        // FROM is left alone.
        if (allowAs && acceptWord("AS")) return name();
        if (isName(peek())) return next().text;
        return QString();
    }

    // ---- queries ----
    // A query starts here: SELECT or WITH, possibly after one parenthesis.
    bool startsQuery() const {
        // Only one parenthesis is looked through: `(SELECT` counts as a query start, `((SELECT`
        // does not.
        const int at = peek().isSymbol("(") ? 1 : 0;
        return peek(at).isWord("SELECT") || peek(at).isWord("WITH");
    }

    std::unique_ptr<QueryExpr> query() {
        // One guard per query covers this level, and `add` below raises the count for each set
        // operator that deepens the tree.
        Nesting nesting(*this);
        std::vector<std::unique_ptr<CommonTable>> with;
        if (acceptWord("WITH")) with = commonTables();
        // Set operators associate to the left: `a UNION b MINUS c` becomes `(a UNION b) MINUS c`,
        // each operator wrapping the tree built so far as its left side.
        auto q = setTerm();
        for (;;) {
            SetOp op;
            if (peek().isWord("UNION")) {
                next();
                op = acceptWord("ALL") ? SetOp::UnionAll : SetOp::Union;
            } else if (acceptWord("INTERSECT")) {
                op = SetOp::Intersect;
            } else if (acceptWord("MINUS")) {
                op = SetOp::Minus;
            } else {
                break;
            }
            // Each wrap makes the tree one level taller, so a long run of set operators counts
            // against `kMaxNesting` like real nesting.
            nesting.add(1);
            auto set = std::make_unique<QueryExpr>();
            set->pos = q->pos;
            set->op = op;
            set->left = std::move(q);
            set->right = setTerm();
            q = std::move(set);
        }
        // ORDER BY, OFFSET and FETCH come after the whole chain, so they belong to the complete
        // set expression, not to its last term.
        if (peek().isWord("ORDER")) {
            next();
            if (peek().isWord("SIBLINGS")) {
                siblingsOrder(*q);
            } else {
                expectWord("BY");
                commaList([&] { q->orderBy.push_back(orderItem()); });
            }
        }
        if (acceptWord("OFFSET")) {
            q->offset = expression();
            rowsWord();
        }
        if (acceptWord("FETCH")) {
            if (!acceptWord("FIRST")) expectWord("NEXT");
            // `FETCH FIRST ROW ONLY` with no count is given the literal 1; otherwise the count is
            // any expression.
            q->fetchFirst = peek().isWord("ROW") || peek().isWord("ROWS")
                                ? std::make_unique<LiteralExpr>(peek().pos, LiteralExpr::Value::Number, "1")
                                : expression();
            q->fetchPercent = acceptWord("PERCENT");
            rowsWord();
            if (acceptWord("WITH")) {
                if (!acceptWord("TIES")) raise(Ora::MissingKeyword, peek().pos);
                q->fetchWithTies = true;
            } else {
                expectWord("ONLY");
            }
        }
        // The WITH list read here is attached to the outer query. If that query is a single
        // parenthesised term that already carries its own WITH, the second list is rejected at the
        // outer WITH's position.
        if (!with.empty()) {
            if (!q->with.empty()) raise(Ora::NotProperlyEnded, with.front()->pos);
            q->with = std::move(with);
        }
        return q;
    }

    // ORDER SIBLINGS BY ...: only for the query block of a CONNECT BY.
    void siblingsOrder(QueryExpr& q) {
        // Records the position of SIBLINGS for the error and consumes it; ORDER has already been
        // consumed by the caller.
        const SourcePos pos = next().pos;
        expectWord("BY");
        // Only a single query block with a CONNECT BY clause qualifies. A set operation has no
        // `core`, so it is rejected too. The keys go to the hierarchy, not to `q.orderBy`.
        if (!q.core || !q.core->hierarchy) raise(Ora::SiblingsOrderNotAllowed, pos);
        commaList([&] { q.core->hierarchy->siblingsOrder.push_back(orderItem()); });
    }

    void rowsWord() {
        // Either ROW or ROWS is required; a missing one raises MissingKeyword through
        // `expectWord`.
        if (!acceptWord("ROWS")) expectWord("ROW");
    }

    // name [(column, ...)] AS (query), ...
    std::vector<std::unique_ptr<CommonTable>> commonTables() {
        // Each entry must have its query in parentheses after AS. An optional column list in
        // parentheses may rename the query's columns.
        std::vector<std::unique_ptr<CommonTable>> tables;
        commaList([&] {
            auto t = std::make_unique<CommonTable>();
            t->pos = peek().pos;
            t->name = name();
            if (acceptSymbol("(")) {
                commaList([&] { t->columnNames << name(); });
                expectSymbol(")");
            }
            expectWord("AS");
            expectSymbol("(");
            t->query = query();
            expectSymbol(")");
            tables.push_back(std::move(t));
        });
        return tables;
    }

    std::unique_ptr<QueryExpr> setTerm() {
        // A parenthesised term is a whole `query()`, so it may carry its own WITH, ORDER BY and
        // FETCH inside the parentheses.
        if (peek().isSymbol("(")) {
            next();
            auto q = query();
            expectSymbol(")");
            return q;
        }
        auto q = std::make_unique<QueryExpr>();
        q->pos = peek().pos;
        q->core = selectCore();
        return q;
    }

    OrderItem orderItem() {
        // `nullsFirst` stays unset when NULLS is not written, so callers can apply their own
        // default.
        OrderItem item;
        item.expr = expression();
        if (acceptWord("DESC")) item.descending = true;
        else acceptWord("ASC");
        if (acceptWord("NULLS")) {
            if (acceptWord("FIRST")) item.nullsFirst = true;
            else if (acceptWord("LAST")) item.nullsFirst = false;
            else raise(Ora::MissingKeyword, peek().pos);
        }
        return item;
    }

    std::unique_ptr<SelectCore> selectCore() {
        // Raised before anything is consumed, so the error points at the token that should have
        // been SELECT.
        if (!peek().isWord("SELECT")) raise(Ora::MissingExpression, peek().pos);
        next();
        auto core = std::make_unique<SelectCore>();
        // DISTINCT and UNIQUE are synonyms; ALL is accepted and changes nothing.
        if (acceptWord("DISTINCT") || acceptWord("UNIQUE")) core->distinct = true;
        else acceptWord("ALL");
        commaList([&] { core->items.push_back(selectItem()); });
        // FROM is required in every query block.
        if (!acceptWord("FROM")) raise(Ora::FromNotFound, peek().pos);
        fromClause(*core);
        if (acceptWord("WHERE")) core->where = expression();
        // The clauses are taken in this fixed order: WHERE, then START WITH / CONNECT BY, then
        // GROUP BY, then HAVING.
        core->hierarchy = hierarchy();
        if (peek().isWord("GROUP")) {
            next();
            expectWord("BY");
            groupByClause(*core);
        }
        if (acceptWord("HAVING")) core->having = expression();
        // A hierarchy or FOR clause that appears after GROUP BY or HAVING is reported here as
        // NotProperlyEnded.
        if (peek().isWord("CONNECT") || peek().isWord("START") || peek().isWord("FOR"))
            raise(Ora::NotProperlyEnded, peek().pos);
        return core;
    }

    // GROUP BY element, ...: expressions, ROLLUP(...), CUBE(...) and GROUPING
    // SETS(...); the groupings are the product of the elements' groupings.
    using Groupings = std::vector<std::vector<size_t>>;
    // Bounds the product of all elements. It also matches the most a single CUBE may give: 12
    // items make 2^12 = 4096 groupings.
    static constexpr size_t kMaxGroupings = 4096;

    void groupByClause(SelectCore& core) {
        bool sets = false;
        // Starts from one empty grouping, the identity of the product. Example: `GROUP BY a,
        // ROLLUP(b, c)` gives {{0}} times {{1,2},{1},{}} = {{0,1,2},{0,1},{0}}.
        Groupings product{{}};
        commaList([&] {
            const SourcePos pos = peek().pos;
            const Groupings element = groupingElement(core, sets, false);
            Groupings next;
            for (const auto& left : product)
                for (const auto& right : element) {
                    auto both = left;
                    both.insert(both.end(), right.begin(), right.end());
                    next.push_back(std::move(both));
                    // Checked inside the loop, so an oversized product fails as soon as it passes
                    // the bound, before the whole product is built.
                    if (next.size() > kMaxGroupings) raise(Ora::InvalidStatement, pos, "too many groupings");
                }
            product = std::move(next);
        });
        // A plain `GROUP BY a, b` leaves `groupingSets` empty and keeps only the `groupBy`
        // expressions. The product is stored only when ROLLUP, CUBE, GROUPING SETS or `()`
        // appeared.
        if (sets) core.groupingSets = std::move(product);
    }

    Groupings groupingElement(SelectCore& core, bool& sets, bool inSets) {
        // ROLLUP and CUBE count only when followed by "(", so a column with one of these names
        // still parses as an expression.
        const bool rollup = peek().isWord("ROLLUP") && peek(1).isSymbol("(");
        const bool cube = peek().isWord("CUBE") && peek(1).isSymbol("(");
        if (rollup || cube) {
            sets = true;
            const SourcePos pos = next().pos;
            next();
            std::vector<std::vector<size_t>> items;
            commaList([&] { items.push_back(composite(core, false)); });
            expectSymbol(")");
            Groupings out;
            if (rollup) {
                // ROLLUP gives n+1 prefixes, longest first. Example: ROLLUP(a, b) gives [a,b],
                // [a], [].
                for (size_t n = items.size() + 1; n-- > 0;) {
                    std::vector<size_t> g;
                    for (size_t k = 0; k < n; ++k) g.insert(g.end(), items[k].begin(), items[k].end());
                    out.push_back(std::move(g));
                }
            } else {
                // Twelve items already give 4096 groupings, the same bound `groupByClause`
                // enforces on the product.
                if (items.size() > 12) raise(Ora::InvalidStatement, pos, "too many groupings");
                // The mask counts down from all bits set, and the first item maps to the highest
                // bit. Example: CUBE(a, b) gives masks 3, 2, 1, 0, that is [a,b], [a], [b], [].
                for (size_t mask = (size_t(1) << items.size()); mask-- > 0;) {
                    std::vector<size_t> g;
                    for (size_t k = 0; k < items.size(); ++k)
                        if (mask & (size_t(1) << (items.size() - 1 - k)))
                            g.insert(g.end(), items[k].begin(), items[k].end());
                    out.push_back(std::move(g));
                }
            }
            return out;
        }
        // GROUPING SETS is recognised only at the top of a GROUP BY element, not inside another
        // GROUPING SETS. Its members' groupings are concatenated, not multiplied, so ROLLUP(a)
        // inside it adds [a] and [].
        if (!inSets && peek().isWord("GROUPING") && peek(1).isWord("SETS")) {
            sets = true;
            next();
            next();
            expectSymbol("(");
            Groupings out;
            commaList([&] {
                const Groupings item = groupingElement(core, sets, true);
                out.insert(out.end(), item.begin(), item.end());
            });
            expectSymbol(")");
            return out;
        }
        const bool empty = peek().isSymbol("(") && peek(1).isSymbol(")");
        // An empty grouping alone makes this a grouping-set query, even when no ROLLUP or CUBE
        // appears.
        if (empty) sets = true;  // GROUP BY (): the one grouping of all rows
        return {composite(core, true)};
    }

    // An expression, or (expression, ...) grouped together, or () where
    // `emptyAllowed`.
    std::vector<size_t> composite(SelectCore& core, bool emptyAllowed) {
        if (peek().isSymbol("(")) {
            // Records the cursor and the expression count so a failed tuple reading can be undone
            // completely.
            const size_t at = i_;
            const size_t count = core.groupBy.size();
            next();
            std::vector<size_t> g;
            if (emptyAllowed && acceptSymbol(")")) return g;
            // A parenthesised subquery is a single expression, so it skips the tuple attempt.
            if (!startsQuery()) {
                commaList([&] {
                    g.push_back(core.groupBy.size());
                    core.groupBy.push_back(expression());
                });
                // The tuple reading holds only if the ")" is followed by something that can end a
                // grouping element. In `GROUP BY (a, b), c`, a and b form one composite. In `GROUP
                // BY (a) + 1`, the "+" makes the parser back up.
                if (acceptSymbol(")") &&
                    (peek().isSymbol(",") || peek().isSymbol(")") || peek().kind == TokenKind::End ||
                     peek().isWord("HAVING") || peek().isWord("ORDER") || peek().isWord("UNION") ||
                     peek().isWord("INTERSECT") || peek().isWord("MINUS")))
                    return g;
            }
            // Backing up drops every expression the failed attempt appended, so the indices
            // already handed out stay valid.
            i_ = at;  // a parenthesised expression that goes on
            core.groupBy.resize(count);
        }
        // The single expression gets the next index, which becomes a one-item grouping for the
        // caller.
        core.groupBy.push_back(expression());
        return {core.groupBy.size() - 1};
    }

    // [START WITH cond] CONNECT BY [NOCYCLE] cond, the two clauses in either order.
    std::unique_ptr<Hierarchy> hierarchy() {
        // Returns null when the query has no hierarchy clause, which `siblingsOrder` relies on.
        if (!peek().isWord("START") && !peek().isWord("CONNECT")) return nullptr;
        auto h = std::make_unique<Hierarchy>();
        const bool startFirst = peek().isWord("START");
        if (startFirst) h->startWith = startWith();
        // The hierarchy's position is that of CONNECT, whichever clause comes first.
        h->pos = peek().pos;
        expectWord("CONNECT");
        expectWord("BY");
        h->noCycle = acceptWord("NOCYCLE");
        h->connectBy = expression();
        // START WITH is taken after CONNECT BY only if it was not already given before it, so a
        // second START WITH is left for the caller to reject.
        if (!startFirst && peek().isWord("START")) h->startWith = startWith();
        return h;
    }

    ExprPtr startWith() {
        // Skips START, which the caller has already checked.
        next();
        expectWord("WITH");
        return expression();
    }

    SelectItem selectItem() {
        SelectItem item;
        item.pos = peek().pos;
        // *, t.*, schema.t.*
        if (peek().isSymbol("*")) {
            next();
            item.star = true;
            return item;
        }
        int k = 0;
        while (isName(peek(k)) && peek(k + 1).isSymbol(".")) k += 2;
        if (k > 0 && peek(k).isSymbol("*")) {
            // The qualifier parts sit at even offsets. The `k+1` tokens consumed are the names,
            // the dots and the star.
            for (int part = 0; part < k; part += 2) item.starQualifier << peek(part).text;
            for (int n = 0; n <= k; ++n) next();
            item.star = true;
            return item;
        }
        const int startOffset = peek().offset;
        item.expr = expression();
        const Token& last = previous();
        // The item's text exactly as written, from its first token to the last token the
        // expression consumed; the alias is left out.
        item.sourceText = sql_.mid(startOffset, last.offset + last.length - startOffset);
        item.alias = alias(true);
        // Records whether an alias was written at all, separately from its text.
        item.aliasGiven = !item.alias.isEmpty();
        return item;
    }

    void fromClause(SelectCore& core) {
        // The first table has no join kind of its own. Each later table records how it was
        // attached: by comma or by a join keyword.
        core.from.push_back(tableRef(JoinKind::First));
        for (;;) {
            if (acceptSymbol(",")) {
                core.from.push_back(tableRef(JoinKind::Comma));
                continue;
            }
            JoinKind join;
            const bool natural = acceptWord("NATURAL");
            // NATURAL may precede INNER, LEFT, RIGHT, FULL or a bare JOIN, but not CROSS.
            if (natural && peek().isWord("CROSS")) raise(Ora::MissingKeyword, peek().pos);
            if (acceptWord("JOIN")) {
                join = JoinKind::Inner;
            } else if (acceptWord("INNER")) {
                expectWord("JOIN");
                join = JoinKind::Inner;
            } else if (peek().isWord("LEFT") || peek().isWord("RIGHT") || peek().isWord("FULL")) {
                // `next()` consumes LEFT, RIGHT or FULL. `previous()` then reads that same token
                // again, so the chain picks among the three.
                join = next().text == "LEFT"        ? JoinKind::Left
                       : previous().text == "RIGHT" ? JoinKind::Right
                                                    : JoinKind::Full;
                acceptWord("OUTER");
                expectWord("JOIN");
            } else if (acceptWord("CROSS")) {
                expectWord("JOIN");
                join = JoinKind::Cross;
            } else {
                // The loop ends at the first token that neither is a comma nor starts a join,
                // except after NATURAL, which must be followed by a join.
                if (natural) raise(Ora::MissingKeyword, peek().pos);
                return;
            }
            auto ref = tableRef(join);
            ref->natural = natural;
            // Cross and natural joins take no condition. Every other join needs USING with a
            // column list or ON with an expression.
            if (join != JoinKind::Cross && !natural) {
                if (acceptWord("USING")) {
                    expectSymbol("(");
                    commaList([&] {
                        const SourcePos pos = peek().pos;
                        ref->usingColumns.emplace_back(name(), pos);
                    });
                    expectSymbol(")");
                } else {
                    expectWord("ON");
                    ref->on = expression();
                }
            }
            core.from.push_back(std::move(ref));
        }
    }

    std::unique_ptr<TableRef> tableRef(JoinKind join) {
        auto ref = std::make_unique<TableRef>();
        ref->pos = peek().pos;
        ref->join = join;
        if (acceptSymbol("(")) {
            ref->subquery = query();
            expectSymbol(")");
        } else {
            // A table is named by one or two parts, `schema.table`; a third part raises
            // NotProperlyEnded at the start of the reference.
            ref->nameParts << name();
            while (acceptSymbol(".")) ref->nameParts << name();
            if (ref->nameParts.size() > 2) raise(Ora::NotProperlyEnded, ref->pos);
        }
        ref->alias = alias(false);  // Oracle takes no AS before a table alias
        return ref;
    }

    // ---- expressions, lowest precedence first ----
    ExprPtr expression() { return binaryLevel(0); }
    // What a comparison compares: + - || and what binds tighter.
    ExprPtr arithmetic() { return binaryLevel(2); }

    // The binary operators by precedence, lowest first; each level's operands
    // are parsed by the next level, or by `operand` where something else
    // (NOT and the predicates, unary signs) sits between two levels.
    struct BinaryLevel {
        std::vector<std::pair<const char*, BinaryOp>> operators;
        ExprPtr (Parser::*operand)();
    };
    static const std::vector<BinaryLevel>& precedence() {
        // Levels, lowest first: OR with AND operands; AND with `notExpr` operands, which bring in
        // the predicates; `+ - ||` with `* /` operands; `* /` with `unary` operands. Example: `a
        // OR b AND c = d + e * f` groups as `a OR (b AND (c = (d + (e * f))))`.
        static const std::vector<BinaryLevel> levels = {
            {{{"OR", BinaryOp::Or}}, nullptr},
            {{{"AND", BinaryOp::And}}, &Parser::notExpr},
            {{{"+", BinaryOp::Add}, {"-", BinaryOp::Sub}, {"||", BinaryOp::Concat}}, nullptr},
            {{{"*", BinaryOp::Mul}, {"/", BinaryOp::Div}}, &Parser::unary},
        };
        return levels;
    }

    std::optional<BinaryOp> binaryOperator(const BinaryLevel& level) const {
        // A spelling matches as a word or as a symbol, so OR and AND match keywords while `+` and
        // `||` match symbols.
        for (const auto& [spelling, op] : level.operators)
            if (peek().isWord(spelling) || peek().isSymbol(spelling)) return op;
        return std::nullopt;
    }

    ExprPtr levelOperand(size_t level) {
        const auto operand = precedence()[level].operand;
        // A null member means the next row of the table parses the operands.
        return operand ? (this->*operand)() : binaryLevel(level + 1);
    }

    // Operators of one level associate to the left, as Oracle evaluates
    // them. A flat chain is not nesting: a run of one associative operator
    // (a OR b OR c ..., a + b + c ...) becomes a balanced tree, whose height,
    // not its length, counts against the nesting bound.
    ExprPtr binaryLevel(size_t level) {
        // The guard counts this level once; `add` below raises it by the height of the tree built
        // from the chain.
        Nesting nesting(*this);
        std::vector<ExprPtr> terms;
        std::vector<ChainLink> links;
        terms.push_back(levelOperand(level));
        // Collects the whole chain first, each operator with its position as a link between two
        // terms, and builds the tree only once the chain is complete.
        while (const auto op = binaryOperator(precedence()[level])) {
            links.push_back({*op, next().pos});
            terms.push_back(levelOperand(level));
        }
        int height = 0;
        ExprPtr chain = leftToRight(std::move(terms), links, height);
        nesting.add(height);
        return chain;
    }

    // Every NOT adds a level, so `NOT NOT a` builds two nested unary nodes and counts toward the
    // nesting bound.
    ExprPtr notExpr() {
        if (peek().isWord("NOT")) {
            Nesting nesting(*this);
            const SourcePos pos = next().pos;
            return std::make_unique<UnaryExpr>(pos, UnaryExpr::Op::Not, notExpr());
        }
        return predicate();
    }

    ExprPtr predicate() {
        // EXISTS needs a parenthesised query and takes no left operand.
        if (peek().isWord("EXISTS")) {
            auto e = std::make_unique<ExistsExpr>(next().pos);
            expectSymbol("(");
            e->query = query();
            expectSymbol(")");
            return e;
        }
        // At most one comparison or predicate follows this operand, and both sides are arithmetic.
        // So `a = b AND c` groups as `(a = b) AND c`.
        auto left = arithmetic();
        static const std::pair<const char*, BinaryOp> comparisons[] = {
            {"=", BinaryOp::Eq}, {"<>", BinaryOp::Ne}, {"!=", BinaryOp::Ne}, {"^=", BinaryOp::Ne},
            {"<", BinaryOp::Lt}, {"<=", BinaryOp::Le}, {">", BinaryOp::Gt},  {">=", BinaryOp::Ge}};
        for (const auto& [symbol, op] : comparisons) {
            if (peek().isSymbol(symbol)) {
                const SourcePos pos = next().pos;
                // Quantified comparisons (ANY, SOME, ALL) are raised as a missing expression at
                // the quantifier.
                if (peek().isWord("ANY") || peek().isWord("SOME") || peek().isWord("ALL"))
                    raise(Ora::MissingExpression, peek().pos);
                return std::make_unique<BinaryExpr>(pos, op, std::move(left), arithmetic());
            }
        }
        if (peek().isWord("IS")) {
            const SourcePos pos = next().pos;
            const bool negated = acceptWord("NOT");
            expectWord("NULL");
            return std::make_unique<IsNullExpr>(pos, std::move(left), negated);
        }
        // NOT is consumed here only when LIKE, BETWEEN or IN follows it, so `a NOT LIKE b` is
        // negated while a NOT elsewhere is left for `notExpr`.
        const bool negated =
            peek().isWord("NOT") && (peek(1).isWord("LIKE") || peek(1).isWord("BETWEEN") || peek(1).isWord("IN"));
        if (negated) next();
        if (peek().isWord("LIKE")) {
            auto e = std::make_unique<LikeExpr>(next().pos);
            e->negated = negated;
            e->value = std::move(left);
            e->pattern = arithmetic();
            // The optional escape is an arithmetic expression like the pattern.
            if (acceptWord("ESCAPE")) e->escape = arithmetic();
            return e;
        }
        if (peek().isWord("BETWEEN")) {
            auto e = std::make_unique<BetweenExpr>(next().pos);
            e->negated = negated;
            e->value = std::move(left);
            // Both bounds are arithmetic, so the AND between them is not read as logical AND. `x
            // BETWEEN 1 AND 5 AND y = 2` is the range test joined by AND to `y = 2`.
            e->low = arithmetic();
            expectWord("AND");
            e->high = arithmetic();
            return e;
        }
        if (peek().isWord("IN")) {
            const SourcePos pos = next().pos;
            expectSymbol("(");
            // Decided after "(" is consumed, so `IN (SELECT ...)` and `IN ((SELECT ...))` both
            // become subquery tests, while any other content is an expression list.
            if (startsQuery()) {
                auto e = std::make_unique<InSubqueryExpr>(pos);
                e->negated = negated;
                e->value = std::move(left);
                e->query = query();
                expectSymbol(")");
                return e;
            }
            auto e = std::make_unique<InListExpr>(pos);
            e->negated = negated;
            e->value = std::move(left);
            e->list = expressionList();
            expectSymbol(")");
            return e;
        }
        return left;
    }

    ExprPtr unary() {
        // Signs may repeat, `--x` giving two nested nodes, and each adds a nesting level.
        if (peek().isSymbol("-") || peek().isSymbol("+")) {
            Nesting nesting(*this);
            const Token& t = next();
            return std::make_unique<UnaryExpr>(t.pos, t.text == "-" ? UnaryExpr::Op::Minus : UnaryExpr::Op::Plus,
                                               unary());
        }
        // PRIOR and CONNECT_BY_ROOT are unary operators of the same precedence.
        const bool rootOperator = peek().isWord("CONNECT_BY_ROOT") &&
                                  (isName(peek(1)) || peek(1).isSymbol("(") || peek(1).kind == TokenKind::Number);
        if (peek().isWord("PRIOR") || rootOperator) {
            Nesting nesting(*this);
            const Token& t = next();
            return std::make_unique<UnaryExpr>(
                t.pos, rootOperator ? UnaryExpr::Op::ConnectByRoot : UnaryExpr::Op::Prior, unary());
        }
        return primary();
    }

    ExprPtr primary() {
        const Token& t = peek();
        switch (t.kind) {
        case TokenKind::Number: next(); return std::make_unique<LiteralExpr>(t.pos, LiteralExpr::Value::Number, t.text);
        case TokenKind::String:
            next();
            // The empty string is NULL in Oracle.
            if (t.text.isEmpty()) return std::make_unique<LiteralExpr>(t.pos, LiteralExpr::Value::Null, QString());
            return std::make_unique<LiteralExpr>(t.pos, LiteralExpr::Value::String, t.text);
        case TokenKind::Param: next(); return std::make_unique<ParamExpr>(t.pos, t.text);
        case TokenKind::Symbol:
            if (t.isSymbol("(")) {
                next();
                // After "(", a query start means a scalar subquery; anything else is a
                // parenthesised expression.
                if (startsQuery()) {
                    auto e = std::make_unique<SubqueryExpr>(t.pos);
                    e->query = query();
                    expectSymbol(")");
                    return e;
                }
                auto e = expression();
                expectSymbol(")");
                // Only binary nodes record that they were written in parentheses; other
                // expressions lose the parentheses.
                if (auto* b = e->as<BinaryExpr>()) b->parenthesized = true;
                return e;
            }
            break;
        case TokenKind::Word:
            if (t.isWord("NULL")) {
                next();
                return std::make_unique<LiteralExpr>(t.pos, LiteralExpr::Value::Null, QString());
            }
            if (t.isWord("CASE")) return caseExpr();
            // DATE and TIMESTAMP introduce a literal only when a string follows them; otherwise
            // they are read as ordinary names.
            if ((t.isWord("DATE") || t.isWord("TIMESTAMP")) && peek(1).kind == TokenKind::String)
                return datetimeLiteral();
            // Reserved words cannot start an operand and end in MissingExpression; quoted words
            // always reach `nameOrCall`.
            if (kReserved.contains(t.text)) break;
            return nameOrCall();
        case TokenKind::QuotedWord: return nameOrCall();
        case TokenKind::End: break;
        }
        raise(Ora::MissingExpression, t.pos);
    }

    ExprPtr caseExpr() {
        auto e = std::make_unique<CaseExpr>(next().pos);
        // The operand form is chosen when no WHEN follows CASE directly; either form needs at
        // least one WHEN.
        if (!peek().isWord("WHEN")) e->operand = expression();
        if (!peek().isWord("WHEN")) raise(Ora::MissingKeyword, peek().pos);
        while (acceptWord("WHEN")) {
            CaseExpr::When w;
            w.condition = expression();
            expectWord("THEN");
            w.result = expression();
            e->whens.push_back(std::move(w));
        }
        if (acceptWord("ELSE")) e->elseResult = expression();
        expectWord("END");
        return e;
    }

    ExprPtr nameOrCall() {
        const SourcePos pos = peek().pos;
        QStringList parts;
        std::vector<bool> quoted;
        do {
            quoted.push_back(peek().kind == TokenKind::QuotedWord);
            parts << name();
        } while (peek().isSymbol(".") && isName(peek(1)) && (next(), true));

        // col(+): the old-style outer-join mark
        if (peek().isSymbol("(") && peek(1).isSymbol("+") && peek(2).isSymbol(")")) {
            next();
            next();
            next();
            auto c = std::make_unique<ColumnExpr>(pos, parts, quoted);
            c->outerJoinMark = true;
            return c;
        }
        if (!peek().isSymbol("(")) return std::make_unique<ColumnExpr>(pos, parts, quoted);
        next();
        // EXTRACT, TRIM and CAST are special only when written as a single unquoted name. The "("
        // is already consumed when `keywordCall` runs.
        if (parts.size() == 1 && !quoted[0])
            if (ExprPtr special = keywordCall(parts[0], pos)) return special;
        if (parts.size() == 1 && parts[0] == "DECODE" && !quoted[0]) return decode(pos);
        auto f = std::make_unique<FunctionExpr>(pos, parts);
        if (parts.size() == 1 && parts[0] == "NVL" && !quoted[0])
            f->builtin = &builtin(Builtin::Coalesce);  // NVL(a, b) is COALESCE(a, b) with two arguments
        // `f(*)` is recorded as a star argument; `f()` leaves the arguments empty.
        if (peek().isSymbol("*")) {
            next();
            f->starArg = true;
        } else if (!peek().isSymbol(")")) {
            if (acceptWord("DISTINCT")) f->distinct = true;
            else acceptWord("ALL");
            f->args = expressionList();
            // ON OVERFLOW is read after the arguments, inside the parentheses.
            if (peek().isWord("ON") && peek(1).isWord("OVERFLOW")) f->overflow = overflowClause();
        }
        const bool single = parts.size() == 1 && !quoted[0];
        const bool takesNullsOption = single && (parts[0] == "FIRST_VALUE" || parts[0] == "LAST_VALUE");
        const bool offsetFunction = single && (parts[0] == "LAG" || parts[0] == "LEAD");
        std::optional<bool> ignoreNulls;
        // FIRST_VALUE and LAST_VALUE accept IGNORE or RESPECT NULLS inside the parentheses. LAG
        // and LEAD, and those two when nothing was written inside, look for it after ")".
        if (takesNullsOption) ignoreNulls = nullsOption();
        expectSymbol(")");
        if ((takesNullsOption || offsetFunction) && !ignoreNulls) ignoreNulls = nullsOption();
        std::optional<Keep> keep;
        // KEEP is a clause only when "(" follows it.
        if (peek().isWord("KEEP") && peek(1).isSymbol("(")) keep = keepClause();
        if (acceptWord("WITHIN")) {
            expectWord("GROUP");
            expectSymbol("(");
            expectWord("ORDER");
            expectWord("BY");
            f->withinGroup = sortKeys();
            expectSymbol(")");
        }
        if (acceptWord("OVER")) f->over = windowSpec();
        // Rewrites are tried in this order: KEEP, then IGNORE NULLS, then RATIO_TO_REPORT. Only
        // one applies to a call. RESPECT NULLS leaves the call as written.
        if (keep) return keepCall(std::move(f), std::move(*keep));
        if (ignoreNulls.value_or(false)) return ignoringNulls(std::move(f), offsetFunction);
        if (parts.size() == 1 && parts[0] == "RATIO_TO_REPORT" && !quoted[0]) return ratioToReport(std::move(f));
        return f;
    }

    // IGNORE NULLS (true) or RESPECT NULLS (false), when written here.
    std::optional<bool> nullsOption() {
        // Consumes nothing and returns no value unless IGNORE or RESPECT is directly followed by
        // NULLS.
        if (!(peek().isWord("IGNORE") || peek().isWord("RESPECT")) || !peek(1).isWord("NULLS")) return std::nullopt;
        const bool ignore = next().isWord("IGNORE");
        next();
        return ignore;
    }

    static ExprPtr numberLiteral(SourcePos pos, int n) {
        return std::make_unique<LiteralExpr>(pos, LiteralExpr::Value::Number, QString::number(n));
    }

    // NVL(e, value): e's type is kept, value converted to it.
    static ExprPtr nvl(ExprPtr e, ExprPtr value) {
        // Built around `e`'s own position, so errors in the result point at the wrapped
        // expression.
        auto call = std::make_unique<FunctionExpr>(e->pos, QStringList{"NVL"});
        call->builtin = &builtin(Builtin::Coalesce);
        call->args.push_back(std::move(e));
        call->args.push_back(std::move(value));
        return call;
    }

    // FIRST_VALUE | LAST_VALUE (x IGNORE NULLS) OVER (...): the first or last
    // x of the frame that is not NULL. LAG | LEAD (x [, n [, default]])
    // IGNORE NULLS OVER (... ORDER BY ...): the n-th such x before or after
    // the row in its partition, else the default.
    ExprPtr ignoringNulls(std::unique_ptr<FunctionExpr> f, bool offsetFunction) {
        const QString name = f->name[0];
        // The argument checks run against the call as written, before it is rebuilt: FIRST_VALUE
        // and LAST_VALUE take exactly one argument, LAG and LEAD one to three.
        if (f->starArg || f->args.empty()) raise(Ora::NotEnoughArguments, f->pos);
        if (f->args.size() > (offsetFunction ? 3u : 1u)) raise(Ora::TooManyArguments, f->pos);
        if (f->distinct || !f->withinGroup.empty() || f->overflow) raise(Ora::MissingRightParenthesis, f->pos);
        if (!f->over) raise(Ora::MissingWindowSpecification, f->pos);
        auto call = std::make_unique<FunctionExpr>(f->pos, f->name);
        // NthNonNull takes the value, the count n (1 when not given) and a direction flag. The
        // flag is 1 for LAST_VALUE and LAG and 0 for the other two.
        call->builtin = &builtin(Builtin::NthNonNull);
        call->args.push_back(std::move(f->args[0]));
        call->args.push_back(f->args.size() > 1 ? std::move(f->args[1]) : numberLiteral(f->pos, 1));
        call->args.push_back(numberLiteral(f->pos, name == "LAST_VALUE" || name == "LAG" ? 1 : 0));
        call->over = std::move(f->over);
        if (!offsetFunction) return call;
        WindowSpec& w = *call->over;
        // LAG and LEAD need an ORDER BY and no frame of their own, because the frame is made here.
        // LAG gets UNBOUNDED PRECEDING to 1 PRECEDING; LEAD gets 1 FOLLOWING to UNBOUNDED
        // FOLLOWING.
        if (w.orderBy.empty()) raise(Ora::MissingWindowOrderBy, f->pos);
        if (w.frame) raise(Ora::MissingRightParenthesis, w.frame->start.pos);
        WindowFrame frame;
        const bool lag = name == "LAG";
        frame.start.kind = lag ? FrameBound::Kind::UnboundedPreceding : FrameBound::Kind::Following;
        frame.end.kind = lag ? FrameBound::Kind::Preceding : FrameBound::Kind::UnboundedFollowing;
        (lag ? frame.end : frame.start).offset = numberLiteral(f->pos, 1);
        frame.start.pos = frame.end.pos = f->pos;
        w.frame = std::move(frame);
        // A default, the third argument, wraps the result in NVL. `LAG(x, 2, 0) IGNORE NULLS OVER
        // (ORDER BY t)` becomes NVL(NthNonNull(x, 2, 1), 0) over the made frame.
        if (f->args.size() > 2) return nvl(std::move(call), std::move(f->args[2]));
        return call;
    }

    // KEEP (DENSE_RANK FIRST | LAST ORDER BY key [ASC | DESC] [NULLS FIRST | LAST], ...)
    struct Keep {
        SourcePos pos;
        bool last = false;
        std::vector<OrderItem> keys;
    };
    Keep keepClause() {
        Keep keep;
        // Records KEEP's position for later errors and consumes it; the caller has checked that
        // "(" follows.
        keep.pos = next().pos;
        expectSymbol("(");
        expectWord("DENSE_RANK");
        if (acceptWord("LAST")) keep.last = true;
        else expectWord("FIRST");
        expectWord("ORDER");
        expectWord("BY");
        commaList([&] { keep.keys.push_back(orderItem()); });
        expectSymbol(")");
        return keep;
    }

    // MIN | MAX | SUM | AVG | COUNT (x) KEEP (...) [OVER (PARTITION BY ...)]:
    // the aggregate of x over the rows of the group (or partition) that rank
    // first or last by the keys.
    ExprPtr keepCall(std::unique_ptr<FunctionExpr> f, Keep keep) {
        static const QHash<QString, std::pair<KeepAggregate, Builtin>> kAggregates = {
            {"MIN", {KeepAggregate::Min, Builtin::KeepValue}},     {"MAX", {KeepAggregate::Max, Builtin::KeepValue}},
            {"SUM", {KeepAggregate::Sum, Builtin::KeepNumber}},    {"AVG", {KeepAggregate::Avg, Builtin::KeepNumber}},
            {"COUNT", {KeepAggregate::Count, Builtin::KeepCount}},
        };
        // Only MIN, MAX, SUM, AVG and COUNT, named by a single part, may carry KEEP; any other
        // call raises NotProperlyEnded at KEEP.
        const auto found = f->name.size() == 1 ? kAggregates.constFind(f->name[0]) : kAggregates.constEnd();
        if (found == kAggregates.constEnd()) raise(Ora::NotProperlyEnded, keep.pos);
        const auto [aggregate, signature] = *found;
        if (f->starArg && aggregate != KeepAggregate::Count) raise(Ora::MissingExpression, f->pos);
        if (!f->starArg && f->args.empty()) raise(Ora::NotEnoughArguments, f->pos);
        if (f->args.size() > 1) raise(Ora::TooManyArguments, f->pos);
        if (f->distinct || !f->withinGroup.empty() || f->overflow) raise(Ora::MissingRightParenthesis, f->pos);
        if (f->over && !f->over->orderBy.empty()) raise(Ora::WindowOrderByNotAllowed, f->over->orderBy[0].first->pos);
        auto call = std::make_unique<FunctionExpr>(f->pos, f->name);
        call->builtin = &builtin(signature);
        // The built-in's arguments are the value (1 for COUNT(*)), the aggregate code, 1 for LAST
        // or 0 for FIRST, a direction string, and then the keys.
        call->args.push_back(f->starArg ? numberLiteral(f->pos, 1) : std::move(f->args[0]));
        call->args.push_back(numberLiteral(f->pos, int(aggregate)));
        call->args.push_back(numberLiteral(f->pos, keep.last ? 1 : 0));
        QString directions;
        for (const OrderItem& k : keep.keys)
            directions += QString(k.descending ? "D" : "A") + (k.nullsFirst.value_or(k.descending) ? "F" : "L");
        call->args.push_back(std::make_unique<LiteralExpr>(keep.pos, LiteralExpr::Value::String, directions));
        for (OrderItem& k : keep.keys) call->args.push_back(std::move(k.expr));
        call->over = std::move(f->over);
        // COUNT is wrapped in NVL with 0, so a group with no counted rows gives 0 instead of NULL.
        if (aggregate == KeepAggregate::Count) return nvl(std::move(call), numberLiteral(f->pos, 0));
        return call;
    }

    // RATIO_TO_REPORT(x) OVER (PARTITION BY ...): x over the sum of x in its
    // partition; NULL where x or the sum is NULL, or the sum is zero.
    ExprPtr ratioToReport(std::unique_ptr<FunctionExpr> f) {
        if (f->starArg || f->args.empty()) raise(Ora::NotEnoughArguments, f->pos);
        if (f->args.size() > 1) raise(Ora::TooManyArguments, f->pos);
        if (!f->over) raise(Ora::MissingWindowSpecification, f->pos);
        if (!f->over->orderBy.empty()) raise(Ora::WindowOrderByNotAllowed, f->over->orderBy[0].first->pos);
        if (f->distinct || !f->withinGroup.empty() || f->overflow) raise(Ora::MissingRightParenthesis, f->pos);
        auto sum = std::make_unique<FunctionExpr>(f->pos, QStringList{"SUM"});
        // The argument is needed twice, as the numerator and inside the SUM, so the SUM gets a
        // copy and the original becomes the numerator.
        sum->args.push_back(copyExpr(*f->args[0]));
        sum->over = std::move(f->over);
        // Turning a zero sum into NULL with NULLIF makes the division NULL instead of an error.
        auto nonZero = std::make_unique<FunctionExpr>(f->pos, QStringList{"NULLIF"});
        nonZero->args.push_back(std::move(sum));
        nonZero->args.push_back(std::make_unique<LiteralExpr>(f->pos, LiteralExpr::Value::Number, "0"));
        return std::make_unique<BinaryExpr>(f->pos, BinaryOp::Div, std::move(f->args[0]), std::move(nonZero));
    }

    // ON OVERFLOW ERROR | ON OVERFLOW TRUNCATE ['indicator'] [WITH | WITHOUT COUNT]
    FunctionExpr::Overflow overflowClause() {
        FunctionExpr::Overflow o;
        o.pos = next().pos;
        // Skips ON and OVERFLOW, which the caller has checked as a pair.
        next();
        if (acceptWord("ERROR")) return o;
        expectWord("TRUNCATE");
        o.truncate = true;
        if (peek().kind == TokenKind::String) o.indicator = next().text;
        if (acceptWord("WITH")) {
            expectWord("COUNT");
        } else if (acceptWord("WITHOUT")) {
            expectWord("COUNT");
            // Only WITHOUT COUNT changes `withCount`; WITH COUNT and no count clause keep its
            // initial value.
            o.withCount = false;
        }
        return o;
    }

    std::unique_ptr<WindowSpec> windowSpec() {
        expectSymbol("(");
        auto w = std::make_unique<WindowSpec>();
        if (acceptWord("PARTITION")) {
            expectWord("BY");
            w->partitionBy = expressionList();
        }
        if (acceptWord("ORDER")) {
            expectWord("BY");
            commaList([&] {
                OrderItem key = orderItem();
                w->orderBy.emplace_back(std::move(key.expr), key.descending);
                // `orderBy` and `nullsFirst` are parallel vectors: entry k of each describes the
                // same key.
                w->nullsFirst.push_back(key.nullsFirst);
            });
            // A ROWS or RANGE frame is read only after an ORDER BY.
            if (peek().isWord("ROWS") || peek().isWord("RANGE")) w->frame = windowFrame();
        }
        expectSymbol(")");
        return w;
    }

    WindowFrame windowFrame() {
        WindowFrame frame;
        // True for ROWS, false for RANGE; the token is consumed either way.
        frame.rows = next().isWord("ROWS");
        if (acceptWord("BETWEEN")) {
            frame.start = frameBound();
            expectWord("AND");
            frame.end = frameBound();
        } else {
            // Without BETWEEN only the start bound is set, and the end keeps its default.
            frame.start = frameBound();
        }
        return frame;
    }

    FrameBound frameBound() {
        FrameBound bound;
        bound.pos = peek().pos;
        using K = FrameBound::Kind;
        if (acceptWord("UNBOUNDED")) {
            if (acceptWord("PRECEDING")) bound.kind = K::UnboundedPreceding;
            else if (acceptWord("FOLLOWING")) bound.kind = K::UnboundedFollowing;
            else raise(Ora::MissingKeyword, peek().pos);
        } else if (acceptWord("CURRENT")) {
            expectWord("ROW");
            bound.kind = K::CurrentRow;
        } else {
            // A numeric bound is an arithmetic expression, so the following PRECEDING or FOLLOWING
            // ends it.
            bound.offset = arithmetic();
            if (acceptWord("PRECEDING")) bound.kind = K::Preceding;
            else if (acceptWord("FOLLOWING")) bound.kind = K::Following;
            else raise(Ora::MissingKeyword, peek().pos);
        }
        return bound;
    }

    // ---- calls with keywords inside their parentheses ----
    // EXTRACT(unit FROM d), TRIM([LEADING|TRAILING|BOTH] [c] FROM s) and
    // CAST(x AS type) become calls of the built-in functions Extract,
    // TrimLeading, CastAsNumber, ...; null for any other name.
    ExprPtr keywordCall(const QString& name, SourcePos pos) {
        if (name == "EXTRACT") return extractCall(pos);
        if (name == "TRIM") return trimCall(pos);
        if (name == "CAST") return castCall(pos);
        // A null result tells `nameOrCall` to go on with an ordinary call.
        return nullptr;
    }

    static ExprPtr builtinCall(SourcePos pos, const QString& written, Builtin which, std::vector<ExprPtr> args) {
        auto f = std::make_unique<FunctionExpr>(pos, QStringList{written});
        f->builtin = &builtin(which);
        f->args = std::move(args);
        return f;
    }
    static ExprPtr textLiteral(SourcePos pos, const QString& value) {
        return std::make_unique<LiteralExpr>(pos, LiteralExpr::Value::String, value);
    }
    static ExprPtr numberLiteral(SourcePos pos, const QString& value) {
        return std::make_unique<LiteralExpr>(pos, LiteralExpr::Value::Number, value);
    }

    // A date has no time fields to extract; only a timestamp literal has.
    ExprPtr extractCall(SourcePos pos) {
        // Only these six units are accepted; any other token in the unit's place is raised as a
        // missing right parenthesis.
        static const QStringList dateFields = {"YEAR", "MONTH", "DAY"}, timeFields = {"HOUR", "MINUTE", "SECOND"};
        const Token& unit = peek();
        if (!dateFields.contains(unit.text) && !timeFields.contains(unit.text))
            raise(Ora::MissingRightParenthesis, unit.pos);
        next();
        expectWord("FROM");
        ExprPtr source = expression();
        expectSymbol(")");
        const auto* literal = source->as<LiteralExpr>();
        // Checked after the source is parsed, so the error points at the unit. A time field needs
        // a TIMESTAMP literal as its source; any other expression gets InvalidExtractField.
        if (timeFields.contains(unit.text) && !(literal && literal->value == LiteralExpr::Value::Timestamp))
            raise(Ora::InvalidExtractField, unit.pos);
        std::vector<ExprPtr> args;
        // The unit is passed as a string literal before the source.
        args.push_back(textLiteral(unit.pos, unit.text));
        args.push_back(std::move(source));
        return builtinCall(pos, "EXTRACT", Builtin::Extract, std::move(args));
    }

    ExprPtr trimCall(SourcePos pos) {
        std::optional<Builtin> form;
        if (acceptWord("LEADING")) form = Builtin::TrimLeading;
        else if (acceptWord("TRAILING")) form = Builtin::TrimTrailing;
        else if (acceptWord("BOTH")) form = Builtin::TrimBoth;
        ExprPtr set, source;
        // A form with FROM straight after it trims blanks: `TRIM(LEADING FROM s)` gets the set "
        // ".
        if (form && acceptWord("FROM")) {
            set = textLiteral(pos, " ");
        } else {
            ExprPtr first = expression();
            if (acceptWord("FROM")) {
                set = std::move(first);
            } else if (!form) {
                source = std::move(first);
            } else {
                // A form word needs FROM after the set: `TRIM(LEADING s)` raises MissingKeyword.
                raise(Ora::MissingKeyword, peek().pos);
            }
        }
        if (!source) source = expression();
        expectSymbol(")");
        // The arguments are always the source, then the set if there is one. `TRIM(s)` becomes
        // Trim(s). `TRIM(c FROM s)` becomes TrimBoth(s, c). `TRIM(TRAILING c FROM s)` becomes
        // TrimTrailing(s, c).
        const Builtin which = !set ? Builtin::Trim : form.value_or(Builtin::TrimBoth);
        std::vector<ExprPtr> args;
        args.push_back(std::move(source));
        if (set) args.push_back(std::move(set));
        return builtinCall(pos, "TRIM", which, std::move(args));
    }

    // CAST(x AS NUMBER[(p[, s])] | INTEGER | VARCHAR2(n) | CHAR[(n)] | DATE | TIMESTAMP)
    ExprPtr castCall(SourcePos pos) {
        std::vector<ExprPtr> args;
        args.push_back(expression());
        expectWord("AS");
        const Token& type = peek();
        // The type must be an unquoted or reserved-free word token; anything else raises
        // InvalidDatatype.
        if (type.kind != TokenKind::Word) raise(Ora::InvalidDatatype, type.pos);
        next();
        Builtin cast;
        if (type.isWord("NUMBER") || type.isWord("NUMERIC") || type.isWord("DECIMAL") || type.isWord("FLOAT")) {
            cast = Builtin::CastAsNumber;
            sizes(args, 2, false);
        } else if (type.isWord("INTEGER") || type.isWord("INT") || type.isWord("SMALLINT")) {
            cast = Builtin::CastAsNumber;
            // The integer types become NUMBER with precision 38 and scale 0, written as literal
            // arguments.
            args.push_back(numberLiteral(type.pos, "38"));
            args.push_back(numberLiteral(type.pos, "0"));
        } else if (type.isWord("VARCHAR2") || type.isWord("VARCHAR") || type.isWord("NVARCHAR2")) {
            cast = Builtin::CastAsVarchar2;
            // VARCHAR2 and its synonyms require a length; NUMBER and CHAR take their sizes
            // optionally.
            sizes(args, 1, true);
        } else if (type.isWord("CHAR") || type.isWord("NCHAR")) {
            cast = Builtin::CastAsChar;
            sizes(args, 1, false);
        } else if (type.isWord("DATE") || type.isWord("TIMESTAMP")) {
            // DATE and TIMESTAMP both map to the same date cast and take no sizes.
            cast = Builtin::CastAsDate;
        } else {
            raise(Ora::InvalidDatatype, type.pos);
        }
        expectSymbol(")");
        return builtinCall(pos, "CAST", cast, std::move(args));
    }

    // (n[, m]) after a type name, [BYTE|CHAR] after a length.
    void sizes(std::vector<ExprPtr>& args, int most, bool required) {
        if (!acceptSymbol("(")) {
            if (required) raise(Ora::MissingLeftParenthesis, peek().pos);
            return;
        }
        // Reads up to `most` numbers separated by commas. The first may be `*`, which becomes a
        // NULL argument: NUMBER(10,2) adds 10 and 2, NUMBER(*,2) adds NULL and 2.
        for (int k = 0; k < most; ++k) {
            if (k > 0 && !acceptSymbol(",")) break;
            const Token& n = peek();
            if (n.kind != TokenKind::Number && !(k == 0 && n.isSymbol("*"))) raise(Ora::MissingExpression, n.pos);
            next();
            args.push_back(n.isSymbol("*") ? std::make_unique<LiteralExpr>(n.pos, LiteralExpr::Value::Null, QString())
                                           : numberLiteral(n.pos, n.text));
        }
        // A BYTE or CHAR length unit is accepted and dropped.
        if (!acceptWord("BYTE")) acceptWord("CHAR");
        expectSymbol(")");
    }

    // DATE 'YYYY-MM-DD' and TIMESTAMP 'YYYY-MM-DD HH24:MI:SS[.FF]', checked
    // here so a wrong one names its place.
    ExprPtr datetimeLiteral() {
        const bool timestamp = next().isWord("TIMESTAMP");
        const Token& literal = next();
        static const QRegularExpression dateShape(R"(^\s*(-?\d{1,4})-(\d{1,2})-(\d{1,2})\s*$)");
        static const QRegularExpression timestampShape(
            R"(^\s*(-?\d{1,4})-(\d{1,2})-(\d{1,2})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2})(\.\d{1,9})?)?)?\s*$)");
        // Hour, minute and second exist only in the TIMESTAMP shape. When absent, they come back
        // empty and `toInt` makes them 0.
        const QRegularExpressionMatch m = (timestamp ? timestampShape : dateShape).match(literal.text);
        if (!m.hasMatch()) raise(Ora::LiteralDoesNotMatchFormat, literal.pos);
        const int year = m.captured(1).toInt(), month = m.captured(2).toInt(), day = m.captured(3).toInt();
        const int hour = m.captured(4).toInt(), minute = m.captured(5).toInt(), second = m.captured(6).toInt();
        // The month is checked before the day, so month 13 raises InvalidMonth. A day past the end
        // of its month, such as day 30 of month 2, fails the QDate check and raises
        // InvalidDayOfMonth. Year 0 is rejected there too.
        if (month < 1 || month > 12) raise(Ora::InvalidMonth, literal.pos);
        if (year == 0 || !QDate(year, month, day).isValid()) raise(Ora::InvalidDayOfMonth, literal.pos);
        if (hour > 23) raise(Ora::HourOutOf24, literal.pos);
        if (minute > 59) raise(Ora::MinutesOutOfRange, literal.pos);
        if (second > 59) raise(Ora::SecondsOutOfRange, literal.pos);
        // The fraction keeps its dot, so "0" + ".5" reads as 0.5 seconds and adds 0.5/86400 of a
        // day; with no fraction, "0" adds nothing.
        const double serial =
            serialFromParts(year, month, day, hour, minute, second) + ("0" + m.captured(7)).toDouble() / 86400.0;
        // Both literal kinds store the number as text with 17 significant digits.
        return std::make_unique<LiteralExpr>(literal.pos,
                                             timestamp ? LiteralExpr::Value::Timestamp : LiteralExpr::Value::Date,
                                             QString::number(serial, 'g', 17));
    }

    // DECODE(expr, search1, result1, ..., [default]): a CASE on expr whose
    // searches match NULL with NULL, unlike CASE's own equality.
    ExprPtr decode(SourcePos pos) {
        std::vector<ExprPtr> args;
        if (!peek().isSymbol(")")) {
            args = expressionList();
        }
        expectSymbol(")");
        if (args.size() < 3) raise(Ora::NotEnoughArguments, pos);
        auto e = std::make_unique<CaseExpr>(pos);
        e->matchNulls = true;
        e->operand = std::move(args[0]);
        size_t k = 1;
        // Arguments after the first are taken in pairs, and an odd one left over is the default.
        // DECODE(x, 1, 'a', 2, 'b', 'z') gives two WHENs and ELSE 'z'.
        for (; k + 1 < args.size(); k += 2) e->whens.push_back({std::move(args[k]), std::move(args[k + 1])});
        if (k < args.size()) e->elseResult = std::move(args[k]);
        return e;
    }

    // ---- DML ----
    std::unique_ptr<TableRef> dmlTarget() {
        // A DML target is `[schema.]table` plus an optional alias without AS. A following reserved
        // word such as SET or WHERE is never taken as the alias.
        auto ref = std::make_unique<TableRef>();
        ref->pos = peek().pos;
        ref->nameParts << name();
        while (acceptSymbol(".")) ref->nameParts << name();
        if (ref->nameParts.size() > 2) raise(Ora::NotProperlyEnded, ref->pos);
        if (isName(peek())) ref->alias = next().text;
        return ref;
    }

    std::unique_ptr<Statement> insertStatement() {
        const SourcePos pos = next().pos;
        // ALL or FIRST right after INSERT switches to the multitable form, which returns a block
        // instead of an InsertStatement.
        if (peek().isWord("ALL") || peek().isWord("FIRST")) return multiTableInsert(pos);
        auto s = std::make_unique<InsertStatement>(pos);
        expectWord("INTO");
        s->target = dmlTarget();
        if (acceptSymbol("(")) {
            commaList([&] {
                const SourcePos pos = peek().pos;
                // Each column keeps its own position, so later errors can point at the column.
                s->columns.emplace_back(name(), pos);
            });
            expectSymbol(")");
        }
        if (acceptWord("VALUES")) {
            expectSymbol("(");
            s->values = expressionList();
            expectSymbol(")");
        } else if (startsQuery() || peek().isSymbol("(")) {
            s->query = query();
        } else {
            raise(Ora::MissingValuesKeyword, peek().pos);
        }
        return s;
    }

    std::unique_ptr<Statement> updateStatement() {
        auto s = std::make_unique<UpdateStatement>(next().pos);
        s->target = dmlTarget();
        expectWord("SET");
        commaList([&] {
            // A "(" in place of a column starts a multi-column assignment, which adds its own
            // assignments to the statement.
            if (peek().isSymbol("(")) return columnsFromSubquery(*s);
            UpdateStatement::Assignment a;
            a.pos = peek().pos;
            a.column = name();
            // The qualifier in `alias.column` is read and dropped; only the column's name is kept.
            if (acceptSymbol(".")) {  // alias.column
                a.column = name();
            }
            expectSymbol("=");
            a.value = expression();
            s->assignments.push_back(std::move(a));
        });
        if (acceptWord("WHERE")) s->where = expression();
        return s;
    }

    // INSERT ALL|FIRST [WHEN cond THEN] INTO t [(cols)] [VALUES (...)] ...
    // [ELSE INTO ...] subquery: one INSERT ... SELECT per INTO clause, over
    // the subquery, of the rows its conditions let through (with FIRST, only
    // those no earlier WHEN took), run as one unit. The subquery and the
    // conditions are read again for each INTO clause.
    std::unique_ptr<Statement> multiTableInsert(SourcePos pos) {
        // The first pass below only parses and records token indices. Each INTO then gets its own
        // condition, target and subquery trees, read again from those indices.
        const bool firstOnly = next().isWord("FIRST");
        // One WHEN branch, an unconditional list or the ELSE branch, with the token indices it
        // must be read from again.
        struct Group {
            std::optional<size_t> condition;  // token of the WHEN condition; none: unconditional or ELSE
            bool isElse = false;
            std::vector<size_t> intos;  // token of each INTO
        };
        std::vector<Group> groups;
        auto intoClauses = [&](Group& g) {
            if (!peek().isWord("INTO")) raise(Ora::MissingIntoKeyword, peek().pos);
            while (peek().isWord("INTO")) {
                g.intos.push_back(i_);
                intoClause();
            }
        };
        if (!peek().isWord("WHEN")) {
            // INSERT FIRST needs at least one WHEN; INSERT ALL without WHEN becomes a single group
            // with no condition.
            if (firstOnly) raise(Ora::MissingKeyword, peek().pos);
            groups.emplace_back();
            intoClauses(groups.back());
        } else {
            while (acceptWord("WHEN")) {
                Group g;
                g.condition = i_;
                expression();
                expectWord("THEN");
                intoClauses(g);
                groups.push_back(std::move(g));
            }
            if (acceptWord("ELSE")) {
                Group g;
                g.isElse = true;
                intoClauses(g);
                groups.push_back(std::move(g));
            }
        }
        if (!startsQuery()) raise(Ora::MissingSelectKeyword, peek().pos);
        // The subquery's token range, kept so that each generated INSERT can read it again, and
        // `end` restored when done.
        const size_t queryAt = i_;
        query();
        const size_t end = i_;

        // Moves the cursor to read a condition again; the loop below resets the cursor before
        // reading anything else.
        auto condition = [&](size_t at) {
            i_ = at;
            return expression();
        };
        auto literal = [](SourcePos p, const char* number) {
            return std::make_unique<LiteralExpr>(p, LiteralExpr::Value::Number, number);
        };
        // CASE WHEN cond THEN 0 ELSE 1 END = 1: false or unknown.
        auto notTrue = [&](size_t at) -> ExprPtr {
            ExprPtr c = condition(at);
            const SourcePos p = c->pos;
            auto test = std::make_unique<CaseExpr>(p);
            test->whens.push_back({std::move(c), literal(p, "0")});
            test->elseResult = literal(p, "1");
            return std::make_unique<BinaryExpr>(p, BinaryOp::Eq, std::move(test), literal(p, "1"));
        };
        // An empty left side yields the right side alone, so the first condition needs no AND.
        auto both = [](ExprPtr a, ExprPtr b) -> ExprPtr {
            if (!a) return b;
            const SourcePos p = a->pos;
            return std::make_unique<BinaryExpr>(p, BinaryOp::And, std::move(a), std::move(b));
        };
        auto block = std::make_unique<BlockStatement>(pos);
        for (size_t g = 0; g < groups.size(); ++g) {
            for (size_t at : groups[g].intos) {
                ExprPtr where;
                // Under FIRST, and for ELSE in both forms, every earlier WHEN condition must not
                // be true. For `INSERT FIRST WHEN c1 THEN INTO a WHEN c2 THEN INTO b ELSE INTO c`,
                // a gets c1, b gets notTrue(c1) AND c2, and c gets notTrue(c1) AND notTrue(c2).
                if (groups[g].isElse || firstOnly)
                    for (size_t earlier = 0; earlier < (groups[g].isElse ? groups.size() : g); ++earlier)
                        if (groups[earlier].condition)
                            where = both(std::move(where), notTrue(*groups[earlier].condition));
                if (groups[g].condition) where = both(std::move(where), condition(*groups[g].condition));
                // Each pass reads the INTO clause and then the subquery again, so every INSERT
                // owns separate trees.
                i_ = at;
                auto insert = intoClause();
                i_ = queryAt;
                auto source = std::make_unique<TableRef>();
                source->pos = peek().pos;
                source->subquery = query();
                auto core = std::make_unique<SelectCore>();
                core->from.push_back(std::move(source));
                core->where = std::move(where);
                // Without VALUES the subquery's own columns are inserted as `SELECT *`.
                if (insert->values.empty()) {
                    SelectItem star;
                    star.star = true;
                    star.pos = insert->pos;
                    core->items.push_back(std::move(star));
                }
                for (size_t k = 0; k < insert->values.size(); ++k) {
                    SelectItem item;
                    item.pos = insert->values[k]->pos;
                    item.expr = std::move(insert->values[k]);
                    // The values become select items named VALUE1, VALUE2, …, and the INSERT is
                    // rebuilt as `INSERT INTO t SELECT values FROM (subquery) WHERE conditions`.
                    item.alias = QString("VALUE%1").arg(k + 1);
                    item.aliasGiven = true;
                    core->items.push_back(std::move(item));
                }
                insert->values.clear();
                insert->query = std::make_unique<QueryExpr>();
                insert->query->pos = insert->pos;
                insert->query->core = std::move(core);
                block->body.push_back(std::move(insert));
            }
        }
        // Puts the cursor after the subquery so `statement()` can check for the end of input.
        i_ = end;
        return block;
    }

    // MERGE INTO t [alias] USING source [alias] ON (condition)
    //   WHEN MATCHED THEN UPDATE SET ... [WHERE ...] [DELETE WHERE ...]
    //   WHEN NOT MATCHED THEN INSERT [(columns)] VALUES (...) [WHERE ...]
    // becomes a unit of plain statements, in this order: the UPDATE of the
    // target rows a source row matches (each value a single-row subquery
    // over the matching source rows); the INSERT of the source rows that
    // match no target row; the DELETE of updated rows the DELETE WHERE
    // condition (on their new values) lets through, rows just inserted left
    // alone. The columns ON compares cannot be updated (ORA-38104), so the
    // UPDATE changes no row's match. Source, target and conditions are read
    // again wherever a statement needs them.
    std::unique_ptr<Statement> mergeStatement() {
        // The first pass below parses and validates the whole statement, keeping only the token
        // indices of the target, the source, ON and each value and condition.
        const SourcePos pos = next().pos;
        expectWord("INTO");
        const size_t targetAt = i_;
        mergeTarget();
        expectWord("USING");
        const size_t sourceAt = i_;
        tableRef(JoinKind::First);
        expectWord("ON");
        // ON must start with "(". It is then read as one expression, so the parenthesised
        // condition is a single expression.
        if (!peek().isSymbol("(")) raise(Ora::MissingLeftParenthesis, peek().pos);
        const size_t onAt = i_;
        expression();
        const size_t onEnd = i_;

        // A SET item as recorded: the column, its position for errors, and the token index of its
        // value expression.
        struct Assignment {
            QString column;
            SourcePos pos;
            size_t valueAt;
        };
        std::vector<Assignment> assignments;
        std::optional<size_t> updateWhere, deleteWhere, insertWhere;
        bool matched = false, notMatched = false;
        std::vector<std::pair<QString, SourcePos>> insertColumns;
        std::vector<size_t> insertValues;
        while (acceptWord("WHEN")) {
            const bool isNot = acceptWord("NOT");
            expectWord("MATCHED");
            expectWord("THEN");
            if (!isNot) {
                // At most one WHEN MATCHED and one WHEN NOT MATCHED, in either order; a repeat
                // raises NotProperlyEnded.
                if (matched) raise(Ora::NotProperlyEnded, peek().pos);
                matched = true;
                expectWord("UPDATE");
                expectWord("SET");
                commaList([&] {
                    Assignment a{QString(), peek().pos, 0};
                    a.column = name();
                    if (acceptSymbol(".")) a.column = name();
                    expectSymbol("=");
                    a.valueAt = i_;
                    expression();
                    assignments.push_back(a);
                });
                if (acceptWord("WHERE")) {
                    updateWhere = i_;
                    expression();
                }
                if (acceptWord("DELETE")) {
                    expectWord("WHERE");
                    deleteWhere = i_;
                    expression();
                }
            } else {
                if (notMatched) raise(Ora::NotProperlyEnded, peek().pos);
                notMatched = true;
                expectWord("INSERT");
                if (acceptSymbol("(")) {
                    commaList([&] {
                        const SourcePos p = peek().pos;
                        QString column = name();
                        if (acceptSymbol(".")) column = name();
                        insertColumns.emplace_back(column, p);
                    });
                    expectSymbol(")");
                }
                if (!acceptWord("VALUES")) raise(Ora::MissingValuesKeyword, peek().pos);
                expectSymbol("(");
                commaList([&] {
                    insertValues.push_back(i_);
                    expression();
                });
                expectSymbol(")");
                if (acceptWord("WHERE")) {
                    insertWhere = i_;
                    expression();
                }
            }
        }
        // At least one of the two WHEN branches is required.
        if (!matched && !notMatched) raise(Ora::MissingKeyword, peek().pos);
        const size_t end = i_;

        // A column ON compares, named bare or through the target, is not
        // assigned.
        const QString targetName = [&] {
            i_ = targetAt;
            return mergeTarget()->referenceName();
        }();
        // Scans the ON tokens for the assigned column's name: an unquoted word matched by
        // `isWord`, or a quoted word with the same text. Example: with `ON (t.id = s.id)` and
        // target alias t, `SET id = ...` is rejected through `t.id`, while `s.id` is skipped as
        // another table's column.
        for (const Assignment& a : assignments)
            for (size_t k = onAt; k < onEnd; ++k) {
                if (!t_[k].isWord(a.column.toUtf8().constData()) &&
                    !(t_[k].kind == TokenKind::QuotedWord && t_[k].text == a.column))
                    continue;
                // A name is qualified when a dot precedes it. The name two tokens back must then
                // be the target's reference name for the check to apply; an unqualified match
                // always applies.
                const bool qualified = k >= 2 && t_[k - 1].isSymbol(".");
                if (qualified && t_[k - 2].text != targetName) continue;
                raise(Ora::OnClauseColumnUpdated, a.pos, QString("\"%1\".\"%2\"").arg(targetName, a.column));
            }

        auto reread = [&](size_t at) {
            i_ = at;
            return expression();
        };
        auto source = [&] {
            i_ = sourceAt;
            return tableRef(JoinKind::First);
        };
        // Unlike the helper in the multitable insert, this one keeps the left side when the right
        // is empty, since each condition list here starts with the ON condition.
        auto both = [](ExprPtr a, ExprPtr b) -> ExprPtr {
            if (!b) return a;
            const SourcePos p = a->pos;
            return std::make_unique<BinaryExpr>(p, BinaryOp::And, std::move(a), std::move(b));
        };
        auto optionalCondition = [&](const std::optional<size_t>& at) { return at ? reread(*at) : ExprPtr(); };
        // SELECT item FROM source WHERE on [AND more...]
        auto sourceQuery = [&](ExprPtr item, std::vector<std::optional<size_t>> more) {
            auto core = std::make_unique<SelectCore>();
            SelectItem selected;
            selected.pos = item->pos;
            selected.expr = std::move(item);
            selected.alias = "VALUE1";
            selected.aliasGiven = true;
            core->items.push_back(std::move(selected));
            core->from.push_back(source());
            ExprPtr where = reread(onAt);
            for (const auto& at : more) where = both(std::move(where), optionalCondition(at));
            core->where = std::move(where);
            auto query = std::make_unique<QueryExpr>();
            query->pos = pos;
            query->core = std::move(core);
            return query;
        };
        auto one = [&] { return std::make_unique<LiteralExpr>(pos, LiteralExpr::Value::Number, "1"); };
        auto exists = [&](std::vector<std::optional<size_t>> more) {
            auto e = std::make_unique<ExistsExpr>(pos);
            e->query = sourceQuery(one(), std::move(more));
            return e;
        };

        auto block = std::make_unique<BlockStatement>(pos);
        if (matched) {
            auto update = std::make_unique<UpdateStatement>(pos);
            i_ = targetAt;
            update->target = mergeTarget();
            for (const Assignment& a : assignments) {
                auto value = std::make_unique<SubqueryExpr>(a.pos);
                // Each value becomes a single-row subquery over the matching source rows,
                // restricted by the UPDATE WHERE when one was written.
                value->query = sourceQuery(reread(a.valueAt), {updateWhere});
                value->mergeSource = true;
                update->assignments.push_back({a.column, a.pos, std::move(value)});
            }
            // Only target rows with at least one matching source row, passing the UPDATE WHERE,
            // are updated.
            update->where = exists({updateWhere});
            block->body.push_back(std::move(update));
        }
        if (notMatched) {
            auto insert = std::make_unique<InsertStatement>(pos);
            i_ = targetAt;
            insert->target = mergeTarget();
            insert->columns = insertColumns;
            // Set only when a DELETE WHERE exists. Together with `onlyRowidsKept` on the DELETE
            // below, it ties the two statements, so the delete spares the rows this insert adds.
            insert->keepRowidsBefore = deleteWhere.has_value();
            auto core = std::make_unique<SelectCore>();
            for (size_t k = 0; k < insertValues.size(); ++k) {
                SelectItem item;
                item.expr = reread(insertValues[k]);
                item.pos = item.expr->pos;
                item.alias = QString("VALUE%1").arg(k + 1);
                item.aliasGiven = true;
                core->items.push_back(std::move(item));
            }
            core->from.push_back(source());
            // NOT EXISTS (SELECT 1 FROM target WHERE on)
            auto matchCore = std::make_unique<SelectCore>();
            SelectItem selected;
            selected.expr = one();
            selected.pos = pos;
            selected.alias = "VALUE1";
            selected.aliasGiven = true;
            matchCore->items.push_back(std::move(selected));
            i_ = targetAt;
            auto target = mergeTarget();
            target->join = JoinKind::First;
            matchCore->from.push_back(std::move(target));
            matchCore->where = reread(onAt);
            auto match = std::make_unique<ExistsExpr>(pos);
            match->query = std::make_unique<QueryExpr>();
            match->query->pos = pos;
            match->query->core = std::move(matchCore);
            ExprPtr noMatch = std::make_unique<UnaryExpr>(pos, UnaryExpr::Op::Not, std::move(match));
            core->where = both(std::move(noMatch), optionalCondition(insertWhere));
            insert->query = std::make_unique<QueryExpr>();
            insert->query->pos = pos;
            insert->query->core = std::move(core);
            block->body.push_back(std::move(insert));
        }
        if (deleteWhere) {
            auto del = std::make_unique<DeleteStatement>(pos);
            i_ = targetAt;
            del->target = mergeTarget();
            // The DELETE applies only to rows that match a source row and pass both the UPDATE
            // WHERE and the DELETE WHERE. It runs after the UPDATE, so it sees the new values.
            del->where = exists({updateWhere, deleteWhere});
            del->onlyRowidsKept = notMatched;
            block->body.push_back(std::move(del));
        }
        // Returns the cursor to the end of the first pass, after the last WHEN branch.
        i_ = end;
        return block;
    }

    // The target of MERGE: [schema.]table [alias], USING not taken for the alias.
    std::unique_ptr<TableRef> mergeTarget() {
        auto ref = std::make_unique<TableRef>();
        ref->pos = peek().pos;
        ref->nameParts << name();
        while (acceptSymbol(".")) ref->nameParts << name();
        if (ref->nameParts.size() > 2) raise(Ora::NotProperlyEnded, ref->pos);
        // Same as a DML target except that USING is never taken as the alias.
        if (isName(peek()) && !peek().isWord("USING")) ref->alias = next().text;
        return ref;
    }

    // INTO t [alias] [(columns)] [VALUES (values)] of a multitable INSERT.
    std::unique_ptr<InsertStatement> intoClause() {
        auto s = std::make_unique<InsertStatement>(peek().pos);
        expectWord("INTO");
        s->target = dmlTarget();
        if (acceptSymbol("(")) {
            commaList([&] {
                const SourcePos pos = peek().pos;
                s->columns.emplace_back(name(), pos);
            });
            expectSymbol(")");
        }
        // VALUES is optional here. Without it, `multiTableInsert` inserts the subquery's columns
        // as they are.
        if (acceptWord("VALUES")) {
            expectSymbol("(");
            s->values = expressionList();
            expectSymbol(")");
        }
        return s;
    }

    // SET (a, b) = (SELECT x, y FROM ...): one assignment per column, each of
    // a single-row subquery of its own select item (the subquery is read
    // again for each), so every value is checked and converted as a
    // column's value is.
    void columnsFromSubquery(UpdateStatement& s) {
        next();  // (
        std::vector<std::pair<QString, SourcePos>> columns;
        commaList([&] {
            const SourcePos pos = peek().pos;
            QString column = name();
            if (acceptSymbol(".")) column = name();  // alias.column
            columns.emplace_back(column, pos);
        });
        expectSymbol(")");
        expectSymbol("=");
        if (!peek().isSymbol("(") || !startsQuery()) raise(Ora::SetNeedsSubquery, peek().pos);
        const size_t start = i_;
        // The subquery is read again once per column, so every assignment owns a whole subquery
        // tree. `SET (a, b) = (SELECT x, y FROM s)` gives `a = (SELECT x FROM s)` and `b = (SELECT
        // y FROM s)`.
        for (size_t k = 0; k < columns.size(); ++k) {
            i_ = start;
            // Consumes the subquery's "(", so `query()` reads the inside and `expectSymbol` the
            // closing parenthesis.
            const SourcePos pos = next().pos;
            auto value = std::make_unique<SubqueryExpr>(pos);
            value->query = query();
            expectSymbol(")");
            SelectCore* core = value->query->core.get();
            if (!core) raise(Ora::SetNeedsSubquery, pos, "a set operation cannot give the columns");
            for (const SelectItem& item : core->items)
                if (item.star) raise(Ora::SetNeedsSubquery, item.pos, "name the subquery's columns instead of *");
            // The subquery must give exactly one item per column. Fewer raise NotEnoughValues,
            // more raise TooManyValues.
            if (core->items.size() != columns.size())
                raise(core->items.size() < columns.size() ? Ora::NotEnoughValues : Ora::TooManyValues, pos);
            // Keeps only item k and drops the others, which the other assignments take from their
            // own copies.
            SelectItem item = std::move(core->items[k]);
            core->items.clear();
            core->items.push_back(std::move(item));
            s.assignments.push_back({columns[k].first, columns[k].second, std::move(value)});
        }
    }

    // DELETE [FROM] table [alias] [WHERE ...]: Oracle lets FROM out.
    std::unique_ptr<Statement> deleteStatement() {
        auto s = std::make_unique<DeleteStatement>(next().pos);
        // FROM is optional after DELETE.
        acceptWord("FROM");
        s->target = dmlTarget();
        if (acceptWord("WHERE")) s->where = expression();
        return s;
    }

    // ---- anonymous block: BEGIN call; DML; NULL; END; ----
    std::unique_ptr<Statement> block() {
        // Blocks nest through this recursion, so each level counts against the nesting bound.
        Nesting nesting(*this);
        auto b = std::make_unique<BlockStatement>(next().pos);
        while (!peek().isWord("END")) {
            const Token& t = peek();
            if (t.kind == TokenKind::End)
                raise(Ora::PlSqlCompilation, t.pos, "PL/SQL: encountered the end of the input where END was expected");
            if (t.isWord("NULL")) {
                next();
                b->body.push_back(std::make_unique<NullStatement>(t.pos));
            } else if (t.isWord("INSERT")) {
                b->body.push_back(insertStatement());
            } else if (t.isWord("UPDATE")) {
                b->body.push_back(updateStatement());
            } else if (t.isWord("DELETE")) {
                b->body.push_back(deleteStatement());
            } else if (t.isWord("BEGIN")) {
                auto inner = block();
                b->body.push_back(std::move(inner));
                // The inner block has already read its END and an optional ";", so the ";" check
                // below is skipped.
                continue;  // the inner block took its own semicolon
            } else if (isName(t)) {
                // Any other name starts a procedure call.
                b->body.push_back(call());
            } else {
                raise(Ora::PlSqlCompilation, t.pos,
                      QString("PL/SQL: encountered the symbol \"%1\" where a statement was expected").arg(t.text));
            }
            // Every statement in the block except an inner block must end with ";".
            if (!acceptSymbol(";"))
                raise(Ora::PlSqlCompilation, peek().pos,
                      QString("PL/SQL: encountered the symbol \"%1\" when expecting \";\"").arg(peek().text));
        }
        next();  // END
        // The semicolon after END is optional; `statement()` then requires the end of input.
        acceptSymbol(";");
        return b;
    }

    std::unique_ptr<Statement> call() {
        auto c = std::make_unique<CallStatement>(peek().pos);
        c->name << name();
        while (acceptSymbol(".")) c->name << name();
        // The parentheses are optional, and `name()` is the same call as `name`.
        if (acceptSymbol("(")) {
            if (!peek().isSymbol(")")) {
                c->args = expressionList();
            }
            expectSymbol(")");
        }
        // An assignment starting with `:=` is rejected with its own PL/SQL message instead of a
        // generic one.
        if (peek().isSymbol(":="))
            raise(Ora::PlSqlCompilation, peek().pos, "PL/SQL: assignments are not supported in an anonymous block");
        return c;
    }

    // SET ROLE role [IDENTIFIED BY password]: the password is taken as
    // written, case kept.
    std::unique_ptr<Statement> setRole() {
        auto s = std::make_unique<SetRoleStatement>(next().pos);
        if (!acceptWord("ROLE")) raise(Ora::InvalidStatement, s->pos);
        s->role = name();
        if (acceptWord("IDENTIFIED")) {
            expectWord("BY");
            const Token& pwd = peek();
            if (pwd.kind == TokenKind::End) raise(Ora::MissingPassword, pwd.pos);
            // A quoted password is taken as the token's text.
            if (pwd.kind == TokenKind::QuotedWord) {
                s->password = pwd.text;
                next();
            } else {
                // Letters and digits as typed, whatever the tokenizer made of them.
                int end = pwd.offset;
                // Joins Word and Number tokens that touch, with no gap between them, and takes the
                // source text they span so its case is kept. The first gap ends the password, so
                // `abc def` gives `abc`.
                while (peek().kind == TokenKind::Word || peek().kind == TokenKind::Number) {
                    if (peek().offset != end && end != pwd.offset) break;
                    end = peek().offset + peek().length;
                    next();
                }
                s->password = sql_.mid(pwd.offset, end - pwd.offset);
                // No word or number after BY leaves the span empty and raises MissingPassword.
                if (s->password.isEmpty()) raise(Ora::MissingPassword, pwd.pos);
            }
        }
        return s;
    }

    // A reference to the caller's text; used for select item text and SET ROLE passwords.
    const QString& sql_;
    std::vector<Token> t_;
    // Index of the next token to read; several parsers save and reset it to read tokens again.
    size_t i_ = 0;
    // Current syntax tree height, changed only through `Nesting` guards and checked against
    // `kMaxNesting`.
    int depth_ = 0;
};

}  // namespace

// The temporary parser lives for the whole call, so its reference to `sql` stays valid while
// parsing.
std::unique_ptr<Statement> parseStatement(const QString& sql) { return Parser(sql, tokenize(sql)).statement(); }

}  // namespace alvor::oradb::sql
