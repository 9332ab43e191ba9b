// The ERP packages and the session state of an embedded connection: open
// title amounts, company permissions and the current company, readable error
// messages, role passwords, the accounting inconsistency record, the private
// key and session tables, the server clock, and blocks that fail as a unit.
#include <sqlite3.h>
#include <QDateTime>

#include "erp_fixture.h"
#include "platform/data/driver.h"

using namespace erp_test;

namespace {

class PackagesTest : public ErpDatabaseTest {
protected:
    static double day(int month, int dayOfMonth) { return DateTime::fromParts(2026, month, dayOfMonth).days; }

    // An accounting posting's failure waiting in `session` to be reported.
    static void pending(alvor::data::Connection& session, int key, const QString& kind) {
        rows(session,
             "INSERT INTO ALVOR_FIS.CONTABILIZACAO_PENDENTE (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, "
             "DESCRICAO_ERRO) VALUES (1, TRUNC(SYSDATE), :CHAVE, :ESPECIE, '100231', :DESCRICAO)",
             {{"CHAVE", bound(Variant(key), FieldType::Integer)},
              {"ESPECIE", bound(Variant(kind), FieldType::String)},
              {"DESCRICAO", bound(Variant(QString::fromUtf8("Conta contábil inexistente")), FieldType::String)}});
    }

    // The error handler's two blocks: record the posting's inconsistencies,
    // then reset the record and empty the list.
    static inline const QString kRecord = "BEGIN  ALVOR_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;";
    static inline const QString kCleanUp =
        "BEGIN  ALVOR_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"
        "  DELETE ALVOR_FIS.INCONSISTENCIA_CONTABILIZACAO;END;";
};

}  // namespace

TEST_F(PackagesTest, OpenAmountCountsPaymentsUpToAndIncludingTheDate) {
    writer->insert("ALVOR_FIN.TITULO_RECEBER", {{"SEQUENCIAL_TITULO_RECEBER", 10}, {"VALOR", 100.0}});
    const std::pair<int, double> payments[] = {{5, 30.10}, {10, 19.90}, {10, 0.1}, {20, 0.2}};
    for (const auto& [dayOfMonth, amount] : payments)
        writer->insert("ALVOR_FIN.BAIXA_TITULO_RECEBER", {{"SEQUENCIAL_TITULO_RECEBER", 10},
                                                          {"DATA_BAIXA", DateTime(day(10, dayOfMonth))},
                                                          {"VALOR_BAIXA", amount}});
    writer->insert("ALVOR_FIN.TITULO_RECEBER", {{"SEQUENCIAL_TITULO_RECEBER", 11}, {"VALOR", 0.3}});
    writer->insert("ALVOR_FIN.BAIXA_TITULO_RECEBER",
                   {{"SEQUENCIAL_TITULO_RECEBER", 11}, {"DATA_BAIXA", DateTime(day(10, 1))}, {"VALOR_BAIXA", 0.1}});
    writer->insert("ALVOR_FIN.BAIXA_TITULO_RECEBER",
                   {{"SEQUENCIAL_TITULO_RECEBER", 11}, {"DATA_BAIXA", DateTime(day(10, 1))}, {"VALOR_BAIXA", 0.2}});
    auto connection = connect();
    const QString sql = "SELECT ALVOR_FIN.PKG_TITULO_RECEBER.valor_aberto(:titulo, :data) V FROM DUAL";
    struct Case {
        int title;
        double date;
        double open;
    };
    const Case cases[] = {
        {10, day(10, 4), 100.0},                                  // before any payment
        {10, day(10, 5), 69.9},                                   // the payment day counts
        {10, day(10, 9), 69.9},         {10, day(10, 10), 49.9},  // two payments that day
        {10, day(10, 19) + 0.99, 49.9}, {10, day(10, 20), 49.7},
        {11, day(10, 1), 0.0},  // 0.3 - 0.1 - 0.2 is exactly zero
    };
    for (const Case& c : cases) {
        const Variant open = value(*connection, sql,
                                   {{"TITULO", bound(Variant(c.title), FieldType::Float)},
                                    {"DATA", bound(Variant(DateTime(c.date)), FieldType::Date)}});
        EXPECT_EQ(open.toDouble(), c.open) << "title " << c.title << " on " << c.date;
    }
    EXPECT_TRUE(value(*connection, sql,
                      {{"TITULO", bound(Variant(99), FieldType::Float)},
                       {"DATA", bound(Variant(DateTime(day(10, 1))), FieldType::Date)}})
                    .isNull());
}

TEST_F(PackagesTest, CompanyPermissionFollowsTheSessionUser) {
    writer->grantCompany("ALVOR", 1);
    writer->grantCompany("ALVOR", 2);
    writer->grantCompany("VENDEDOR", 2);
    auto alvor = connect("ALVOR");
    auto seller = connect("vendedor");  // the session user is upper case, as Oracle's USER
    auto stranger = connect("VISITANTE");
    const QString sql = "SELECT ALVOR.PERMISSAO_EMPRESA(:empresa) P FROM DUAL";
    auto permission = [&](alvor::oradb::OraConnection& c, int company) {
        return value(c, sql, {{"EMPRESA", bound(Variant(double(company)), FieldType::Float)}}).toInt();
    };
    EXPECT_EQ(permission(*alvor, 1), 1);
    EXPECT_EQ(permission(*alvor, 2), 1);
    EXPECT_EQ(permission(*alvor, 3), 0);
    EXPECT_EQ(permission(*seller, 1), 0);
    EXPECT_EQ(permission(*seller, 2), 1);
    EXPECT_EQ(permission(*stranger, 1), 0);
    EXPECT_EQ(value(*seller, "SELECT USER FROM DUAL").toString(), "VENDEDOR");
}

TEST_F(PackagesTest, CurrentCompanyBelongsToOneConnection) {
    auto first = connect();
    auto second = connect();
    const QString get = "select ALVOR.PKG_ALVOR.Get_Empresa EMPRESA from dual";
    EXPECT_TRUE(value(*first, get).isNull());
    rows(*first, "BEGIN ALVOR.PKG_ALVOR.SET_EMPRESA(:empresa); END;",
         {{"EMPRESA", bound(Variant(2.0), FieldType::Float)}});
    EXPECT_EQ(value(*first, get).toInt(), 2);
    EXPECT_TRUE(value(*second, get).isNull());
    rows(*second, "BEGIN ALVOR.PKG_ALVOR.SET_EMPRESA(:empresa); END;",
         {{"EMPRESA", bound(Variant(3.0), FieldType::Float)}});
    EXPECT_EQ(value(*first, get).toInt(), 2);
    EXPECT_EQ(value(*second, get).toInt(), 3);
}

TEST_F(PackagesTest, ErrorMessagesReadAsPortuguese) {
    auto connection = connect();
    const QString sql = "select alvor.pkg_erro.mensagem_erro(:1) mensagem from dual";
    struct Case {
        const char* raw;
        const char* readable;
    };
    const Case cases[] = {
        {"ORA-01400: cannot insert NULL into (\"ALVOR\".\"CLAUSULA_IN\".\"CHAVE\")",
         "Um campo obrigatório não foi informado."},
        {"ORA-01722: invalid number", "Número inválido: o valor informado não é um número."},
        {"ORA-20015: Romaneio já fechado pelo financeiro", "Romaneio já fechado pelo financeiro"},
        {"ORA-20015: Romaneio já fechado\nORA-06512: at \"ALVOR_VEN.PKG_ROMANEIO\", line 12", "Romaneio já fechado"},
        {"Falha de comunicação com o servidor", "Falha de comunicação com o servidor"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(value(*connection, sql, {{"1", bound(Variant(QString(c.raw)), FieldType::String)}}).toString(),
                  QString(c.readable))
            << c.raw;
}

TEST_F(PackagesTest, SetRoleChecksTheStoredPassword) {
    auto connection = connect();
    EXPECT_EQ(errorOf(*connection, "SET ROLE ALVOR_USER IDENTIFIED BY QZ7RW03PLM5KV8DN2TY6BH4XC9GJE"), "");
    EXPECT_TRUE(connection->session().enabledRoles.contains("ALVOR_USER"));
    EXPECT_EQ(errorOf(*connection, "SET ROLE ALVOR_USER IDENTIFIED BY SENHAERRADA"),
              "ORA-01979: invalid password for role");
    EXPECT_TRUE(errorOf(*connection, "SET ROLE OUTRO_PAPEL IDENTIFIED BY X").startsWith("ORA-01919"));

    writer->setRolePassword("ALVOR_USER", "NOVASENHA1");
    EXPECT_EQ(errorOf(*connection, "SET ROLE ALVOR_USER IDENTIFIED BY NOVASENHA1"), "");
    EXPECT_EQ(errorOf(*connection, "SET ROLE ALVOR_USER IDENTIFIED BY QZ7RW03PLM5KV8DN2TY6BH4XC9GJE"),
              "ORA-01979: invalid password for role");
}

TEST_F(PackagesTest, RolePasswordIsNotStoredInClear) {
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(writer->handle(), "SELECT * FROM \"ALVOR.SENHA_PAPEL\"", -1, &stmt, nullptr),
              SQLITE_OK);
    QString stored;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
            stored += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
    sqlite3_finalize(stmt);
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains("QZ7RW03PLM5KV8DN2TY6BH4XC9GJE"));
}

TEST_F(PackagesTest, AccountingInconsistenciesAreRecordedAndReset) {
    auto connection = connect();
    pending(*connection, 881, "NF SAIDA");
    rows(*connection, kRecord);
    const Rows listed = rows(*connection,
                             "select i.*, substr(i.descricao_erro, 1, 250) descricao "
                             "from alvor_fis.inconsistencia_contabilizacao i order by i.data, i.especie");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0][2].toInt(), 881);
    EXPECT_EQ(listed[0][3].toString(), "NF SAIDA");
    EXPECT_EQ(listed[0][5].toString(), QString::fromUtf8("Conta contábil inexistente"));
    rows(*connection, kCleanUp);
    EXPECT_EQ(value(*connection, "SELECT COUNT(*) FROM ALVOR_FIS.INCONSISTENCIA_CONTABILIZACAO").toInt(), 0);
    rows(*connection, kRecord);
    EXPECT_EQ(value(*connection, "SELECT COUNT(*) FROM ALVOR_FIS.INCONSISTENCIA_CONTABILIZACAO").toInt(), 0)
        << "reset inconsistencies must not come back";
}

TEST_F(PackagesTest, KeyTableAndSessionTableArePrivateToTheConnection) {
    auto host = connect();
    auto other = connect();
    rows(*host, "INSERT INTO ALVOR.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )",
         {{"CHAVE", bound(Variant(1), FieldType::Integer)},
          {"DADOS", bound(Variant(QString("4711")), FieldType::String)}});
    rows(*host, "insert into alvor.alvor_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '2', 1)");
    EXPECT_EQ(value(*host, "SELECT COUNT(*) FROM ALVOR.CLAUSULA_IN WHERE CHAVE = 1").toInt(), 1);
    EXPECT_EQ(value(*other, "SELECT COUNT(*) FROM ALVOR.CLAUSULA_IN WHERE CHAVE = 1").toInt(), 0);
    EXPECT_EQ(value(*other, "select count(*) from alvor.alvor_session").toInt(), 0);
    EXPECT_EQ(value(*host, "select count(*) from alvor.alvor_session").toInt(), 1);
}

TEST_F(PackagesTest, SysdateFollowsTheClockOffset) {
    const double now = DateTime::now().days;
    auto plain = connect("ALVOR", 0);
    auto tomorrow = connect("ALVOR", 86400);
    const QString sql = "SELECT SYSDATE \"Data\" FROM DUAL";
    EXPECT_NEAR(value(*plain, sql).toDateTime().days, now, 2.0 / 1440);
    EXPECT_NEAR(value(*tomorrow, sql).toDateTime().days, now + 1.0, 2.0 / 1440);
    auto cursor = plain->execute(sql, {});
    ASSERT_EQ(cursor->columns().size(), 1u);
    EXPECT_EQ(cursor->columns()[0].name, "Data");
    EXPECT_EQ(cursor->columns()[0].type, FieldType::Date);
}

TEST_F(PackagesTest, DateParameterGivenAsTextReadsWithTheSessionDateFormat) {
    writer->insert("ALVOR_VEN.ROMANEIO",
                   {{"SEQUENCIAL_ROMANEIO", 5}, {"DATA", DateTime::fromParts(2026, 9, 15, 7, 40)}});
    auto connection = connect();
    const QString sql =
        "SELECT t.sequencial_romaneio FROM alvor_ven.romaneio t "
        "WHERE trunc(t.data) BETWEEN :data_inicial AND :data_final";
    EXPECT_EQ(rows(*connection, sql,
                   {{"DATA_INICIAL", bound(Variant(QString("15/09/2026")), FieldType::Date)},
                    {"DATA_FINAL", bound(Variant(QString("15/09/2026")), FieldType::Date)}})
                  .size(),
              1u);
    EXPECT_TRUE(errorOf(*connection, sql,
                        {{"DATA_INICIAL", bound(Variant(QString("2026-09-15x")), FieldType::Date)},
                         {"DATA_FINAL", bound(Variant(QString("15/09/2026")), FieldType::Date)}})
                    .startsWith("ORA-01861"));
}

TEST_F(PackagesTest, ResultValuesCarryTheirTypes) {
    writer->insert("ALVOR_MAT.NOTA_SAIDA", {{"SEQUENCIAL_NOTA_SAIDA", 1},
                                            {"NOTA_SAIDA", 100231},
                                            {"VALOR_TOTAL", 1234.5},
                                            {"SITUACAO", "I"},
                                            {"DATA_CANCELAMENTO", DateTime::fromParts(2026, 10, 2)}});
    auto connection = connect();
    auto cursor = connection->execute(
        "SELECT NOTA_SAIDA, VALOR_TOTAL, SITUACAO, DATA_CANCELAMENTO FROM ALVOR_MAT.NOTA_SAIDA", {});
    const auto& columns = cursor->columns();
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_EQ(columns[0].type, FieldType::Float);
    EXPECT_EQ(columns[2].type, FieldType::String);
    EXPECT_EQ(columns[3].type, FieldType::Date);
    std::vector<Variant> row;
    ASSERT_TRUE(cursor->next(row));
    EXPECT_EQ(row[0].type(), alvor::data::VarType::Integer);  // integral number
    EXPECT_EQ(row[1].type(), alvor::data::VarType::Double);
    EXPECT_EQ(row[1].toDouble(), 1234.5);
    EXPECT_EQ(row[2].toString(), "I");
    EXPECT_EQ(row[3].type(), alvor::data::VarType::Date);
    EXPECT_EQ(row[3].toDateTime(), DateTime::fromParts(2026, 10, 2));
}

TEST_F(PackagesTest, FailingBlockUndoesItsEarlierSteps) {
    auto connection = connect();
    const QString error = errorOf(*connection,
                                  "BEGIN INSERT INTO ALVOR_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (1, 'A'); "
                                  "INSERT INTO ALVOR.CLAUSULA_IN (NUMERO) VALUES (1); END;");
    EXPECT_TRUE(error.startsWith("ORA-01400")) << error.toStdString();
    EXPECT_EQ(value(*connection, "SELECT COUNT(*) FROM ALVOR_FIN.CLIENTE").toInt(), 0);
}

// The package's record is session state: each session records, lists and
// resets only its own failures, and a session that ends (also one that is
// killed before it resets them) takes its failures with it.
TEST_F(PackagesTest, EachSessionRecordsListsAndResetsOnlyItsOwnInconsistencies) {
    auto first = connect();
    auto second = connect();
    pending(*first, 1, "NF SAIDA");
    pending(*first, 2, "NF SAIDA");
    pending(*second, 3, "NF ENTRADA");
    auto keysListed = [](alvor::data::Connection& session) {
        QList<int> keys;
        for (const auto& row :
             rows(session, "SELECT CHAVE FROM ALVOR_FIS.INCONSISTENCIA_CONTABILIZACAO ORDER BY CHAVE"))
            keys << row[0].toInt();
        return keys;
    };

    rows(*first, kRecord);
    EXPECT_EQ(keysListed(*first), (QList<int>{1, 2}));
    EXPECT_EQ(keysListed(*second), QList<int>{});
    rows(*second, kRecord);
    EXPECT_EQ(keysListed(*second), QList<int>{3});

    rows(*first, kCleanUp);
    EXPECT_EQ(keysListed(*first), QList<int>{});
    EXPECT_EQ(keysListed(*second), QList<int>{3}) << "another session's list stays";
    rows(*second, "DELETE ALVOR_FIS.INCONSISTENCIA_CONTABILIZACAO");
    rows(*second, kRecord);
    EXPECT_EQ(keysListed(*second), QList<int>{3}) << "its pending failure was not reset";

    // A session that ends without resetting: the next one starts clean.
    pending(*first, 4, "NF SAIDA");
    first.reset();
    auto next = connect();
    pending(*next, 5, "NF SAIDA");
    rows(*next, kRecord);
    EXPECT_EQ(keysListed(*next), QList<int>{5});
}

TEST_F(PackagesTest, DriverIsRegisteredAsOracle) {
    const auto factory = alvor::data::DriverRegistry::find("oracle");
    ASSERT_TRUE(factory);
    auto connection = factory({"server name=" + path, "USER NAME=vendedor", "CLOCK OFFSET=3600"});
    ASSERT_TRUE(connection->isOpen());
    EXPECT_EQ(value(*connection, "SELECT USER FROM DUAL").toString(), "VENDEDOR");
    EXPECT_NEAR(value(*connection, "SELECT SYSDATE FROM DUAL").toDateTime().days, DateTime::now().days + 1.0 / 24,
                2.0 / 1440);
    connection->close();
    EXPECT_FALSE(connection->isOpen());
    EXPECT_THROW(factory({"SERVER NAME=" + dir.filePath("nada.db")}), alvor::data::DataError);
}
