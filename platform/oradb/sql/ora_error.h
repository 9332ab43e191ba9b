// Errors raised by the embedded ERP database, worded as Oracle words them:
// "ORA-00942: table or view does not exist". Every code the database raises
// has its sentence in one table (ora_error.cpp); raise() adds the detail
// and, for a statement being compiled, where it failed:
// "ORA-00904: \"X\".\"Y\": invalid identifier (line 3, column 12)".
#pragma once

#include <QString>
#include <optional>

#include "../../data/errors.h"

namespace alvor::oradb {

// Where in a statement's text something is: 1-based line and column.
struct SourcePos {
    int line = 1;
    int column = 1;
};

// Oracle's error codes, named for what they say.
enum class Ora : int {
    UniqueConstraintViolated = 1,
    ResourceBusy = 54,
    InvalidStatement = 900,
    InvalidDatatype = 902,
    InvalidIdentifier = 904,
    MissingKeyword = 905,
    MissingLeftParenthesis = 906,
    MissingRightParenthesis = 907,
    InvalidCharacter = 911,
    TooManyValues = 913,
    ColumnAmbiguous = 918,
    FromNotFound = 923,
    MissingIntoKeyword = 925,
    MissingValuesKeyword = 926,
    MissingSelectKeyword = 928,
    InconsistentTypes = 932,
    NotProperlyEnded = 933,
    GroupFunctionNotAllowed = 934,
    MissingExpression = 936,
    NotSingleGroup = 937,
    NotEnoughArguments = 938,
    TooManyArguments = 939,
    TableNotFound = 942,
    NameAlreadyUsed = 955,
    NotEnoughValues = 947,
    DatePlusDate = 975,
    PseudoColumnNotAllowed = 976,
    NotGroupBy = 979,
    MissingPassword = 988,
    NotAllVariablesBound = 1008,
    InsufficientPrivileges = 1031,
    SavepointNeverEstablished = 1086,
    CannotInsertNull = 1400,
    CannotUpdateToNull = 1407,
    OuterJoinCycle = 1416,
    SubqueryReturnsManyRows = 1427,
    ArgumentOutOfRange = 1428,
    ConnectByLoop = 1436,
    SubqueryInConnectBy = 1473,
    ValueLargerThanPrecision = 1438,
    OuterJoinTwoTables = 1468,
    DivisorIsZero = 1476,
    InvalidNumberFormatModel = 1481,
    ConcatenationTooLong = 1489,
    EscapeCharacterMissing = 1424,
    EscapeCharacterLength = 1425,
    OuterJoinInOr = 1719,
    IllegalArgument = 1760,
    InvalidNumber = 1722,
    ZeroLengthIdentifier = 1741,
    CommentNotTerminated = 1742,
    UnterminatedString = 1756,
    OrderByItemOutOfRange = 1785,
    ConnectByRequired = 1788,
    SetNeedsSubquery = 1767,
    QueryBlockColumnsMismatch = 1789,
    SetOperandTypeMismatch = 1790,
    FormatCodeNotForInput = 1820,
    DateFormatNotRecognized = 1821,
    DatePictureEndsEarly = 1830,
    YearOutOfRange = 1841,
    InvalidMonth = 1843,
    InvalidDayOfWeek = 1846,
    InvalidDayOfMonth = 1847,
    DayOfYearOutOfRange = 1848,
    HourOutOf12 = 1849,
    HourOutOf24 = 1850,
    MinutesOutOfRange = 1851,
    SecondsOutOfRange = 1852,
    SecondsOfDayOutOfRange = 1853,
    JulianDateOutOfRange = 1854,
    MeridianRequired = 1855,
    EraRequired = 1856,
    NonNumericCharacter = 1858,
    LiteralDoesNotMatchFormat = 1861,
    BadPrecision = 1899,
    RoleDoesNotExist = 1919,
    SequenceDoesNotExist = 2289,
    InvalidRolePassword = 1979,
    NotConnected = 3114,
    SequenceIncrementZero = 4002,
    SequenceMinNotBelowMax = 4004,
    SequenceStartBelowMin = 4006,
    SequenceStartAboveMax = 4008,
    ObjectDoesNotExist = 4043,
    PlSqlCompilation = 6550,
    SequenceCurrvalUndefined = 8002,
    SequenceExhausted = 8004,
    RegexTooComplex = 12723,
    RegexUnmatchedParentheses = 12725,
    ValueTooLargeForColumn = 12899,
    RegexUnmatchedBracket = 12726,
    RegexInvalidBackReference = 12727,
    RegexInvalidRange = 12728,
    RegexInvalidCharacterClass = 12729,
    DataValueOutOfRange = 25137,
    UsingColumnQualified = 25154,
    NaturalColumnQualified = 25155,
    OldStyleOuterJoinWithAnsi = 25156,
    TrimSetNotOneCharacter = 30001,
    ConnectByPathNotAllowed = 30002,
    ConnectByPathSeparatorInValue = 30004,
    ConnectByRootNotAllowed = 30007,
    ConnectByOutOfMemory = 30009,
    InvalidExtractField = 30076,
    MissingWindowSpecification = 30484,
    MissingWindowOrderBy = 30485,
    WindowOrderByNotAllowed = 30487,
    InvalidWindowFrame = 30486,
    UnstableSourceRows = 30926,
    SiblingsOrderNotAllowed = 30929,
    NocycleRequired = 30930,
    WithColumnCountMismatch = 32038,
    RecursiveWithNeedsColumns = 32039,
    OnClauseColumnUpdated = 38104,
};

// "ORA-01400: cannot insert NULL into (\"A\".\"B\".\"C\")": the code's
// sentence with the detail in its place (or after a colon).
QString oraMessage(Ora code, const QString& detail = {});

// An Oracle error: its code, its sentence and, when the statement's text
// tells, where it failed; the message is the sentence followed by the place
// (" (line 3, column 12)").
class OraError : public alvor::data::DataError {
public:
    OraError(Ora code, std::optional<SourcePos> pos = std::nullopt, const QString& detail = {});
    // An error a runtime function already worded ("ORA-01476: divisor is
    // equal to zero (line 2, column 6)"), as SQLite hands it back, with its
    // place taken back out of the text; nothing when the text is not an
    // Oracle error.
    static std::optional<OraError> fromMessage(const QString& message);
    int code() const { return code_; }
    std::optional<SourcePos> position() const { return position_; }
    // The same error at `pos`: a runtime function's, at its call.
    OraError at(SourcePos pos) const { return OraError(code_, sentence_, pos); }

private:
    OraError(int code, const QString& sentence, std::optional<SourcePos> pos);
    int code_;
    QString sentence_;  // "ORA-nnnnn: text"
    std::optional<SourcePos> position_;
};

// The one way the embedded database fails with an Oracle error.
[[noreturn]] void raise(Ora code, std::optional<SourcePos> pos = std::nullopt, const QString& detail = {});

// The code of the first "ORA-nnnnn" in a text, with where it starts and ends.
struct OraCodeMatch {
    int code = 0;
    qsizetype start = -1;
    qsizetype length = 0;
};
std::optional<OraCodeMatch> findOraCode(const QString& text);

}  // namespace alvor::oradb
