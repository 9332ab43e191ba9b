// Where a statement's named parameters are: plain text only, never inside
// literals, quoted identifiers or comments.
#include <gtest/gtest.h>

#include "platform/data/query.h"

using namespace alvor::data;

namespace {

QStringList namesIn(const QString& sql) {
    QStringList names;
    for (const ParamOccurrence& occurrence : scanParams(sql)) names.append(occurrence.name);
    return names;
}

}  // namespace

TEST(ParamScanTest, FindsParametersOnlyInPlainText) {
    struct Case {
        const char* sql;
        QStringList names;
    } cases[] = {
        {"select * from t where a = :Chave and b = :CHAVE", {"CHAVE", "CHAVE"}},
        {"where x = ':NAO' and y = :Y", {"Y"}},
        {"where x = 'it''s :NAO' and y=:Y", {"Y"}},
        {"select \"A:B\" from t where c=:C", {"C"}},
        {"select 1 -- :NAO\nfrom t where d = :D", {"D"}},
        {"/* :NAO\n :NAO */ where e = :E", {"E"}},
        {"select a::int from t where b := 1", {}},
        {"where n = :1 and m = :2", {"1", "2"}},
        {"where c = :Chave_1$#", {"CHAVE_1$#"}},
        {"where c = :ação", {"AÇÃO"}},
        {"select to_date('12:30', 'hh24:mi') from dual", {}},
        {"where a = 'unterminated :X", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(namesIn(QString::fromUtf8(c.sql)), c.names) << c.sql;
}

TEST(ParamScanTest, ReportsWhereEachOccurrenceIs) {
    const QString sql = "a = :Um or b = :Um";
    const auto found = scanParams(sql);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(sql.mid(found[0].offset, found[0].length), ":Um");
    EXPECT_EQ(found[1].offset, 15);
    EXPECT_EQ(found[1].length, 3);
}
