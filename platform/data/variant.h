// Variant: the value type of the database-access layer. It keeps the
// platform's variant type codes because callers dispatch on them (the IN-clause
// key table picks its column by code), and keeps Null and Empty apart.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <stdexcept>
#include <variant>

#include "datetime.h"

namespace alvor::data {

// The platform's variant type codes, numerically as the platform has them.
enum class VarType : std::uint16_t {
    Empty = 0,
    Null = 1,
    SmallInt = 2,  // 16-bit signed
    Integer = 3,   // 32-bit signed
    Single = 4,
    Double = 5,
    Currency = 6,  // fixed point, four decimals
    Date = 7,
    OleStr = 8,
    Boolean = 11,
    ShortInt = 16,  // 8-bit signed
    Byte = 17,      // 8-bit unsigned
    Word = 18,      // 16-bit unsigned
    LongWord = 19,  // 32-bit unsigned
    Int64 = 20,
    UInt64 = 21,
    Blob = 0x0101,     // bytes read from a blob column (our own code, never sent as a value)
    String = 0x0100,   // 8-bit string
    UString = 0x0102,  // UTF-16 string
};

// Raised when a variant cannot be converted to the asked type. The message
// names both types and the value, e.g.
// "Não foi possível converter o valor 'abc' do tipo String para Double".
class VariantError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Variant {
public:
    Variant();  // Empty
    static Variant null();
    static Variant fromSmallInt(std::int16_t v);
    static Variant fromByte(std::uint8_t v);
    static Variant fromShortInt(std::int8_t v);
    static Variant fromWord(std::uint16_t v);
    static Variant fromLongWord(std::uint32_t v);
    static Variant fromUInt64(std::uint64_t v);
    static Variant fromSingle(float v);
    static Variant fromCurrency(double v);  // rounded to four decimals
    static Variant fromOleStr(const QString& v);
    static Variant fromAnsiString(const QString& v);  // VarType::String
    static Variant fromBlob(const QByteArray& v);
    Variant(std::int32_t v);    // Integer
    Variant(std::int64_t v);    // Int64
    Variant(double v);          // Double
    Variant(bool v);            // Boolean
    Variant(DateTime v);        // Date
    Variant(const QString& v);  // UString
    Variant(const char* v);     // UString

    VarType type() const { return type_; }
    bool isNull() const { return type_ == VarType::Null; }
    bool isEmpty() const { return type_ == VarType::Empty; }
    bool isNullOrEmpty() const { return isNull() || isEmpty(); }
    bool isNumeric() const;      // any integer, float or currency code
    bool isWholeNumber() const;  // any integer code, signed or unsigned
    bool isString() const;       // String, UString or OleStr

    // Conversions. Null and Empty convert to 0, "" or false (as the platform's
    // field getters do); text converts to numbers and dates with the process
    // format settings; anything that cannot convert raises VariantError.
    QString toString() const;
    std::int32_t toInt() const;
    std::int64_t toInt64() const;
    double toDouble() const;
    bool toBool() const;
    DateTime toDateTime() const;
    QByteArray toBytes() const;

    bool operator==(const Variant& other) const;  // same type and value

private:
    VarType type_ = VarType::Empty;
    std::variant<std::monostate, std::int64_t, std::uint64_t, double, bool, QString, QByteArray> value_;
};

const char* varTypeName(VarType t);

}  // namespace alvor::data
