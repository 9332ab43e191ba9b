// Query on each driver (a plain SQLite file through the Qt pass-through
// driver, and the embedded ERP database): parameter binding, value round
// trips, navigation, fields and local edits. The statements are ones both
// accept, so every case runs unchanged on both.
#include <gtest/gtest.h>

#include <functional>

#include "each_driver.h"
#include "platform/data/errors.h"
#include "platform/data/format_settings.h"

using namespace alvor::data;

class QueryTest : public alvor::data::testing::EachDriverTest {
protected:
    void insertKeys(int count) {
        for (int v = 1; v <= count; ++v)
            exec(QStringLiteral("insert into alvor.clausula_in (chave) values (%1)").arg(v));
    }
};

INSTANTIATE_TEST_SUITE_P(Drivers, QueryTest,
                         ::testing::Values(alvor::data::testing::kPassThroughSqlite,
                                           alvor::data::testing::kEmbeddedErp),
                         alvor::data::testing::driverName);

TEST_P(QueryTest, EveryOccurrenceOfANameTakesTheOneValue) {
    Query q("Data_Base");
    q.setSql(QStringList{"select :V as x, :v + 1 as y,", "       :W as z from dual"});
    ASSERT_EQ(q.paramCount(), 2);
    q.paramByName("v").setAsInteger(5);
    q.paramByName("W").setAsString("texto");
    q.open();
    EXPECT_EQ(q.fieldByName("X").asInteger(), 5);
    EXPECT_EQ(q.fieldByName("Y").asInteger(), 6);
    EXPECT_EQ(q.fieldByName("Z").asString(), "texto");
}

TEST_P(QueryTest, ColonsInLiteralsCommentsAndQuotedNamesAreLeftAlone) {
    Query q("Data_Base");
    q.setSql(QStringList{"select ':NAO' as lit, 'it''s' as apos, 1 as \"a:b\", :V as v /* :NEM */ from dual",
                         "-- :TAMPOUCO"});
    ASSERT_EQ(q.paramCount(), 1);
    q.paramByName("V").setAsInteger(7);
    q.open();
    EXPECT_EQ(q.fieldByName("lit").asString(), ":NAO");
    EXPECT_EQ(q.fieldByName("apos").asString(), "it's");
    EXPECT_EQ(q.fieldByName("a:b").asInteger(), 1);
    EXPECT_EQ(q.fieldByName("v").asInteger(), 7);
}

TEST_P(QueryTest, AParameterWithoutValueIsAClearErrorAndNothingRuns) {
    Query q("Data_Base");
    q.setSql("insert into alvor.clausula_in (chave) values (:A + :B)");
    q.paramByName("A").setAsInteger(1);
    try {
        q.execSql();
        FAIL() << "no error";
    } catch (const DataError& e) {
        EXPECT_TRUE(e.message().contains("Parâmetro 'B' sem valor")) << e.what();
    }
    Query count("Data_Base");
    count.setSql("select count(*) as n from alvor.clausula_in");
    count.open();
    EXPECT_EQ(count.field(0).asInteger(), 0);
}

TEST_P(QueryTest, ParametersKeepDeclaredTypesAndSurviveATextChange) {
    Query q("Data_Base");
    q.setSql("select :D, :S, :I, :F, :V from dual");
    q.paramByName("D").setAsDateTime(DateTime::fromParts(2024, 1, 5));
    q.paramByName("S").setAsString("1");
    q.paramByName("I").setAsInteger(1);
    q.paramByName("F").setAsFloat(1);
    q.paramByName("V").setValue(Variant(std::int64_t{1}));
    EXPECT_EQ(q.paramByName("D").dataType(), FieldType::Date);
    EXPECT_EQ(q.paramByName("S").dataType(), FieldType::String);
    EXPECT_EQ(q.paramByName("I").dataType(), FieldType::Integer);
    EXPECT_EQ(q.paramByName("F").dataType(), FieldType::Float);
    EXPECT_EQ(q.paramByName("V").dataType(), FieldType::Integer);

    q.setSql("select :S as s, :NOVO as novo from dual");
    ASSERT_EQ(q.paramCount(), 2);
    EXPECT_TRUE(q.paramByName("S").isBound());
    EXPECT_EQ(q.paramByName("S").value(), Variant("1"));
    EXPECT_FALSE(q.paramByName("NOVO").isBound());
    EXPECT_FALSE(q.findParam("D").has_value());
    EXPECT_THROW(q.paramByName("D"), DataError);
}

TEST_P(QueryTest, ValuesRoundTripThroughTheDatabase) {
    const DateTime moment = DateTime::fromParts(2024, 2, 29, 13, 45, 10, 250);
    const DateTime day = DateTime::fromParts(2024, 1, 5);
    const QByteArray bytes("\x00\xff\x01 BM", 6);
    const QString accented = QString::fromUtf8("Frangos e Pães — Açougue São João");
    const std::int64_t big = 9'007'199'254'740'993;  // not exact as a double

    Query insert("Data_Base");
    insert.setSql("insert into alvor.clausula_in (chave, numero, data, caracter) values (:K, :N, :D, :S)");
    auto row = [&](const Variant& key, const Variant& number, const Variant& date, const Variant& text) {
        insert.paramByName("K").setValue(key);
        insert.paramByName("N").setValue(number);
        insert.paramByName("D").setValue(date);
        insert.paramByName("S").setValue(text);
        insert.execSql();
    };
    row(Variant(1), Variant(-42), Variant(moment), Variant(accented));
    row(Variant(2), Variant(2.675), Variant(day), Variant::null());
    row(Variant(big), Variant::null(), Variant::null(), Variant(""));
    Query blob("Data_Base");
    blob.setSql("insert into alvor_fis.empresa (codigo_empresa, logotipo) values (1, :B)");
    blob.paramByName("B").setValue(Variant::fromBlob(bytes));
    blob.execSql();

    Query q("Data_Base");
    q.setSql("select chave, numero, data, caracter from alvor.clausula_in order by chave");
    q.open();
    EXPECT_EQ(q.fieldByName("data").asDateTime(), moment);
    EXPECT_EQ(q.fieldByName("numero").value(), Variant(-42));
    EXPECT_EQ(q.fieldByName("caracter").asString(), accented);
    q.next();
    EXPECT_EQ(q.fieldByName("data").asDateTime(), day);
    EXPECT_EQ(q.fieldByName("numero").asFloat(), 2.675);
    EXPECT_EQ(q.fieldByName("numero").asString(), "2,675");
    EXPECT_TRUE(q.fieldByName("caracter").isNull());
    EXPECT_EQ(q.fieldByName("caracter").asString(), "");
    EXPECT_EQ(q.fieldByName("caracter").asInteger(), 0);
    q.next();
    EXPECT_EQ(q.fieldByName("chave").value(), Variant(big));
    EXPECT_TRUE(q.fieldByName("numero").isNull());
    EXPECT_TRUE(q.fieldByName("data").isNull());

    Query logo("Data_Base");
    logo.setSql("select logotipo from alvor_fis.empresa");
    logo.open();
    EXPECT_EQ(logo.field(0).asBytes(), bytes);
    EXPECT_EQ(logo.field(0).dataType(), FieldType::Blob);
}

TEST_P(QueryTest, NavigatesZeroOneAndThreeRows) {
    for (int rows : {0, 1, 3}) {
        SCOPED_TRACE(rows);
        exec("delete from alvor.clausula_in");
        insertKeys(rows);

        Query q("Data_Base");
        q.setSql("select chave from alvor.clausula_in order by chave");
        q.open();
        EXPECT_TRUE(q.bof());
        EXPECT_EQ(q.eof(), rows == 0);
        EXPECT_EQ(q.isEmpty(), rows == 0);

        std::vector<int> forward;
        while (!q.eof()) {
            forward.push_back(q.field(0).asInteger());
            q.next();
        }
        std::vector<int> expected;
        for (int v = 1; v <= rows; ++v) expected.push_back(v);
        EXPECT_EQ(forward, expected);
        EXPECT_EQ(q.recordCount(), rows);

        std::vector<int> backward;
        q.last();
        while (!q.bof()) {
            backward.push_back(q.field(0).asInteger());
            q.prior();
        }
        EXPECT_EQ(backward, std::vector<int>(expected.rbegin(), expected.rend()));

        EXPECT_EQ(q.first(), rows > 0);
        EXPECT_EQ(q.recNo(), rows > 0 ? 0 : -1);
        if (rows > 0) {
            EXPECT_FALSE(q.prior());
            EXPECT_TRUE(q.bof());
            EXPECT_EQ(q.field(0).asInteger(), 1);
        } else {
            EXPECT_TRUE(q.field(0).isNull());
        }
    }
}

TEST_P(QueryTest, CountingRowsBeforeReadingKeepsThePosition) {
    insertKeys(3);
    Query q("Data_Base");
    q.setSql("select chave from alvor.clausula_in order by chave");
    q.open();
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.field(0).asInteger(), 1);
    EXPECT_TRUE(q.next());
    EXPECT_TRUE(q.next());
    EXPECT_FALSE(q.next());
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.field(0).asInteger(), 3);  // stays on the last row
}

TEST_P(QueryTest, FieldsByNameInAnyCaseAndByIndex) {
    Query q("Data_Base");
    q.setSql("select 1 as \"Codigo\", 'x' as NOME from dual");
    q.open();
    EXPECT_EQ(q.fieldCount(), 2);
    EXPECT_EQ(q.fieldNames(), QStringList({"Codigo", "NOME"}));
    EXPECT_EQ(q.fieldByName("CODIGO").index(), 0);
    EXPECT_EQ(q.fieldByName("nome").asString(), "x");
    EXPECT_EQ(q.field(1).fieldName(), "NOME");
    EXPECT_EQ(q.field(1).displayLabel(), "NOME");
    q.field(1).setDisplayLabel("Nome do cliente");
    EXPECT_EQ(q.fieldByName("nome").displayLabel(), "Nome do cliente");
    EXPECT_FALSE(q.findField("outro").has_value());
    EXPECT_THROW(q.fieldByName("outro"), DataError);
    EXPECT_THROW(q.field(2), DataError);
    EXPECT_THROW((void)q.fieldByName("nome").asInteger(), VariantError);
}

TEST_P(QueryTest, LocalEditsChangeTheCachedRowOnly) {
    insertKeys(2);
    Query q("Data_Base");
    q.setSql("select chave from alvor.clausula_in order by chave");
    q.open();
    EXPECT_THROW(q.field(0).setValue(Variant(9)), DataError);  // not in edit mode

    q.edit();
    q.field(0).setValue(Variant(10));
    EXPECT_EQ(q.field(0).asInteger(), 10);
    q.cancel();
    EXPECT_EQ(q.field(0).asInteger(), 1);

    q.edit();
    q.field(0).setValue(Variant(10));
    q.post();
    q.next();
    q.prior();
    EXPECT_EQ(q.field(0).asInteger(), 10);

    Query check("Data_Base");
    check.setSql("select sum(chave) as s from alvor.clausula_in");
    check.open();
    EXPECT_EQ(check.field(0).asInteger(), 3);
}

TEST_P(QueryTest, AfterOpenIsRaisedOnEverySuccessfulOpen) {
    Query q("Data_Base");
    int raised = 0;
    q.afterOpen = [&](Query& opened) {
        ++raised;
        EXPECT_TRUE(opened.active());
    };
    q.setSql("select 1 from dual");
    q.open();
    q.close();
    q.open();
    EXPECT_EQ(raised, 2);

    q.close();
    q.setSql("select * from nao_existe");
    EXPECT_THROW(q.open(), DataError);
    EXPECT_FALSE(q.active());
    EXPECT_EQ(raised, 2);
}

TEST_P(QueryTest, AnUnknownAliasIsAClearError) {
    Query q("Outra_Base");
    q.setSql("select 1 from dual");
    try {
        q.open();
        FAIL() << "no error";
    } catch (const DataError& e) {
        EXPECT_TRUE(e.message().contains("'Outra_Base'")) << e.what();
    }
}

// Text converts the same way whether it reaches the embedded database as a
// parameter declared a number or a date, or inside the statement: the same
// value, or the same refusal.
TEST(ConversionPaths, TextReadsAlikeAsAParameterAndInsideSql) {
    QTemporaryDir folder;
    Database db("Data_Base");
    alvor::data::testing::prepareEmbeddedErp(db, folder);
    // What one path gives: the value as text, or the ORA code of its refusal.
    auto outcome = [](const QString& sql, const std::function<void(Query&)>& bind) {
        Query q("Data_Base");
        q.setSql(sql);
        try {
            if (bind) bind(q);
            q.open();
            return q.field(0).isNull() ? QString("null") : q.field(0).asString();
        } catch (const DataError& e) {
            return e.message().section(':', 0, 0);
        }
    };
    auto sqlText = [](const QString& text) { return "'" + QString(text).replace("'", "''") + "'"; };
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case numbers[] = {{"1234,5", "1234,5"}, {"  -0,25 ", "-0,25"}, {"1e3", "1000"},
                            {"nan", "ORA-01722"}, {"inf", "ORA-01722"},  {"1.234,5", "ORA-01722"},
                            {"12a", "ORA-01722"}, {"0x10", "ORA-01722"}};
    for (const Case& c : numbers) {
        const QString asParameter = outcome("select :V from dual", [&](Query& q) {
            q.paramByName("V").setAsString(c.text);
            q.paramByName("V").setDataType(FieldType::Float);
        });
        const QString inSql = outcome("select to_number(" + sqlText(c.text) + ") from dual", {});
        EXPECT_EQ(asParameter, c.expected) << c.text;
        EXPECT_EQ(inSql, c.expected) << c.text;
    }
    const Case dates[] = {{"05/01/2024", "05/01/2024"},
                          {"29/02/2024", "29/02/2024"},
                          {"31/02/2024", "ORA-01847"},
                          {"05/13/2024", "ORA-01843"},
                          {"ontem", "ORA-01858"}};
    for (const Case& c : dates) {
        const QString asParameter = outcome("select :D from dual", [&](Query& q) {
            q.paramByName("D").setAsString(c.text);
            q.paramByName("D").setDataType(FieldType::Date);
        });
        const QString inSql = outcome("select to_date(" + sqlText(c.text) + ") from dual", {});
        EXPECT_EQ(inSql, c.expected) << c.text;
        // A refused date is refused as a parameter too, with the code its
        // text earns there.
        if (QString(c.expected).startsWith("ORA-"))
            EXPECT_TRUE(asParameter.startsWith("ORA-")) << c.text << ": " << asParameter.toStdString();
        else EXPECT_EQ(asParameter, c.expected) << c.text;
    }
}

// A number rounds to the same figure whether the data layer formats it or the
// embedded database does (TO_CHAR with the equivalent model, and ROUND): both
// round the decimal figure the value was meant to have, half away from zero.
TEST(ConversionPaths, NumbersRoundAlikeInTheDataLayerAndTheDatabase) {
    QTemporaryDir folder;
    Database db("Data_Base");
    alvor::data::testing::prepareEmbeddedErp(db, folder);
    struct Case {
        double value;
        int places;
        const char* expected;
    };
    const Case cases[] = {
        {2.675, 2, "2,68"},  // 2.67499999... in binary
        {-2.675, 2, "-2,68"},
        {1.005, 2, "1,01"},
        {999.995, 2, "1000,00"},
        {-0.005, 2, "-0,01"},
        {-0.004, 2, "0,00"},  // rounds to zero: no minus
        {-0.0, 2, "0,00"},
        {0.7 - 0.2, 0, "1"},                          // 0.49999999999999994 is the half it was meant to be
        {0.1 + 0.2, 16, "0,3000000000000000"},        // no binary residue past the fifteenth digit
        {72679.42 - 72670.88, 2, "8,54"},             // 8.539999999993597
        {1.000030517578125, 14, "1,00003051757813"},  // a tie one digit further: away from zero
        {1e21, 0, "1000000000000000000000"},
        {123456789012345678.0, 0, "123456789012346000"},
    };
    for (const Case& c : cases) {
        const QString decimals = c.places > 0 ? QString(c.places, '0') : QString();
        const QString format = decimals.isEmpty() ? "0" : "0." + decimals;
        const QString model = "FM" + QString(24, '9') + "0" + (decimals.isEmpty() ? "" : "D" + decimals);
        Query q("Data_Base");
        q.setSql(QStringLiteral("select to_char(:V, '%1'), round(:V, %2) from dual").arg(model).arg(c.places));
        q.paramByName("V").setAsFloat(c.value);
        q.open();
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(formatFloat(format, c.value).toStdString(), c.expected);
        EXPECT_EQ(q.field(0).asString().toStdString(), c.expected);
        EXPECT_EQ(q.field(1).asFloat(), strToFloat(c.expected));
    }
}
