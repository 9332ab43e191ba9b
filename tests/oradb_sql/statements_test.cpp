// The module's own statements, as it writes them: session set-up, the key
// and session tables, the packing-list picker wrapped by the search dialog,
// the company list and a trip-closing statement of the report's shape.
#include <gtest/gtest.h>

#include "oradb_fixture.h"

using namespace oradb_test;
using alvor::oradb::SqlType;
using alvor::oradb::StatementKind;

namespace {

// Turns the outcome's text (the rows, or the ORA error message) into a std::string, so gtest can
// compare it with a literal and print it when an assertion fails.
std::string rows(const Outcome& o) { return o.text.toStdString(); }

// SET ROLE gets a kind of its own: the translation keeps the role name and the password and has no
// statements at all, so nothing reaches SQLite.
TEST(SessionStatements, SetRoleIsParsedNotExecuted) {
    OraFixture db;
    const Outcome o = db.run("SET ROLE ALVOR_USER IDENTIFIED BY QZ7RW03PLM5KV8DN2TY6bh4xc9GJE");
    ASSERT_TRUE(o.translation) << rows(o);
    EXPECT_EQ(o.translation->kind, StatementKind::SetRole);
    EXPECT_TRUE(o.translation->statements.empty());
    EXPECT_EQ(o.translation->role.toStdString(), "ALVOR_USER");
    EXPECT_EQ(o.translation->password.toStdString(), "QZ7RW03PLM5KV8DN2TY6bh4xc9GJE");
}

TEST(SessionStatements, BlocksCallProceduresAndRunDml) {
    OraFixture db;
    // The NLS procedure runs as a block that returns no rows and no error, so the rendered text is
    // empty.
    EXPECT_EQ(rows(db.run("BEGIN ALVOR.SET_NLS_PARAMETERS; END;")), "");
    // The block binds the company as a number; the fixture then holds it in currentCompany, and
    // Get_Empresa reads it back with or without parentheses, under the alias EMPRESA as its column
    // name.
    const Outcome set = db.run("BEGIN ALVOR.PKG_ALVOR.SET_EMPRESA(:empresa); END;", {{"empresa", 2.0}});
    ASSERT_EQ(set.translation->kind, StatementKind::Block);
    EXPECT_EQ(db.currentCompany, 2);
    EXPECT_EQ(rows(db.run("select ALVOR.PKG_ALVOR.Get_Empresa EMPRESA from dual")), "2");
    EXPECT_EQ(db.run("select ALVOR.PKG_ALVOR.Get_Empresa EMPRESA from dual").translation->columns[0].name.toStdString(),
              "EMPRESA");
    EXPECT_EQ(rows(db.run("SELECT alvor.pkg_alvor.get_empresa() FROM DUAL")), "2");

    db.run("INSERT INTO ALVOR.CLAUSULA_IN (CHAVE, NUMERO) VALUES (9, 1)");
    // The block's two statements translate to two statements, run in order; the DELETE without
    // FROM empties the key table, which removes the row with CHAVE 9 inserted just above.
    const Outcome both = db.run("BEGIN  ALVOR.SET_NLS_PARAMETERS;  DELETE ALVOR.CLAUSULA_IN;END;");
    EXPECT_EQ(both.translation->statements.size(), 2u);
    EXPECT_EQ(rows(db.run("SELECT COUNT(*) FROM ALVOR.CLAUSULA_IN")), "0");
}

TEST(SessionStatements, ServerClockAndCompanyLogo) {
    OraFixture db;
    // The quoted alias keeps its mixed case as the column name, and SYSDATE is typed Date in the
    // result columns.
    const Outcome now = db.run("SELECT SYSDATE \"Data\" FROM DUAL");
    ASSERT_EQ(now.translation->columns.size(), 1u);
    EXPECT_EQ(now.translation->columns[0].name.toStdString(), "Data");
    EXPECT_EQ(now.translation->columns[0].type, SqlType::Date);

    // The clock offset moves SYSDATE: ten days ahead.
    db.context.clockOffsetSeconds = 10 * 86400;
    // With the offset at 864000 seconds, TRUNC(SYSDATE) minus today's date, bound as a Date, is
    // 10; TRUNC drops the time of day, so the difference has no fraction.
    const QDate today = QDate::currentDate();
    EXPECT_EQ(rows(db.run("SELECT TRUNC(SYSDATE) - :HOJE FROM DUAL",
                          {{"HOJE", Date{today.year(), today.month(), today.day()}}})),
              "10");

    // The company comes from the session through Get_Empresa; the blob column is rendered as the
    // word <blob>, not as its bytes.
    EXPECT_EQ(
        rows(db.run("SELECT LOGOTIPO FROM ALVOR_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = ALVOR.PKG_ALVOR.GET_EMPRESA")),
        "<blob>");
}

TEST(SessionStatements, KeyTableTakesTextUnderNls) {
    OraFixture db;
    // Text bound into NUMBER and DATE columns is converted under the session's NLS rules: "1,5"
    // reads as 1.5, with the comma as the decimal mark, and "31/01/2024" reads as day/month/year.
    const char* insertNumber = "INSERT INTO ALVOR.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )";
    const char* insertDate = "INSERT INTO ALVOR.CLAUSULA_IN ( CHAVE , \nDATA )\nVALUES ( :CHAVE , :DADOS )";
    db.run(insertNumber, {{"CHAVE", qint64(1)}, {"DADOS", QString("4711")}});
    db.run(insertNumber, {{"CHAVE", qint64(1)}, {"DADOS", QString("1,5")}});
    db.run(insertDate, {{"CHAVE", qint64(1)}, {"DADOS", QString("31/01/2024")}});
    // 1.5 + 1 gives 2.5 and 4711 + 1 gives 4712; ORDER BY NUMERO puts the NULL of the date-only
    // row last.
    EXPECT_EQ(rows(db.run("SELECT NUMERO + 1, DATA FROM ALVOR.CLAUSULA_IN WHERE CHAVE = 1 ORDER BY NUMERO")),
              "2.5|NULL;4712|NULL;NULL|2024-01-31");
    EXPECT_EQ(rows(db.run(insertNumber, {{"CHAVE", qint64(1)}, {"DADOS", QString("12a")}})),
              "ORA-01722: invalid number (line 3, column 19)");

    // A DELETE without FROM and a bind named in mixed case ("Chave" against :Chave) still
    // translate as Dml.
    const Outcome del = db.run("DELETE ALVOR.CLAUSULA_IN WHERE CHAVE = :Chave", {{"Chave", qint64(1)}});
    EXPECT_EQ(del.translation->kind, StatementKind::Dml);
    EXPECT_EQ(rows(db.run("SELECT COUNT(*) FROM ALVOR.CLAUSULA_IN")), "0");
}

TEST(SessionStatements, SessionTableIsReadInOrderThenConsumed) {
    OraFixture db;
    db.run("INSERT INTO alvor.alvor_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '2', 2)");
    db.run("INSERT INTO alvor.alvor_session (name, c_value, n_value) VALUES ('*BDE*DEFAULT COMPANY', '5', 1)");
    db.run("INSERT INTO alvor.alvor_session (name, c_value, n_value) VALUES ('OUTRO', 'x', 0)");
    // The asterisks in '*BDE*%' are literal characters, not LIKE wildcards, so 'OUTRO' does not
    // match; n_value 1 puts DEFAULT COMPANY ahead of LANGUAGE.
    EXPECT_EQ(rows(db.run("select * from alvor.alvor_session where name like '*BDE*%' order by n_value")),
              "*BDE*DEFAULT COMPANY|5|1;*BDE*LANGUAGE|2|2");
    db.run("delete alvor.alvor_session where name like '*BDE*%'");
    EXPECT_EQ(rows(db.run("select name from alvor.alvor_session")), "OUTRO");
}

// The picker statement as the trip-closing dialog concatenates it, and as
// the search dialog wraps it with its filter and order lines.
QString pickerStatement(const QString& company, const QString& from, const QString& to) {
    // Company and dates are spliced into the text as literals, not bound; a company of "0" makes
    // DECODE compare CODIGO_EMPRESA with itself, so every company passes. The dates are text
    // compared with TRUNC(V.DATA), so they must convert as dd/mm/yyyy, and EXISTS keeps only trips
    // that have an outgoing invoice.
    return QString::fromUtf8(
               "SELECT /*PRG # 8658*/ V.SEQUENCIAL_ROMANEIO \"Código\", SUBSTR(V.OBSERVACOES,1,30) \"Observação\", "
               "V.CODIGO_EMPRESA \"Empresa\"  FROM ALVOR_VEN.ROMANEIO V WHERE V.CODIGO_EMPRESA = DECODE(NVL(") +
           company + ",0),0,V.CODIGO_EMPRESA," + company + ")" + "   AND TRUNC(V.DATA) BETWEEN '" + from + "' AND '" +
           to + "'" +
           "   AND EXISTS (SELECT n.sequencial_nota_Saida                  FROM alvor_mat.nota_saida n  "
           "                WHERE n.sequencial_romaneio = v.sequencial_romaneio)";
}

TEST(PickerStatement, ListsTripsOfThePeriod) {
    OraFixture db;
    // Company 1 in January gives trips 10 and 11, and trip 11's missing observation is rendered as
    // NULL; the quoted aliases keep their accented letters as column names.
    const Outcome o = db.run(pickerStatement("1", "01/01/2024", "31/01/2024") + " ORDER BY 1");
    EXPECT_EQ(rows(o), "10|Rota norte|1;11|NULL|1");
    ASSERT_EQ(o.translation->columns.size(), 3u);
    EXPECT_EQ(o.translation->columns[0].name, QString::fromUtf8("Código"));
    EXPECT_EQ(o.translation->columns[1].name, QString::fromUtf8("Observação"));
    // Company "0" lets every company through, and the range widened to 01/02 adds trip 12 of
    // company 2, whose observation has accented letters.
    EXPECT_EQ(rows(db.run(pickerStatement("0", "01/01/2024", "01/02/2024") + " ORDER BY 1")),
              "10|Rota norte|1;11|NULL|1;12|ção|2");
    // Equal bounds still match a whole day, because TRUNC drops the time; on 10/01 only trip 10
    // qualifies.
    EXPECT_EQ(rows(db.run(pickerStatement("0", "10/01/2024", "10/01/2024"))), "10|Rota norte|1");
}

TEST(PickerStatement, SearchDialogWrapsFiltersAndOrders) {
    OraFixture db;
    const QString inner = pickerStatement("0", "01/01/2024", "31/12/2024");
    // The picker becomes an inline view, so filters and orderings must name its quoted aliases;
    // marker comments and line breaks separate the parts, and they shift the error positions
    // below.
    auto wrapped = [&](const QString& filter, const QString& order) {
        return "SELECT * FROM (\n" + inner + "\n)\n/* Clausula WHERE */\n" + filter + "\n/* Clausula ORDER BY */\n" +
               order;
    };
    // UPPER of the numeric "Código" turns it into text, so LIKE '1%' matches 10, 11 and 12.
    EXPECT_EQ(rows(db.run(wrapped(QString::fromUtf8("WHERE UPPER(\"Código\") LIKE '1%' "),
                                  QString::fromUtf8("ORDER BY \"Código\"")))),
              "10|Rota norte|1;11|NULL|1;12|ção|2");
    // UPPER folds accented letters too: 'ção' becomes 'ÇÃO' and matches 'ÇÃ%'.
    EXPECT_EQ(rows(db.run(wrapped(QString::fromUtf8("WHERE UPPER(\"Observação\") LIKE 'ÇÃ%' "),
                                  QString::fromUtf8("ORDER BY \"Observação\"")))),
              "12|ção|2");
    // Trip 11 drops out because NULL LIKE '%' is not true; 'Rota norte' sorts before 'ção' because
    // 'R' comes before 'ç' in code order.
    EXPECT_EQ(rows(db.run(wrapped(QString::fromUtf8("WHERE \"Observação\" LIKE '%' "),
                                  QString::fromUtf8("ORDER BY \"Observação\"")))),
              "10|Rota norte|1;12|ção|2");
    // A comparison with an empty word compares with NULL: no row.
    EXPECT_EQ(rows(db.run(wrapped(QString::fromUtf8("WHERE \"Código\" = '' "), QString()))), "");
    // The text '11' is converted to a number, so the comparison is numeric and gives 11 and 12.
    EXPECT_EQ(
        rows(db.run(wrapped(QString::fromUtf8("WHERE \"Código\" >= '11' "), QString::fromUtf8("ORDER BY \"Código\"")))),
        "11|NULL|1;12|ção|2");
    EXPECT_EQ(rows(db.run(wrapped(QString::fromUtf8("WHERE \"Código\" = 'abc' "), QString()))),
              "ORA-01722: invalid number (line 5, column 18)");
}

TEST(CompanyList, FormatsCodeAndHidesForbiddenCompanies) {
    OraFixture db;
    // The mask '09' keeps a blank sign position and pads to two digits, which gives " 01"; 100
    // does not fit the mask and becomes "###". A leading blank sorts before '#', so company 100
    // comes last, and companies for which PERMISSAO_EMPRESA is not 1 are left out.
    const Outcome o = db.run(
        "SELECT *\nFROM (\nSELECT CODIGO_EMPRESA,\nTO_CHAR(CODIGO_EMPRESA,'09')||' - '||RAZAO_SOCIAL RAZAO_SOCIAL\n"
        "FROM ALVOR_FIS.EMPRESA\nWHERE ALVOR.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA) = 1\n)\nORDER BY RAZAO_SOCIAL");
    EXPECT_EQ(rows(o), "1| 01 - Frangos e Pães;2| 02 - Carnes Sul;100|### - Grande");
    ASSERT_EQ(o.translation->columns.size(), 2u);
    EXPECT_EQ(o.translation->columns[1].name.toStdString(), "RAZAO_SOCIAL");
    // The concatenation of TO_CHAR with text is typed Varchar.
    EXPECT_EQ(o.translation->columns[1].type, SqlType::Varchar);
}

TEST(ValidationStatement, NumberTypedAsTextWithBlanks) {
    OraFixture db;
    // The typed trip number is bound as text and compared with a number column, so it is converted
    // with its blanks trimmed: "  11 " finds trip 11, while trip 12 lies outside the January
    // period and gives no row.
    const char* sql =
        "SELECT t.sequencial_romaneio\nFROM alvor_ven.romaneio t\nWHERE t.sequencial_romaneio = :sequencial_romaneio\n"
        "AND trunc(t.data) BETWEEN :data_inicial AND :data_final";
    const std::vector<Param> period = {{"data_inicial", Date{2024, 1, 1}}, {"data_final", Date{2024, 1, 31}}};
    auto with = [&](const char* typed) {
        auto p = period;
        p.push_back({"sequencial_romaneio", QString(typed)});
        return p;
    };
    EXPECT_EQ(rows(db.run(sql, with("  11 "))), "11");
    EXPECT_EQ(rows(db.run(sql, with("12"))), "");
    EXPECT_EQ(rows(db.run(sql, with("onze"))), "ORA-01722: invalid number (line 3, column 31)");
}

// Nested inline views over a UNION ALL whose second branch has NULLs where
// the first has dates: the dates come back typed as dates at every level.
TEST(ResultTypes, DatesSurviveViewsUnionNvlAndDecode) {
    OraFixture db;
    // The second branch's NULL date does not turn the column into text at any level: D, NVL and
    // DECODE all come back as Date.
    const Outcome o = db.run(
        "SELECT TMP2.*, NVL(TMP2.D, SYSDATE) N, DECODE(TMP2.TIPO, 'F', TMP2.D) X FROM ("
        " SELECT TMP.TIPO, TMP.D FROM ("
        "  SELECT 'F' TIPO, DATA_FINANCEIRO D FROM ALVOR_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 10"
        "  UNION ALL SELECT 'R', NULL FROM DUAL) TMP) TMP2 ORDER BY TMP2.TIPO");
    ASSERT_EQ(o.translation->columns.size(), 4u) << rows(o);
    for (int k : {1, 2, 3}) EXPECT_EQ(o.translation->columns[k].type, SqlType::Date) << k;
    // Only the first row is checked, because the 'R' row's NVL column holds SYSDATE, which changes
    // from run to run; the 'F' row carries trip 10's DATA_FINANCEIRO through all three columns.
    EXPECT_EQ(o.text.section(';', 0, 0).toStdString(), "F|2024-01-15|2024-01-15|2024-01-15");
}

// The trip-closing statement's shape: nested inline views, a UNION ALL of
// an invoice branch with outer-joined settlement, driver, carrier and the
// chain of returns, grouping with NVL expressions, window totals, scalar
// subqueries with package functions, DISTINCT, the repeated parameters and
// the ordering with trips without number last.
const char* const kTripClosing = R"(
SELECT DISTINCT TMP4.*,
       TRIM(USER) USUARIO,
       (:DATA_INICIAL || ' à ' || :DATA_FINAL) P_PERIODO,
       DECODE(NVL(:CODIGO_EMPRESA, 0), 0,'<Todas>',(SELECT  E.CODIGO_EMPRESA || ' - ' || E.RAZAO_SOCIAL FROM ALVOR_FIS.EMPRESA E WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA ) ) P_EMPRESA
  FROM (SELECT TMP3.*,
               SUM(NVL(TMP3.VALOR_TOTAL, 0)) OVER() TOTAL_NOTAS,
               SUM(DECODE(TMP3.TIPO, 'R', TMP3.VALOR_TOTAL, 0))OVER() TOTAL_REFATURAMENTO
          FROM (SELECT TMP2.*, TMP2.VALOR_TOTAL - TMP2.VALOR_NF_DEVOLUCAO DIFERENCA
                  FROM (SELECT TMP.TIPO, TMP.SEQUENCIAL_ROMANEIO, TMP.NOTA_SAIDA, TMP.VALOR_TOTAL, TMP.VALOR_NF_DEVOLUCAO,
                               NVL(TMP.VALOR_ABERTO_TITULO, TMP.VALOR_TOTAL) VALOR_ABERTO_TITULO,
                               DECODE(TMP.VALOR_ABERTO_TITULO, NULL, 0, 1) POSSUI_TITULO,
                               TMP.DATA_DEVOLUCAO, TMP.TRANSPORTADORA, TMP.SOBRA_DINHEIRO
                          FROM (SELECT 'F' TIPO, RA.SEQUENCIAL_ROMANEIO, NS.NOTA_SAIDA, NS.VALOR_TOTAL,
                                       NVL(SUM(CASE WHEN NE.DATA_ENTRADA <= NVL(RO.DATA_FINANCEIRO, TRUNC(SYSDATE) ) THEN NVL(NE.VALOR_TOTAL, 0) ELSE 0 END), 0) VALOR_NF_DEVOLUCAO,
                                       NE.DATA_ENTRADA DATA_DEVOLUCAO,
                                       (SELECT SUM(ALVOR_FIN.PKG_TITULO_RECEBER.valor_aberto(RA.ID_ROMANEIO_ACERTO_PASTA, NVL(RO.DATA_FINANCEIRO -1, TRUNC(SYSDATE))))
                                          FROM DUAL WHERE RA.ID_ROMANEIO_ACERTO_PASTA IS NOT NULL) VALOR_ABERTO_TITULO,
                                       T.SEQUENCIAL_TRANSPORTADORA || ' - ' || T.RAZAO_SOCIAL TRANSPORTADORA,
                                       NVL(RA.VALOR_SOBRA_DINHEIRO,0) SOBRA_DINHEIRO
                                  FROM ALVOR_MAT.NOTA_SAIDA NS, ALVOR_VEN.PEDIDO P, ALVOR_VEN.ROMANEIO RO,
                                       ALVOR_VEN.ROMANEIO_ACERTO_PASTA RA, ALVOR_RH.FUNCIONARIO MOTORISTA,
                                       ALVOR_VEN.TRANSPORTADORA T, ALVOR_VEN.BOLETIM_OCORRENCIA_DEV BO, ALVOR_MAT.NOTA_ENTRADA NE
                                 WHERE NS.SEQUENCIAL_PEDIDO   = P.SEQUENCIAL_PEDIDO
                                   AND P.SEQUENCIAL_ROMANEIO = RO.SEQUENCIAL_ROMANEIO
                                   AND RA.SEQUENCIAL_NOTA_SAIDA(+)   = NS.SEQUENCIAL_NOTA_SAIDA
                                   AND NVL(RA.SEQUENCIAL_ROMANEIO, RO.SEQUENCIAL_ROMANEIO) = RO.SEQUENCIAL_ROMANEIO
                                   AND RO.CODIGO_MOTORISTA          = MOTORISTA.CODIGO_FUNCIONARIO(+)
                                   AND RO.SEQUENCIAL_TRANSPORTADORA = T.SEQUENCIAL_TRANSPORTADORA(+)
                                   AND BO.SEQUENCIAL_PEDIDO(+) = P.SEQUENCIAL_PEDIDO
                                   AND BO.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA(+)
                                   AND ((NVL(NS.SITUACAO, 'G') = 'I') OR
                                        (NVL(NS.SITUACAO, 'G') = 'G') )
                                   AND RO.CODIGO_EMPRESA = DECODE(NVL(:CODIGO_EMPRESA, 0), 0, RO.CODIGO_EMPRESA, :CODIGO_EMPRESA)
                                   AND ( ( (:IMPRIME_DATA_EMISSAO = 'E') AND (TRUNC(RO.DATA) BETWEEN :DATA_INICIAL AND :DATA_FINAL) ) OR
                                         ( (:IMPRIME_DATA_EMISSAO = 'F') AND (TRUNC(RO.DATA_FINANCEIRO) BETWEEN :DATA_INICIAL AND :DATA_FINAL) ) )
                                   AND ((:TODOS_ROMANEIOS = 0 AND RO.SEQUENCIAL_ROMANEIO IN (SELECT NUMERO FROM ALVOR.CLAUSULA_IN WHERE CHAVE = 1 ))
                                        OR(:TODOS_ROMANEIOS = 1))
                                 GROUP BY RA.SEQUENCIAL_ROMANEIO, NS.NOTA_SAIDA, NS.VALOR_TOTAL, NE.DATA_ENTRADA, RO.DATA_FINANCEIRO,
                                          RA.ID_ROMANEIO_ACERTO_PASTA, T.SEQUENCIAL_TRANSPORTADORA, T.RAZAO_SOCIAL, NVL(RA.VALOR_SOBRA_DINHEIRO,0)
                                UNION ALL
                                SELECT 'R', NULL, 9999, 1, 0, NULL, NULL, ' - ', 0 FROM DUAL WHERE :TODOS_ROMANEIOS = 1
                               ) TMP
                       ) TMP2
               ) TMP3
       ) TMP4
 ORDER BY TMP4.SEQUENCIAL_ROMANEIO, TMP4.TIPO, TMP4.NOTA_SAIDA, TMP4.DATA_DEVOLUCAO)";

TEST(TripClosingStatement, AnswersLikeOracle) {
    OraFixture db;
    std::vector<Param> params = {{"DATA_INICIAL", Date{2024, 1, 1}},
                                 {"DATA_FINAL", Date{2024, 1, 31}},
                                 {"CODIGO_EMPRESA", 1.0},
                                 {"IMPRIME_DATA_EMISSAO", QString("E")},
                                 {"TODOS_ROMANEIOS", qint64(1)}};
    // Worked figures: DIFERENCA is 150.25 - 20 = 130.25, TOTAL_NOTAS is 150.25 + 150.25 + 1 =
    // 301.5, and TOTAL_REFATURAMENTO is the 'R' row's 1. The 'R' row has no open balance, so NVL
    // gives it its VALOR_TOTAL of 1 and POSSUI_TITULO 0. A NULL SEQUENCIAL_ROMANEIO sorts last,
    // and a NULL DATA_DEVOLUCAO sorts after 2024-01-12.
    const Outcome o = db.run(kTripClosing, params);
    // Invoice 1000 has two returns: one entered on 12/01 (20, deducted)
    // and one without incoming invoice (no date); 1001's settlement row
    // belongs to another trip, so it is dropped; 1002 is cancelled.
    EXPECT_EQ(rows(o),
              std::string("F|10|5001|150.25|20|10|1|2024-01-12|5 - Trans Ltda|5|130.25|301.5|1|ALVOR|01/01/2024 à "
                          "31/01/2024|1 - Frangos e Pães;"
                          "F|10|5001|150.25|0|10|1|NULL|5 - Trans Ltda|5|150.25|301.5|1|ALVOR|01/01/2024 à "
                          "31/01/2024|1 - Frangos e Pães;"
                          "R|NULL|9999|1|0|1|0|NULL| - |0|1|301.5|1|ALVOR|01/01/2024 à 31/01/2024|1 - Frangos e Pães"))
        << rows(o);
    ASSERT_FALSE(o.translation->columns.empty());
    EXPECT_EQ(o.translation->columns[0].name.toStdString(), "TIPO");
    // TMP4.* starts with TIPO at index 0, so index 7 is DATA_DEVOLUCAO, still typed Date even
    // though the 'R' branch has NULL there.
    EXPECT_EQ(o.translation->columns[7].type, SqlType::Date);  // DATA_DEVOLUCAO

    // Only the listed trips, through the key table: none listed, no rows.
    params[4].value = qint64(0);
    EXPECT_EQ(rows(db.run(kTripClosing, params)), "");
    // By closing date, company Null: trip 11 has none, trip 12 is February.
    params[4].value = qint64(1);
    params[3].value = QString("F");
    params[2].value = Value{};
    // Two separators mean three rows: the two rows of trip 10 and the 'R' row. A NULL company
    // makes NVL give 0, so DECODE lets every company pass.
    EXPECT_EQ(db.run(kTripClosing, params).text.count(';'), 2);
}

TEST(TranslationCache, SameTextSameTranslationOtherTypesRecompiled) {
    OraFixture db;
    // Translations are cached by statement text together with the bind types: integer binds reuse
    // one translation, while a text bind for the same text gets a new one.
    const QString sql = "SELECT 1 FROM ALVOR_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :S";
    const auto a = db.run(sql, {{"S", qint64(10)}}).translation;
    const auto b = db.run(sql, {{"S", qint64(11)}}).translation;
    const auto c = db.run(sql, {{"S", QString("10")}}).translation;
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(a.get(), c.get());
    // Number against number compares natively, so SQLite can use an index.
    EXPECT_TRUE(a->statements[0].sql.endsWith("= ?1)")) << a->statements[0].sql.toStdString();
    // When text is bound against a number column, the translated SQL wraps the parameter in
    // ora_to_number instead of comparing it directly.
    EXPECT_TRUE(c->statements[0].sql.contains("ora_to_number(?1,"));
}

}  // namespace
