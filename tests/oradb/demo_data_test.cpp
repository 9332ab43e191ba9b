// The demo distributor: the same seed gives the same database, and the data
// holds every case the trip-closing statement distinguishes.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QImage>
#include <QTemporaryDir>

#include "platform/data/datetime.h"
#include "platform/oradb/demo_data.h"
#include "platform/oradb/erp_database.h"

using namespace alvor::oradb;

namespace {

// Prepares the query and reads only the first column of the first row, as UTF-8 text. It returns
// an empty QString when there is no row or the value is NULL. Only a failed prepare throws, with
// SQLite's message. A step that does not return a row yields the empty string as well.
QString scalar(sqlite3* db, const QString& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    QString result;
    if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
        result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return result;
}

// The argument supplies everything after FROM: a quoted table name and an optional WHERE, as in
// count(db, "\"T\" WHERE X IS NULL"). An empty result from scalar converts to 0.
qint64 count(sqlite3* db, const QString& fromWhere) {
    return scalar(db, "SELECT COUNT(*) FROM " + fromWhere).toLongLong();
}

// Counts and sums that change whenever any generated row changes.
QString fingerprint(sqlite3* db) {
    // Joins one sub-result per table with '|', and the figures inside each with '/'. TOTAL gives
    // 0.0 on an empty table. group_concat gives NULL there instead, and NULL || anything is NULL,
    // so the whole string would come back empty.
    return scalar(db,
                  "SELECT (SELECT COUNT(*) || '/' || TOTAL(DATA) || '/' || TOTAL(DATA_FINANCEIRO) || '/' || "
                  "        TOTAL(VALOR_FRETE) || '/' || group_concat(PLACA_VEICULO) FROM \"ALVOR_VEN.ROMANEIO\")"
                  " || '|' || (SELECT COUNT(*) || '/' || TOTAL(VALOR_TOTAL) || '/' || group_concat(SITUACAO) "
                  "            FROM \"ALVOR_MAT.NOTA_SAIDA\")"
                  " || '|' || (SELECT COUNT(*) || '/' || TOTAL(VALOR_ACERTO_BOLETO + VALOR_ACERTO_DINHEIRO) "
                  "            FROM \"ALVOR_VEN.ROMANEIO_ACERTO_PASTA\")"
                  " || '|' || (SELECT COUNT(*) || '/' || TOTAL(VALOR_BAIXA) FROM \"ALVOR_FIN.BAIXA_TITULO_RECEBER\")"
                  " || '|' || (SELECT COUNT(*) || '/' || group_concat(RAZAO_SOCIAL) FROM \"ALVOR_FIN.CLIENTE\")"
                  " || '|' || (SELECT COUNT(*) FROM \"ALVOR_VEN.BOLETIM_PEDIDO_REFATURADO\")");
}

// Each test gets its own temporary directory, and every build call writes a separate database file
// into it.
class DemoDataTest : public ::testing::Test {
protected:
    // Creates a writer at dir/name and fills it with generateDemoData using the given seed and
    // trip count. It copies the per-table counts out only when asked. The writer is returned so
    // its handle stays open for the queries that follow.
    std::unique_ptr<ErpDatabaseWriter> build(const QString& name, std::uint64_t seed, int trips,
                                             DemoCounts* counts = nullptr) {
        auto writer = ErpDatabaseWriter::create(dir.filePath(name));
        DemoOptions options;
        options.seed = seed;
        options.trips = trips;
        const DemoCounts written = generateDemoData(*writer, options);
        if (counts) *counts = written;
        return writer;
    }
    // The writers are locals of the test body, so they are destroyed before the fixture removes
    // this directory.
    QTemporaryDir dir;
};

}  // namespace

// Seed 7 is used twice and seed 8 once, all with 25 trips. Equal seeds must give equal counts and
// fingerprints. A different seed must change the fingerprint.
TEST_F(DemoDataTest, SameSeedGivesTheSameDatabase) {
    DemoCounts firstCounts, secondCounts;
    auto first = build("a.db", 7, 25, &firstCounts);
    auto second = build("b.db", 7, 25, &secondCounts);
    auto other = build("c.db", 8, 25);
    EXPECT_EQ(firstCounts, secondCounts);
    EXPECT_EQ(fingerprint(first->handle()), fingerprint(second->handle()));
    EXPECT_NE(fingerprint(first->handle()), fingerprint(other->handle()));
    // The trip count in the options becomes exactly the number of trip rows.
    EXPECT_EQ(firstCounts.at("ALVOR_VEN.ROMANEIO"), 25);
    // The reported count must match the rows actually present in the table.
    EXPECT_EQ(count(first->handle(), "\"ALVOR_MAT.NOTA_SAIDA\""), firstCounts.at("ALVOR_MAT.NOTA_SAIDA"));
}

// Uses seed 1 with 120 trips, enough for the generated data to reach every case checked below.
TEST_F(DemoDataTest, DemoHoldsEveryCaseTheStatementDistinguishes) {
    auto writer = build("demo.db", 1, 120);
    sqlite3* db = writer->handle();
    const double first = alvor::data::DateTime::fromDate(kDemoFirstDay).days;
    // The + 1 makes the upper bound exclusive and one day past the last demo day. A trip dated any
    // time on the last day therefore still counts as inside the period.
    const double last = alvor::data::DateTime::fromDate(kDemoLastDay).days + 1;

    // Companies: three, one without a logo, the others with readable bitmaps.
    EXPECT_EQ(count(db, "\"ALVOR_FIS.EMPRESA\""), 3);
    // Exactly one of the three companies has a NULL logo. The loop then requires codes 1 and 2 to
    // carry a decodable bitmap.
    EXPECT_EQ(count(db, "\"ALVOR_FIS.EMPRESA\" WHERE LOGOTIPO IS NULL"), 1);
    for (int company : {1, 2}) {
        sqlite3_stmt* stmt = nullptr;
        // The blob is read through a bound parameter. The prepare result is not checked here.
        sqlite3_prepare_v2(db, "SELECT LOGOTIPO FROM \"ALVOR_FIS.EMPRESA\" WHERE CODIGO_EMPRESA = ?", -1, &stmt,
                           nullptr);
        sqlite3_bind_int(stmt, 1, company);
        // ASSERT stops the test if the company row is absent, before the blob is read.
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        // The blob is copied into a QByteArray before sqlite3_finalize, because the column pointer
        // is only valid until then. "BM" is the BMP file signature.
        const QByteArray bytes(static_cast<const char*>(sqlite3_column_blob(stmt, 0)), sqlite3_column_bytes(stmt, 0));
        sqlite3_finalize(stmt);
        EXPECT_TRUE(bytes.startsWith("BM"));
        EXPECT_FALSE(QImage::fromData(bytes, "BMP").isNull()) << "company " << company;
    }
    // The user ALVOR must be linked to all three companies.
    EXPECT_EQ(count(db, "\"ALVOR.USUARIO_EMPRESA\" WHERE USUARIO = 'ALVOR'"), 3);

    // Trips inside the demo period, some still open.
    EXPECT_EQ(count(db, QString("\"ALVOR_VEN.ROMANEIO\" WHERE DATA < %1 OR DATA >= %2").arg(first).arg(last)), 0);
    // Some trips are still open (NULL financial date) and more than 60 of the 120 are closed. Some
    // trips also have no carrier.
    EXPECT_GT(count(db, "\"ALVOR_VEN.ROMANEIO\" WHERE DATA_FINANCEIRO IS NULL"), 0);
    EXPECT_GT(count(db, "\"ALVOR_VEN.ROMANEIO\" WHERE DATA_FINANCEIRO IS NOT NULL"), 60);
    EXPECT_GT(count(db, "\"ALVOR_VEN.ROMANEIO\" WHERE SEQUENCIAL_TRANSPORTADORA IS NULL"), 0);

    // Invoices in every situation and origin; cancellations on both sides of the closing.
    for (const char* situation : {"= 'I'", "= 'G'", "IS NULL", "= 'C'", "= 'R'"})
        EXPECT_GT(count(db, QString("\"ALVOR_MAT.NOTA_SAIDA\" WHERE SITUACAO %1").arg(situation)), 0) << situation;
    for (const char* origin : {"= 'M'", "IS NULL", "= 'P'"})
        EXPECT_GT(count(db, QString("\"ALVOR_MAT.NOTA_SAIDA\" WHERE ORIGEM %1").arg(origin)), 0) << origin;
    // The fragment ends at the cancellation date so that the comparison can be appended. Open
    // trips have a NULL DATA_FINANCEIRO and satisfy neither comparison, so both counts only see
    // closed trips.
    const QString cancelled =
        "\"ALVOR_MAT.NOTA_SAIDA\" N JOIN \"ALVOR_VEN.ROMANEIO\" R USING (SEQUENCIAL_ROMANEIO) "
        "WHERE N.SITUACAO IN ('C','R') AND N.DATA_CANCELAMENTO ";
    EXPECT_GT(count(db, cancelled + "> R.DATA_FINANCEIRO"), 0);
    EXPECT_GT(count(db, cancelled + "< R.DATA_FINANCEIRO"), 0);
    // Requires orders that have no item with a positive quantity to invoice, including orders with
    // no items at all.
    EXPECT_GT(count(db,
                    "\"ALVOR_VEN.PEDIDO\" P WHERE NOT EXISTS (SELECT 1 FROM \"ALVOR_VEN.ITEM_PEDIDO\" I "
                    "WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND I.QUANTIDADE_FATURAR > 0)"),
              0);

    // Settlements of the four charging kinds, with surpluses.
    const QString settled =
        "\"ALVOR_VEN.ROMANEIO_ACERTO_PASTA\" A JOIN \"ALVOR_MAT.NOTA_SAIDA\" N USING "
        "(SEQUENCIAL_NOTA_SAIDA) JOIN \"ALVOR_VEN.PEDIDO\" P USING (SEQUENCIAL_PEDIDO) JOIN "
        "\"ALVOR_FIN.ESPECIE_COBRANCA\" E USING (ID_ESPECIE_COBRANCA) WHERE E.TIPO = ";
    for (const char* kind : {"'CO'", "'CA'", "'CH'", "'AV'"}) EXPECT_GT(count(db, settled + kind), 0) << kind;
    EXPECT_GT(count(db, "\"ALVOR_VEN.ROMANEIO_ACERTO_PASTA\" WHERE VALOR_SOBRA_DINHEIRO > 0"), 0);
    EXPECT_GT(count(db, "\"ALVOR_VEN.ROMANEIO_ACERTO_PASTA\" WHERE VALOR_SOBRA_CHEQUE > 0"), 0);
    // The cash detail table must have rows too.
    EXPECT_GT(count(db, "\"ALVOR_VEN.ROMANEIO_ACERTO_PASTA_DINHEIRO\""), 0);

    // Returns: entered after the closing, orders with two bulletins, re-invoicing.
    EXPECT_GT(count(db,
                    "\"ALVOR_VEN.BOLETIM_OCORRENCIA_DEV\" B JOIN \"ALVOR_MAT.NOTA_ENTRADA\" E USING "
                    "(SEQUENCIAL_NOTA_ENTRADA) JOIN \"ALVOR_VEN.PEDIDO\" P USING (SEQUENCIAL_PEDIDO) JOIN "
                    "\"ALVOR_VEN.ROMANEIO\" R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO "
                    "WHERE E.DATA_ENTRADA > R.DATA_FINANCEIRO"),
              0);
    // The count runs over a derived table: orders that have exactly two return bulletins.
    EXPECT_GT(count(db,
                    "(SELECT SEQUENCIAL_PEDIDO FROM \"ALVOR_VEN.BOLETIM_OCORRENCIA_DEV\" "
                    "GROUP BY SEQUENCIAL_PEDIDO HAVING COUNT(*) = 2)"),
              0);
    // Bulletins without an entry invoice stand for returns that have no note yet.
    EXPECT_GT(count(db, "\"ALVOR_VEN.BOLETIM_OCORRENCIA_DEV\" WHERE SEQUENCIAL_NOTA_ENTRADA IS NULL"), 0);
    EXPECT_GT(count(db, "\"ALVOR_VEN.BOLETIM_PEDIDO_REFATURADO\""), 0);

    // Titles with payments and slips, stubs, advances, deposits, reimbursements.
    for (const char* table : {"ALVOR_FIN.BAIXA_TITULO_RECEBER", "ALVOR_FIN.TITULO_RECEBER_BOLETO",
                              "ALVOR_FIN.RELACIONAMENTO_TITULO_RECEBER", "ALVOR_MAT.NOTA_SAIDA_CANHOTO",
                              "ALVOR_FIN.CREDITO_INDEFINIDO", "ALVOR_FIN.RELACIONA_MOVTO_BANCARIO"})
        EXPECT_GT(count(db, QString("\"%1\"").arg(table)), 0) << table;
    // Advances of type 'C' must point to a pre-dated cheque. Type 'D' advances must also exist.
    EXPECT_GT(
        count(db, "\"ALVOR_VEN.ROMANEIO_ACERTO_PASTA_ADTO\" WHERE TIPO = 'C' AND SEQUENCIAL_CHEQUE_PRE IS NOT NULL"),
        0);
    EXPECT_GT(count(db, "\"ALVOR_VEN.ROMANEIO_ACERTO_PASTA_ADTO\" WHERE TIPO = 'D'"), 0);
    // Some receivable titles must be tied directly to a trip.
    EXPECT_GT(count(db, "\"ALVOR_FIN.TITULO_RECEBER\" WHERE SEQUENCIAL_ROMANEIO IS NOT NULL"), 0);
}
