// RowStore: the rows a Query has fetched, kept compactly. A statement such as
// the analytic trip-closing statement returns hundreds of thousands of rows of
// some sixty values, most of them Null, small whole numbers, amounts with two
// decimals or texts that repeat down the column (company, trip, customer).
// Holding each value as a Variant costs over forty bytes plus a heap block
// per text; here each row is one run of bytes (a tag byte per value and a
// short payload), texts and computed amounts that repeat are kept once per
// column, and values are decoded back to exactly the Variant that was stored
// (same type code, same value) when read. Private to the data layer.
#pragma once

#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/data/variant.h"

namespace alvor::data {

class RowStore {
public:
    RowStore() = default;
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    // Empties the store (memory included) for rows of `columnCount` values.
    void reset(int columnCount);

    int rowCount() const { return static_cast<int>(rows_.size()); }
    int columnCount() const { return columnCount_; }

    // Adds a row; `values` has one Variant per column.
    void append(const std::vector<Variant>& values);
    // Replaces a stored row (a posted local edit).
    void replace(int row, const std::vector<Variant>& values);

    Variant value(int row, int column);
    std::vector<Variant> row(int row);

private:
    // Values of one column seen so far, each kept once. A column whose
    // values hardly repeat stops collecting (they are then stored in the row).
    template <typename Key, typename Value>
    struct Shared {
        QHash<Key, std::uint32_t> index;
        std::vector<Value> values;
        bool collecting = true;
    };
    struct Dictionary {
        Shared<QString, QString> texts;
        Shared<quint64, double> numbers;  // keyed by the bits of the double
    };
    struct Chunk {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t size = 0;
        std::size_t capacity = 0;
    };
    struct RowPlace {
        std::uint32_t chunk;
        std::uint32_t offset;
    };

    void encodeRow(const std::vector<Variant>& values);
    void encodeCell(int column, const Variant& v);
    void encodeText(int column, const QString& text);
    void encodeNumber(int column, std::uint8_t rawTag, std::uint8_t refTag, double d);
    template <typename Key, typename Value>
    std::optional<std::uint32_t> lookUp(Shared<Key, Value>& shared, const Key& key, const Value& value);
    RowPlace store();
    const std::uint8_t* rowStart(int row) const;
    // Finds where each value of `row` starts (kept for the last row asked).
    void locate(int row);
    Variant decode(int column, const std::uint8_t* p) const;

    int columnCount_ = 0;
    std::vector<RowPlace> rows_;
    std::vector<Chunk> chunks_;
    std::vector<Dictionary> dictionaries_;
    std::vector<std::uint8_t> scratch_;  // the row being encoded

    int locatedRow_ = -1;
    std::vector<const std::uint8_t*> cells_;
};

}  // namespace alvor::data
