// Cost of the Oracle-dialect compiler of the embedded database:
//  - translating the analytic trip-closing statement with a fresh translator
//    each time (cold) against the same translator, text and settings again
//    (served from its cache);
//  - running a translated multi-join statement (invoices, orders, trips,
//    customers, charging kind, settlement rows by outer join, a period, one
//    row per trip) against the same statement written by hand for SQLite, on
//    the same generated database, with a check that both return the same rows.
//
//   translator_bench [--trips 2000] [--workdir DIR] [--repeat 5] [--translations 200]
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "common/generated_database.h"
#include "platform/data/datetime.h"
#include "platform/oradb/demo_data.h"
#include "platform/oradb/erp_database.h"
#include "platform/oradb/erp_schema.h"
#include "platform/oradb/sql/session_settings.h"
#include "platform/oradb/sql/translator.h"
#include "reports/statements/statements.h"

using alvor::data::DateTime;
using alvor::oradb::ParamTypes;
using alvor::oradb::SqlType;
using alvor::oradb::Translator;

namespace {

double seconds(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e9; }

// CPU time of this thread: on a machine shared with other work, wall-clock
// times swing with the load while the CPU time a run needs barely moves, so
// the ratios are taken on it.
double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// The five parameters of the analytic statement, typed as the run binds them.
ParamTypes analiticoParamTypes() {
    return {{"CODIGO_EMPRESA", SqlType::Number},
            {"DATA_INICIAL", SqlType::Date},
            {"DATA_FINAL", SqlType::Date},
            {"TODOS_ROMANEIOS", SqlType::Number},
            {"IMPRIME_DATA_EMISSAO", SqlType::Varchar}};
}

void benchTranslation(int translations) {
    const QString sql = statementLines(StatementId::RelatorioAnalitico).join('\n');
    const alvor::oradb::NlsSettings nls;
    const ParamTypes types = analiticoParamTypes();

    double start = cpuSeconds();
    for (int i = 0; i < translations; ++i) {
        Translator fresh(alvor::oradb::erpCatalog());
        (void)fresh.translate(sql, nls, types);
    }
    const double coldUs = (cpuSeconds() - start) * 1e6 / translations;

    Translator cached(alvor::oradb::erpCatalog());
    (void)cached.translate(sql, nls, types);
    const int cachedRuns = translations * 100;
    start = cpuSeconds();
    for (int i = 0; i < cachedRuns; ++i) (void)cached.translate(sql, nls, types);
    const double cachedUs = (cpuSeconds() - start) * 1e6 / cachedRuns;

    std::printf("Q_RelatorioAnalitico (%lld characters, %lld lines)\n", (long long)sql.size(),
                (long long)statementLines(StatementId::RelatorioAnalitico).size());
    std::printf("  cold   (fresh translator, %d runs):   %10.1f us CPU per translation\n", translations, coldUs);
    std::printf("  cached (same translator, %d runs): %10.2f us CPU per translation\n", cachedRuns, cachedUs);
    std::printf("  cold / cached: %.0f x\n\n", coldUs / cachedUs);
}

QString resourceText(const QString& name) {
    QFile file(":/multi_join/" + name);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("missing " + name.toStdString());
    return QString::fromUtf8(file.readAll());
}

// One value as read back, compared by value: numbers within a relative
// 1e-9 (an integer 5 and a real 5.0 are the same figure), text exactly.
struct Cell {
    int type = SQLITE_NULL;
    double number = 0;
    QByteArray text;
    bool operator==(const Cell& other) const {
        const bool numeric = type == SQLITE_INTEGER || type == SQLITE_FLOAT;
        const bool otherNumeric = other.type == SQLITE_INTEGER || other.type == SQLITE_FLOAT;
        if (numeric && otherNumeric) return std::fabs(number - other.number) <= 1e-9 * std::max(1.0, std::fabs(number));
        return type == other.type && text == other.text;
    }
};
using Rows = std::vector<std::vector<Cell>>;

Rows readAll(sqlite3* db, sqlite3_stmt* stmt) {
    Rows rows;
    int rc;
    const int columns = sqlite3_column_count(stmt);
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::vector<Cell> row(columns);
        for (int c = 0; c < columns; ++c) {
            Cell& cell = row[c];
            cell.type = sqlite3_column_type(stmt, c);
            if (cell.type == SQLITE_INTEGER || cell.type == SQLITE_FLOAT) cell.number = sqlite3_column_double(stmt, c);
            else if (cell.type == SQLITE_TEXT) cell.text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        }
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
    return rows;
}

sqlite3_stmt* prepare(sqlite3* db, const QString& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    return stmt;
}

struct Timed {
    double best = 1e300;     // wall clock
    double bestCpu = 1e300;  // CPU time of this thread
    Rows rows;
};

// Prepares, binds, steps through every row and finalizes, `repeat` times.
template <typename Bind>
Timed run(sqlite3* db, const QString& sql, int repeat, Bind bind) {
    Timed timed;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = cpuSeconds();
        sqlite3_stmt* stmt = prepare(db, sql);
        bind(stmt);
        Rows rows = readAll(db, stmt);
        sqlite3_finalize(stmt);
        timed.best = std::min(timed.best, seconds(timer));
        timed.bestCpu = std::min(timed.bestCpu, cpuSeconds() - cpuStart);
        timed.rows = std::move(rows);
    }
    return timed;
}

void benchMultiJoin(const QString& path, int trips, int repeat) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    alvor::oradb::runSqlScript(db, alvor::oradb::erpSessionTableDdl());
    alvor::oradb::RuntimeContext context;
    alvor::oradb::registerRuntimeFunctions(db, &context);

    const double di = DateTime::fromDate(alvor::oradb::kDemoFirstDay).days;
    const double df = DateTime::fromDate(alvor::oradb::kDemoLastDay).days;

    Translator translator(alvor::oradb::erpCatalog());
    const auto translation = translator.translate(resourceText("multi_join_oracle.sql"), context.nls,
                                                  {{"DATA_INICIAL", SqlType::Date}, {"DATA_FINAL", SqlType::Date}});
    if (translation->statements.size() != 1) throw std::runtime_error("expected one SQLite statement");
    const alvor::oradb::SqliteStatement& translated = translation->statements.front();

    const auto bindTranslated = [&](sqlite3_stmt* stmt) {
        for (size_t i = 0; i < translated.params.size(); ++i)
            sqlite3_bind_double(stmt, int(i) + 1, translated.params[i] == "DATA_INICIAL" ? di : df);
    };
    const auto bindHand = [&](sqlite3_stmt* stmt) {
        sqlite3_bind_double(stmt, sqlite3_bind_parameter_index(stmt, ":di"), di);
        sqlite3_bind_double(stmt, sqlite3_bind_parameter_index(stmt, ":df"), df);
    };
    const QString hand = resourceText("multi_join_sqlite.sql");
    // Warm the page cache for both, then alternate so neither gets the
    // benefit of running second.
    (void)run(db, hand, 1, bindHand);
    Timed base, ours;
    for (int i = 0; i < repeat; ++i) {
        Timed b = run(db, hand, 1, bindHand), o = run(db, translated.sql, 1, bindTranslated);
        if (b.bestCpu < base.bestCpu) base = std::move(b);
        if (o.bestCpu < ours.bestCpu) ours = std::move(o);
    }
    sqlite3_close(db);

    std::printf("multi-join per trip, %d trips, demo period, best of %d\n", trips, repeat);
    std::printf("  hand-written SQLite: %8.2f ms CPU (%8.2f ms wall), %zu rows\n", base.bestCpu * 1e3, base.best * 1e3,
                base.rows.size());
    std::printf("  translated:          %8.2f ms CPU (%8.2f ms wall), %zu rows\n", ours.bestCpu * 1e3, ours.best * 1e3,
                ours.rows.size());
    std::printf("  translated / hand-written: %.2f x CPU (%.2f x wall)\n", ours.bestCpu / base.bestCpu,
                ours.best / base.best);
    std::printf("  rows equal: %s\n", ours.rows == base.rows ? "yes" : "no");
    if (qEnvironmentVariableIsSet("TRANSLATOR_BENCH_SHOW_SQL"))
        std::printf("\ntranslated SQL:\n%s\n", qPrintable(translated.sql));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Q_INIT_RESOURCE(multi_join);
    const QStringList args = app.arguments().mid(1);
    int trips = 2000, repeat = 5, translations = 200;
    QString workdir = QDir::temp().filePath("alvor-bench-data");
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--trips") trips = args[i + 1].toInt();
        else if (args[i] == "--workdir") workdir = args[i + 1];
        else if (args[i] == "--repeat") repeat = std::max(1, args[i + 1].toInt());
        else if (args[i] == "--translations") translations = std::max(1, args[i + 1].toInt());
    }
    try {
        benchTranslation(translations);
        QDir().mkpath(workdir);
        benchMultiJoin(alvor::bench::ensureGeneratedDatabase(workdir, trips), trips, repeat);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "translator_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
