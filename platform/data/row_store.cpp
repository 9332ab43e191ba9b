// RowStore (see row_store.h): the byte layout of a stored value and its
// decoding. Every value starts with a tag byte saying how it is written;
// numbers are variable-length (zigzag for signed), amounts with at most two
// decimals are kept as whole cents, whole-day dates as a day count, texts as
// a reference into the column's dictionary or inline (Latin-1 when every
// character fits, UTF-16 otherwise); other doubles and dates either as a
// reference into the column's numbers or as their 8 bytes. Rare type codes fall back to a generic
// form that carries the code itself.
#include "platform/data/row_store.h"

#include <cmath>
#include <cstring>

namespace alvor::data {

namespace {

enum Tag : std::uint8_t {
    Empty,
    Null,
    False,
    True,
    Int32,        // zigzag varint, VarType::Integer
    Int64,        // zigzag varint, VarType::Int64
    Double,       // 8 bytes, VarType::Double
    DoubleCents,  // zigzag varint of value * 100, VarType::Double
    DateDays,     // zigzag varint of whole days, VarType::Date
    Date,         // 8 bytes, VarType::Date
    TextRef,      // varint index into the column's dictionary, VarType::UString
    TextLatin1,   // varint length + Latin-1 bytes, VarType::UString
    TextUtf16,    // varint length in code units + UTF-16, VarType::UString
    Other,        // 2-byte VarType + payload by kind (see encodeOther)
    DoubleRef,    // varint index into the column's numbers, VarType::Double
    DateRef,      // varint index into the column's numbers, VarType::Date
};

constexpr std::size_t kChunkBytes = 256 * 1024;
constexpr std::size_t kDictionaryTrial = 1024;  // texts collected before judging a column

bool isSignedCode(VarType t) {
    return t == VarType::SmallInt || t == VarType::Integer || t == VarType::ShortInt || t == VarType::Int64;
}
bool isUnsignedCode(VarType t) {
    return t == VarType::Byte || t == VarType::Word || t == VarType::LongWord || t == VarType::UInt64;
}

// ---- writing ----

void putByte(std::vector<std::uint8_t>& out, std::uint8_t b) { out.push_back(b); }

void putVarint(std::vector<std::uint8_t>& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
}

void putZigzag(std::vector<std::uint8_t>& out, std::int64_t v) {
    putVarint(out, (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
}

void putRaw(std::vector<std::uint8_t>& out, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

void putDouble(std::vector<std::uint8_t>& out, double d) { putRaw(out, &d, sizeof d); }

bool fitsLatin1(const QString& text) {
    for (QChar c : text)
        if (c.unicode() > 0xff) return false;
    return true;
}

void putInlineText(std::vector<std::uint8_t>& out, const QString& text, bool latin1) {
    putVarint(out, static_cast<std::uint64_t>(text.size()));
    if (latin1) {
        const QByteArray bytes = text.toLatin1();
        putRaw(out, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    } else {
        putRaw(out, text.utf16(), static_cast<std::size_t>(text.size()) * sizeof(char16_t));
    }
}

// Whole cents, when value == cents / 100.0 exactly (so decoding gives the
// same double back).
bool asCents(double d, std::int64_t& cents) {
    if (!std::isfinite(d) || std::fabs(d) >= 1e13 || (d == 0 && std::signbit(d))) return false;
    cents = std::llround(d * 100.0);
    return static_cast<double>(cents) / 100.0 == d;
}

void encodeOther(std::vector<std::uint8_t>& out, const Variant& v) {
    putByte(out, Other);
    const auto code = static_cast<std::uint16_t>(v.type());
    putRaw(out, &code, sizeof code);
    const VarType t = v.type();
    if (isSignedCode(t)) {
        putZigzag(out, v.toInt64());
    } else if (t == VarType::UInt64) {
        putVarint(out, v.toString().toULongLong());
    } else if (isUnsignedCode(t)) {
        putVarint(out, static_cast<std::uint64_t>(v.toInt64()));
    } else if (t == VarType::Blob) {
        const QByteArray bytes = v.toBytes();
        putVarint(out, static_cast<std::uint64_t>(bytes.size()));
        putRaw(out, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    } else if (v.isString()) {
        const QString text = v.toString();
        const bool latin1 = fitsLatin1(text);
        putByte(out, latin1 ? 1 : 0);
        putInlineText(out, text, latin1);
    } else {
        putDouble(out, v.toDouble());  // Single, Currency
    }
}

// ---- reading ----

std::uint64_t getVarint(const std::uint8_t*& p) {
    std::uint64_t v = 0;
    int shift = 0;
    while (*p & 0x80) {
        v |= static_cast<std::uint64_t>(*p++ & 0x7f) << shift;
        shift += 7;
    }
    v |= static_cast<std::uint64_t>(*p++) << shift;
    return v;
}

std::int64_t getZigzag(const std::uint8_t*& p) {
    const std::uint64_t u = getVarint(p);
    return static_cast<std::int64_t>(u >> 1) ^ -static_cast<std::int64_t>(u & 1);
}

double getDouble(const std::uint8_t*& p) {
    double d;
    std::memcpy(&d, p, sizeof d);
    p += sizeof d;
    return d;
}

QString getInlineText(const std::uint8_t*& p, bool latin1) {
    const auto length = static_cast<qsizetype>(getVarint(p));
    QString text;
    if (latin1) {
        text = QString::fromLatin1(reinterpret_cast<const char*>(p), length);
        p += length;
    } else {
        text.resize(length);
        std::memcpy(text.data(), p, static_cast<std::size_t>(length) * sizeof(char16_t));
        p += length * sizeof(char16_t);
    }
    return text;
}

void skipInlineText(const std::uint8_t*& p, bool latin1) {
    const auto length = getVarint(p);
    p += latin1 ? length : length * sizeof(char16_t);
}

Variant decodeOther(const std::uint8_t*& p) {
    std::uint16_t code;
    std::memcpy(&code, p, sizeof code);
    p += sizeof code;
    switch (static_cast<VarType>(code)) {
    case VarType::SmallInt: return Variant::fromSmallInt(static_cast<std::int16_t>(getZigzag(p)));
    case VarType::ShortInt: return Variant::fromShortInt(static_cast<std::int8_t>(getZigzag(p)));
    case VarType::Integer: return Variant(static_cast<std::int32_t>(getZigzag(p)));
    case VarType::Int64: return Variant(static_cast<std::int64_t>(getZigzag(p)));
    case VarType::Byte: return Variant::fromByte(static_cast<std::uint8_t>(getVarint(p)));
    case VarType::Word: return Variant::fromWord(static_cast<std::uint16_t>(getVarint(p)));
    case VarType::LongWord: return Variant::fromLongWord(static_cast<std::uint32_t>(getVarint(p)));
    case VarType::UInt64: return Variant::fromUInt64(getVarint(p));
    case VarType::Single: return Variant::fromSingle(static_cast<float>(getDouble(p)));
    case VarType::Currency: return Variant::fromCurrency(getDouble(p));
    case VarType::Blob: {
        const auto size = static_cast<qsizetype>(getVarint(p));
        QByteArray bytes(reinterpret_cast<const char*>(p), size);
        p += size;
        return Variant::fromBlob(bytes);
    }
    case VarType::String:
    case VarType::OleStr:
    case VarType::UString: {
        const bool latin1 = *p++ != 0;
        const QString text = getInlineText(p, latin1);
        if (static_cast<VarType>(code) == VarType::String) return Variant::fromAnsiString(text);
        if (static_cast<VarType>(code) == VarType::OleStr) return Variant::fromOleStr(text);
        return Variant(text);
    }
    default: return Variant(getDouble(p));  // Double (never written as Other)
    }
}

void skipOther(const std::uint8_t*& p) {
    std::uint16_t code;
    std::memcpy(&code, p, sizeof code);
    p += sizeof code;
    const auto t = static_cast<VarType>(code);
    if (isSignedCode(t) || isUnsignedCode(t)) {
        getVarint(p);
    } else if (t == VarType::Blob) {
        p += getVarint(p);
    } else if (t == VarType::String || t == VarType::OleStr || t == VarType::UString) {
        const bool latin1 = *p++ != 0;
        skipInlineText(p, latin1);
    } else {
        p += sizeof(double);
    }
}

const std::uint8_t* skipCell(const std::uint8_t* p) {
    switch (*p++) {
    case Int32:
    case Int64:
    case DoubleCents:
    case DateDays:
    case TextRef:
    case DoubleRef:
    case DateRef: getVarint(p); break;
    case Double:
    case Date: p += sizeof(double); break;
    case TextLatin1: skipInlineText(p, true); break;
    case TextUtf16: skipInlineText(p, false); break;
    case Other: skipOther(p); break;
    default: break;  // Empty, Null, False, True: the tag alone
    }
    return p;
}

}  // namespace

void RowStore::reset(int columnCount) {
    columnCount_ = columnCount;
    rows_ = {};
    std::vector<Chunk>().swap(chunks_);
    dictionaries_ = std::vector<Dictionary>(static_cast<std::size_t>(columnCount));
    scratch_ = {};
    locatedRow_ = -1;
    cells_.assign(static_cast<std::size_t>(columnCount), nullptr);
}

void RowStore::append(const std::vector<Variant>& values) {
    encodeRow(values);
    rows_.push_back(store());
}

void RowStore::replace(int row, const std::vector<Variant>& values) {
    // The edited row is written anew at the end; its old bytes stay unused
    // (local edits are few).
    encodeRow(values);
    rows_.at(static_cast<std::size_t>(row)) = store();
    if (locatedRow_ == row) locatedRow_ = -1;
}

void RowStore::encodeRow(const std::vector<Variant>& values) {
    scratch_.clear();
    for (int c = 0; c < columnCount_; ++c)
        encodeCell(c, static_cast<std::size_t>(c) < values.size() ? values[c] : Variant::null());
}

void RowStore::encodeCell(int column, const Variant& v) {
    switch (v.type()) {
    case VarType::Empty: return putByte(scratch_, Empty);
    case VarType::Null: return putByte(scratch_, Null);
    case VarType::Boolean: return putByte(scratch_, v.toBool() ? True : False);
    case VarType::Integer: putByte(scratch_, Int32); return putZigzag(scratch_, v.toInt64());
    case VarType::Int64: putByte(scratch_, Int64); return putZigzag(scratch_, v.toInt64());
    case VarType::Double: {
        const double d = v.toDouble();
        std::int64_t cents;
        if (asCents(d, cents)) {
            putByte(scratch_, DoubleCents);
            return putZigzag(scratch_, cents);
        }
        return encodeNumber(column, Double, DoubleRef, d);
    }
    case VarType::Date: {
        const double days = v.toDateTime().days;
        if (std::floor(days) == days && std::fabs(days) < 1e9 && !(days == 0 && std::signbit(days))) {
            putByte(scratch_, DateDays);
            return putZigzag(scratch_, static_cast<std::int64_t>(days));
        }
        return encodeNumber(column, Date, DateRef, days);
    }
    case VarType::UString: return encodeText(column, v.toString());
    default: return encodeOther(scratch_, v);
    }
}

// The index of `value` in a column's dictionary, added when new; none when
// the column has turned out to hold mostly distinct values (the dictionary
// then stops collecting and further values are written in the row).
template <typename Key, typename Value>
std::optional<std::uint32_t> RowStore::lookUp(Shared<Key, Value>& shared, const Key& key, const Value& value) {
    if (!shared.collecting) return std::nullopt;
    if (const auto found = shared.index.constFind(key); found != shared.index.cend()) return found.value();
    const std::size_t size = shared.values.size();
    if (size >= kDictionaryTrial && size * 4 > rows_.size()) {
        shared.collecting = false;
        shared.index = {};
        return std::nullopt;
    }
    shared.index.insert(key, static_cast<std::uint32_t>(size));
    shared.values.push_back(value);
    return static_cast<std::uint32_t>(size);
}

void RowStore::encodeText(int column, const QString& text) {
    if (const auto ref = lookUp(dictionaries_[static_cast<std::size_t>(column)].texts, text, text)) {
        putByte(scratch_, TextRef);
        return putVarint(scratch_, *ref);
    }
    const bool latin1 = fitsLatin1(text);
    putByte(scratch_, latin1 ? TextLatin1 : TextUtf16);
    putInlineText(scratch_, text, latin1);
}

// Doubles and dates that are neither whole cents nor whole days: computed
// amounts and times of day, often the same value down the column (a total
// repeated on every row).
void RowStore::encodeNumber(int column, std::uint8_t rawTag, std::uint8_t refTag, double d) {
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    if (const auto ref = lookUp(dictionaries_[static_cast<std::size_t>(column)].numbers, bits, d)) {
        putByte(scratch_, refTag);
        return putVarint(scratch_, *ref);
    }
    putByte(scratch_, rawTag);
    putDouble(scratch_, d);
}

RowStore::RowPlace RowStore::store() {
    const std::size_t size = scratch_.size();
    if (chunks_.empty() || chunks_.back().capacity - chunks_.back().size < size) {
        Chunk chunk;
        chunk.capacity = std::max(kChunkBytes, size);
        chunk.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(chunk.capacity);
        chunks_.push_back(std::move(chunk));
    }
    Chunk& chunk = chunks_.back();
    std::memcpy(chunk.bytes.get() + chunk.size, scratch_.data(), size);
    const RowPlace place{static_cast<std::uint32_t>(chunks_.size() - 1), static_cast<std::uint32_t>(chunk.size)};
    chunk.size += size;
    return place;
}

const std::uint8_t* RowStore::rowStart(int row) const {
    const RowPlace place = rows_.at(static_cast<std::size_t>(row));
    return chunks_[place.chunk].bytes.get() + place.offset;
}

void RowStore::locate(int row) {
    if (row == locatedRow_) return;
    const std::uint8_t* p = rowStart(row);
    for (int c = 0; c < columnCount_; ++c) {
        cells_[static_cast<std::size_t>(c)] = p;
        p = skipCell(p);
    }
    locatedRow_ = row;
}

Variant RowStore::value(int row, int column) {
    locate(row);
    return decode(column, cells_.at(static_cast<std::size_t>(column)));
}

std::vector<Variant> RowStore::row(int row) {
    locate(row);
    std::vector<Variant> values;
    values.reserve(static_cast<std::size_t>(columnCount_));
    for (int c = 0; c < columnCount_; ++c) values.push_back(decode(c, cells_[static_cast<std::size_t>(c)]));
    return values;
}

Variant RowStore::decode(int column, const std::uint8_t* p) const {
    switch (*p++) {
    case Empty: return Variant();
    case Null: return Variant::null();
    case False: return Variant(false);
    case True: return Variant(true);
    case Int32: return Variant(static_cast<std::int32_t>(getZigzag(p)));
    case Int64: return Variant(static_cast<std::int64_t>(getZigzag(p)));
    case Double: return Variant(getDouble(p));
    case DoubleCents: return Variant(static_cast<double>(getZigzag(p)) / 100.0);
    case DateDays: return Variant(DateTime(static_cast<double>(getZigzag(p))));
    case Date: return Variant(DateTime(getDouble(p)));
    case TextRef: return Variant(dictionaries_[static_cast<std::size_t>(column)].texts.values[getVarint(p)]);
    case DoubleRef: return Variant(dictionaries_[static_cast<std::size_t>(column)].numbers.values[getVarint(p)]);
    case DateRef:
        return Variant(DateTime(dictionaries_[static_cast<std::size_t>(column)].numbers.values[getVarint(p)]));
    case TextLatin1: return Variant(getInlineText(p, true));
    case TextUtf16: return Variant(getInlineText(p, false));
    default: return decodeOther(p);
    }
}

}  // namespace alvor::data
