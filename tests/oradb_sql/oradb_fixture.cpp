// Test fixture of the Oracle-dialect compiler (see oradb_fixture.h).
#include "oradb_fixture.h"

#include <cmath>
#include <stdexcept>

#include "platform/oradb/sql/format_models.h"
#include "platform/oradb/sql/ora_error.h"

using namespace alvor::oradb;

namespace oradb_test {

// DATE values live in the database as this serial double. createSchema writes it for fixed rows,
// run binds Date parameters with it, and render turns it back into parts with partsFromSerial.
double serial(const Date& d) { return sql::serialFromParts(d.y, d.m, d.d, d.hh, d.mi, d.ss); }

namespace {

// Shorthands for the three column types most tables use. The blob column of ALVOR_FIS.EMPRESA is
// written out in full instead.
CatalogColumn num(const char* n) { return {n, SqlType::Number, false}; }
CatalogColumn txt(const char* n) { return {n, SqlType::Varchar, false}; }
CatalogColumn dat(const char* n) { return {n, SqlType::Date, false}; }

// This gives the SQLite column type declared by createSchema. A date is stored as its serial
// number, hence REAL. Varchar and any other type not listed fall to TEXT. NUMERIC affinity stores
// whole values as integers, which is why render can meet SQLITE_INTEGER in a number column.
const char* sqlType(SqlType t) {
    switch (t) {
    case SqlType::Number: return "NUMERIC";
    case SqlType::Date: return "REAL";
    case SqlType::Blob: return "BLOB";
    default: return "TEXT";
    }
}

// `type` comes from the translation's column list, not from SQLite. That is what lets a serial
// number in a date column come back as a date while the same number elsewhere prints as a number.
QString render(sqlite3_stmt* st, int k, SqlType type) {
    switch (sqlite3_column_type(st, k)) {
    case SQLITE_NULL: return "NULL";
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        const double v = sqlite3_column_double(st, k);
        // The date check comes before the integer check, so a whole-day serial, which SQLite may
        // hand back as an integer, still renders as "YYYY-MM-DD". The time of day is appended only
        // when it is not midnight.
        if (type == SqlType::Date) {
            const auto p = sql::partsFromSerial(v);
            QString s = QString::asprintf("%04d-%02d-%02d", p.year, p.month, p.day);
            if (p.hour || p.minute || p.second) s += QString::asprintf(" %02d:%02d:%02d", p.hour, p.minute, p.second);
            return s;
        }
        // Integers are read as int64 so every digit survives, e.g. 123456789012345678. Printing it
        // through the double with 15 significant digits would round it.
        if (sqlite3_column_type(st, k) == SQLITE_INTEGER) return QString::number(sqlite3_column_int64(st, k));
        // Fifteen significant digits hide binary noise: 0.1 + 0.2, held as 0.30000000000000004,
        // prints as "0.3".
        return QString::number(v, 'g', 15);
    }
    case SQLITE_BLOB: return "<blob>";
    // This is reached for SQLITE_TEXT, returned as the stored UTF-8.
    default: return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, k)));
    }
}

// getEmpresa and setEmpresa share the qint64 given as user data when they are registered (the
// fixture's currentCompany). A SET_EMPRESA call therefore changes what a later GET_EMPRESA returns
// on the same fixture. setEmpresa returns NULL, as its routine has no result type.
void getEmpresa(sqlite3_context* c, int, sqlite3_value**) {
    sqlite3_result_int64(c, *static_cast<qint64*>(sqlite3_user_data(c)));
}
void setEmpresa(sqlite3_context* c, int, sqlite3_value** v) {
    *static_cast<qint64*>(sqlite3_user_data(c)) = sqlite3_value_int64(v[0]);
    sqlite3_result_null(c);
}
// Body for SET_NLS_PARAMETERS: it accepts the call, changes nothing and returns NULL.
void nothing(sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_null(c); }
// Company 3 is hidden from the session's user.
void permissao(sqlite3_context* c, int, sqlite3_value** v) {
    // The company code is read as an int: 3 gives 0 and any other value, NULL included, gives 1.
    sqlite3_result_int(c, sqlite3_value_int(v[0]) == 3 ? 0 : 1);
}
void valorAberto(sqlite3_context* c, int, sqlite3_value** v) {
    // Only the first argument is used, times ten: 15.5 gives 155. The second argument is ignored.
    sqlite3_result_double(c, sqlite3_value_double(v[0]) * 10);
}

}  // namespace

OraFixture::OraFixture() {
    context.user = "ALVOR";
    // Each entry gives the schema, the name, the columns, the SQLite table name (schema and name
    // in one identifier), and the flag createSchema turns into CREATE TEMP TABLE.
    catalog.addTable(
        {"ALVOR_VEN",
         "ROMANEIO",
         {num("SEQUENCIAL_ROMANEIO"), num("CODIGO_EMPRESA"), dat("DATA"), dat("DATA_FINANCEIRO"), txt("OBSERVACOES"),
          num("CODIGO_MOTORISTA"), num("SEQUENCIAL_TRANSPORTADORA"), num("VALOR_FRETE")},
         "ALVOR_VEN.ROMANEIO",
         false});
    catalog.addTable({"ALVOR_VEN",
                      "TRANSPORTADORA",
                      {num("SEQUENCIAL_TRANSPORTADORA"), txt("RAZAO_SOCIAL")},
                      "ALVOR_VEN.TRANSPORTADORA",
                      false});
    catalog.addTable(
        {"ALVOR_RH", "FUNCIONARIO", {num("CODIGO_FUNCIONARIO"), txt("NOME")}, "ALVOR_RH.FUNCIONARIO", false});
    catalog.addTable({"ALVOR_RH",
                      "EQUIPE",
                      {num("CODIGO_FUNCIONARIO"), txt("NOME"), num("CODIGO_SUPERIOR")},
                      "ALVOR_RH.EQUIPE",
                      false});
    catalog.addTable({"ALVOR_VEN",
                      "PEDIDO",
                      {num("SEQUENCIAL_PEDIDO"), num("SEQUENCIAL_ROMANEIO"), num("CODIGO_CLIENTE")},
                      "ALVOR_VEN.PEDIDO",
                      false});
    catalog.addTable({"ALVOR_VEN",
                      "BOLETIM_OCORRENCIA_DEV",
                      {num("ID_BOLETIM_OCORRENCIA_DEV"), num("SEQUENCIAL_PEDIDO"), num("SEQUENCIAL_NOTA_ENTRADA")},
                      "ALVOR_VEN.BOLETIM_OCORRENCIA_DEV",
                      false});
    catalog.addTable({"ALVOR_MAT",
                      "NOTA_ENTRADA",
                      {num("SEQUENCIAL_NOTA_ENTRADA"), dat("DATA_ENTRADA"), num("VALOR_TOTAL")},
                      "ALVOR_MAT.NOTA_ENTRADA",
                      false});
    catalog.addTable({"ALVOR_MAT",
                      "NOTA_SAIDA",
                      {num("SEQUENCIAL_NOTA_SAIDA"), num("SEQUENCIAL_PEDIDO"), num("SEQUENCIAL_ROMANEIO"),
                       num("NOTA_SAIDA"), num("VALOR_TOTAL"), txt("SITUACAO")},
                      "ALVOR_MAT.NOTA_SAIDA",
                      false});
    catalog.addTable({"ALVOR_VEN",
                      "ROMANEIO_ACERTO_PASTA",
                      {num("ID_ROMANEIO_ACERTO_PASTA"), num("SEQUENCIAL_ROMANEIO"), num("SEQUENCIAL_NOTA_SAIDA"),
                       num("VALOR_SOBRA_DINHEIRO")},
                      "ALVOR_VEN.ROMANEIO_ACERTO_PASTA",
                      false});
    catalog.addTable({"ALVOR_FIS",
                      "EMPRESA",
                      {num("CODIGO_EMPRESA"), txt("RAZAO_SOCIAL"), {"LOGOTIPO", SqlType::Blob, false}},
                      "ALVOR_FIS.EMPRESA",
                      false});
    // The flag is true for this table and the next, so both are created as TEMP tables.
    catalog.addTable({"ALVOR",
                      "CLAUSULA_IN",
                      {num("CHAVE"), num("NUMERO"), dat("DATA"), txt("CARACTER")},
                      "ALVOR.CLAUSULA_IN",
                      true});
    catalog.addTable(
        {"ALVOR", "ALVOR_SESSION", {txt("NAME"), txt("C_VALUE"), num("N_VALUE")}, "ALVOR.ALVOR_SESSION", true});
    // Each routine names its owner, its package ("" for a routine outside one), a flag, two
    // argument counts, a result type and the SQLite function it becomes. Those function names and
    // argument counts must match the sqlite3_create_function_v2 registrations below.
    catalog.addRoutine({"ALVOR", "PKG_ALVOR", "GET_EMPRESA", false, 0, 0, SqlType::Number, "t_get_empresa"});
    catalog.addRoutine({"ALVOR", "PKG_ALVOR", "SET_EMPRESA", true, 1, 1, SqlType::Unknown, "t_set_empresa"});
    catalog.addRoutine({"ALVOR", "", "SET_NLS_PARAMETERS", true, 0, 0, SqlType::Unknown, "t_set_nls"});
    catalog.addRoutine({"ALVOR", "", "PERMISSAO_EMPRESA", false, 1, 1, SqlType::Number, "t_permissao"});
    catalog.addRoutine(
        {"ALVOR_FIN", "PKG_TITULO_RECEBER", "VALOR_ABERTO", false, 2, 2, SqlType::Number, "t_valor_aberto"});
    // The translator is built only after every table and routine is in the catalogue.
    translator = std::make_unique<Translator>(catalog);

    // ":memory:" gives each fixture a database of its own, discarded by sqlite3_close in the
    // destructor.
    sqlite3_open(":memory:", &db);
    // The runtime functions receive the fixture's context, a member that lives as long as db does.
    registerRuntimeFunctions(db, &context);
    // Both company functions get &currentCompany as user data, which is how getEmpresa and
    // setEmpresa reach the same value.
    sqlite3_create_function_v2(db, "t_get_empresa", 0, SQLITE_UTF8, &currentCompany, getEmpresa, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "t_set_empresa", 1, SQLITE_UTF8, &currentCompany, setEmpresa, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "t_set_nls", 0, SQLITE_UTF8, nullptr, nothing, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "t_permissao", 1, SQLITE_UTF8, nullptr, permissao, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "t_valor_aberto", 2, SQLITE_UTF8, nullptr, valorAberto, nullptr, nullptr, nullptr);
    // createSchema throws on the first statement SQLite refuses, so a broken schema fails the
    // fixture's construction and never a later query.
    createSchema();
}

OraFixture::~OraFixture() { sqlite3_close(db); }

// This may run several statements in one text. On failure it frees SQLite's message and throws it
// together with the SQL, or "?" when SQLite gave no message.
void OraFixture::exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string message = err ? err : "?";
        sqlite3_free(err);
        throw std::runtime_error(message + " in " + sql);
    }
}

// Each catalogue table becomes one CREATE statement. Names are double-quoted because they contain
// a dot, e.g. "ALVOR_VEN.ROMANEIO", and each column gets the type sqlType gives it. The fixed rows
// follow.
void OraFixture::createSchema() {
    for (const CatalogTable& t : catalog.tables()) {
        QStringList cols;
        for (const CatalogColumn& c : t.columns) cols << QString("\"%1\" %2").arg(c.name, sqlType(c.type));
        exec(QString("CREATE %1TABLE \"%2\" (%3)")
                 .arg(t.temporary ? "TEMP " : "", t.sqliteName, cols.join(", "))
                 .toUtf8()
                 .constData());
    }
    // The serial is written with 17 significant digits, enough for SQLite to read back the same
    // double serial() computed. For example, d(2024, 1, 10, 8, 30) keeps its 08:30.
    auto d = [](int y, int m, int dd, int hh = 0, int mi = 0) {
        return QString::number(serial({y, m, dd, hh, mi}), 'g', 17);
    };
    // Romaneio 10 has a time of day, 11 leaves every optional column NULL, and 12 belongs to
    // company 2 with non-ASCII text.
    const QString romaneio =
        QString(
            "INSERT INTO \"ALVOR_VEN.ROMANEIO\" VALUES"
            " (10, 1, %1, %2, 'Rota norte', 7, 5, 100.5),"
            " (11, 1, %3, NULL, NULL, NULL, NULL, 0),"
            " (12, 2, %4, %5, 'ção', 7, 6, 10)")
            .arg(d(2024, 1, 10, 8, 30), d(2024, 1, 15), d(2024, 1, 20), d(2024, 2, 1), d(2024, 2, 3));
    exec(romaneio.toUtf8().constData());
    exec("INSERT INTO \"ALVOR_VEN.TRANSPORTADORA\" VALUES (5, 'Trans Ltda')");
    exec("INSERT INTO \"ALVOR_RH.FUNCIONARIO\" VALUES (7, 'José')");
    // Ana leads Bruno and Carla; Bruno leads Davi and Eva, Carla leads Fábio.
    // Stored out of name order, so an order of siblings shows.
    exec(
        "INSERT INTO \"ALVOR_RH.EQUIPE\" VALUES (1, 'Ana', NULL), (3, 'Carla', 1), (2, 'Bruno', 1), (5, 'Eva', 2), "
        "(4, 'Davi', 2), (6, 'Fábio', 3)");
    // Pedidos 100 and 101 ride romaneio 10, 102 rides 11 and 103 rides 12.
    exec("INSERT INTO \"ALVOR_VEN.PEDIDO\" VALUES (100, 10, 1), (101, 10, 2), (102, 11, 1), (103, 12, 3)");
    exec(
        "INSERT INTO \"ALVOR_MAT.NOTA_SAIDA\" VALUES (1000, 100, 10, 5001, 150.25, 'I'), (1001, 101, 10, 5002, 200, "
        "NULL),"
        " (1002, 102, 11, 5003, 99.9, 'C'), (1003, 103, 12, 5004, 10, 'I')");
    // Row 2 points at romaneio 99, which has no ROMANEIO row, and has a NULL amount, so joins
    // through it find nothing.
    exec("INSERT INTO \"ALVOR_VEN.ROMANEIO_ACERTO_PASTA\" VALUES (1, 10, 1000, 5), (2, 99, 1001, NULL)");
    // Boletim 2 has no nota de entrada, so joins on SEQUENCIAL_NOTA_ENTRADA drop or NULL it.
    exec("INSERT INTO \"ALVOR_VEN.BOLETIM_OCORRENCIA_DEV\" VALUES (1, 100, 500), (2, 100, NULL), (3, 101, 501)");
    exec(QString("INSERT INTO \"ALVOR_MAT.NOTA_ENTRADA\" VALUES (500, %1, 20), (501, %2, 30)")
             .arg(d(2024, 1, 12), d(2024, 1, 20))
             .toUtf8()
             .constData());
    // Company 3 is the one permissao hides. Company 1's two-byte logo renders as "<blob>".
    exec(
        "INSERT INTO \"ALVOR_FIS.EMPRESA\" VALUES (1, 'Frangos e Pães', x'424D'), (2, 'Carnes Sul', NULL), (100, "
        "'Grande', NULL), (3, 'Oculta', NULL)");
}

// run translates, then prepares, binds and steps each generated statement in order, collecting
// rows only for queries. It returns at the first OraError, prepare failure or step failure, with
// that message as text.
Outcome OraFixture::run(const QString& oracleSql, const std::vector<Param>& params) {
    Outcome out;
    ParamTypes types;
    // The parameter types come from the variant; a monostate value stays Unknown. Names are
    // upper-cased, so :p and :P meet the same entry, and a repeated name keeps the last type.
    for (const Param& p : params) {
        SqlType t = SqlType::Unknown;
        if (std::holds_alternative<qint64>(p.value) || std::holds_alternative<double>(p.value)) t = SqlType::Number;
        if (std::holds_alternative<QString>(p.value)) t = SqlType::Varchar;
        if (std::holds_alternative<Date>(p.value)) t = SqlType::Date;
        types[p.name.toUpper()] = t;
    }
    // Only an OraError is turned into text; it leaves translation empty. Any other exception
    // leaves run and fails the test.
    try {
        out.translation = translator->translate(oracleSql, context.nls, types);
    } catch (const OraError& e) {
        out.text = e.message();
        return out;
    }
    QStringList rows;
    for (const SqliteStatement& s : out.translation->statements) {
        sqlite3_stmt* st = nullptr;
        const QByteArray utf8 = s.sql.toUtf8();
        // engineLimitError turns a refusal it recognises into its OraError message. Any other
        // refusal becomes "SQLITE PREPARE: …", which matches no "ORA-" expectation.
        if (sqlite3_prepare_v2(db, utf8.constData(), -1, &st, nullptr) != SQLITE_OK) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(db));
            const auto limit = engineLimitError(message);
            out.text = limit ? limit->message() : QString("SQLITE PREPARE: %1 in %2").arg(message, s.sql);
            return out;
        }
        // Parameters bind by position. s.params[k] holds the k-th name, and SQLite counts from 1.
        // A name with no matching Param binds NULL, and when names repeat the last match wins.
        for (size_t k = 0; k < s.params.size(); ++k) {
            const int index = int(k) + 1;
            Value v;
            for (const Param& p : params)
                if (p.name.toUpper() == s.params[k]) v = p.value;
            // SQLITE_TRANSIENT makes SQLite copy the text, since the QByteArray from toUtf8() dies
            // at the end of this statement.
            if (auto* i = std::get_if<qint64>(&v)) sqlite3_bind_int64(st, index, *i);
            else if (auto* dbl = std::get_if<double>(&v)) sqlite3_bind_double(st, index, *dbl);
            else if (auto* str = std::get_if<QString>(&v))
                sqlite3_bind_text(st, index, str->toUtf8().constData(), -1, SQLITE_TRANSIENT);
            else if (auto* dt = std::get_if<Date>(&v)) sqlite3_bind_double(st, index, serial(*dt));
            else sqlite3_bind_null(st, index);
        }
        int rc;
        // Statements that are not queries are still stepped to the end so their effect takes
        // place, but they add no rows.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (out.translation->kind != StatementKind::Query) continue;
            QStringList values;
            // Each column is rendered with the type the translation declares for it, so dates come
            // back as dates.
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                values << render(st, c, out.translation->columns[c].type);
            // Rows gather across all the statements of one translation, so every query's rows end
            // up in the one text.
            rows << values.join('|');
        }
        // A step failure gives SQLite's own message as the text, and the rows read so far are
        // dropped. The statement is finalised before returning, so no statement remains when the
        // fixture closes the database.
        if (rc != SQLITE_DONE) {
            out.text = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(st);
            return out;
        }
        sqlite3_finalize(st);
    }
    // No rows gives the empty text, which is what cases like zero_percent expect.
    out.text = rows.join(';');
    return out;
}

}  // namespace oradb_test
