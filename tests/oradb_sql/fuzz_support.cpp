// Shared part of the fuzz target and the replay runner (see fuzz_support.h).
#include "fuzz_support.h"

#include "platform/oradb/sql/format_models.h"
#include "platform/oradb/sql/ora_error.h"
#include "platform/oradb/sql/translator.h"

#include <sqlite3.h>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

using namespace alvor::oradb;

namespace {

// Builds a Number column; name, type and NOT NULL go through the brace initializer, precision and
// scale after it.
CatalogColumn num(const char* name, int precision = 0, int scale = 0, bool notNull = false) {
    CatalogColumn c{name, SqlType::Number, notNull};
    c.precision = precision;
    c.scale = scale;
    return c;
}
CatalogColumn txt(const char* name, int length = 0, bool notNull = false) {
    CatalogColumn c{name, SqlType::Varchar, notNull};
    c.length = length;
    return c;
}
CatalogColumn dat(const char* name) { return {name, SqlType::Date, false}; }

// Declared sizes and NOT NULL columns, so that INSERT and UPDATE go through
// the column checks; a key the database numbers; a hierarchy.
Catalog makeCatalog() {
    Catalog c;
    // The fourth field is the SQLite table name, one quoted identifier with the dot inside; the
    // last is the flag FixtureDb reads as temporary.
    c.addTable({"ALVOR_VEN",
                "ROMANEIO",
                {num("SEQUENCIAL_ROMANEIO", 10, 0, true), dat("DATA"), txt("OBSERVACOES", 20),
                 num("CODIGO_EMPRESA", 4), num("VALOR_FRETE", 15, 2)},
                "ALVOR_VEN.ROMANEIO",
                false});
    // FixtureDb makes a generated column INTEGER PRIMARY KEY, so SQLite numbers rows that give it
    // NULL, and leaves its NOT NULL out.
    CatalogColumn generatedKey = num("SEQUENCIAL_NOTA_SAIDA", 0, 0, true);
    generatedKey.generated = true;
    c.addTable({"ALVOR_MAT",
                "NOTA_SAIDA",
                {generatedKey, num("SEQUENCIAL_ROMANEIO", 10), num("VALOR_TOTAL", 15, 2)},
                "ALVOR_MAT.NOTA_SAIDA",
                false});
    c.addTable({"ALVOR_RH",
                "EQUIPE",
                {num("CODIGO_FUNCIONARIO", 6, 0, true), txt("NOME", 30, true), num("CODIGO_SUPERIOR", 6)},
                "ALVOR_RH.EQUIPE",
                false});
    c.addTable({"ALVOR",
                "CLAUSULA_IN",
                {num("CHAVE"), num("NUMERO"), dat("DATA"), txt("CARACTER")},
                "ALVOR.CLAUSULA_IN",
                true});
    // The last field names the SQLite function FixtureDb registers: get_empresa with no argument,
    // set_empresa with one, both on the company value.
    c.addRoutine({"ALVOR", "PKG_ALVOR", "GET_EMPRESA", false, 0, 0, SqlType::Number, "get_empresa"});
    c.addRoutine({"ALVOR", "PKG_ALVOR", "SET_EMPRESA", true, 1, 1, SqlType::Unknown, "set_empresa"});
    return c;
}

const Catalog& catalog() {
    static const Catalog c = makeCatalog();
    return c;
}

const ParamTypes& paramTypes() {
    static const ParamTypes types{{"D", SqlType::Date}, {"N", SqlType::Number}, {"T", SqlType::Varchar}};
    return types;
}

// ---- the fixture database -------------------------------------------------------

// Engine steps between two calls of the progress handler, and calls before
// a statement is stopped: about two million steps per input.
constexpr int kStepsPerCall = 1000;
constexpr int kCallsPerInput = 2000;
constexpr int kRowsPerStatement = 200;
// Longest text or blob a value may grow to.
constexpr int kLongestValue = 1 << 22;

// The one database all executed inputs share. context goes to the runtime functions and its nls to
// the translator; company is read by get_empresa and written by set_empresa through their user
// data; callsLeft counts the progress calls left to the current input.
struct FixtureDb {
    sqlite3* db = nullptr;
    RuntimeContext context;
    qint64 company = 1;
    int callsLeft = 0;

    FixtureDb() {
        if (sqlite3_open(":memory:", &db) != SQLITE_OK) fail("open");
        // Caps each text or blob at 4,194,304 bytes; a statement growing a value past that fails
        // with an engine error, reported as Stopped.
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kLongestValue);
        // The runtime functions keep the address of context, so this object must not move; it
        // lives as a static in executeOnce.
        registerRuntimeFunctions(db, &context);
        sqlite3_create_function_v2(db, "get_empresa", 0, SQLITE_UTF8, &company, getEmpresa, nullptr, nullptr,
                                   nullptr);
        sqlite3_create_function_v2(db, "set_empresa", 1, SQLITE_UTF8, &company, setEmpresa, nullptr, nullptr,
                                   nullptr);
        // Number columns become NUMERIC, Date columns REAL, as dates are stored as serial numbers,
        // and the rest TEXT.
        for (const CatalogTable& t : catalog().tables()) {
            QStringList cols;
            for (const CatalogColumn& col : t.columns) {
                QString part = QString("\"%1\" ").arg(col.name);
                if (col.generated) part += "INTEGER PRIMARY KEY";
                else part += col.type == SqlType::Number ? "NUMERIC" : col.type == SqlType::Date ? "REAL" : "TEXT";
                if (col.notNull && !col.generated) part += " NOT NULL";
                cols << part;
            }
            exec(QString("CREATE %1TABLE \"%2\" (%3)").arg(t.temporary ? "TEMP " : "", t.sqliteName, cols.join(", ")));
        }
        // Seventeen significant digits let each serial come back as the same double when SQLite
        // parses the text.
        auto d = [](int y, int m, int day, int hh = 0, int mi = 0, int ss = 0) {
            return QString::number(sql::serialFromParts(y, m, day, hh, mi, ss), 'g', 17);
        };
        // The rows hold a NULL date, text, company and amount, an empty text, text with the LIKE
        // wildcards _ and % after non-ASCII letters, a negative amount and a leap day.
        exec(QString("INSERT INTO \"ALVOR_VEN.ROMANEIO\" VALUES (10, %1, 'Rota norte', 1, 100.5),"
                     " (11, %2, NULL, 1, NULL), (12, %3, 'ção_%', 2, 0.07), (13, NULL, '', NULL, -12345.67)")
                 .arg(d(2024, 1, 10, 8, 30), d(2024, 2, 29), d(1899, 12, 29, 18)));
        exec("INSERT INTO \"ALVOR_MAT.NOTA_SAIDA\" VALUES (1000, 10, 150.25), (1001, 10, 0.1), (1002, 11, 0.2),"
             " (1003, NULL, NULL)");
        // Ana leads Bruno and Carla, Bruno leads Davi; Gil and Hugo lead
        // each other (a loop).
        exec("INSERT INTO \"ALVOR_RH.EQUIPE\" VALUES (1, 'Ana', NULL), (3, 'Carla', 1), (2, 'Bruno', 1),"
             " (4, 'Davi', 2), (7, 'Gil', 8), (8, 'Hugo', 7)");
        exec(QString("INSERT INTO temp.\"ALVOR.CLAUSULA_IN\" VALUES (1, 10, %1, 'a'), (1, 11, NULL, NULL)")
                 .arg(d(2024, 12, 31, 23, 59, 59)));
        // Taken after setup and before the progress handler is installed, so setup never counts
        // against the step limit.
        contents = snapshot();
        // From here SQLite calls progress() every kStepsPerCall steps; a nonzero return interrupts
        // the running statement.
        sqlite3_progress_handler(db, kStepsPerCall, progress, this);
    }

    // Every row of every table as text, to show that no input's changes
    // outlive its transaction.
    QString snapshot() {
        QString all;
        for (const CatalogTable& t : catalog().tables()) {
            QStringList cols;
            // quote() keeps each value's type visible, NULL apart from '' and 1 apart from '1', so
            // a changed type shows as a change.
            for (const CatalogColumn& col : t.columns) cols << QString("quote(\"%1\")").arg(col.name);
            const QByteArray sql = QString("SELECT %1 FROM %2\"%3\" ORDER BY rowid")
                                       .arg(cols.join(" || ',' || "), t.temporary ? "temp." : "", t.sqliteName)
                                       .toUtf8();
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) fail("snapshot");
            while (sqlite3_step(st) == SQLITE_ROW) all += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + ';';
            sqlite3_finalize(st);
            all += '\n';
        }
        return all;
    }
    QString contents;

    // Counts down before testing: with callsLeft at 2000 the 2001st call returns 1, so a statement
    // stops after about 2,001,000 steps.
    static int progress(void* self) { return --static_cast<FixtureDb*>(self)->callsLeft < 0 ? 1 : 0; }

    static void getEmpresa(sqlite3_context* c, int, sqlite3_value**) {
        sqlite3_result_int64(c, *static_cast<qint64*>(sqlite3_user_data(c)));
    }
    // The value lives outside the database, so ROLLBACK does not undo it; executeOnce resets
    // company for each input.
    static void setEmpresa(sqlite3_context* c, int, sqlite3_value** v) {
        *static_cast<qint64*>(sqlite3_user_data(c)) = sqlite3_value_int64(v[0]);
        sqlite3_result_null(c);
    }

    [[noreturn]] void fail(const char* what) {
        std::fprintf(stderr, "fixture database: %s: %s\n", what, db ? sqlite3_errmsg(db) : "?");
        std::abort();
    }
    void exec(const QString& sql) {
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) fail("setup");
    }
};

// Values for the three names paramTypes declares, and NULL for any other; the literal "1,5"
// outlives the statement, hence SQLITE_STATIC.
void bind(sqlite3_stmt* st, int index, const QString& name) {
    if (name == "D") sqlite3_bind_double(st, index, sql::serialFromParts(2024, 1, 31, 10, 0, 0));
    else if (name == "N") sqlite3_bind_double(st, index, 2.5);
    else if (name == "T") sqlite3_bind_text(st, index, "1,5", -1, SQLITE_STATIC);
    else sqlite3_bind_null(st, index);
}

// Reads every value of the row the way the connection does: a date column's
// number as the parts of a date (ORA-01841 when outside the calendar).
void readRow(sqlite3_stmt* st, const std::vector<ResultColumn>& columns) {
    // columns may have fewer entries than the statement returns; columns past its end are read by
    // engine type only.
    for (int k = 0; k < sqlite3_column_count(st); ++k) {
        switch (sqlite3_column_type(st, k)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            if (size_t(k) < columns.size() && columns[size_t(k)].type == SqlType::Date) {
                // Only the conversion matters; an OraError for a serial outside the calendar is
                // dropped.
                try {
                    (void)sql::partsFromSerial(sqlite3_column_double(st, k));
                } catch (const OraError&) {
                }
            }
            break;
        case SQLITE_TEXT:
            (void)QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, k)),
                                    sqlite3_column_bytes(st, k));
            break;
        default: break;
        }
    }
}

}  // namespace

// Returns whether the text translates; an OraError gives false, any other exception reaches the
// caller.
bool translateOnce(const QString& text) {
    Translator translator(catalog());  // a fresh cache each time: every input is compiled
    try {
        translator.translate(text, NlsSettings(), paramTypes());
        return true;
    } catch (const OraError&) {
        return false;
    }
}

void convertOnce(const QString& text) {
    // Splits at the first '|' into value and model, so "12,5|99D9" tries the value 12,5 with the
    // model 99D9; with no '|' the model is empty.
    const int bar = text.indexOf('|');
    const QString value = bar < 0 ? text : text.left(bar);
    const QString model = bar < 0 ? QString() : text.mid(bar + 1);
    const NlsSettings nls;
    auto attempt = [](auto&& conversion) {
        try {
            conversion();
        } catch (const OraError&) {
        }
    };
    attempt([&] { sql::textToNumber(value, model, nls); });
    attempt([&] { sql::textToDate(value, model, nls); });
    attempt([&] { sql::numberToText(-1234.5678, model, nls); });
    attempt([&] { sql::numberToText(1e300, model, nls); });
    // dates inside Oracle's calendar, on both sides of 1899-12-30, and beyond it
    for (const double serial :
         {45322.75, -1.25, 2958465.99999, 2958466.0, 1e15, -1e15, 1e300, std::numeric_limits<double>::infinity()}) {
        attempt([&] { sql::dateToText(serial, model, nls); });
        attempt([&] { sql::truncDate(serial, model); });
        attempt([&] { sql::roundDate(serial, model); });
    }
}

Executed executeOnce(const QString& text, QString* engineMessage) {
    // Built on the first call and kept; the rollback and snapshot check below make every input
    // start from the same rows.
    static FixtureDb fixture;
    sqlite3* db = fixture.db;
    std::shared_ptr<const Translation> translation;
    try {
        Translator translator(catalog());
        translation = translator.translate(text, fixture.context.nls, paramTypes());
    } catch (const OraError&) {
        return Executed::Refused;
    }
    fixture.company = 1;
    fixture.callsLeft = kCallsPerInput;
    fixture.exec("BEGIN");
    Executed outcome = Executed::Ran;
    for (const SqliteStatement& s : translation->statements) {
        sqlite3_stmt* st = nullptr;
        const QByteArray utf8 = s.sql.toUtf8();
        // Only the first statement of the text is prepared, as the tail is not asked for; text
        // with none gives SQLITE_OK and a null st.
        int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, nullptr);
        if (rc == SQLITE_OK && st) {
            for (size_t k = 0; k < s.params.size(); ++k) bind(st, int(k) + 1, s.params[k]);
            int rows = 0;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW && ++rows <= kRowsPerStatement) readRow(st, translation->columns);
            if (rc == SQLITE_ROW) rc = SQLITE_DONE;  // the rest of the rows are not read
        }
        if (rc != SQLITE_DONE && rc != SQLITE_OK) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(db));
            // A message starting with ORA- comes from a runtime function and counts as Failed; any
            // other engine error, such as an interruption by progress(), as Stopped.
            outcome = message.startsWith("ORA-") ? Executed::Failed : Executed::Stopped;
            if (engineMessage) *engineMessage = message;
        }
        sqlite3_finalize(st);
        if (outcome != Executed::Ran) break;
    }
    // An interrupted statement may have ended the transaction already.
    if (!sqlite3_get_autocommit(db)) fixture.exec("ROLLBACK");
    // The input may have used up its calls, and the snapshot queries below would then be
    // interrupted.
    fixture.callsLeft = kCallsPerInput;
    // A difference means a change outlived the rollback; the input is printed and the process
    // aborts.
    if (fixture.snapshot() != fixture.contents) {
        std::fprintf(stderr, "the database kept what this input changed:\n%s\n", qPrintable(text));
        std::abort();
    }
    return outcome;
}
