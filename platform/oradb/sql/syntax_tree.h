// The syntax tree of one Oracle-dialect statement. The parser builds it with
// Oracle's own spellings already turned into standard nodes (NVL is a
// COALESCE call, CAST(x AS NUMBER) a call of the built-in CastAsNumber,
// DECODE a CASE that matches NULL with NULL, '' a NULL literal); the binder
// fills in what names refer to and each expression's type; rewrite passes
// reshape it, the last of them into what the engine runs as it stands (a
// hierarchical block becomes a recursive view); the generator writes SQLite
// text from it. Children are owned through std::unique_ptr.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "catalog.h"
#include "ora_error.h"
#include "runtime_functions.h"

namespace alvor::oradb::sql {

struct QueryExpr;
struct TableRef;
struct FunctionSpec;

enum class ExprKind {
    Literal,
    Param,
    Column,
    Unary,
    Binary,
    Like,
    Between,
    InList,
    InSubquery,
    Exists,
    IsNull,
    Case,
    Function,
    Subquery,
    Conversion
};

struct Expr {
    explicit Expr(ExprKind k, SourcePos p) : kind(k), pos(p) {}
    virtual ~Expr() = default;
    const ExprKind kind;
    SourcePos pos;
    SqlType type = SqlType::Unknown;  // set by the binder

    template <class T>
    T* as() {
        return kind == T::Kind ? static_cast<T*>(this) : nullptr;
    }
    template <class T>
    const T* as() const {
        return kind == T::Kind ? static_cast<const T*>(this) : nullptr;
    }
};
using ExprPtr = std::unique_ptr<Expr>;

struct LiteralExpr : Expr {
    static constexpr ExprKind Kind = ExprKind::Literal;
    enum class Value { Null, Number, String, Date, Timestamp };
    LiteralExpr(SourcePos p, Value v, QString t) : Expr(Kind, p), value(v), text(std::move(t)) {}
    Value value;
    QString text;  // number as written, the string's content, or a date's serial days
};

struct ParamExpr : Expr {
    static constexpr ExprKind Kind = ExprKind::Param;
    ParamExpr(SourcePos p, QString n) : Expr(Kind, p), name(std::move(n)) {}
    QString name;            // upper-cased
    bool typeKnown = false;  // the caller said what type of value it binds
};

// What a name in an expression turned out to be.
enum class ColumnBinding { Unbound, TableColumn, Rowid, Rownum, Sysdate, User, Level, IsLeaf, IsCycle };

struct ColumnExpr : Expr {
    static constexpr ExprKind Kind = ExprKind::Column;
    ColumnExpr(SourcePos p, QStringList n, std::vector<bool> q) :
        Expr(Kind, p), parts(std::move(n)), quoted(std::move(q)) {}
    QStringList parts;  // as normalised: unquoted upper-cased, quoted as written
    std::vector<bool> quoted;
    bool outerJoinMark = false;  // written with (+)
    ColumnBinding binding = ColumnBinding::Unbound;
    TableRef* source = nullptr;  // TableColumn, Rowid
    QString column;              // TableColumn: the column's name in its source
    int selectItem = -1;         // ORDER BY naming an item of the select list (0-based)
};

struct UnaryExpr : Expr {
    static constexpr ExprKind Kind = ExprKind::Unary;
    // Prior: the parent row's value (CONNECT BY); ConnectByRoot: the root's.
    enum class Op { Minus, Plus, Not, Prior, ConnectByRoot };
    UnaryExpr(SourcePos p, Op o, ExprPtr e) : Expr(Kind, p), op(o), operand(std::move(e)) {}
    Op op;
    ExprPtr operand;
};

// Concat is Oracle's ||, which skips NULLs; ConcatOrNull the engine's own,
// NULL when either side is, which only the rewrites write.
enum class BinaryOp { Add, Sub, Mul, Div, Concat, ConcatOrNull, Eq, Ne, Lt, Le, Gt, Ge, And, Or };

struct BinaryExpr : Expr {
    static constexpr ExprKind Kind = ExprKind::Binary;
    BinaryExpr(SourcePos p, BinaryOp o, ExprPtr l, ExprPtr r) :
        Expr(Kind, p), op(o), left(std::move(l)), right(std::move(r)) {}
    BinaryOp op;
    ExprPtr left, right;
    bool parenthesized = false;  // written as (left op right)
};

struct LikeExpr : Expr {
    static constexpr ExprKind Kind = ExprKind::Like;
    explicit LikeExpr(SourcePos p) : Expr(Kind, p) {}
    ExprPtr value, pattern, escape;
    bool negated = false;
};

struct BetweenExpr : Expr {
    static constexpr ExprKind Kind = ExprKind::Between;
    explicit BetweenExpr(SourcePos p) : Expr(Kind, p) {}
    ExprPtr value, low, high;
    bool negated = false;
};

struct InListExpr : Expr {
    static constexpr ExprKind Kind = ExprKind::InList;
    explicit InListExpr(SourcePos p) : Expr(Kind, p) {}
    ExprPtr value;
    std::vector<ExprPtr> list;
    bool negated = false;
};

struct InSubqueryExpr : Expr {
    static constexpr ExprKind Kind = ExprKind::InSubquery;
    explicit InSubqueryExpr(SourcePos p) : Expr(Kind, p) {}
    ExprPtr value;
    std::unique_ptr<QueryExpr> query;
    bool negated = false;
};

struct ExistsExpr : Expr {
    static constexpr ExprKind Kind = ExprKind::Exists;
    explicit ExistsExpr(SourcePos p) : Expr(Kind, p) {}
    std::unique_ptr<QueryExpr> query;
};

struct IsNullExpr : Expr {
    static constexpr ExprKind Kind = ExprKind::IsNull;
    IsNullExpr(SourcePos p, ExprPtr e, bool n) : Expr(Kind, p), value(std::move(e)), negated(n) {}
    ExprPtr value;
    bool negated;
};

struct CaseExpr : Expr {
    static constexpr ExprKind Kind = ExprKind::Case;
    explicit CaseExpr(SourcePos p) : Expr(Kind, p) {}
    ExprPtr operand;  // simple CASE and DECODE; null for a searched CASE
    struct When {
        ExprPtr condition;  // or the value compared with the operand
        ExprPtr result;
    };
    std::vector<When> whens;
    ExprPtr elseResult;
    bool matchNulls = false;  // DECODE: a NULL operand matches a NULL search value
};

// ROWS or RANGE BETWEEN start AND end of a window; a frame written with
// one bound ends at the current row.
struct FrameBound {
    enum class Kind {
        UnboundedPreceding,
        Preceding,
        CurrentRow,
        Following,
        UnboundedFollowing
    } kind = Kind::CurrentRow;
    ExprPtr offset;  // Preceding, Following
    SourcePos pos;
};

struct WindowFrame {
    bool rows = true;  // ROWS; else RANGE
    FrameBound start, end;
};

struct WindowSpec {
    std::vector<ExprPtr> partitionBy;
    std::vector<std::pair<ExprPtr, bool>> orderBy;  // expression, descending
    std::vector<std::optional<bool>> nullsFirst;    // per ORDER BY key: NULLS FIRST | LAST as written
    std::optional<WindowFrame> frame;
};

struct FunctionExpr : Expr {
    static constexpr ExprKind Kind = ExprKind::Function;
    FunctionExpr(SourcePos p, QStringList n) : Expr(Kind, p), name(std::move(n)) {}
    QStringList name;  // upper-cased parts as written
    std::vector<ExprPtr> args;
    bool distinct = false;
    bool starArg = false;  // COUNT(*)
    bool parenthesised = true;
    std::unique_ptr<WindowSpec> over;
    std::vector<std::pair<ExprPtr, bool>> withinGroup;  // LISTAGG ... WITHIN GROUP (ORDER BY expr [DESC], ...)
    // LISTAGG(... ON OVERFLOW TRUNCATE ['indicator'] [WITH | WITHOUT COUNT]);
    // without it (or with ON OVERFLOW ERROR) a result too long is ORA-01489.
    struct Overflow {
        SourcePos pos;
        bool truncate = false;
        QString indicator = "...";
        bool withCount = true;
    };
    std::optional<Overflow> overflow;
    // Bound: a built-in function of the dialect, or a package routine; or,
    // written by the rewrites, a function of the engine called as it stands.
    const FunctionSpec* builtin = nullptr;
    const CatalogRoutine* routine = nullptr;
    EngineFunction engine;
};

struct SubqueryExpr : Expr {
    static constexpr ExprKind Kind = ExprKind::Subquery;
    explicit SubqueryExpr(SourcePos p) : Expr(Kind, p) {}
    std::unique_ptr<QueryExpr> query;
    bool mergeSource = false;  // MERGE's value: two source rows for one target row are ORA-30926
};

// An implicit conversion Oracle would make, inserted by a rewrite pass.
struct ConversionExpr : Expr {
    static constexpr ExprKind Kind = ExprKind::Conversion;
    ConversionExpr(ExprPtr e, SqlType to) : Expr(Kind, e->pos), from(e->type), value(std::move(e)) { type = to; }
    SqlType from;
    ExprPtr value;
};

// ---- Queries ----------------------------------------------------------

enum class JoinKind { First, Comma, Inner, Left, Right, Full, Cross };

struct OutputColumn {
    QString name;
    SqlType type = SqlType::Unknown;
};

struct CommonTable;

struct TableRef {
    SourcePos pos;
    JoinKind join = JoinKind::First;
    ExprPtr on;
    QStringList nameParts;                // table: [schema.]name as written (normalised)
    std::unique_ptr<QueryExpr> subquery;  // inline view
    QString alias;                        // as written (normalised); empty when none
    // JOIN ... USING (column, ...), or NATURAL JOIN: the columns both sides
    // have, named once, equal on the two sides.
    std::vector<std::pair<QString, SourcePos>> usingColumns;
    bool natural = false;
    // Bound:
    // The columns a USING or NATURAL join merges: an unqualified name reads
    // `left`'s value, a RIGHT join's this side's, a FULL join's whichever
    // is not NULL; the join's ON compares the two sides.
    struct MergedColumn {
        QString name;
        TableRef* left = nullptr;
        SqlType type = SqlType::Unknown;
    };
    std::vector<MergedColumn> merged;
    bool isDual = false;
    const CatalogTable* table = nullptr;
    const CommonTable* common = nullptr;  // a query named in WITH
    std::vector<OutputColumn> columns;    // what the source offers
    QString sqlAlias;                     // unique in the statement
    QString referenceName() const {
        return !alias.isEmpty() ? alias : (nameParts.isEmpty() ? QString() : nameParts.last());
    }
};

struct SelectItem {
    ExprPtr expr;  // null for a star
    bool star = false;
    QStringList starQualifier;  // t.* / schema.t.*
    QString alias;
    bool aliasGiven = false;
    QString sourceText;  // the expression as written, for naming an unaliased expression
    SourcePos pos;
    QString outputName;  // bound
};

struct Hierarchy;

// WHERE ROWNUM <= n, < n or = n, taken out of the WHERE: the statement keeps
// the first rows that pass the rest of it.
struct RownumLimit {
    ExprPtr bound;  // null: no limit
    BinaryOp op = BinaryOp::Le;
};

struct SelectCore {
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<std::unique_ptr<TableRef>> from;
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    // GROUP BY ROLLUP, CUBE or GROUPING SETS: the groupings, each the
    // indexes into groupBy of the expressions it groups by; the block's rows
    // are those of every grouping, in which the expressions it does not
    // group by are NULL.
    std::vector<std::vector<size_t>> groupingSets;
    ExprPtr having;
    bool grouped = false;  // bound: GROUP BY or an aggregate in select/having
    // Bound, with grouping sets: the expressions of the select list and
    // HAVING that are GROUP BY expressions, with the indexes they match.
    std::vector<std::pair<const Expr*, std::vector<size_t>>> groupRefs;
    RownumLimit rownum;
    std::unique_ptr<Hierarchy> hierarchy;
};

enum class SetOp { UnionAll, Union, Intersect, Minus };

struct OrderItem {
    ExprPtr expr;
    bool descending = false;
    std::optional<bool> nullsFirst;
    int position = -1;  // bound: ORDER BY n, or a select-list name (0-based)
};

// START WITH ... CONNECT BY [NOCYCLE] ...: the rows of FROM (joined by the
// join conditions of WHERE) form a forest walked depth first; WHERE filters
// the walked rows afterwards.
struct Hierarchy {
    SourcePos pos;       // of CONNECT
    ExprPtr startWith;   // null: every row is a root
    ExprPtr connectBy;   // PRIOR marks the parent row's side; null: every row is every row's child
    RownumLimit rownum;  // CONNECT BY ROWNUM <= n: the walk ends after n rows
    bool noCycle = false;
    std::vector<OrderItem> siblingsOrder;  // ORDER SIBLINGS BY
    ExprPtr joins;                         // the WHERE conjuncts joining two sources, moved here
    // Bound: the PRIORs of CONNECT BY (a row's values under them tell a
    // loop), and what the select list, WHERE and ORDER BY take from the walk
    // itself (PRIOR, CONNECT_BY_ROOT, SYS_CONNECT_BY_PATH, CONNECT_BY_ISLEAF,
    // CONNECT_BY_ISCYCLE).
    std::vector<const UnaryExpr*> priors;
    std::vector<const Expr*> carried;
    bool usesIsLeaf = false;
    bool usesIsCycle = false;
};

struct QueryExpr {
    SourcePos pos;
    std::vector<std::unique_ptr<CommonTable>> with;  // WITH name AS (query), ...
    std::unique_ptr<SelectCore> core;                // a plain query block, or
    SetOp op = SetOp::UnionAll;                      // a set operation of two queries
    std::unique_ptr<QueryExpr> left, right;
    std::vector<OrderItem> orderBy;
    ExprPtr offset;                     // OFFSET n ROWS
    ExprPtr fetchFirst;                 // FETCH FIRST n ROWS ONLY
    bool fetchPercent = false;          // FETCH FIRST n PERCENT ROWS: n percent of the rows, rounded up
    bool fetchWithTies = false;         // ... WITH TIES: and the rows that sort equal to the last one
    RownumLimit rownum;                 // the first rows in the order of ORDER BY: a walk CONNECT BY ROWNUM ends
    std::vector<OutputColumn> columns;  // bound
};

// name [(column, ...)] AS (query) of a WITH clause; the query may name
// itself (a recursive WITH: an anchor UNION ALL the recursive member).
struct CommonTable {
    SourcePos pos;
    QString name;
    QStringList columnNames;  // as written; empty: the query's own names
    std::unique_ptr<QueryExpr> query;
    // Bound:
    std::vector<OutputColumn> columns;
    QString sqlName;  // unique in the statement
};

// ---- Statements -------------------------------------------------------

enum class StatementType { Select, Insert, Update, Delete, Call, Block, SetRole, Null };

struct Statement {
    explicit Statement(StatementType t, SourcePos p) : type(t), pos(p) {}
    virtual ~Statement() = default;
    const StatementType type;
    SourcePos pos;
};

struct SelectStatement : Statement {
    explicit SelectStatement(SourcePos p) : Statement(StatementType::Select, p) {}
    std::unique_ptr<QueryExpr> query;
};

struct InsertStatement : Statement {
    explicit InsertStatement(SourcePos p) : Statement(StatementType::Insert, p) {}
    std::unique_ptr<TableRef> target;
    std::vector<std::pair<QString, SourcePos>> columns;
    std::vector<ExprPtr> values;
    std::unique_ptr<QueryExpr> query;
    // MERGE: the target's rowids before this INSERT are kept aside for the
    // DELETE that follows, which leaves the inserted rows alone.
    bool keepRowidsBefore = false;
};

struct UpdateStatement : Statement {
    explicit UpdateStatement(SourcePos p) : Statement(StatementType::Update, p) {}
    std::unique_ptr<TableRef> target;
    struct Assignment {
        QString column;
        SourcePos pos;
        ExprPtr value;
    };
    std::vector<Assignment> assignments;
    ExprPtr where;
    RownumLimit rownum;
};

struct DeleteStatement : Statement {
    explicit DeleteStatement(SourcePos p) : Statement(StatementType::Delete, p) {}
    std::unique_ptr<TableRef> target;
    ExprPtr where;
    RownumLimit rownum;
    bool onlyRowidsKept = false;  // MERGE: only rows an earlier INSERT kept aside
};

// A procedure call inside an anonymous block.
struct CallStatement : Statement {
    explicit CallStatement(SourcePos p) : Statement(StatementType::Call, p) {}
    QStringList name;
    std::vector<ExprPtr> args;
    const CatalogRoutine* routine = nullptr;
};

struct BlockStatement : Statement {
    explicit BlockStatement(SourcePos p) : Statement(StatementType::Block, p) {}
    std::vector<std::unique_ptr<Statement>> body;
};

struct SetRoleStatement : Statement {
    explicit SetRoleStatement(SourcePos p) : Statement(StatementType::SetRole, p) {}
    QString role;
    QString password;
};

// NULL; inside a block.
struct NullStatement : Statement {
    explicit NullStatement(SourcePos p) : Statement(StatementType::Null, p) {}
};

}  // namespace alvor::oradb::sql
