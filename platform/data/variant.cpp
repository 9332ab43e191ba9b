// Variant: storage by kind (signed, unsigned, floating, boolean, text,
// bytes) under the platform's type code, and the conversions callers use.
#include "platform/data/variant.h"

#include <cmath>
#include <limits>

#include "platform/data/decimal_digits.h"
#include "platform/data/format_settings.h"

namespace alvor::data {

namespace {

bool isSignedCode(VarType t) {
    return t == VarType::SmallInt || t == VarType::Integer || t == VarType::ShortInt || t == VarType::Int64;
}
bool isUnsignedCode(VarType t) {
    return t == VarType::Byte || t == VarType::Word || t == VarType::LongWord || t == VarType::UInt64;
}
bool isFloatCode(VarType t) { return t == VarType::Single || t == VarType::Double || t == VarType::Currency; }

}  // namespace

Variant::Variant() = default;

Variant Variant::null() {
    Variant v;
    v.type_ = VarType::Null;
    return v;
}

#define ALVOR_VARIANT_FACTORY(NAME, CTYPE, CODE, STORED) \
    Variant Variant::NAME(CTYPE value) {                 \
        Variant v;                                       \
        v.type_ = VarType::CODE;                         \
        v.value_ = static_cast<STORED>(value);           \
        return v;                                        \
    }

ALVOR_VARIANT_FACTORY(fromSmallInt, std::int16_t, SmallInt, std::int64_t)
ALVOR_VARIANT_FACTORY(fromShortInt, std::int8_t, ShortInt, std::int64_t)
ALVOR_VARIANT_FACTORY(fromByte, std::uint8_t, Byte, std::uint64_t)
ALVOR_VARIANT_FACTORY(fromWord, std::uint16_t, Word, std::uint64_t)
ALVOR_VARIANT_FACTORY(fromLongWord, std::uint32_t, LongWord, std::uint64_t)
ALVOR_VARIANT_FACTORY(fromUInt64, std::uint64_t, UInt64, std::uint64_t)
ALVOR_VARIANT_FACTORY(fromSingle, float, Single, double)
#undef ALVOR_VARIANT_FACTORY

Variant Variant::fromCurrency(double value) {
    // Fixed point with four decimals, rounded half away from zero on the
    // decimal figure: 1.00005 (1.0000499999... in binary) gives 1.0001.
    Variant v;
    v.type_ = VarType::Currency;
    v.value_ = std::isfinite(value) ? roundedToPlaces(decimalDigits(value), 4).toDouble() : value;
    return v;
}

Variant Variant::fromOleStr(const QString& value) {
    Variant v(value);
    v.type_ = VarType::OleStr;
    return v;
}

Variant Variant::fromAnsiString(const QString& value) {
    Variant v(value);
    v.type_ = VarType::String;
    return v;
}

Variant Variant::fromBlob(const QByteArray& value) {
    Variant v;
    v.type_ = VarType::Blob;
    v.value_ = value;
    return v;
}

Variant::Variant(std::int32_t v) : type_(VarType::Integer), value_(std::int64_t{v}) {}
Variant::Variant(std::int64_t v) : type_(VarType::Int64), value_(v) {}
Variant::Variant(double v) : type_(VarType::Double), value_(v) {}
Variant::Variant(bool v) : type_(VarType::Boolean), value_(v) {}
Variant::Variant(DateTime v) : type_(VarType::Date), value_(v.days) {}
Variant::Variant(const QString& v) : type_(VarType::UString), value_(v) {}
Variant::Variant(const char* v) : type_(VarType::UString), value_(QString::fromUtf8(v)) {}

bool Variant::isNumeric() const { return isSignedCode(type_) || isUnsignedCode(type_) || isFloatCode(type_); }

bool Variant::isWholeNumber() const { return isSignedCode(type_) || isUnsignedCode(type_); }

bool Variant::isString() const {
    return type_ == VarType::String || type_ == VarType::UString || type_ == VarType::OleStr;
}

namespace {

[[noreturn]] void conversionFailed(const Variant& v, const char* target) {
    QString shown;
    if (v.type() == VarType::Blob) {
        shown = QStringLiteral("<%1 bytes>").arg(v.toBytes().size());
    } else {
        shown = v.toString();
    }
    throw VariantError(QStringLiteral("Não foi possível converter o valor '%1' do tipo %2 para %3")
                           .arg(shown, QString::fromLatin1(varTypeName(v.type())), QString::fromLatin1(target))
                           .toStdString());
}

[[noreturn]] void outOfRange(const Variant& v, const char* target) {
    throw VariantError(QStringLiteral("O valor '%1' do tipo %2 está fora do intervalo do tipo %3")
                           .arg(v.toString(), QString::fromLatin1(varTypeName(v.type())), QString::fromLatin1(target))
                           .toStdString());
}

}  // namespace

QString Variant::toString() const {
    switch (type_) {
    case VarType::Empty:
    case VarType::Null: return {};
    case VarType::Boolean: return std::get<bool>(value_) ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Date: return dateTimeToStr(DateTime(std::get<double>(value_)));
    case VarType::Blob: return QString::fromUtf8(std::get<QByteArray>(value_));
    default: break;
    }
    if (isSignedCode(type_)) return QString::number(std::get<std::int64_t>(value_));
    if (isUnsignedCode(type_)) return QString::number(std::get<std::uint64_t>(value_));
    if (isFloatCode(type_)) return floatToStr(std::get<double>(value_));
    return std::get<QString>(value_);
}

std::int64_t Variant::toInt64() const {
    if (isNullOrEmpty()) return 0;
    if (isSignedCode(type_)) return std::get<std::int64_t>(value_);
    if (isUnsignedCode(type_)) {
        const std::uint64_t u = std::get<std::uint64_t>(value_);
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) outOfRange(*this, "Int64");
        return static_cast<std::int64_t>(u);
    }
    if (type_ == VarType::Boolean) return std::get<bool>(value_) ? 1 : 0;
    double d = 0;
    if (isFloatCode(type_) || type_ == VarType::Date) {
        d = std::get<double>(value_);
    } else if (isString()) {
        bool ok = false;
        const qlonglong n = std::get<QString>(value_).trimmed().toLongLong(&ok);
        if (ok) return n;
        const auto parsed = strToFloat(std::get<QString>(value_));
        if (!parsed) conversionFailed(*this, "Int64");
        d = *parsed;
    } else {
        conversionFailed(*this, "Int64");
    }
    // Floating values round to the nearest integer, ties to even, as the
    // platform's variant conversion does.
    const double rounded = std::nearbyint(d);
    if (!(rounded >= -9.2233720368547758e18 && rounded < 9.2233720368547758e18)) outOfRange(*this, "Int64");
    return static_cast<std::int64_t>(rounded);
}

std::int32_t Variant::toInt() const {
    const std::int64_t n = toInt64();
    if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
        outOfRange(*this, "Integer");
    return static_cast<std::int32_t>(n);
}

double Variant::toDouble() const {
    if (isNullOrEmpty()) return 0.0;
    if (isFloatCode(type_) || type_ == VarType::Date) return std::get<double>(value_);
    if (isSignedCode(type_)) return static_cast<double>(std::get<std::int64_t>(value_));
    if (isUnsignedCode(type_)) return static_cast<double>(std::get<std::uint64_t>(value_));
    if (type_ == VarType::Boolean) return std::get<bool>(value_) ? 1.0 : 0.0;
    if (isString()) {
        if (const auto parsed = strToFloat(std::get<QString>(value_))) return *parsed;
    }
    conversionFailed(*this, "Double");
}

bool Variant::toBool() const {
    if (isNullOrEmpty()) return false;
    if (type_ == VarType::Boolean) return std::get<bool>(value_);
    if (isNumeric()) return toDouble() != 0.0;
    if (isString()) {
        const QString text = std::get<QString>(value_).trimmed();
        if (text.compare("true", Qt::CaseInsensitive) == 0) return true;
        if (text.compare("false", Qt::CaseInsensitive) == 0) return false;
        if (const auto parsed = strToFloat(text)) return *parsed != 0.0;
    }
    conversionFailed(*this, "Boolean");
}

DateTime Variant::toDateTime() const {
    if (isNullOrEmpty()) return DateTime();
    if (type_ == VarType::Date || isFloatCode(type_)) return DateTime(std::get<double>(value_));
    if (isSignedCode(type_) || isUnsignedCode(type_)) return DateTime(toDouble());
    if (isString()) {
        if (const auto parsed = strToDate(std::get<QString>(value_))) return *parsed;
    }
    conversionFailed(*this, "Date");
}

QByteArray Variant::toBytes() const {
    if (isNullOrEmpty()) return {};
    if (type_ == VarType::Blob) return std::get<QByteArray>(value_);
    if (isString()) return std::get<QString>(value_).toUtf8();
    conversionFailed(*this, "Blob");
}

bool Variant::operator==(const Variant& other) const { return type_ == other.type_ && value_ == other.value_; }

const char* varTypeName(VarType t) {
    switch (t) {
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    case VarType::SmallInt: return "SmallInt";
    case VarType::Integer: return "Integer";
    case VarType::Single: return "Single";
    case VarType::Double: return "Double";
    case VarType::Currency: return "Currency";
    case VarType::Date: return "Date";
    case VarType::OleStr: return "OleStr";
    case VarType::Boolean: return "Boolean";
    case VarType::ShortInt: return "ShortInt";
    case VarType::Byte: return "Byte";
    case VarType::Word: return "Word";
    case VarType::LongWord: return "LongWord";
    case VarType::Int64: return "Int64";
    case VarType::UInt64: return "UInt64";
    case VarType::Blob: return "Blob";
    case VarType::String: return "String";
    case VarType::UString: return "UString";
    }
    return "Unknown";
}

}  // namespace alvor::data
