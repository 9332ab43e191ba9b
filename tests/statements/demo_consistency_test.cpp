// The two statements agree on generated data: per trip, the synthetic row's
// invoice count and invoiced total are those of the distinct invoices of the
// trip's analytic rows that the synthetic statement also admits (the analytic
// one also lists invoices of situation 'G' or none).
#include <gtest/gtest.h>

#include <QDir>
#include <QSet>
#include <cmath>
#include <map>

#include "platform/oradb/demo_data.h"
#include "reports/run/acerto_pasta_run.h"
#include "reports/statements/statements.h"
#include "statement_fixture.h"

using alvor::data::DateTime;
using alvor::data::Query;

namespace {

struct TripFigures {
    int invoices = 0;
    double total = 0;
};

TEST(TripClosingStatementsOnDemoData, SyntheticCountsEachAnalyticInvoiceOnce) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("demo.db");
    writeDemoDatabase(path, 120);
    StatementSession session(path);

    Query valida("Data_Base"), analitico("Data_Base"), sintetico("Data_Base");
    loadStatement(valida, StatementId::ValidaRomaneio);
    loadStatement(analitico, StatementId::RelatorioAnalitico);
    loadStatement(sintetico, StatementId::RelatorioSintetico);

    // Invoices the synthetic statement leaves out by their situation alone.
    Query situacao("Data_Base");
    situacao.setSql("SELECT SEQUENCIAL_NOTA_SAIDA FROM ALVOR_MAT.NOTA_SAIDA WHERE NVL(SITUACAO, 'G') = 'G'");
    situacao.open();
    QSet<QString> analyticOnly;
    for (const TextRow& row : fetchRows(situacao)) analyticOnly << row["SEQUENCIAL_NOTA_SAIDA"];

    AcertoPastaEscolha escolha;
    escolha.dataInicial = DateTime::fromDate(alvor::oradb::kDemoFirstDay);
    escolha.dataFinal = DateTime::fromDate(alvor::oradb::kDemoLastDay);
    escolha.modoImpressao = 1;
    std::map<QString, TripFigures> fromAnalytic;
    QSet<QString> seen;
    for (const TextRow& row : fetchRows(ExecutaAcertoPasta(escolha, {valida, analitico, sintetico}).relatorio)) {
        const QString trip = row["SEQUENCIAL_ROMANEIO"];
        if (trip.isEmpty() || analyticOnly.contains(row["SEQUENCIAL_NOTA_SAIDA"])) continue;
        const QString invoice =
            trip + '|' + row["TIPO"] + '|' + row["SEQUENCIAL_NOTA_SAIDA"] + '|' + row["SEQUENCIAL_PEDIDO"];
        if (seen.contains(invoice)) continue;
        seen << invoice;
        fromAnalytic[trip].invoices += 1;
        fromAnalytic[trip].total += row["VALOR_TOTAL"].toDouble();
    }

    escolha.modoImpressao = 0;
    std::map<QString, TripFigures> fromSynthetic;
    for (const TextRow& row : fetchRows(ExecutaAcertoPasta(escolha, {valida, analitico, sintetico}).relatorio)) {
        const QString trip = row["SEQUENCIAL_ROMANEIO"];
        if (trip.isEmpty()) continue;
        EXPECT_EQ(fromSynthetic.count(trip), 0u) << "two synthetic rows for trip " << trip.toStdString();
        fromSynthetic[trip] = {row["QTDE_NOTAS"].toInt(), row["VALOR_TOTAL"].toDouble()};
    }

    ASSERT_GT(fromSynthetic.size(), 20u);  // the demo's period holds many trips
    ASSERT_EQ(fromSynthetic.size(), fromAnalytic.size());
    for (const auto& [trip, figures] : fromSynthetic) {
        const TripFigures& analytic = fromAnalytic[trip];
        EXPECT_EQ(figures.invoices, analytic.invoices) << "trip " << trip.toStdString();
        EXPECT_NEAR(figures.total, analytic.total, 0.005) << "trip " << trip.toStdString();
    }
}

}  // namespace
