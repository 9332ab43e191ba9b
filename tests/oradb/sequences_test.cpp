// Sequences: CREATE SEQUENCE with its options, NEXTVAL and CURRVAL,
// DROP SEQUENCE, USER_SEQUENCES; numbers kept in the file and shared by
// sessions, CURRVAL private to each.
#include "erp_fixture.h"

using namespace erp_test;

namespace {

class SequenceTest : public ErpDatabaseTest {
protected:
    // Four NEXTVALs of S, or the values up to the error that stopped them.
    static QString drawn(alvor::data::Connection& connection) {
        QStringList values;
        for (int i = 0; i < 4; ++i) {
            const QString error = errorOf(connection, "SELECT S.NEXTVAL FROM DUAL");
            if (!error.isEmpty()) {
                values << error;
                break;
            }
            values << value(connection, "SELECT S.CURRVAL FROM DUAL").toString();
        }
        return values.join(' ');
    }
};

}  // namespace

TEST_F(SequenceTest, OptionsGiveOraclesNumbersAndErrors) {
    struct Case {
        const char* options;
        const char* numbers;  // four NEXTVALs, or up to the error
    };
    const Case cases[] = {
        {"", "1 2 3 4"},
        {" START WITH 10 INCREMENT BY 5", "10 15 20 25"},
        {" INCREMENT BY -1", "-1 -2 -3 -4"},  // descending: starts at MAXVALUE, -1
        {" START WITH -2 INCREMENT BY 2 MINVALUE -10 NOCACHE", "-2 0 2 4"},
        {" MINVALUE 1 MAXVALUE 3 CYCLE NOCACHE", "1 2 3 1"},
        {" START WITH 3 INCREMENT BY -1 MINVALUE 2 MAXVALUE 3 CYCLE NOCACHE", "3 2 3 2"},
        {" MAXVALUE 2 NOCYCLE", "1 2 ORA-08004: sequence S.NEXTVAL exceeds MAXVALUE and cannot be instantiated"},
        {" START WITH -1 INCREMENT BY -1 MINVALUE -2",
         "-1 -2 ORA-08004: sequence S.NEXTVAL goes below MINVALUE and cannot be instantiated"},
        {" INCREMENT BY 0", "ORA-04002: INCREMENT must be a non-zero integer"},
        {" MINVALUE 5 MAXVALUE 5", "ORA-04004: MINVALUE must be less than MAXVALUE"},
        {" START WITH 0", "ORA-04006: START WITH cannot be less than MINVALUE"},
        {" START WITH 10 MAXVALUE 5", "ORA-04008: START WITH cannot be more than MAXVALUE"},
        {" START 5", "ORA-00905: missing keyword"},
    };
    auto db = connect();
    for (const Case& c : cases) {
        const QString create = QString("CREATE SEQUENCE S") + c.options;
        const QString error = errorOf(*db, create);
        const QString got = error.isEmpty() ? drawn(*db) : error.section(" (line", 0, 0);
        EXPECT_EQ(got, c.numbers) << create.toStdString();
        errorOf(*db, "DROP SEQUENCE S");
    }
}

TEST_F(SequenceTest, CurrvalIsPerSessionAndNumbersPersistInTheFile) {
    auto first = connect();
    EXPECT_EQ(errorOf(*first, "CREATE SEQUENCE romaneio_seq START WITH 100"), "");
    EXPECT_EQ(errorOf(*first, "SELECT romaneio_seq.CURRVAL FROM DUAL"),
              "ORA-08002: sequence ROMANEIO_SEQ.CURRVAL is not yet defined in this session");
    auto cursor = first->execute("SELECT ROMANEIO_SEQ.NEXTVAL, romaneio_seq.currval FROM DUAL", {});
    std::vector<Variant> row;
    ASSERT_TRUE(cursor->next(row));
    EXPECT_EQ(cursor->columns().at(0).name, "NEXTVAL");
    EXPECT_EQ(cursor->columns().at(1).name, "CURRVAL");
    EXPECT_EQ(row.at(0).toInt(), 100);
    EXPECT_EQ(row.at(1).toInt(), 100);
    EXPECT_FALSE(cursor->next(row));
    cursor.reset();
    // Qualified by its schema, used in an INSERT.
    EXPECT_EQ(errorOf(*first, "INSERT INTO ALVOR.MENSAGEM_ERRO (CODIGO_ERRO, MENSAGEM) "
                              "VALUES (ALVOR.ROMANEIO_SEQ.NEXTVAL, 'numerada')"),
              "");
    EXPECT_EQ(value(*first, "SELECT CODIGO_ERRO FROM ALVOR.MENSAGEM_ERRO WHERE MENSAGEM = 'numerada'").toInt(), 101);

    auto second = connect();
    EXPECT_TRUE(errorOf(*second, "SELECT ROMANEIO_SEQ.CURRVAL FROM DUAL").startsWith("ORA-08002"));
    EXPECT_EQ(value(*second, "SELECT ROMANEIO_SEQ.NEXTVAL FROM DUAL").toInt(), 102);
    EXPECT_EQ(value(*first, "SELECT ROMANEIO_SEQ.CURRVAL FROM DUAL").toInt(), 101);

    first.reset();
    second.reset();
    auto reopened = connect();
    EXPECT_EQ(value(*reopened, "SELECT ROMANEIO_SEQ.NEXTVAL FROM DUAL").toInt(), 103);
    Rows listed = rows(*reopened, "SELECT SEQUENCE_NAME, MIN_VALUE, INCREMENT_BY, CYCLE_FLAG, CACHE_SIZE, LAST_NUMBER "
                                  "FROM USER_SEQUENCES");
    ASSERT_EQ(listed.size(), 1u);
    QStringList values;
    for (const Variant& v : listed.front()) values << v.toString();
    EXPECT_EQ(values.join('|'), "ROMANEIO_SEQ|1|1|N|20|104");
    // Another user's schema holds none of them.
    auto other = connect("VENDEDOR");
    EXPECT_EQ(value(*other, "SELECT COUNT(*) FROM USER_SEQUENCES").toInt(), 0);
    EXPECT_EQ(errorOf(*other, "SELECT ROMANEIO_SEQ.NEXTVAL FROM DUAL"), "ORA-02289: sequence does not exist");
    EXPECT_EQ(value(*other, "SELECT ALVOR.ROMANEIO_SEQ.NEXTVAL FROM DUAL").toInt(), 104);
}

TEST_F(SequenceTest, NamesInUseAndMissingSequences) {
    auto db = connect();
    EXPECT_EQ(errorOf(*db, "CREATE SEQUENCE S"), "");
    EXPECT_EQ(errorOf(*db, "create sequence s nocache"), "ORA-00955: name is already used by an existing object");
    EXPECT_EQ(errorOf(*db, "CREATE SEQUENCE MENSAGEM_ERRO"), "ORA-00955: name is already used by an existing object");
    EXPECT_EQ(value(*db, "SELECT S.NEXTVAL FROM DUAL").toInt(), 1);
    EXPECT_EQ(errorOf(*db, "DROP SEQUENCE S"), "");
    EXPECT_EQ(errorOf(*db, "SELECT S.NEXTVAL FROM DUAL"), "ORA-02289: sequence does not exist");
    EXPECT_EQ(errorOf(*db, "SELECT S.CURRVAL FROM DUAL"), "ORA-02289: sequence does not exist");
    EXPECT_EQ(errorOf(*db, "DROP SEQUENCE S"), "ORA-02289: sequence does not exist");
    // Made again, it starts afresh and the session's CURRVAL is gone.
    EXPECT_EQ(errorOf(*db, "CREATE SEQUENCE S START WITH 7"), "");
    EXPECT_TRUE(errorOf(*db, "SELECT S.CURRVAL FROM DUAL").startsWith("ORA-08002"));
    EXPECT_EQ(value(*db, "SELECT S.NEXTVAL FROM DUAL").toInt(), 7);
    // Behind a table's alias the name is a column's, as in Oracle.
    EXPECT_TRUE(errorOf(*db, "SELECT T.NEXTVAL FROM DUAL T").startsWith("ORA-00904: \"T\".\"NEXTVAL\": invalid identifier"));
}

TEST_F(SequenceTest, AllObjectsListsTablesSequencesPackagesAndViews) {
    auto db = connect();
    ASSERT_EQ(errorOf(*db, "CREATE SEQUENCE ROMANEIO_SEQ"), "");
    const QString listed =
        "SELECT OWNER || '.' || OBJECT_NAME || ':' || OBJECT_TYPE || ':' || STATUS || ':' || TEMPORARY "
        "FROM ALL_OBJECTS WHERE OBJECT_NAME IN ('ROMANEIO', 'ROMANEIO_SEQ', 'PKG_ALVOR', 'PERMISSAO_EMPRESA', "
        "'USER_TABLES', 'CLAUSULA_IN') ORDER BY 1";
    QStringList objects;
    for (const auto& row : rows(*db, listed)) objects << row.front().toString();
    EXPECT_EQ(objects.join(' ').toStdString(),
              "ALVOR.CLAUSULA_IN:TABLE:VALID:Y ALVOR.PERMISSAO_EMPRESA:FUNCTION:VALID:N "
              "ALVOR.PKG_ALVOR:PACKAGE BODY:VALID:N ALVOR.PKG_ALVOR:PACKAGE:VALID:N "
              "ALVOR.ROMANEIO_SEQ:SEQUENCE:VALID:N ALVOR_VEN.ROMANEIO:TABLE:VALID:N SYS.USER_TABLES:VIEW:VALID:N");
    // Every table of ALL_TABLES is there once.
    EXPECT_EQ(value(*db, "SELECT COUNT(*) FROM ALL_OBJECTS WHERE OBJECT_TYPE = 'TABLE'").toInt(),
              value(*db, "SELECT COUNT(*) FROM ALL_TABLES").toInt());
    EXPECT_TRUE(errorOf(*db, "DELETE FROM ALL_OBJECTS").startsWith("ORA-01031"));
}
