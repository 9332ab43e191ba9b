// Every figure of both statements on a generated database is a decimal of
// cents with no binary residue: the run's differences of exact sums
// (DIFERENCAO_FATURADO_RECEBIDO, TOTAL_DIFERENCA) came out as
// 22633.569999993 before numbers were added in decimal.
#include <gtest/gtest.h>

#include <QDir>
#include <charconv>
#include <string>

#include "platform/data/datetime.h"
#include "platform/oradb/demo_data.h"
#include "platform/oradb/erp_database.h"
#include "reports/run/acerto_pasta_run.h"
#include "reports/statements/statements.h"
#include "statement_fixture.h"

using alvor::data::DateTime;
using alvor::data::FieldType;
using alvor::data::Query;

namespace {

// Digits after the point of the shortest text that reads back as `value`.
int decimalPlaces(double value) {
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    const std::string s(text, written.ptr);
    const auto point = s.find('.');
    return point == std::string::npos ? 0 : int(s.size() - point - 1);
}

TEST(TripClosingStatementsOnGeneratedData, EveryFigureIsWholeCents) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("trips.db");
    {
        auto db = alvor::oradb::ErpDatabaseWriter::create(path, {.replaceExisting = true});
        alvor::oradb::generateDemoData(*db, {.seed = 3, .trips = 1000});
    }
    StatementSession session(path);
    Query valida("Data_Base"), analitico("Data_Base"), sintetico("Data_Base");
    loadStatement(valida, StatementId::ValidaRomaneio);
    loadStatement(analitico, StatementId::RelatorioAnalitico);
    loadStatement(sintetico, StatementId::RelatorioSintetico);

    AcertoPastaEscolha escolha;
    escolha.dataInicial = DateTime::fromDate(alvor::oradb::kDemoFirstDay);
    escolha.dataFinal = DateTime::fromDate(alvor::oradb::kDemoLastDay);
    for (const int modo : {1, 0}) {  // analytic, synthetic
        escolha.modoImpressao = modo;
        Query& rows = ExecutaAcertoPasta(escolha, {valida, analitico, sintetico}).relatorio;
        int figures = 0;
        for (rows.first(); !rows.eof(); rows.next())
            for (int i = 0; i < rows.fieldCount(); ++i) {
                const auto field = rows.field(i);
                if (field.isNull() || field.dataType() != FieldType::Float) continue;
                ++figures;
                EXPECT_LE(decimalPlaces(field.asFloat()), 2)
                    << (modo ? "analytic " : "synthetic ") << rows.fieldNames()[i].toStdString() << " = "
                    << field.asString().toStdString();
                if (decimalPlaces(field.asFloat()) > 2) return;
            }
        EXPECT_GT(figures, 1000) << "mode " << modo;
    }
}

}  // namespace
