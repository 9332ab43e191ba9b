// Where a statement failed, and the OraError that says so: every error the
// translator raises names the line and column of the offending text.
#pragma once

#include <QString>

#include "../ora_error.h"

namespace alvor::oradb::sql {

struct SourcePos {
    int line = 1;
    int column = 1;
};

// Oracle error codes the translator raises, each with Oracle's sentence.
namespace ora {
inline constexpr int InvalidStatement = 900;          // invalid SQL statement
inline constexpr int MissingKeyword = 905;            // missing keyword
inline constexpr int MissingLeftParenthesis = 906;    // missing left parenthesis
inline constexpr int MissingRightParenthesis = 907;   // missing right parenthesis
inline constexpr int InvalidCharacter = 911;          // invalid character
inline constexpr int TooManyValues = 913;             // too many values
inline constexpr int ColumnAmbiguous = 918;           // column ambiguously defined
inline constexpr int FromNotFound = 923;              // FROM keyword not found where expected
inline constexpr int InconsistentTypes = 932;         // inconsistent datatypes
inline constexpr int NotProperlyEnded = 933;          // SQL command not properly ended
inline constexpr int GroupFunctionNotAllowed = 934;   // group function is not allowed here
inline constexpr int MissingExpression = 936;         // missing expression
inline constexpr int NotSingleGroup = 937;            // not a single-group group function
inline constexpr int NotEnoughArguments = 938;        // not enough arguments for function
inline constexpr int TooManyArguments = 939;          // too many arguments for function
inline constexpr int InsufficientPrivileges = 1031;    // insufficient privileges
inline constexpr int NotEnoughValues = 947;           // not enough values
inline constexpr int DatePlusDate = 975;              // date + date not allowed
inline constexpr int OrderByItemOutOfRange = 1785;    // ORDER BY item must be the number of a SELECT-list expression
inline constexpr int TableNotFound = 942;             // table or view does not exist
inline constexpr int NotGroupBy = 979;                // not a GROUP BY expression
inline constexpr int InvalidIdentifier = 904;         // "X": invalid identifier
inline constexpr int QueryBlockColumnsMismatch = 1789; // query block has incorrect number of result columns
inline constexpr int UnterminatedString = 1756;       // quoted string not properly terminated
inline constexpr int CommentNotTerminated = 1742;     // comment not terminated properly
inline constexpr int ZeroLengthIdentifier = 1741;     // illegal zero-length identifier
inline constexpr int OuterJoinTwoTables = 1468;       // a predicate may reference only one outer-joined table
inline constexpr int OuterJoinCycle = 1416;           // two tables cannot be outer-joined to each other
inline constexpr int OuterJoinInOr = 1719;            // outer join operator (+) not allowed in operand of OR or IN
inline constexpr int OuterJoinWithAnsi = 25156;       // old style outer join (+) cannot be used with ANSI joins
inline constexpr int PlSqlError = 6550;               // PL/SQL: compilation error
inline constexpr int InvalidDatatype = 902;           // invalid datatype
inline constexpr int NotValidMonth = 1843;            // not a valid month
inline constexpr int DayOfMonthOutOfRange = 1847;     // day of month must be between 1 and last day of month
inline constexpr int HourOutOfRange = 1850;           // hour must be between 0 and 23
inline constexpr int MinuteOutOfRange = 1851;         // minutes must be between 0 and 59
inline constexpr int SecondOutOfRange = 1852;         // seconds must be between 0 and 59
inline constexpr int LiteralDoesNotMatchFormat = 1861; // literal does not match format string
inline constexpr int InvalidExtractField = 30076;     // invalid extract field for extract source
inline constexpr int MissingWindowSpecification = 30484; // missing window specification for this function
inline constexpr int MissingWindowOrderBy = 30485;    // missing ORDER BY expression in the window specification
inline constexpr int InvalidWindowFrame = 30486;      // invalid window aggregation group in the window specification
}  // namespace ora

[[noreturn]] inline void raise(int code, const QString& text, SourcePos pos)
{
    throw OraError(code, QString("%1 (line %2, column %3)").arg(text).arg(pos.line).arg(pos.column));
}

}  // namespace alvor::oradb::sql
