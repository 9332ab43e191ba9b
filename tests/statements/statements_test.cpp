// The trip-closing statements and their run on a hand-made ERP database whose
// expected rows are worked out by hand (see statement_fixture.h for the data).
#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>

#include "module/U_VariaveisGlobais.h"
#include "platform/data/errors.h"
#include "reports/run/acerto_pasta_run.h"
#include "reports/statements/statements.h"
#include "statement_fixture.h"

using alvor::data::DataError;
using alvor::data::DateTime;
using alvor::data::Query;
using alvor::data::Variant;

namespace {

// Midnight of a day in 2025 unless another year is given.
DateTime day(int d, int m, int y = 2025) { return DateTime::fromParts(y, m, d); }

// The analytic columns in the exact order the statement must return them, compared name for name,
// so spellings such as TIPO_ESPECE and DIFERENCAO_FATURADO_RECEBIDO must stay as written.
const QStringList kAnaliticoColumns = {"TIPO",
                                       "ID_ROMANEIO_ACERTO_PASTA",
                                       "VALOR_ABERTO_TITULO",
                                       "POSSUI_TITULO",
                                       "SEQUENCIAL_ROMANEIO",
                                       "NOTA_SAIDA",
                                       "CODIGO_CLIENTE",
                                       "RAZAO_SOCIAL",
                                       "DESCRICAO_ESPECIE",
                                       "VALOR_TOTAL",
                                       "TIPO_ESPECE",
                                       "VALOR_NF_DEVOLUCAO",
                                       "SEQUENCIAL_PEDIDO",
                                       "DATA_DEVOLUCAO",
                                       "SOBRA_DINHEIRO",
                                       "SOBRA_CHEQUE",
                                       "TOTAL_ROMANEIO",
                                       "VALOR_NOTA_BOLETO",
                                       "VALOR_NOTA_CARTEIRA",
                                       "VALOR_NOTA_CHEQUE",
                                       "VALOR_NOTA_DINHEIRO",
                                       "VALOR_ACERTO_BOLETO",
                                       "VALOR_ACERTO_CARTEIRA",
                                       "VALOR_ACERTO_CHEQUE",
                                       "VALOR_ACERTO_DINHEIRO",
                                       "IMPRIME_BOLETO",
                                       "POSSUI_CANHOTO",
                                       "SEQUENCIAL_NOTA_SAIDA",
                                       "DATA_SAIDA",
                                       "DATA",
                                       "PLACA_VEICULO",
                                       "DATA_RETORNO",
                                       "TRANSPORTADORA",
                                       "MOTORISTA",
                                       "VALOR_FECHAMENTO",
                                       "DIFERENCA",
                                       "TOTAL_NOTA_BOLETO",
                                       "TOTAL_NOTA_CARTEIRA",
                                       "TOTAL_NOTA_CHEQUE",
                                       "TOTAL_NOTA_DINHEIRO",
                                       "TOTAL_ACERTO_BOLETO",
                                       "TOTAL_ACERTO_CARTEIRA",
                                       "TOTAL_ACERTO_CHEQUE",
                                       "TOTAL_ACERTO_DINHEIRO",
                                       "TOTAL_DEVOLUCAO",
                                       "TOTAL_REFATURAMENTO",
                                       "TOTAL_FATURADO",
                                       "TOTAL_RECEBIDO",
                                       "DIFERENCAO_FATURADO_RECEBIDO",
                                       "TOTAL_SOBRA_CHEQUE",
                                       "TOTAL_SOBRA_DINHEIRO",
                                       "TOTAL_RESSARCIMENTO",
                                       "DINHEIRO_JA_INSERIDO",
                                       "TOTAL_DIFERENCA",
                                       "USUARIO",
                                       "P_PERIODO",
                                       "P_EMPRESA",
                                       "P_ROMANEIO"};

// The synthetic columns in result order. SyntheticRowsOfTheMonth compares all of them but USUARIO
// position by position.
const QStringList kSinteticoColumns = {
    "SEQUENCIAL_ROMANEIO", "DATA",         "DATA_SAIDA",    "SEQUENCIAL_TRANSPORTADORA",
    "TRANSPORTADORA",      "MOTORISTA",    "PLACA_VEICULO", "QTDE_NOTAS",
    "VALOR_TOTAL",         "DATA_RETORNO", "USUARIO_BAIXA", "USUARIO_VISTO",
    "DIFERENCA",           "VALOR_FRETE",  "USUARIO",       "P_PERIODO",
    "P_EMPRESA",           "P_ROMANEIO"};

// One hand-made database and one session serve every test of the suite. So does key 1 of
// ALVOR.CLAUSULA_IN, which runs with chosen trips fill and later runs or tests may find filled, so
// tests that depend on its content fill or clear it first.
class TripClosingStatements : public ::testing::Test {
protected:
    // Raw pointers live for the whole suite. The database file is written before the session that
    // opens it is created.
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        const QString path = QDir(dir_->path()).filePath("statements.db");
        writeHandMadeDatabase(path);
        session_ = new StatementSession(path);
    }
    // The session goes first, so its data module is destroyed before the temporary directory and
    // the database file in it are removed.
    static void TearDownTestSuite() {
        delete session_;
        delete dir_;
    }

    // Each test gets fresh Query members, so the three statements are loaded again before every
    // test.
    void SetUp() override {
        loadStatement(valida_, StatementId::ValidaRomaneio);
        loadStatement(analitico_, StatementId::RelatorioAnalitico);
        loadStatement(sintetico_, StatementId::RelatorioSintetico);
    }

    // The whole of March 2025 by emission date, every company, every trip.
    static AcertoPastaEscolha marco(int modo) {
        AcertoPastaEscolha escolha;
        escolha.dataInicial = day(1, 3);
        escolha.dataFinal = day(31, 3);
        // modo 1 gives the analytic statement and 0 the synthetic one, as
        // ResultColumnsInTheLayoutsOrder checks against the two column lists.
        escolha.modoImpressao = modo;
        return escolha;
    }

    // Runs with the fixture's three queries and reads back whichever statement the result hands
    // over as relatorio. The statement stays open, so its fieldNames can still be read afterwards.
    std::vector<TextRow> run(const AcertoPastaEscolha& escolha) {
        return fetchRows(ExecutaAcertoPasta(escolha, {valida_, analitico_, sintetico_}).relatorio);
    }

    // The numbers stored under key 1, duplicates included, in ascending order. The trips chosen
    // for a run stay here after the run returns.
    QStringList keyTableNumbers() {
        Query keys("Data_Base");
        keys.setSql("SELECT NUMERO FROM ALVOR.CLAUSULA_IN WHERE CHAVE = 1 ORDER BY NUMERO");
        keys.open();
        QStringList numbers;
        for (const TextRow& row : fetchRows(keys)) numbers << row["NUMERO"];
        return numbers;
    }

    static inline QTemporaryDir* dir_ = nullptr;
    static inline StatementSession* session_ = nullptr;
    // Opened on the connection the session's data module provides under the name Data_Base.
    Query valida_{"Data_Base"}, analitico_{"Data_Base"}, sintetico_{"Data_Base"};
};

// Rows of equal sort keys (one invoice, several return dates) come in no
// fixed order: compare the sort keys in order, then the rows as a set.
void expectRowsInOrder(const std::vector<QStringList>& actual, std::vector<QStringList> expected, int sortKeyCount) {
    // The first sortKeyCount cells of each row.
    auto keys = [&](const std::vector<QStringList>& rows) {
        std::vector<QStringList> out;
        for (const QStringList& row : rows) out.push_back(row.mid(0, sortKeyCount));
        return out;
    };
    // Key sequences must match in order. The full rows are then sorted on both sides and compared
    // as multisets, so rows with equal keys may come in any order, but none may be missing or
    // doubled.
    EXPECT_EQ(keys(actual), keys(expected));
    std::vector<QStringList> sortedActual = actual;
    std::sort(sortedActual.begin(), sortedActual.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sortedActual, expected);
}

// Each run opens its statement, which gives it field names: analytic for modo 1, synthetic for
// modo 0.
TEST_F(TripClosingStatements, ResultColumnsInTheLayoutsOrder) {
    run(marco(1));
    EXPECT_EQ(analitico_.fieldNames(), kAnaliticoColumns);
    run(marco(0));
    EXPECT_EQ(sintetico_.fieldNames(), kSinteticoColumns);
}

// One row per invoice and return entry date: returns of one day are summed,
// a return entered after the closing deducts nothing, a re-invoiced invoice
// reached through two bulletins prints once, Null situation passes, the
// invoice without a settlement row goes last without a trip number.
TEST_F(TripClosingStatements, AnalyticRowsOfTheMonth) {
    const QStringList columns = {"SEQUENCIAL_ROMANEIO", "TIPO",
                                 "NOTA_SAIDA",          "DATA_DEVOLUCAO",
                                 "VALOR_NF_DEVOLUCAO",  "VALOR_ABERTO_TITULO",
                                 "POSSUI_TITULO",       "TOTAL_ROMANEIO",
                                 "VALOR_ACERTO_BOLETO", "VALOR_ACERTO_CARTEIRA",
                                 "VALOR_ACERTO_CHEQUE", "VALOR_ACERTO_DINHEIRO",
                                 "IMPRIME_BOLETO",      "POSSUI_CANHOTO",
                                 "TRANSPORTADORA",      "DIFERENCA",
                                 "DINHEIRO_JA_INSERIDO"};
    // The carrier is shown as code and name. Trip 200 has no carrier and shows " - " on its
    // analytic rows, while its synthetic row leaves both carrier cells empty.
    const QString carrier = "3 - Transportes Rápidos";
    // The sort keys are trip, type and invoice, so 9001's three return-date rows are checked as a
    // set. TOTAL_ROMANEIO is 1000 less that day's returns: 945 = 1000 − 55 and 970 = 1000 − 30.
    // DIFERENCA 245, 270 and 300 are each TOTAL_ROMANEIO less the 700 settled by bank slip.
    expectRowsInOrder(
        project(run(marco(1)), columns),
        {
            {"100", "F", "9001", "06/03/2025", "55", "700", "1", "945", "700", "0", "0", "0", "S", "1", carrier, "245",
             "0"},
            {"100", "F", "9001", "08/03/2025", "30", "700", "1", "970", "700", "0", "0", "0", "S", "1", carrier, "270",
             "0"},
            {"100", "F", "9001", "12/03/2025", "0", "700", "1", "1000", "700", "0", "0", "0", "N", "1", carrier, "300",
             "0"},
            {"100", "F", "9002", "", "0", "200", "0", "200", "0", "0", "350", "0", "", "0", carrier, "-130", "0"},
            {"100", "F", "9003", "", "0", "300", "1", "300", "0", "0", "0", "300", "", "0", carrier, "0", "1"},
            {"100", "R", "9201", "", "0", "120", "0", "120", "120", "0", "0", "0", "N", "0", carrier, "0", "0"},
            {"200", "F", "9101", "", "0", "400", "1", "500", "0", "400", "0", "0", "", "0", " - ", "100", "0"},
            {"200", "F", "9102", "", "0", "80", "0", "80", "0", "0", "0", "0", "", "0", " - ", "85", "0"},
            {"300", "F", "9301", "", "0", "60", "0", "60", "0", "60", "0", "0", "", "0", carrier, "0", "0"},
            {"", "F", "9007", "", "0", "40", "0", "40", "0", "0", "0", "40", "", "0", carrier, "0", "0"},
        },
        3);
}

// One row per trip; each invoice counts once (three return dates, two
// bulletins to one re-invoiced invoice), the Null-situation invoice left out,
// the unsettled invoice on its own row, which leaves the trip's freight to the
// numbered row.
TEST_F(TripClosingStatements, SyntheticRowsOfTheMonth) {
    // Compared in exact order: trips 100, 200 and 300, then the row without a trip number that
    // holds 9007.
    const std::vector<TextRow> rows = run(marco(0));
    QStringList columns = kSinteticoColumns;
    // USUARIO depends on the connected user and is checked against the database separately below.
    columns.removeAll("USUARIO");
    const QStringList motorista = {"7 - JOAO MOTORISTA"};
    const QString periodo = "01/03/2025 à 31/03/2025";
    EXPECT_EQ(project(rows, columns),
              (std::vector<QStringList>{
                  {"100", "03/03/2025 08:15:00", "03/03/2025", "3", "Transportes Rápidos", motorista[0], "ABC1D23", "3",
                   "1420", "05/03/2025", "ANA", "BRUNO", "315", "250", periodo, "<Todas>", "<Todos>"},
                  {"200", "15/03/2025", "15/03/2025", "", "", motorista[0], "XYZ9K88", "2", "580", "", "", "", "185",
                   "100", periodo, "<Todas>", "<Todos>"},
                  {"300", "20/03/2025", "20/03/2025", "3", "Transportes Rápidos", motorista[0], "QWE4R56", "1", "60",
                   "21/03/2025", "ANA", "BRUNO", "0", "75", periodo, "<Todas>", "<Todos>"},
                  {"", "03/03/2025 08:15:00", "03/03/2025", "3", "Transportes Rápidos", motorista[0], "ABC1D23", "1",
                   "40", "05/03/2025", "ANA", "BRUNO", "0", "0", periodo, "<Todas>", "<Todos>"},
              }));
    // SELECT USER gives the session's user, trimmed before it is compared with each row's USUARIO.
    Query user("Data_Base");
    user.setSql("SELECT USER U FROM DUAL");
    user.open();
    for (const TextRow& row : rows) EXPECT_EQ(row["USUARIO"], user.fieldByName("U").asString().trimmed());
}

// Totals of a run over one trip (200: open, no carrier, no surpluses), and
// the per-trip surplus figures of trip 100.
TEST_F(TripClosingStatements, AnalyticTotalsAndSurpluses) {
    AcertoPastaEscolha escolha = marco(1);
    // Only trip 200 is chosen, so the totals cover its two invoices and repeat unchanged on both
    // rows.
    escolha.romaneios = {"200"};
    const QStringList totals = {"TOTAL_NOTA_BOLETO",
                                "TOTAL_NOTA_CARTEIRA",
                                "TOTAL_NOTA_CHEQUE",
                                "TOTAL_NOTA_DINHEIRO",
                                "TOTAL_ACERTO_BOLETO",
                                "TOTAL_ACERTO_CARTEIRA",
                                "TOTAL_ACERTO_CHEQUE",
                                "TOTAL_ACERTO_DINHEIRO",
                                "TOTAL_DEVOLUCAO",
                                "TOTAL_REFATURAMENTO",
                                "TOTAL_FATURADO",
                                "TOTAL_RECEBIDO",
                                "DIFERENCAO_FATURADO_RECEBIDO",
                                "TOTAL_SOBRA_CHEQUE",
                                "TOTAL_SOBRA_DINHEIRO",
                                "TOTAL_RESSARCIMENTO",
                                "TOTAL_DIFERENCA"};
    // 400 received against 500 invoiced gives DIFERENCAO_FATURADO_RECEBIDO −100. With no surplus
    // or refund, TOTAL_DIFERENCA is the same −100.
    const QStringList expected = {"0", "500", "0",   "0",    "0", "400", "0", "0",   "0",
                                  "0", "500", "400", "-100", "0", "0",   "0", "-100"};
    const std::vector<TextRow> rows = run(escolha);
    ASSERT_EQ(rows.size(), 2u);
    for (const TextRow& row : rows) EXPECT_EQ(row.project(totals), expected);

    // Trip 100's figures come from writeSurpluses and title 9 of writeReceivables: cheque surplus
    // 15, cash surplus 35 = 25 + 10, and refund 60.
    escolha.romaneios = {"100"};
    for (const TextRow& row : run(escolha))
        EXPECT_EQ(row.project({"TOTAL_SOBRA_CHEQUE", "TOTAL_SOBRA_DINHEIRO", "TOTAL_RESSARCIMENTO"}),
                  (QStringList{"15", "35", "60"}));
}

// The company filter holds for every row by the trip's company, also for
// the invoices that re-invoice goods returned from the trip (9201 belongs to
// trip 100 of company 1); a company without trips gives no rows.
TEST_F(TripClosingStatements, CompanyFilter) {
    // A Null or zero company means every company and prints "<Todas>". Code 99 has no trips, so no
    // rows come back and pEmpresa is never compared.
    struct Case {
        Variant company;
        QStringList notas;  // analytic
        QStringList trips;  // synthetic
        QString pEmpresa;
    };
    const QStringList all = {"9001", "9002", "9003", "9007", "9101", "9102", "9201", "9301"};
    const std::vector<Case> cases = {
        {Variant::null(), all, {"100", "200", "300", ""}, "<Todas>"},
        {Variant(0.0), all, {"100", "200", "300", ""}, "<Todas>"},
        {Variant(1.0), {"9001", "9002", "9003", "9007", "9201"}, {"100", ""}, "1 - Frigorifico Alvorada"},
        {Variant(2.0), {"9101", "9102"}, {"200"}, "2 - Distribuidora Sul"},
        {Variant(150.0), {"9301"}, {"300"}, "150 - Filial Cento e Cinquenta"},
        {Variant(99.0), {}, {}, ""},
    };
    for (const Case& c : cases) {
        AcertoPastaEscolha escolha = marco(1);
        escolha.codigoEmpresa = c.company;
        QStringList notas;
        for (const TextRow& row : run(escolha)) {
            // Each invoice is collected once, since 9001 fills three rows, and the list is then
            // sorted. The synthetic trips keep the statement's own order.
            if (!notas.contains(row["NOTA_SAIDA"])) notas << row["NOTA_SAIDA"];
            EXPECT_EQ(row["P_EMPRESA"], c.pEmpresa);
        }
        notas.sort();
        EXPECT_EQ(notas, c.notas) << c.pEmpresa.toStdString();

        // The same choice again, in synthetic mode.
        escolha.modoImpressao = 0;
        QStringList trips;
        for (const TextRow& row : run(escolha)) trips << row["SEQUENCIAL_ROMANEIO"];
        EXPECT_EQ(trips, c.trips) << c.pEmpresa.toStdString();
    }
}

// A trip's freight enters the total once: on its numbered row, and on the row
// without a number only for a trip that has no settled invoice (500, April).
TEST_F(TripClosingStatements, FreightOncePerTrip) {
    // Ending on 30/04 brings in trip 500, whose two invoices (25 + 35 = 60) have no settlement
    // row.
    AcertoPastaEscolha escolha = marco(0);
    escolha.dataFinal = day(30, 4);
    const std::vector<TextRow> rows = run(escolha);
    // Only the trip column is a sort key, so the two rows without a number may come in either
    // order. The one for 9007 carries no freight because trip 100's 250 sits on its numbered row.
    // Trip 500 has no settled invoice, so its row carries its 45.
    expectRowsInOrder(project(rows, {"SEQUENCIAL_ROMANEIO", "DATA", "QTDE_NOTAS", "VALOR_TOTAL", "VALOR_FRETE"}),
                      {{"100", "03/03/2025 08:15:00", "3", "1420", "250"},
                       {"200", "15/03/2025", "2", "580", "100"},
                       {"300", "20/03/2025", "1", "60", "75"},
                       {"", "03/03/2025 08:15:00", "1", "40", "0"},
                       {"", "07/04/2025", "2", "60", "45"}},
                      1);
    // Whole numbers add exactly in a double, so the sum can be compared with ==: 250 + 100 + 75 +
    // 45 = 470.
    double frete = 0;
    for (const TextRow& row : rows) frete += row["VALOR_FRETE"].toDouble();
    EXPECT_EQ(frete, 250 + 100 + 75 + 45);
}

// By closing date: the open trip 200 is absent, trip 400 (emitted in
// February, closed in March) is in.
TEST_F(TripClosingStatements, PeriodByClosingDate) {
    AcertoPastaEscolha escolha = marco(0);
    // "F" selects trips by closing date. Trip 200 has none and drops out, while trip 400, closed
    // on 02/03, comes in with its invoice of 10 and freight of 30.
    escolha.tipoEmissao = "F";
    EXPECT_EQ(project(run(escolha), {"SEQUENCIAL_ROMANEIO", "QTDE_NOTAS", "VALOR_TOTAL", "DIFERENCA", "VALOR_FRETE"}),
              (std::vector<QStringList>{{"100", "3", "1420", "315", "250"},
                                        {"300", "1", "60", "0", "75"},
                                        {"400", "1", "10", "0", "30"},
                                        {"", "1", "40", "0", "0"}}));
}

TEST_F(TripClosingStatements, ChosenPackingLists) {
    AcertoPastaEscolha escolha = marco(0);
    // The header lists 100 and 300 once each, trimmed and ascending, while key 1 keeps all three
    // entries, 300 twice. Trip 200 is not chosen, and the row without a number holds 9007 of trip
    // 100.
    escolha.romaneios = {"300", " 100 ", "300"};
    const std::vector<TextRow> rows = run(escolha);
    EXPECT_EQ(project(rows, {"SEQUENCIAL_ROMANEIO", "P_ROMANEIO"}),
              (std::vector<QStringList>{{"100", "100, 300"}, {"300", "100, 300"}, {"", "100, 300"}}));
    EXPECT_EQ(keyTableNumbers(), (QStringList{"100", "300", "300"}));

    // The analytic statement shows the same header list on every row.
    escolha.modoImpressao = 1;
    for (const TextRow& row : run(escolha)) EXPECT_EQ(row["P_ROMANEIO"], "100, 300");
}

// Hundreds of chosen packing lists: the header's list stops within the 4,000
// bytes a text may hold, with Oracle's "...(n)" for the n numbers left out,
// in both statements, instead of failing with ORA-01489.
TEST_F(TripClosingStatements, ManyChosenPackingListsAreTruncatedWithACount) {
    LimpaClausulaIn(1);
    InsereClausulaIn(1, Variant(100));
    InsereClausulaIn(1, Variant(300));
    for (int numero = 100000; numero < 100600; ++numero) InsereClausulaIn(1, Variant(numero));
    for (Query* q : {&analitico_, &sintetico_}) {
        q->paramByName("CODIGO_EMPRESA").setAsFloat(0);
        q->paramByName("DATA_INICIAL").setAsDateTime(day(1, 3));
        q->paramByName("DATA_FINAL").setAsDateTime(day(31, 3));
        q->paramByName("TODOS_ROMANEIOS").setAsInteger(0);
        q->paramByName("IMPRIME_DATA_EMISSAO").setAsString("E");
        q->open();
        const std::vector<TextRow> rows = fetchRows(*q);
        ASSERT_FALSE(rows.empty());
        const QString list = rows.front()["P_ROMANEIO"];
        EXPECT_TRUE(list.startsWith("100, 300, 100000, 100001, ")) << list.left(40).toStdString();
        // 499 of the 602 numbers fit before ", ...(103)"
        EXPECT_TRUE(list.endsWith(", 100496, ...(103)")) << list.right(40).toStdString();
        // 3994 characters stay within the 4,000 the text may hold. With 499 numbers shown, 602 −
        // 499 = 103 are counted in the suffix.
        EXPECT_EQ(list.size(), 3994);
    }
}

// Key 1 empty while the statements are told to read only the listed trips.
TEST_F(TripClosingStatements, NoListedPackingListGivesNoRows) {
    LimpaClausulaIn(1);
    for (Query* q : {&analitico_, &sintetico_}) {
        q->paramByName("CODIGO_EMPRESA").setAsFloat(0);
        q->paramByName("DATA_INICIAL").setAsDateTime(day(1, 3));
        q->paramByName("DATA_FINAL").setAsDateTime(day(31, 3));
        q->paramByName("TODOS_ROMANEIOS").setAsInteger(0);
        q->paramByName("IMPRIME_DATA_EMISSAO").setAsString("E");
        q->open();
        EXPECT_TRUE(q->isEmpty());
    }
}

// Codes print with two digits, so 1 and 2 become " 01" and " 02", and 150 does not fit and shows
// "###". Company 3 is missing because ALVOR was granted only 1, 2 and 150.
TEST_F(TripClosingStatements, CompanyListShowsWideCodesAsNumberSigns) {
    Query empresa("Data_Base");
    loadStatement(empresa, StatementId::Empresa);
    empresa.open();
    EXPECT_EQ(project(fetchRows(empresa), {"CODIGO_EMPRESA", "RAZAO_SOCIAL"}),
              (std::vector<QStringList>{{"1", " 01 - Frigorifico Alvorada"},
                                        {"2", " 02 - Distribuidora Sul"},
                                        {"150", "### - Filial Cento e Cinquenta"}}));
}

TEST_F(TripClosingStatements, RunRefusesWithTheDialogsMessages) {
    struct Case {
        DateTime from, to;
        QString kind;
        QStringList romaneios;
        QString message;
        AcertoPastaIcone icon;
        AcertoPastaControle focus;
    };
    // DateTime(0) as the start and DateTime(-1) as the end both count as a missing date and both
    // focus the start field; only reversed dates focus the end field. A trip appears in the
    // message exactly as typed, spaces included.
    const auto info = AcertoPastaIcone::Informacao;
    const std::vector<Case> cases = {
        {DateTime(0),
         day(31, 3),
         "E",
         {},
         "Informar a Data Inicial e Final para emissão do relatório",
         info,
         AcertoPastaControle::edtDataInicial},
        {day(1, 3),
         DateTime(-1),
         "E",
         {},
         "Informar a Data Inicial e Final para emissão do relatório",
         info,
         AcertoPastaControle::edtDataInicial},
        {day(31, 3),
         day(1, 3),
         "E",
         {},
         "Data Inicial é maior que a Data Final",
         info,
         AcertoPastaControle::edtDataFinal},
        // validated by emission date even when the period is by closing date
        {day(1, 3),
         day(31, 3),
         "F",
         {"400"},
         "Romaneio (400) não cadastrado no periodo!",
         AcertoPastaIcone::Erro,
         AcertoPastaControle::edtRomaneio},
        {day(1, 3),
         day(31, 3),
         "E",
         {"100", " 999 "},
         "Romaneio ( 999 ) não cadastrado no periodo!",
         AcertoPastaIcone::Erro,
         AcertoPastaControle::edtRomaneio},
    };
    // Each case starts from March in analytic mode and swaps in the case's dates, period kind and
    // trips.
    for (const Case& c : cases) {
        AcertoPastaEscolha escolha = marco(1);
        escolha.dataInicial = c.from;
        escolha.dataFinal = c.to;
        escolha.tipoEmissao = c.kind;
        escolha.romaneios = c.romaneios;
        try {
            ExecutaAcertoPasta(escolha, {valida_, analitico_, sintetico_});
            ADD_FAILURE() << "accepted: " << c.message.toStdString();
        } catch (const AcertoPastaRecusa& recusa) {
            EXPECT_EQ(recusa.mensagem(), c.message);
            EXPECT_EQ(recusa.icone(), c.icon);
            EXPECT_EQ(recusa.foco(), c.focus);
        }
        // A refusal must leave the analytic statement closed.
        EXPECT_FALSE(analitico_.active());
    }
    // The trips accepted before the unknown one stay under key 1 until the next run.
    EXPECT_EQ(keyTableNumbers(), QStringList{"100"});
}

// Text that is no number passes the run's own check, reaches the database, and its conversion
// error ORA-01722 comes back as a DataError rather than as a refusal.
TEST_F(TripClosingStatements, TextThatIsNoNumberIsADatabaseError) {
    AcertoPastaEscolha escolha = marco(1);
    escolha.romaneios = {"abc"};
    try {
        ExecutaAcertoPasta(escolha, {valida_, analitico_, sintetico_});
        ADD_FAILURE() << "accepted a packing list that is no number";
    } catch (const AcertoPastaRecusa&) {
        ADD_FAILURE() << "refused as unknown instead of raising the database's error";
    } catch (const DataError& e) {
        EXPECT_TRUE(e.message().startsWith("ORA-01722")) << e.message().toStdString();
    }
}

TEST_F(TripClosingStatements, BlankMemoMeansEveryTripAndEqualDatesAreOnePeriod) {
    AcertoPastaEscolha escolha = marco(0);
    escolha.romaneios = {"100"};
    run(escolha);  // leaves 100 under key 1
    escolha.romaneios = {"", "  ", "\t", " \r"};
    // With equal start and end dates, trip 100, emitted 03/03 at 08:15, still counts, so the end
    // date covers the whole day.
    escolha.dataInicial = escolha.dataFinal = day(3, 3);
    const AcertoPastaResultado resultado = ExecutaAcertoPasta(escolha, {valida_, analitico_, sintetico_});
    EXPECT_EQ(resultado.todosRomaneios, 1);
    // Mode 0 gives the synthetic statement, so analitico is false.
    EXPECT_FALSE(resultado.analitico);
    EXPECT_EQ(project(fetchRows(resultado.relatorio), {"SEQUENCIAL_ROMANEIO", "P_ROMANEIO", "P_PERIODO"}),
              (std::vector<QStringList>{{"100", "<Todos>", "03/03/2025 à 03/03/2025"},
                                        {"", "<Todos>", "03/03/2025 à 03/03/2025"}}));
    EXPECT_TRUE(keyTableNumbers().isEmpty());
}

}  // namespace
