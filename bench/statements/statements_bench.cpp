// Benchmark of the trip-closing statements: both layouts over the whole demo
// period, every company, on generated databases of several sizes, run the way
// the dialog runs them (Oracle-dialect text, compiled by the embedded
// database) and, as the baseline, the same statements written by hand for
// SQLite on the same file. Each measurement runs in a child process of its
// own so its peak memory is its own.
//
//   statements_bench [--sizes 1000,10000] [--workdir DIR] [--repeat N]
#include <sqlite3.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <cmath>
#include <cstdio>
#include <map>

#include "common/generated_database.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/oradb/demo_data.h"
#include "platform/oradb/erp_database.h"
#include "platform/oradb/erp_schema.h"
#include "platform/oradb/ora_connection.h"
#include "platform/oradb/packages.h"
#include "platform/oradb/session_state.h"
#include "platform/oradb/sql/session_settings.h"
#include "platform/oradb/sql/translator.h"
#include "reports/run/acerto_pasta_run.h"
#include "reports/statements/statements.h"

using alvor::data::DateTime;

namespace {

// What one measurement reports: the best and the first CPU time of the
// repeats (user plus system time of the process: wall time on the shared
// machine moves with the others' load), the best wall time beside it, the
// rows, and the process's peak resident memory. Every value of every row is
// written to a dump file afterwards (not timed) for the parent to compare.
struct Measurement {
    double bestSeconds = 0, firstSeconds = 0, bestWall = 0;
    qint64 rows = 0;
    long peakKb = 0;
};

long peakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Times one repeat: CPU and wall.
struct Stopwatch {
    double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    Stopwatch() { wall.start(); }
    void record(Measurement& m, int repeatIndex) const {
        const double cpu = cpuSeconds() - cpu0, seconds = wall.nsecsElapsed() / 1e9;
        if (repeatIndex == 0) {
            m.firstSeconds = m.bestSeconds = cpu;
            m.bestWall = seconds;
        }
        m.bestSeconds = std::min(m.bestSeconds, cpu);
        m.bestWall = std::min(m.bestWall, seconds);
    }
};

// One line per row, one tab-separated cell per column: "-" for null,
// "N" and the number with 17 significant digits (dates as serial days), or
// "T" and the text (tabs and line breaks escaped). The first line names the
// columns.
QByteArray dumpNumber(double value) { return "N" + QByteArray::number(value, 'g', 17); }
QByteArray dumpText(QString text) {
    text.replace('\\', "\\\\").replace('\t', "\\t").replace('\n', "\\n").replace('\r', "\\r");
    return "T" + text.toUtf8();
}

DateTime periodStart() { return DateTime::fromDate(alvor::oradb::kDemoFirstDay); }
DateTime periodEnd() { return DateTime::fromDate(alvor::oradb::kDemoLastDay); }

// The dialog's way: the run opens the Oracle-dialect statement; every value
// of every row is read.
Measurement measureEmbedded(const QString& path, bool analitico, int repeat, const QString& dumpPath) {
    alvor::oradb::registerEmbeddedDriver();
    alvor::data::Database database("Data_Base");
    database.setDriverName("ORACLE");
    database.params() = {"SERVER NAME=" + path};
    alvor::data::Query valida("Data_Base"), analiticoQuery("Data_Base"), sinteticoQuery("Data_Base");
    loadStatement(valida, StatementId::ValidaRomaneio);
    loadStatement(analiticoQuery, StatementId::RelatorioAnalitico);
    loadStatement(sinteticoQuery, StatementId::RelatorioSintetico);
    AcertoPastaEscolha escolha;
    escolha.dataInicial = periodStart();
    escolha.dataFinal = periodEnd();
    escolha.modoImpressao = analitico ? 1 : 0;

    Measurement m;
    alvor::data::Query* last = nullptr;
    for (int i = 0; i < repeat; ++i) {
        const Stopwatch watch;
        alvor::data::Query& q = ExecutaAcertoPasta(escolha, {valida, analiticoQuery, sinteticoQuery}).relatorio;
        qint64 rows = 0;
        for (q.first(); !q.eof(); q.next()) {
            for (int c = 0; c < q.fieldCount(); ++c) (void)q.field(c).value();
            ++rows;
        }
        watch.record(m, i);
        m.rows = rows;
        last = &q;
    }
    m.peakKb = peakKb();
    QFile dump(dumpPath);
    if (!dump.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write " + dumpPath.toStdString());
    alvor::data::Query& q = *last;
    dump.write(q.fieldNames().join('\t').toUtf8() + '\n');
    for (q.first(); !q.eof(); q.next()) {
        QByteArray line;
        for (int c = 0; c < q.fieldCount(); ++c) {
            const alvor::data::Variant v = q.field(c).value();
            if (c) line += '\t';
            if (v.isNullOrEmpty()) line += '-';
            else if (v.isNumeric() || v.type() == alvor::data::VarType::Date) line += dumpNumber(v.toDouble());
            else line += dumpText(v.toString());
        }
        dump.write(line + '\n');
    }
    return m;
}

QString resourceText(const QString& name) {
    QFile file(":/baseline/" + name);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("missing " + name.toStdString());
    return QString::fromUtf8(file.readAll());
}

void bindText(sqlite3_stmt* stmt, const char* name, const QString& value) {
    const int index = sqlite3_bind_parameter_index(stmt, name);
    if (index > 0) sqlite3_bind_text(stmt, index, value.toUtf8().constData(), -1, SQLITE_TRANSIENT);
}
void bindDouble(sqlite3_stmt* stmt, const char* name, double value) {
    const int index = sqlite3_bind_parameter_index(stmt, name);
    if (index > 0) sqlite3_bind_double(stmt, index, value);
}

// The baseline: the hand-written SQLite statement on the same file, its
// values read as the data layer reads them (by storage class).
// Runs the statement once and hands each row to onRow.
template <class OnRow>
void runBaseline(sqlite3* db, const QByteArray& sql, OnRow onRow) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    const DateTime now = DateTime::now();
    bindDouble(stmt, ":di", periodStart().days);
    bindDouble(stmt, ":df", periodEnd().days);
    bindDouble(stmt, ":today", std::floor(now.days));
    bindDouble(stmt, ":now", now.days);
    sqlite3_bind_null(stmt, sqlite3_bind_parameter_index(stmt, ":emp"));
    bindText(stmt, ":kind", "E");
    bindDouble(stmt, ":todos", 1);
    bindText(stmt, ":usuario", "ALVOR");
    bindText(stmt, ":periodo",
             periodStart().date().toString("dd/MM/yyyy") + " à " + periodEnd().date().toString("dd/MM/yyyy"));
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) onRow(stmt);
    if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
}

Measurement measureSqlite(const QString& path, bool analitico, int repeat, const QString& dumpPath) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    alvor::oradb::runSqlScript(db, alvor::oradb::erpSessionTableDdl());
    const QByteArray sql = resourceText(analitico ? "baseline_analitico.sql" : "baseline_sintetico.sql").toUtf8();

    Measurement m;
    for (int i = 0; i < repeat; ++i) {
        const Stopwatch watch;
        qint64 rows = 0;
        runBaseline(db, sql, [&](sqlite3_stmt* stmt) {
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER: (void)sqlite3_column_int64(stmt, c); break;
                case SQLITE_FLOAT: (void)sqlite3_column_double(stmt, c); break;
                case SQLITE_TEXT:
                    (void)QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
                    break;
                default: break;
                }
            }
            ++rows;
        });
        watch.record(m, i);
        m.rows = rows;
    }
    m.peakKb = peakKb();
    QFile dump(dumpPath);
    if (!dump.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write " + dumpPath.toStdString());
    bool header = true;
    runBaseline(db, sql, [&](sqlite3_stmt* stmt) {
        QByteArray line;
        if (header) {
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) line += (c ? "\t" : "") + QByteArray(sqlite3_column_name(stmt, c));
            dump.write(line + '\n');
            line.clear();
            header = false;
        }
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            if (c) line += '\t';
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT: line += dumpNumber(sqlite3_column_double(stmt, c)); break;
            case SQLITE_TEXT:
                line += dumpText(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c))));
                break;
            default: line += '-';
            }
        }
        dump.write(line + '\n');
    });
    sqlite3_close(db);
    return m;
}

// --plan LAYOUT PATH: prints the statement as translated for SQLite and the
// plan SQLite chooses for it and for the hand-written one (not a measurement).
void printPlan(sqlite3* db, const QByteArray& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "EXPLAIN QUERY PLAN " + sql, -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    while (sqlite3_step(stmt) == SQLITE_ROW)
        std::printf("  %3d %3d  %s\n", sqlite3_column_int(stmt, 0), sqlite3_column_int(stmt, 1),
                    reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)));
    sqlite3_finalize(stmt);
}

int plan(const QStringList& args) {
    const bool analitico = args.value(0) == "analitico";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(args.value(1)).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    alvor::oradb::runSqlScript(db, alvor::oradb::erpSessionTableDdl());
    alvor::oradb::RuntimeContext context;
    alvor::oradb::registerRuntimeFunctions(db, &context);
    alvor::oradb::SessionState session;
    auto packages = std::make_unique<alvor::oradb::PackageRuntime>(db, &session);
    using alvor::oradb::SqlType;
    alvor::oradb::Translator translator(alvor::oradb::erpCatalog());
    const auto translation = translator.translate(
        statementLines(analitico ? StatementId::RelatorioAnalitico : StatementId::RelatorioSintetico).join('\n'),
        context.nls,
        {{"CODIGO_EMPRESA", SqlType::Number},
         {"DATA_INICIAL", SqlType::Date},
         {"DATA_FINAL", SqlType::Date},
         {"TODOS_ROMANEIOS", SqlType::Number},
         {"IMPRIME_DATA_EMISSAO", SqlType::Varchar}});
    for (const auto& statement : translation->statements) {
        std::printf("translated:\n%s\n\nplan of the translated statement:\n", qPrintable(statement.sql));
        printPlan(db, statement.sql.toUtf8());
    }
    std::printf("\nplan of the hand-written statement:\n");
    printPlan(db, resourceText(analitico ? "baseline_analitico.sql" : "baseline_sintetico.sql").toUtf8());
    packages.reset();
    sqlite3_close(db);
    return 0;
}

// STATEMENTS_BENCH_PRAGMAS="cache_size=-8192;mmap_size=0": pragmas run on
// every connection the measuring process opens, either engine (to try page
// cache settings on both alike).
int applyPragmas(sqlite3* db, const char**, const sqlite3_api_routines*) {
    for (const QString& pragma : qEnvironmentVariable("STATEMENTS_BENCH_PRAGMAS").split(';', Qt::SkipEmptyParts))
        sqlite3_exec(db, ("PRAGMA " + pragma.toUtf8()).constData(), nullptr, nullptr, nullptr);
    return SQLITE_OK;
}

int child(const QStringList& args) {
    // --measure ENGINE LAYOUT PATH REPEAT DUMP
    const QString engine = args.value(0), layout = args.value(1), path = args.value(2), dumpPath = args.value(4);
    const int repeat = args.value(3).toInt();
    if (qEnvironmentVariableIsSet("STATEMENTS_BENCH_PRAGMAS"))
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(applyPragmas));
    Measurement m;
    if (engine == "embedded") m = measureEmbedded(path, layout == "analitico", repeat, dumpPath);
    else if (engine == "sqlite") m = measureSqlite(path, layout == "analitico", repeat, dumpPath);
    else m.peakKb = peakKb();  // engine "idle": the process alone
    std::printf("%.6f %.6f %.6f %lld %ld\n", m.bestSeconds, m.firstSeconds, m.bestWall, (long long)m.rows, m.peakKb);
    return 0;
}

Measurement runChild(const QString& engine, const QString& layout, const QString& path, int repeat,
                     const QString& dumpPath = {}) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(),
                  {"--measure", engine, layout, path, QString::number(repeat), dumpPath});
    process.waitForFinished(-1);
    const QStringList parts = QString::fromUtf8(process.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
    if (process.exitCode() != 0 || parts.size() != 5)
        throw std::runtime_error(("measurement failed: " + engine + " " + layout).toStdString());
    Measurement m;
    m.bestSeconds = parts[0].toDouble();
    m.firstSeconds = parts[1].toDouble();
    m.bestWall = parts[2].toDouble();
    m.rows = parts[3].toLongLong();
    m.peakKb = parts[4].toLong();
    return m;
}

// Two cells agree when both are null (an empty text counts as null, as in the
// dialect the statements are written in), both texts are equal, or both
// numbers are equal to within 1e-9 of the larger (the hand-written statement
// adds and subtracts in binary where the embedded one is exact; its sums are
// exact, taken in whole cents).
bool sameCell(const QByteArray& a, const QByteArray& b) {
    auto isNull = [](const QByteArray& c) { return c == "-" || c == "T"; };
    if (isNull(a) || isNull(b)) return isNull(a) && isNull(b);
    if (a[0] != b[0]) return false;
    if (a[0] == 'T') return a == b;
    const double x = a.mid(1).toDouble(), y = b.mid(1).toDouble();
    return std::fabs(x - y) <= 1e-9 * std::max({1.0, std::fabs(x), std::fabs(y)});
}

// Compares the dumps cell by cell, by column name; returns the number of
// cells that differ and prints the first few.
qint64 compareDumps(const QString& basePath, const QString& oursPath) {
    QFile baseFile(basePath), oursFile(oursPath);
    if (!baseFile.open(QIODevice::ReadOnly) || !oursFile.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the dumps");
    const QList<QByteArray> baseNames = baseFile.readLine().trimmed().split('\t');
    const QList<QByteArray> oursNames = oursFile.readLine().trimmed().split('\t');
    QList<qsizetype> baseColumn;  // for each of our columns, the baseline's, or -1
    qint64 differences = 0;
    for (const QByteArray& name : oursNames) {
        baseColumn << baseNames.indexOf(name);
        if (baseColumn.last() < 0) {
            std::printf("  column %s missing from the baseline\n", name.constData());
            ++differences;
        }
    }
    for (const QByteArray& name : baseNames)
        if (!oursNames.contains(name)) {
            std::printf("  column %s only in the baseline\n", name.constData());
            ++differences;
        }
    qint64 row = 0;
    while (true) {
        const bool baseEnd = baseFile.atEnd(), oursEnd = oursFile.atEnd();
        if (baseEnd || oursEnd) {
            if (baseEnd != oursEnd) {
                std::printf("  row counts differ after row %lld\n", (long long)row);
                ++differences;
            }
            break;
        }
        ++row;
        QByteArray baseLine = baseFile.readLine(), oursLine = oursFile.readLine();
        baseLine.chop(1);
        oursLine.chop(1);
        const QList<QByteArray> base = baseLine.split('\t'), ours = oursLine.split('\t');
        for (qsizetype c = 0; c < ours.size(); ++c) {
            if (baseColumn.value(c, -1) < 0) continue;
            const QByteArray b = base.value(baseColumn[c]);
            if (sameCell(b, ours[c])) continue;
            if (++differences <= 10)
                std::printf("  row %lld %s: baseline %s, embedded %s\n", (long long)row, oursNames[c].constData(),
                            b.constData(), ours[c].constData());
        }
    }
    return differences;
}

int parent(const QStringList& args) {
    QList<int> sizes = {1000, 10000};
    QString workdir = QDir::temp().filePath("alvor-statements-bench");
    int repeat = 3;
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--sizes") {
            sizes.clear();
            for (const QString& s : args[i + 1].split(',')) sizes << s.toInt();
        } else if (args[i] == "--workdir") {
            workdir = args[i + 1];
        } else if (args[i] == "--repeat") {
            repeat = std::max(1, args[i + 1].toInt());
        }
    }
    QDir().mkpath(workdir);
    const long idleKb = runChild("idle", "-", "-", 1).peakKb;
    std::printf("idle process peak: %ld KiB (subtracted below as 'above idle')\n", idleKb);
    std::printf("times: CPU seconds (user + system) of the measuring process; wall beside\n\n");
    std::printf("%-7s %-10s %-9s %9s %9s %10s %9s %12s %12s %8s %8s\n", "trips", "layout", "engine", "rows", "cpu s",
                "first cpu", "wall s", "peak KiB", "above idle", "cpu x", "mem x");
    int failures = 0;
    for (int trips : sizes) {
        const QString path = alvor::bench::ensureGeneratedDatabase(workdir, trips);
        for (const QString layout : {"analitico", "sintetico"}) {
            const QString stem = QDir(workdir).filePath(QString("rows-%1-%2-").arg(trips).arg(layout));
            const Measurement base = runChild("sqlite", layout, path, repeat, stem + "sqlite.tsv");
            const Measurement ours = runChild("embedded", layout, path, repeat, stem + "embedded.tsv");
            for (const auto& [engine, m] : {std::pair{"sqlite", base}, std::pair{"embedded", ours}}) {
                const bool isOurs = QString(engine) == "embedded";
                std::printf(
                    "%-7d %-10s %-9s %9lld %9.3f %10.3f %9.3f %12ld %12ld %8s %8s\n", trips, qPrintable(layout),
                    engine, (long long)m.rows, m.bestSeconds, m.firstSeconds, m.bestWall, m.peakKb, m.peakKb - idleKb,
                    isOurs ? qPrintable(QString::number(m.bestSeconds / base.bestSeconds, 'f', 2)) : "1.00",
                    isOurs ? qPrintable(QString::number(
                                 double(std::max(1L, m.peakKb - idleKb)) / std::max(1L, base.peakKb - idleKb), 'f', 2))
                           : "1.00");
            }
            const qint64 differences = compareDumps(stem + "sqlite.tsv", stem + "embedded.tsv");
            std::printf("  rows equal (every value of every row): %s\n", differences ? "NO" : "yes");
            if (differences) {
                std::printf("  WARNING: %lld values differ\n", (long long)differences);
                ++failures;
            } else {
                QFile::remove(stem + "sqlite.tsv");
                QFile::remove(stem + "embedded.tsv");
            }
        }
    }
    return failures ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Q_INIT_RESOURCE(baseline);
    const QStringList args = app.arguments().mid(1);
    try {
        if (args.value(0) == "--measure") return child(args.mid(1));
        if (args.value(0) == "--plan") return plan(args.mid(1));
        return parent(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "statements_bench: %s\n", e.what());
        return 1;
    }
}
