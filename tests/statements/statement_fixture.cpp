// Hand-made and demo databases and the module's connection for the
// trip-closing statement tests.
#include "statement_fixture.h"

#include <cmath>

#include "module/U_Datamodule_Library.h"
#include "platform/data/datetime.h"
#include "platform/oradb/demo_data.h"
#include "platform/oradb/erp_database.h"
#include "platform/oradb/ora_connection.h"

using alvor::data::DateTime;
using alvor::data::FieldType;
using alvor::data::Variant;
using alvor::oradb::ErpDatabaseWriter;

namespace {

// Dates fall in 2025 unless a year is given, at midnight unless a time is given. cellText prints a
// midnight value as a date only, so day(15, 3) reads back as "15/03/2025", while day(3, 3, 2025,
// 8, 15) reads back as "03/03/2025 08:15:00".
Variant day(int d, int m, int y = 2025, int hh = 0, int mm = 0) {
    return Variant(DateTime::fromParts(y, m, d, hh, mm));
}
// Shared Null value for the nullable columns below, such as an open trip's return date or an
// invoice's cancellation date.
const Variant null = Variant::null();

// Binds a writer, a table and its column list, so each row below is one call with its values in
// column order. values.at throws std::out_of_range when a call gives fewer values than columns,
// and values past the last column are ignored.
struct Table {
    ErpDatabaseWriter& db;
    QString name;
    QStringList columns;
    void operator()(std::vector<Variant> values) const {
        ErpDatabaseWriter::Row row;
        for (int i = 0; i < columns.size(); ++i) row.emplace_back(columns[i], values.at(i));
        db.insert(name, row);
    }
};

void writeMasterData(ErpDatabaseWriter& db) {
    Table empresa{db, "ALVOR_FIS.EMPRESA", {"CODIGO_EMPRESA", "RAZAO_SOCIAL"}};
    empresa({1, "Frigorifico Alvorada"});
    empresa({2, "Distribuidora Sul"});
    empresa({150, "Filial Cento e Cinquenta"});
    empresa({3, "Empresa Sem Acesso"});  // the user may not see it
    // Only companies 1, 2 and 150 are granted to ALVOR, so company 3 is missing from the company
    // list. Code 150 is the one that list shows as "###".
    for (int code : {1, 2, 150}) db.grantCompany("ALVOR", code);

    // Collection kinds named by each order's ID_ESPECIE_COBRANCA below: orders of trip 100 use 1,
    // 3 and 4, and those of trip 200 use 2 and 5.
    Table especie{db, "ALVOR_FIN.ESPECIE_COBRANCA", {"ID_ESPECIE_COBRANCA", "DESCRICAO", "TIPO"}};
    especie({1, "Boleto", "CO"});
    especie({2, "Carteira", "CA"});
    especie({3, "Cheque", "CH"});
    especie({4, "Dinheiro", "AV"});
    especie({5, "Permuta", "PE"});
    db.insert("ALVOR_VEN.CATEGORIA_PEDIDO", {{"SEQUENCIAL_CATEGORIA_PEDIDO", 1}, {"DESCRICAO", "Venda"}});
    Table cliente{db, "ALVOR_FIN.CLIENTE", {"CODIGO_CLIENTE", "RAZAO_SOCIAL"}};
    cliente({10, "Mercado Bom Preço"});
    cliente({11, "Açougue Central"});
    cliente({12, "Padaria Trigo"});
    db.insert("ALVOR_RH.FUNCIONARIO", {{"CODIGO_FUNCIONARIO", 7}, {"NOME", "JOAO MOTORISTA"}});
    db.insert("ALVOR_VEN.TRANSPORTADORA", {{"SEQUENCIAL_TRANSPORTADORA", 3}, {"RAZAO_SOCIAL", "Transportes Rápidos"}});
}

// Trip 100 carries a time of day on its DATA. Trip 200 has no return date, financial date, closing
// users or carrier. Trip 400 is emitted in February and closed in March, and trip 500 is emitted
// in April.
void writeTrips(ErpDatabaseWriter& db) {
    Table romaneio{db,
                   "ALVOR_VEN.ROMANEIO",
                   {"SEQUENCIAL_ROMANEIO", "CODIGO_EMPRESA", "DATA", "DATA_SAIDA", "DATA_RETORNO", "DATA_FINANCEIRO",
                    "PLACA_VEICULO", "CODIGO_MOTORISTA", "SEQUENCIAL_TRANSPORTADORA", "USUARIO_BAIXA",
                    "USUARIO_VISTO_FECHAMENTO", "VALOR_FRETE"}};
    romaneio({100, 1, day(3, 3, 2025, 8, 15), day(3, 3), day(5, 3), day(10, 3), "ABC1D23", 7, 3, "ANA", "BRUNO", 250});
    romaneio({200, 2, day(15, 3), day(15, 3), null, null, "XYZ9K88", 7, null, null, null, 100});
    romaneio({300, 150, day(20, 3), day(20, 3), day(21, 3), day(25, 3), "QWE4R56", 7, 3, "ANA", "BRUNO", 75});
    romaneio({400, 1, day(28, 2), day(28, 2), day(1, 3), day(2, 3), "ABC1D23", 7, 3, "ANA", "BRUNO", 30});
    romaneio({500, 1, day(7, 4), day(7, 4), null, null, "ABC1D23", 7, 3, null, null, 45});

    Table pedido{db,
                 "ALVOR_VEN.PEDIDO",
                 {"SEQUENCIAL_PEDIDO", "CODIGO_EMPRESA", "SEQUENCIAL_ROMANEIO", "CODIGO_CLIENTE", "ID_ESPECIE_COBRANCA",
                  "SEQUENCIAL_CATEGORIA_PEDIDO"}};
    pedido({1001, 1, 100, 10, 1, 1});
    pedido({1002, 1, 100, 11, 3, 1});
    pedido({1003, 1, 100, 12, 4, 1});
    pedido({1005, 1, 100, 10, 4, 1});  // nothing left to invoice
    pedido({2001, 2, 200, 10, 2, 1});
    pedido({2002, 2, 200, 11, 5, 1});
    pedido({3001, 2, null, 12, 2, 1});  // re-invoices goods returned from 1001
    pedido({3002, 150, 300, 12, 2, 1});
    pedido({4001, 1, 400, 10, 4, 1});
    pedido({5001, 1, 500, 11, 4, 1});
    Table item{db, "ALVOR_VEN.ITEM_PEDIDO", {"SEQUENCIAL_ITEM_PEDIDO", "SEQUENCIAL_PEDIDO", "QUANTIDADE_FATURAR"}};
    int itemId = 1;
    // Each of these orders gets one item with 5 to invoice. Order 1005's only item has 0, which
    // keeps its invoice 9008 out of every expected row.
    for (int order : {1001, 1002, 1003, 2001, 2002, 3001, 3002, 4001, 5001}) item({itemId++, order, 5});
    item({itemId++, 1001, 0});  // a second item must not repeat the order's invoices
    item({itemId++, 1005, 0});
}

// Trip 100's synthetic total is 1420 = 1000 (9001) + 300 (9003) + 120 (9201). 9002, with its Null
// situation, is not counted there. 9004 and 9005, with cancellation dates up to the closing on
// 10/03, 9006 of origin 'M' and 9008 appear in no expected row.
void writeInvoices(ErpDatabaseWriter& db) {
    Table nota{db,
               "ALVOR_MAT.NOTA_SAIDA",
               {"SEQUENCIAL_NOTA_SAIDA", "CODIGO_EMPRESA", "NOTA_SAIDA", "SEQUENCIAL_PEDIDO", "SEQUENCIAL_ROMANEIO",
                "VALOR_TOTAL", "SITUACAO", "ORIGEM", "DATA_CANCELAMENTO"}};
    nota({5001, 1, 9001, 1001, 100, 1000, "I", "V", null});
    nota({5002, 1, 9002, 1002, 100, 200, null, null, null});
    nota({5003, 1, 9003, 1003, 100, 300, "C", null, day(11, 3)});  // cancelled after the closing
    nota({5004, 1, 9004, 1003, 100, 70, "C", null, day(9, 3)});    // cancelled before it
    nota({5005, 1, 9005, 1003, 100, 80, "R", null, day(10, 3)});   // on the closing day
    nota({5006, 1, 9006, 1003, 100, 90, "I", "M", null});
    nota({5007, 1, 9007, 1003, 100, 40, "I", null, null});  // no settlement row
    nota({5008, 1, 9008, 1005, 100, 55, "I", null, null});
    // Trip 200 totals 580 = 500 + 80 in the synthetic statement. 6003 below appears in no expected
    // row.
    nota({6001, 2, 9101, 2001, 200, 500, "I", null, null});
    nota({6002, 2, 9102, 2002, 200, 80, "I", null, null});
    nota({6003, 2, 9103, 2002, 200, 65, "C", null, day(20, 3)});  // trip not closed
    nota({7001, 2, 9201, 3001, null, 120, "I", null, null});
    nota({8001, 150, 9301, 3002, 300, 60, "I", null, null});
    nota({9401, 1, 9401, 4001, 400, 10, "I", null, null});
    nota({9501, 1, 9501, 5001, 500, 25, "I", null, null});  // trip 500 not settled at all
    nota({9502, 1, 9502, 5001, 500, 35, "I", null, null});

    // Settlement rows tie an invoice to its trip. 9007, 9501 and 9502 have none, which puts them
    // on the rows without a trip number. Row 3 is the only one with a
    // ROMANEIO_ACERTO_PASTA_DINHEIRO entry below, matching DINHEIRO_JA_INSERIDO 1 on invoice 9003
    // alone.
    Table acerto{db,
                 "ALVOR_VEN.ROMANEIO_ACERTO_PASTA",
                 {"ID_ROMANEIO_ACERTO_PASTA", "SEQUENCIAL_ROMANEIO", "SEQUENCIAL_NOTA_SAIDA", "VALOR_ACERTO_BOLETO",
                  "VALOR_ACERTO_CARTEIRA", "VALOR_ACERTO_CHEQUE", "VALOR_ACERTO_DINHEIRO", "VALOR_SOBRA_DINHEIRO",
                  "VALOR_SOBRA_CHEQUE"}};
    acerto({1, 100, 5001, 0, 0, 0, 0, null, null});
    acerto({2, 100, 5002, 0, 0, 150, 0, null, 20});
    acerto({3, 100, 5003, 0, 0, 0, 300, null, null});
    acerto({4, 100, 7001, 0, 0, 0, 0, null, null});
    acerto({5, 200, 6001, 0, 400, 0, 0, null, null});
    acerto({6, 200, 6002, 0, 0, null, null, 5, null});
    acerto({7, 300, 8001, 0, 60, 0, 0, null, null});
    acerto({8, 400, 9401, 0, 0, 0, 10, null, null});
    db.insert("ALVOR_VEN.ROMANEIO_ACERTO_PASTA_DINHEIRO",
              {{"ID_ROMANEIO_ACERTO_PASTA_DINHEIRO", 1}, {"ID_ROMANEIO_ACERTO_PASTA", 3}, {"VALOR", 300}});
    // Receipt stub of invoice 5001, behind POSSUI_CANHOTO 1 on the three rows of 9001.
    db.insert("ALVOR_MAT.NOTA_SAIDA_CANHOTO",
              {{"SEQUENCIAL_NOTA_SAIDA_CANHOTO", 1}, {"SEQUENCIAL_NOTA_SAIDA", 5001}, {"DATA_RECEBIMENTO", day(5, 3)}});
}

// Return entries of order 1001 by date: 50 and 5 on 06/03 sum to 55, then 30 on 08/03. The 999 on
// 12/03 comes after trip 100's closing and deducts nothing. So the rows of 9001 show
// TOTAL_ROMANEIO 945, 970 and 1000.
void writeReturns(ErpDatabaseWriter& db) {
    Table entrada{
        db, "ALVOR_MAT.NOTA_ENTRADA", {"SEQUENCIAL_NOTA_ENTRADA", "CODIGO_EMPRESA", "DATA_ENTRADA", "VALOR_TOTAL"}};
    entrada({1, 1, day(6, 3), 50});
    entrada({2, 1, day(8, 3), 30});
    entrada({3, 1, day(12, 3), 999});  // entered after the closing
    entrada({4, 1, day(6, 3), 5});     // same day as the first
    Table boletim{db,
                  "ALVOR_VEN.BOLETIM_OCORRENCIA_DEV",
                  {"ID_BOLETIM_OCORRENCIA_DEV", "SEQUENCIAL_PEDIDO", "SEQUENCIAL_NOTA_ENTRADA"}};
    boletim({1, 1001, 1});
    boletim({2, 1001, 2});
    boletim({3, 1001, 3});
    boletim({5, 1001, 4});
    // Bulletins 1 and 2 both lead to order 3001, so its invoice 9201 is reached twice yet must
    // print once.
    Table refaturado{db, "ALVOR_VEN.BOLETIM_PEDIDO_REFATURADO", {"ID_BOLETIM_OCORRENCIA_DEV", "SEQUENCIAL_PEDIDO"}};
    refaturado({1, 3001});
    refaturado({2, 3001});
}

// Title 1 of 1000 for invoice 5001 has payments of 300 on 05/03 and 100 on the closing day 10/03.
// The analytic test expects 700 = 1000 − 300 open. Title 4 of 500, paid 100 on 16/03, leaves 400
// open on 9101.
void writeReceivables(ErpDatabaseWriter& db) {
    Table titulo{db,
                 "ALVOR_FIN.TITULO_RECEBER",
                 {"SEQUENCIAL_TITULO_RECEBER", "CODIGO_EMPRESA", "CODIGO_CLIENTE", "SEQUENCIAL_ROMANEIO", "VALOR"}};
    titulo({1, 1, 10, null, 1000});
    titulo({3, 1, 12, null, 300});
    titulo({4, 2, 10, null, 500});
    titulo({9, 1, 10, 100, 60});  // refund charged to trip 100
    Table baixa{db,
                "ALVOR_FIN.BAIXA_TITULO_RECEBER",
                {"SEQUENCIAL_BAIXA_TITULO_RECEBER", "SEQUENCIAL_TITULO_RECEBER", "DATA_BAIXA", "VALOR_BAIXA"}};
    baixa({1, 1, day(5, 3), 300});
    baixa({2, 1, day(10, 3), 100});  // on the closing day itself
    baixa({3, 4, day(16, 3), 100});
    Table relacao{db,
                  "ALVOR_FIN.RELACIONAMENTO_TITULO_RECEBER",
                  {"ID_RELACIONAMENTO_TITULO_RECEBER", "SEQUENCIAL_TITULO_RECEBER", "SEQUENCIAL_NOTA_SAIDA",
                   "SEQUENCIAL_PEDIDO"}};
    relacao({1, 1, 5001, 1001});
    relacao({2, 3, 5003, 1003});
    relacao({3, 4, 6001, 2001});
    db.insert("ALVOR_FIN.TITULO_RECEBER_BOLETO", {{"ID_TITULO_RECEBER_BOLETO", 1},
                                                  {"SEQUENCIAL_TITULO_RECEBER", 1},
                                                  {"DATA_CRIACAO", day(4, 3, 2025, 14, 30)},
                                                  {"NOSSO_NUMERO", "0001"}});
}

// Trip 100's expected cheque surplus is 15, from credit 1, the only cheque advance with a
// pre-dated cheque. Its cash surplus is 35 = 25 from credit 3 of type D plus 10 from bank movement
// 1 of type D. The 500 of movement 2, type C, is in neither figure.
void writeSurpluses(ErpDatabaseWriter& db) {
    Table credito{db, "ALVOR_FIN.CREDITO_INDEFINIDO", {"ID_CREDITO_INDEFINIDO", "CODIGO_EMPRESA", "VALOR"}};
    credito({1, 1, 15});
    credito({2, 1, 1000});
    credito({3, 1, 25});
    Table adto{db,
               "ALVOR_VEN.ROMANEIO_ACERTO_PASTA_ADTO",
               {"ID_ROMANEIO_ACERTO_PASTA_ADTO", "SEQUENCIAL_ROMANEIO", "ID_CREDITO_INDEFINIDO",
                "SEQUENCIAL_CHEQUE_PRE", "TIPO"}};
    adto({1, 100, 1, 77, "C"});
    adto({2, 100, 2, null, "C"});  // a cheque advance without a pre-dated cheque is no surplus
    adto({3, 100, 3, null, "D"});
    Table movimento{db, "ALVOR_FIN.MOVIMENTO_BANCARIO", {"SEQUENCIAL_MOVIMENTO_BANCARIO", "CODIGO_EMPRESA", "VALOR"}};
    movimento({1, 1, 10});
    movimento({2, 1, 500});
    Table relaciona{db,
                    "ALVOR_FIN.RELACIONA_MOVTO_BANCARIO",
                    {"ID_RELACIONA_MOVTO_BANCARIO", "SEQUENCIAL_MOVIMENTO_BANCARIO", "SEQUENCIAL_ROMANEIO", "TIPO"}};
    relaciona({1, 1, 100, "D"});
    relaciona({2, 2, 100, "C"});
}

}  // namespace

// All six writers run inside one transaction that is committed at the end, so a throw from any of
// them leaves the commit unreached.
void writeHandMadeDatabase(const QString& path) {
    auto db = ErpDatabaseWriter::create(path, {.replaceExisting = true});
    db->begin();
    writeMasterData(*db);
    writeTrips(*db);
    writeInvoices(*db);
    writeReturns(*db);
    writeReceivables(*db);
    writeSurpluses(*db);
    db->commit();
}

// The seed is fixed at 1, so calls with the same trip count write the same data. The whole
// generation runs without the explicit begin and commit used for the hand-made database.
void writeDemoDatabase(const QString& path, int trips) {
    auto db = ErpDatabaseWriter::create(path, {.replaceExisting = true});
    alvor::oradb::generateDemoData(*db, {.seed = 1, .trips = trips});
}

// The embedded driver is registered before the data module is created. The stored parameters are
// copied, their SERVER NAME line is pointed at the given file and every other line is kept, then
// the result is written into Database1. Without a SERVER NAME line, the parameters go in
// unchanged.
StatementSession::StatementSession(const QString& path) {
    alvor::oradb::registerEmbeddedDriver();
    dataModule_ = std::make_unique<TDataModule_Library>();
    QStringList params = TDataModule_Library::storedParams();
    for (QString& line : params)
        if (line.startsWith("SERVER NAME=")) line = "SERVER NAME=" + path;
    dataModule_->Database1.params() = params;
}

// Defaulted here, where TDataModule_Library is a complete type: std::unique_ptr needs the complete
// type to delete it, and the header only declares the class.
StatementSession::~StatementSession() = default;

// Lookup is by the upper-cased name, matching the names fetchRows stores, so "nota_saida" finds
// NOTA_SAIDA. An unknown column throws std::out_of_range naming it, rather than yielding an empty
// cell.
QString TextRow::operator[](const QString& name) const {
    const qsizetype index = names.indexOf(name.toUpper());
    if (index < 0) throw std::out_of_range(("no column " + name).toStdString());
    return cells.at(index);
}

// Cells come in the order of the given columns, ready for whole-row comparisons. An unknown column
// throws just as operator[] does.
QStringList TextRow::project(const QStringList& columns) const {
    QStringList out;
    for (const QString& column : columns) out << (*this)[column];
    return out;
}

// Integers also go through asFloat, so both number kinds share one format. 12.5 gives "12.50". 945
// gives "945.00", chopped to "945". A small negative such as -0.004 gives "-0.00", chopped to "-0"
// and returned as "0".
QString cellText(alvor::data::Field field) {
    if (field.isNull()) return {};
    switch (field.dataType()) {
    case FieldType::Date: {
        const DateTime value = field.asDateTime();
        return value.hasTime() ? value.toQDateTime().toString("dd/MM/yyyy hh:mm:ss")
                               : value.date().toString("dd/MM/yyyy");
    }
    case FieldType::Integer:
    case FieldType::Float: {
        QString text = QString::number(field.asFloat(), 'f', 2);
        if (text.endsWith(".00")) text.chop(3);
        return text == "-0" ? "0" : text;
    }
    default: return field.asString();
    }
}

// Names are upper-cased once and copied into each row. The loop starts at first() and leaves the
// query at eof.
std::vector<TextRow> fetchRows(alvor::data::Query& query) {
    std::vector<TextRow> rows;
    QStringList names;
    for (const QString& name : query.fieldNames()) names << name.toUpper();
    for (query.first(); !query.eof(); query.next()) {
        TextRow row{names, {}};
        for (int i = 0; i < query.fieldCount(); ++i) row.cells << cellText(query.field(i));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<QStringList> project(const std::vector<TextRow>& rows, const QStringList& columns) {
    std::vector<QStringList> out;
    for (const TextRow& row : rows) out.push_back(row.project(columns));
    return out;
}
