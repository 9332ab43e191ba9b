// Sample rows with the columns of the trip-closing statements, for testing
// the layouts without a database: three trips (one of a single invoice) and
// invoices without a settlement row (empty trip) at the end, as the
// statement orders them.
#pragma once

#include "memory_pipeline.h"
#include "platform/data/datetime.h"

namespace alvor::report::testing {

// One invoice line in compact form; analyticPipeline expands it into the statement's full set of
// columns. An empty trip or imprimeBoleto becomes Null there.
struct AnalyticLine {
    QString trip;  // empty: Null
    QString tipo;
    int nota;
    QString razaoSocial;
    QString especie;
    // TOTAL_ROMANEIO is derived as valorTotal - devolucao, for example 980.10 - 120.10 = 860.00.
    double valorTotal;
    double devolucao;
    double acertoBoleto;
    double diferenca;
    // "N", "S" or empty; the layouts test expects a green mark for "N", a red one for "S" and no
    // mark when empty.
    QString imprimeBoleto;  // empty: Null
    int canhoto;
};

// Built once on the first call and shared. The order matters: the three trips first (1002 with a
// single invoice), then the two lines without a trip.
inline const std::vector<AnalyticLine>& analyticLines() {
    static const std::vector<AnalyticLine> lines = {
        {"1001", "F", 52001, "Açougue Boi Gordo Ltda", "BOLETO", 1520.35, 0, 1520.35, 0, "N", 1},
        {"1001", "F", 52002, "Supermercado Vitória", "BOLETO", 980.10, 120.10, 860.00, 0, "S", 0},
        {"1001", "R", 52003, "Casa de Carnes São Jorge", "DINHEIRO", 310.00, 0, 0, 310.00, "", 1},
        {"1002", "F", 52010, "Mercearia Dois Irmãos", "BOLETO", 2210.99, 0, 2210.99, 0, "N", 1},
        {"1003", "F", 52020, "Frigorífico Central do Norte e Nordeste Comércio de Alimentos", "CARTEIRA", 12345.67,
         345.67, 0, 12000.00, "", 0},
        {"1003", "F", 52021, "Padaria Pão Quente", "BOLETO", 99.90, 0, 99.90, 0, "S", 1},
        {"", "F", 52030, "Restaurante Sabor Caseiro", "CARTEIRA", 450.00, 0, 0, 450.00, "", 0},
        {"", "F", 52031, "Lanchonete Central", "DINHEIRO", 75.25, 0, 0, 75.25, "", 0},
    };
    return lines;
}

// An empty string becomes Null, so the report sees a missing value rather than empty text.
inline data::Variant textOrNull(const QString& text) {
    return text.isEmpty() ? data::Variant::null() : data::Variant(text);
}

// Defaults to the sample lines; tests pass their own lists to get long trips or many pages.
inline MemoryPipeline analyticPipeline(const std::vector<AnalyticLine>& lines = analyticLines()) {
    const QStringList fields = {"TIPO",
                                "SEQUENCIAL_ROMANEIO",
                                "NOTA_SAIDA",
                                "CODIGO_CLIENTE",
                                "RAZAO_SOCIAL",
                                "DESCRICAO_ESPECIE",
                                "VALOR_TOTAL",
                                "VALOR_NF_DEVOLUCAO",
                                "TOTAL_ROMANEIO",
                                "VALOR_ACERTO_DINHEIRO",
                                "VALOR_ACERTO_CHEQUE",
                                "VALOR_ACERTO_BOLETO",
                                "VALOR_ACERTO_CARTEIRA",
                                "SOBRA_CHEQUE",
                                "SOBRA_DINHEIRO",
                                "DIFERENCA",
                                "IMPRIME_BOLETO",
                                "POSSUI_CANHOTO",
                                "DATA",
                                "DATA_SAIDA",
                                "DATA_RETORNO",
                                "TRANSPORTADORA",
                                "PLACA_VEICULO",
                                "MOTORISTA",
                                "USUARIO",
                                "P_PERIODO",
                                "P_EMPRESA",
                                "P_ROMANEIO"};
    std::vector<std::vector<data::Variant>> rows;
    // Pre-incremented, so the first line gets client 301 (which the layouts test looks for), the
    // next 302, and so on.
    int client = 300;
    for (const AnalyticLine& line : lines) {
        // Lines without a trip also get Null for the return date, carrier, plate and driver.
        const bool noTrip = line.trip.isEmpty();
        // Values must follow the order of fields exactly; the settlement columns other than the
        // bank slip and the surplus columns are always 0.
        rows.push_back({
            data::Variant(line.tipo),
            noTrip ? data::Variant::null() : data::Variant(line.trip.toInt()),
            data::Variant(line.nota),
            data::Variant(++client),
            data::Variant(line.razaoSocial),
            data::Variant(line.especie),
            data::Variant(line.valorTotal),
            data::Variant(line.devolucao),
            data::Variant(line.valorTotal - line.devolucao),
            data::Variant(0.0),
            data::Variant(0.0),
            data::Variant(line.acertoBoleto),
            data::Variant(0.0),
            data::Variant(0.0),
            data::Variant(0.0),
            data::Variant(line.diferenca),
            textOrNull(line.imprimeBoleto),
            data::Variant(line.canhoto),
            data::Variant(data::DateTime::fromParts(2024, 3, 1)),
            data::Variant(data::DateTime::fromParts(2024, 3, 2)),
            noTrip ? data::Variant::null() : data::Variant(data::DateTime::fromParts(2024, 3, 4)),
            noTrip ? data::Variant::null() : data::Variant("Transportes Rápido Sul Ltda"),
            noTrip ? data::Variant::null() : data::Variant("ABC1D23"),
            noTrip ? data::Variant::null() : data::Variant("José da Silva"),
            data::Variant("VENDAS01"),
            data::Variant("01/03/2024 à 31/03/2024"),
            data::Variant("1 - Frigorífico Modelo S/A"),
            data::Variant("<Todos>"),
        });
    }
    return MemoryPipeline(fields, std::move(rows));
}

// One row per trip with its invoice count, invoiced total, difference and freight, then a row with
// a Null trip for the invoices without one. The summary the test expects is the column sums:
// freight 450 + 150 + 980.5 = 1580.50, invoices 3 + 1 + 2 + 2 = 8.
inline MemoryPipeline syntheticPipeline() {
    const QStringList fields = {"SEQUENCIAL_ROMANEIO", "DATA",         "DATA_SAIDA",    "SEQUENCIAL_TRANSPORTADORA",
                                "TRANSPORTADORA",      "MOTORISTA",    "PLACA_VEICULO", "QTDE_NOTAS",
                                "VALOR_TOTAL",         "DATA_RETORNO", "USUARIO_BAIXA", "USUARIO_VISTO",
                                "DIFERENCA",           "VALOR_FRETE",  "USUARIO",       "P_PERIODO",
                                "P_EMPRESA",           "P_ROMANEIO"};
    std::vector<std::vector<data::Variant>> rows;
    // Builds a DateTime on the given day of one fixed month.
    const auto date = [](int day) { return data::Variant(data::DateTime::fromParts(2024, 3, day)); };
    struct Trip {
        int number;
        int notas;
        double total;
        double diferenca;
        double frete;
    };
    // The totals agree with analyticLines: 1001 is 1520.35 + 980.10 + 310.00 = 2810.45, and 1003
    // is 12345.67 + 99.90 = 12445.57.
    const std::vector<Trip> trips = {
        {1001, 3, 2810.45, 310.0, 450.0}, {1002, 1, 2210.99, 0, 150.0}, {1003, 2, 12445.57, 12000.0, 980.5}};
    for (const Trip& trip : trips)
        rows.push_back({data::Variant(trip.number), date(1), date(2), data::Variant(17),
                        data::Variant("Transportes Rápido Sul Ltda"), data::Variant("José da Silva"),
                        data::Variant("ABC1D23"), data::Variant(trip.notas), data::Variant(trip.total), date(4),
                        data::Variant("FINANC02"), data::Variant("GERENTE"), data::Variant(trip.diferenca),
                        data::Variant(trip.frete), data::Variant("VENDAS01"), data::Variant("01/03/2024 à 31/03/2024"),
                        data::Variant("<Todas>"), data::Variant("<Todos>")});
    // The trip-less row: 2 invoices, 450.00 + 75.25 = 525.25, with the difference equal to the
    // total. This row brings the invoiced sum to 17992.26 and the difference sum to 12835.25.
    rows.push_back({data::Variant::null(), date(1), date(2), data::Variant::null(), data::Variant::null(),
                    data::Variant::null(), data::Variant::null(), data::Variant(2), data::Variant(525.25),
                    data::Variant::null(), data::Variant::null(), data::Variant::null(), data::Variant(525.25),
                    data::Variant::null(), data::Variant("VENDAS01"), data::Variant("01/03/2024 à 31/03/2024"),
                    data::Variant("<Todas>"), data::Variant("<Todos>")});
    return MemoryPipeline(fields, std::move(rows));
}

}  // namespace alvor::report::testing
