// Oracle's sentence for every code the embedded database raises (see ora_error.h).
#include "ora_error.h"

#include <QRegularExpression>

namespace alvor::oradb {
namespace {

// One row of the table: the code, its sentence without detail, and an optional pattern used when a
// detail is given. Rows with a null pattern append the detail after a colon instead.
struct Sentence {
    Ora code;
    const char* plain;       // without detail
    const char* withDetail;  // "%1" is the detail; null: "plain: detail"
};

// clang-format off
constexpr Sentence kSentences[] = {
    {Ora::UniqueConstraintViolated, "unique constraint violated", "unique constraint (%1) violated"},
    {Ora::ResourceBusy, "resource busy and acquire with NOWAIT specified or timeout expired", nullptr},
    {Ora::InvalidStatement, "invalid SQL statement", nullptr},
    {Ora::InvalidDatatype, "invalid datatype", nullptr},
    {Ora::InvalidIdentifier, "invalid identifier", "%1: invalid identifier"},
    {Ora::MissingKeyword, "missing keyword", nullptr},
    {Ora::MissingLeftParenthesis, "missing left parenthesis", nullptr},
    {Ora::MissingRightParenthesis, "missing right parenthesis", nullptr},
    {Ora::InvalidCharacter, "invalid character", nullptr},
    {Ora::TooManyValues, "too many values", nullptr},
    {Ora::ColumnAmbiguous, "column ambiguously defined", nullptr},
    {Ora::FromNotFound, "FROM keyword not found where expected", nullptr},
    {Ora::MissingIntoKeyword, "missing INTO keyword", nullptr},
    {Ora::MissingValuesKeyword, "missing VALUES keyword", nullptr},
    {Ora::MissingSelectKeyword, "missing SELECT keyword", nullptr},
    {Ora::InconsistentTypes, "inconsistent datatypes", "inconsistent datatypes: %1"},
    {Ora::NotProperlyEnded, "SQL command not properly ended", nullptr},
    {Ora::GroupFunctionNotAllowed, "group function is not allowed here", nullptr},
    {Ora::MissingExpression, "missing expression", nullptr},
    {Ora::NotSingleGroup, "not a single-group group function", nullptr},
    {Ora::NotEnoughArguments, "not enough arguments for function", nullptr},
    {Ora::TooManyArguments, "too many arguments for function", nullptr},
    {Ora::TableNotFound, "table or view does not exist", nullptr},
    {Ora::NameAlreadyUsed, "name is already used by an existing object", nullptr},
    {Ora::NotEnoughValues, "not enough values", nullptr},
    {Ora::DatePlusDate, "date + date not allowed", nullptr},
    {Ora::PseudoColumnNotAllowed, "Specified pseudocolumn or operator not allowed here.", nullptr},
    {Ora::NotGroupBy, "not a GROUP BY expression", nullptr},
    {Ora::MissingPassword, "missing or invalid password(s)", nullptr},
    {Ora::NotAllVariablesBound, "not all variables bound", nullptr},
    {Ora::InsufficientPrivileges, "insufficient privileges", nullptr},
    {Ora::SavepointNeverEstablished, "savepoint never established in this session or is invalid", "savepoint '%1' never established in this session or is invalid"},
    {Ora::CannotInsertNull, "cannot insert NULL", "cannot insert NULL into %1"},
    {Ora::CannotUpdateToNull, "cannot update to NULL", "cannot update %1 to NULL"},
    {Ora::OuterJoinCycle, "two tables cannot be outer-joined to each other", nullptr},
    {Ora::SubqueryReturnsManyRows, "single-row subquery returns more than one row", nullptr},
    {Ora::ArgumentOutOfRange, "argument is out of range", "argument '%1' is out of range"},
    {Ora::ConnectByLoop, "CONNECT BY loop in user data", nullptr},
    {Ora::SubqueryInConnectBy, "cannot have subqueries in CONNECT BY clause", nullptr},
    {Ora::ValueLargerThanPrecision, "value larger than specified precision allowed for this column", nullptr},
    {Ora::OuterJoinTwoTables, "a predicate may reference only one outer-joined table", nullptr},
    {Ora::DivisorIsZero, "divisor is equal to zero", nullptr},
    {Ora::InvalidNumberFormatModel, "invalid number format model", nullptr},
    {Ora::ConcatenationTooLong, "result of string concatenation is too long", nullptr},
    {Ora::EscapeCharacterMissing, "missing or illegal character following the escape character", nullptr},
    {Ora::EscapeCharacterLength, "escape character must be character string of length 1", nullptr},
    {Ora::OuterJoinInOr, "outer join operator (+) not allowed in operand of OR or IN", nullptr},
    {Ora::IllegalArgument, "illegal argument for function", nullptr},
    {Ora::InvalidNumber, "invalid number", nullptr},
    {Ora::ZeroLengthIdentifier, "illegal zero-length identifier", nullptr},
    {Ora::CommentNotTerminated, "comment not terminated properly", nullptr},
    {Ora::UnterminatedString, "quoted string not properly terminated", nullptr},
    {Ora::OrderByItemOutOfRange, "ORDER BY item must be the number of a SELECT-list expression", nullptr},
    {Ora::ConnectByRequired, "CONNECT BY clause required in this query block", nullptr},
    {Ora::SetNeedsSubquery, "UPDATE ... SET expression must be a subquery", nullptr},
    {Ora::QueryBlockColumnsMismatch, "query block has incorrect number of result columns", nullptr},
    {Ora::SetOperandTypeMismatch, "expression must have same datatype as corresponding expression", nullptr},
    {Ora::FormatCodeNotForInput, "format code cannot appear in date input format", nullptr},
    {Ora::DateFormatNotRecognized, "date format not recognized", nullptr},
    {Ora::DatePictureEndsEarly, "date format picture ends before converting entire input string", nullptr},
    {Ora::YearOutOfRange, "(full) year must be between -4713 and +9999, and not be 0", nullptr},
    {Ora::InvalidMonth, "not a valid month", nullptr},
    {Ora::InvalidDayOfWeek, "not a valid day of the week", nullptr},
    {Ora::InvalidDayOfMonth, "day of month must be between 1 and last day of month", nullptr},
    {Ora::DayOfYearOutOfRange, "day of year must be between 1 and 365 (366 for leap year)", nullptr},
    {Ora::HourOutOf12, "hour must be between 1 and 12", nullptr},
    {Ora::HourOutOf24, "hour must be between 0 and 23", nullptr},
    {Ora::MinutesOutOfRange, "minutes must be between 0 and 59", nullptr},
    {Ora::SecondsOutOfRange, "seconds must be between 0 and 59", nullptr},
    {Ora::SecondsOfDayOutOfRange, "seconds in day must be between 0 and 86399", nullptr},
    {Ora::JulianDateOutOfRange, "julian date must be between 1 and 5373484", nullptr},
    {Ora::EraRequired, "BC/B.C. or AD/A.D. required", nullptr},
    {Ora::MeridianRequired, "AM/A.M. or PM/P.M. required", nullptr},
    {Ora::NonNumericCharacter, "a non-numeric character was found where a numeric was expected", nullptr},
    {Ora::LiteralDoesNotMatchFormat, "literal does not match format string", nullptr},
    {Ora::BadPrecision, "bad precision specifier", nullptr},
    {Ora::RoleDoesNotExist, "role does not exist", "role '%1' does not exist"},
    {Ora::SequenceDoesNotExist, "sequence does not exist", nullptr},
    {Ora::InvalidRolePassword, "invalid password for role", nullptr},
    {Ora::NotConnected, "not connected to ORACLE", nullptr},
    {Ora::ObjectDoesNotExist, "object does not exist", "object %1 does not exist"},
    {Ora::SequenceIncrementZero, "INCREMENT must be a non-zero integer", nullptr},
    {Ora::SequenceMinNotBelowMax, "MINVALUE must be less than MAXVALUE", nullptr},
    {Ora::SequenceStartBelowMin, "START WITH cannot be less than MINVALUE", nullptr},
    {Ora::SequenceStartAboveMax, "START WITH cannot be more than MAXVALUE", nullptr},
    // The PL/SQL compiler's own message (PLS-nnnnn) is the detail.
    {Ora::PlSqlCompilation, "PL/SQL compilation error", "%1"},
    {Ora::SequenceCurrvalUndefined, "sequence CURRVAL is not yet defined in this session", "sequence %1.CURRVAL is not yet defined in this session"},
    {Ora::SequenceExhausted, "sequence NEXTVAL exceeds MAXVALUE and cannot be instantiated", "sequence %1"},
    {Ora::RegexTooComplex, "regular expression too complex", nullptr},
    {Ora::RegexUnmatchedParentheses, "unmatched parentheses in regular expression", nullptr},
    {Ora::RegexUnmatchedBracket, "unmatched bracket in regular expression", nullptr},
    {Ora::RegexInvalidBackReference, "invalid back reference in regular expression", nullptr},
    {Ora::RegexInvalidRange, "invalid range in regular expression", nullptr},
    {Ora::RegexInvalidCharacterClass, "invalid character class in regular expression", nullptr},
    {Ora::ValueTooLargeForColumn, "value too large for column", "value too large for column %1"},
    {Ora::DataValueOutOfRange, "Data value out of range", nullptr},
    {Ora::UsingColumnQualified, "column part of USING clause cannot have qualifier", nullptr},
    {Ora::NaturalColumnQualified, "column used in NATURAL join cannot have qualifier", nullptr},
    {Ora::OldStyleOuterJoinWithAnsi, "old style outer join (+) cannot be used with ANSI joins", nullptr},
    {Ora::TrimSetNotOneCharacter, "trim set should have only one character", nullptr},
    {Ora::ConnectByPathNotAllowed, "SYS_CONNECT_BY_PATH function is not allowed here", nullptr},
    {Ora::ConnectByPathSeparatorInValue,
     "when using SYS_CONNECT_BY_PATH function, cannot have separator as part of column value", nullptr},
    {Ora::ConnectByRootNotAllowed, "CONNECT BY ROOT operator is not supported in the START WITH or in the CONNECT BY condition", nullptr},
    {Ora::ConnectByOutOfMemory, "Not enough memory for CONNECT BY operation", nullptr},
    {Ora::InvalidExtractField, "invalid extract field for extract source", nullptr},
    {Ora::MissingWindowSpecification, "missing window specification for this function", nullptr},
    {Ora::WindowOrderByNotAllowed, "ORDER BY not allowed here", nullptr},
    {Ora::MissingWindowOrderBy, "missing ORDER BY expression in the window specification", nullptr},
    {Ora::InvalidWindowFrame, "invalid window aggregation group in the window specification", nullptr},
    {Ora::UnstableSourceRows, "unable to get a stable set of rows in the source tables", nullptr},
    {Ora::SiblingsOrderNotAllowed, "ORDER SIBLINGS BY clause not allowed here", nullptr},
    {Ora::NocycleRequired, "NOCYCLE keyword is required with CONNECT_BY_ISCYCLE pseudocolumn", nullptr},
    {Ora::WithColumnCountMismatch, "number of WITH clause column names does not match number of elements in select list", nullptr},
    {Ora::RecursiveWithNeedsColumns, "recursive WITH clause must have column alias list", nullptr},
    {Ora::OnClauseColumnUpdated, "Columns referenced in the ON Clause cannot be updated", "Columns referenced in the ON Clause cannot be updated: %1"},
};
// clang-format on

const Sentence& sentenceOf(Ora code) {
    // Scans the table linearly and returns the first row with the code. The rows need not follow
    // the order or the numbers of the enum.
    for (const Sentence& s : kSentences)
        if (s.code == code) return s;
    Q_UNREACHABLE();  // every enumerator has its row
}

QString withPlace(QString message, std::optional<SourcePos> pos) {
    if (pos) message += QString(" (line %1, column %2)").arg(pos->line).arg(pos->column);
    return message;
}

// The place withPlace() wrote at the end of a message.
const QRegularExpression& placeAtEnd() {
    // Built once, on the first call. The "$" anchor means only a place at the very end of a
    // message matches, so text in the same form earlier in a detail is left alone. The two groups
    // capture the line and the column.
    static const QRegularExpression place(" \\(line (\\d+), column (\\d+)\\)$");
    return place;
}

}  // namespace

// Three cases. With no detail, the plain sentence is used. With a pattern, the detail is put in
// place of %1: InvalidIdentifier with "X" gives "X: invalid identifier". Without a pattern, the
// detail follows a colon: MissingKeyword with "FROM" gives "missing keyword: FROM".
QString oraMessage(Ora code, const QString& detail) {
    const Sentence& s = sentenceOf(code);
    QString text;
    if (detail.isEmpty()) text = QString::fromUtf8(s.plain);
    else if (s.withDetail) text = QString::fromUtf8(s.withDetail).arg(detail);
    else text = QString::fromUtf8(s.plain) + ": " + detail;
    // Pads the code to five digits with zeros, so 942 becomes "ORA-00942" and 30926 stays
    // "ORA-30926". The first arg() fills %1, which leaves %2 for the text.
    return QString("ORA-%1: %2").arg(int(code), 5, 10, QChar('0')).arg(text);
}

// Converts the enum to its number and words the message, then hands both to the private
// constructor, which adds the place.
OraError::OraError(Ora code, std::optional<SourcePos> pos, const QString& detail) :
    OraError(int(code), oraMessage(code, detail), pos) {}

// The base error gets the message with the place appended, but sentence_ keeps it without one.
// That lets at() attach a new place without doubling the old one.
OraError::OraError(int code, const QString& sentence, std::optional<SourcePos> pos) :
    alvor::data::DataError(withPlace(sentence, pos)), code_(code), sentence_(sentence), position_(pos) {}

// Reverses the constructor: recovers the code, the sentence and the place from a message built by
// withPlace().
std::optional<OraError> OraError::fromMessage(const QString& message) {
    const auto found = findOraCode(message);
    // The code must open the message. A message in which "ORA-nnnnn" appears only later yields
    // nothing.
    if (!found || found->start != 0) return std::nullopt;
    const QRegularExpressionMatch place = placeAtEnd().match(message);
    // With no place at the end, the whole message becomes the sentence, and the error has no
    // position.
    if (!place.hasMatch()) return OraError(found->code, message, std::nullopt);
    return OraError(found->code, message.left(place.capturedStart()),
                    SourcePos{place.captured(1).toInt(), place.captured(2).toInt()});
}

// Throws every time, which is why the header marks it noreturn. Callers can therefore place code
// after a raise() that is meant only for the cases that do not raise.
void raise(Ora code, std::optional<SourcePos> pos, const QString& detail) { throw OraError(code, pos, detail); }

std::optional<OraCodeMatch> findOraCode(const QString& text) {
    // Matches the first "ORA-" followed by five digits. It also takes an optional colon and one
    // optional whitespace character, so the returned length covers the whole "ORA-00942: " prefix
    // and a caller can cut it off.
    static const QRegularExpression oraCode("ORA-(\\d{5}):?\\s?");
    const QRegularExpressionMatch match = oraCode.match(text);
    if (!match.hasMatch()) return std::nullopt;
    // toInt() drops the leading zeros, so "00942" gives 942, the value of Ora::TableNotFound.
    return OraCodeMatch{match.captured(1).toInt(), match.capturedStart(), match.capturedLength()};
}

}  // namespace alvor::oradb
