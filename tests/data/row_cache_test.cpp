// The query's row cache against a driver that hands out fixed rows: every
// value type comes back exactly as the driver gave it (type code and value),
// forwards, backwards and by position, across a result long enough that texts
// of a mostly distinct column stop being shared; local edits land on their
// row only; rows are fetched only as navigation needs them.
#include <gtest/gtest.h>

#include <limits>

#include "platform/data/database.h"
#include "platform/data/driver.h"
#include "platform/data/query.h"

using namespace alvor::data;

namespace {

// The rows the fake driver returns, and how many it has handed out.
struct FakeResult {
    std::vector<ColumnInfo> columns;
    std::vector<std::vector<Variant>> rows;
    int fetched = 0;
};
FakeResult* current = nullptr;

class FakeCursor : public Cursor {
public:
    const std::vector<ColumnInfo>& columns() const override { return current->columns; }
    bool next(std::vector<Variant>& row) override {
        if (current->fetched >= static_cast<int>(current->rows.size())) return false;
        row = current->rows[current->fetched++];
        return true;
    }
};

class FakeConnection : public Connection {
public:
    std::unique_ptr<Cursor> execute(const QString&, const BoundParams&) override {
        return std::make_unique<FakeCursor>();
    }
    void close() override {}
    bool isOpen() const override { return true; }
    QString driverName() const override { return "FAKE_ROWS"; }
};

QString describe(const Variant& v) { return QStringLiteral("%1 '%2'").arg(varTypeName(v.type()), v.toString()); }

// One value of every type code, with the edges of each range.
std::vector<Variant> everyType() {
    return {
        Variant(),
        Variant::null(),
        Variant(true),
        Variant(false),
        Variant::fromSmallInt(std::numeric_limits<std::int16_t>::min()),
        Variant::fromShortInt(-5),
        Variant::fromByte(255),
        Variant::fromWord(65535),
        Variant::fromLongWord(std::numeric_limits<std::uint32_t>::max()),
        Variant::fromUInt64(std::numeric_limits<std::uint64_t>::max()),
        Variant(std::numeric_limits<std::int32_t>::min()),
        Variant(std::numeric_limits<std::int32_t>::max()),
        Variant(std::numeric_limits<std::int64_t>::min()),
        Variant(std::int64_t{-1}),
        Variant(12.34),
        Variant(-1234567.89),
        Variant(0.1 + 0.2),
        Variant(-0.0),
        Variant(1e300),
        Variant(5.0),
        Variant::fromSingle(1.5f),
        Variant::fromCurrency(12.3456),
        Variant(DateTime::fromParts(2024, 2, 29)),
        Variant(DateTime::fromParts(2024, 2, 29, 13, 45, 10, 250)),
        Variant(DateTime(-700.5)),
        Variant(QString()),
        Variant(QStringLiteral("Açougue São João")),
        Variant(QStringLiteral("冷凍肉 — caixa")),
        Variant(QString(300, QChar('x'))),
        Variant::fromAnsiString("ansi"),
        Variant::fromOleStr(QStringLiteral("olé ✓")),
        Variant::fromBlob(QByteArray("\0\1\2\xff", 4)),
    };
}

class RowCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        DriverRegistry::registerDriver("FAKE_ROWS", [](const QStringList&) {
            return std::unique_ptr<Connection>(std::make_unique<FakeConnection>());
        });
        db.setDriverName("FAKE_ROWS");
        current = &result;
    }
    void TearDown() override { current = nullptr; }

    // Rows of every type (shifted by one column per row, so every type meets
    // every column), a mostly distinct text, a text that repeats, a number.
    void fill(int rowCount) {
        const std::vector<Variant> types = everyType();
        for (size_t c = 0; c < types.size() + 3; ++c)
            result.columns.push_back({QStringLiteral("C%1").arg(c), FieldType::Unknown});
        for (int r = 0; r < rowCount; ++r) {
            std::vector<Variant> row;
            for (size_t c = 0; c < types.size(); ++c) row.push_back(types[(c + r) % types.size()]);
            row.push_back(Variant(QStringLiteral("Cliente %1").arg(r)));
            row.push_back(Variant(QStringLiteral("Filial %1").arg(r % 7)));
            row.push_back(Variant(r * 0.01));
            result.rows.push_back(std::move(row));
        }
    }

    void expectRow(Query& q, const std::vector<Variant>& expected) {
        ASSERT_EQ(q.fieldCount(), static_cast<int>(expected.size()));
        for (int c = 0; c < q.fieldCount(); ++c) {
            const Variant got = q.field(c).value();
            EXPECT_TRUE(got == expected[c])
                << "row " << q.recNo() << " column " << c << ": got " << describe(got).toStdString() << ", expected "
                << describe(expected[c]).toStdString();
        }
    }

    Database db{"Fake_Base"};
    FakeResult result;
};

}  // namespace

TEST_F(RowCacheTest, EveryValueComesBackExactlyInAnyDirection) {
    fill(3000);
    Query q("Fake_Base");
    q.setSql("select");
    q.open();
    int row = 0;
    for (q.first(); !q.eof(); q.next()) expectRow(q, result.rows[row++]);
    EXPECT_EQ(row, 3000);
    for (q.last(); !q.bof(); q.prior()) expectRow(q, result.rows[q.recNo()]);
    for (int r : {2999, 0, 1500, 1024, 7}) {
        ASSERT_TRUE(q.moveTo(r));
        expectRow(q, result.rows[r]);
    }
    EXPECT_FALSE(q.moveTo(3000));
}

TEST_F(RowCacheTest, PostedEditsStayOnTheirRowAndCancelledOnesVanish) {
    fill(50);
    Query q("Fake_Base");
    q.setSql("select");
    q.open();
    ASSERT_TRUE(q.moveTo(20));
    std::vector<Variant> edited = result.rows[20];
    q.edit();
    const std::vector<Variant> types = everyType();
    for (int c = 0; c < q.fieldCount(); ++c) {
        edited[c] = types[(c + 5) % types.size()];
        q.field(c).setValue(edited[c]);
    }
    edited[q.fieldCount() - 3] = Variant(QStringLiteral("Cliente novo"));
    q.field(q.fieldCount() - 3).setValue(edited[q.fieldCount() - 3]);
    expectRow(q, edited);
    q.post();

    q.next();
    expectRow(q, result.rows[21]);
    q.prior();
    expectRow(q, edited);
    q.prior();
    expectRow(q, result.rows[19]);

    ASSERT_TRUE(q.moveTo(20));
    q.edit();
    q.field(0).setValue(Variant("descartado"));
    q.cancel();
    expectRow(q, edited);
    q.last();
    q.moveTo(20);
    expectRow(q, edited);
}

TEST_F(RowCacheTest, RowsAreFetchedOnlyAsNavigationNeedsThem) {
    fill(100);
    Query q("Fake_Base");
    q.setSql("select");
    q.open();
    EXPECT_EQ(result.fetched, 1);
    q.moveTo(10);
    EXPECT_EQ(result.fetched, 11);
    q.first();
    EXPECT_EQ(result.fetched, 11);
    expectRow(q, result.rows[0]);
    EXPECT_EQ(q.recordCount(), 100);
    EXPECT_EQ(q.recNo(), 0);
    q.close();
    result.fetched = 0;
    q.open();  // a new run starts from an empty cache
    EXPECT_EQ(q.recordCount(), 100);
    q.last();
    expectRow(q, result.rows[99]);
}
