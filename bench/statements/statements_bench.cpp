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
#include "reports/run/acerto_pasta_run.h"
#include "reports/statements/statements.h"

using alvor::data::DateTime;

namespace {

// What one measurement reports: the best and the first time of the repeats,
// the rows and a checksum of the invoiced totals (to show both engines gave
// the same answer), and the process's peak resident memory.
struct Measurement {
    double bestSeconds = 0, firstSeconds = 0;
    qint64 rows = 0;
    double checksum = 0;
    long peakKb = 0;
};

long peakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

DateTime periodStart() { return DateTime::fromDate(alvor::oradb::kDemoFirstDay); }
DateTime periodEnd() { return DateTime::fromDate(alvor::oradb::kDemoLastDay); }

// The dialog's way: the run opens the Oracle-dialect statement; every value
// of every row is read.
Measurement measureEmbedded(const QString& path, bool analitico, int repeat) {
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
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer timer;
        timer.start();
        alvor::data::Query& q = ExecutaAcertoPasta(escolha, {valida, analiticoQuery, sinteticoQuery}).relatorio;
        qint64 rows = 0;
        double checksum = 0;
        const int total = q.fieldByName("VALOR_TOTAL").index();
        for (q.first(); !q.eof(); q.next()) {
            for (int c = 0; c < q.fieldCount(); ++c) (void)q.field(c).value();
            checksum += q.field(total).asFloat();
            ++rows;
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (i == 0) m.firstSeconds = m.bestSeconds = seconds;
        m.bestSeconds = std::min(m.bestSeconds, seconds);
        m.rows = rows;
        m.checksum = checksum;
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
Measurement measureSqlite(const QString& path, bool analitico, int repeat) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    alvor::oradb::runSqlScript(db, alvor::oradb::erpSessionTableDdl());
    const QByteArray sql = resourceText(analitico ? "baseline_analitico.sql" : "baseline_sintetico.sql").toUtf8();

    Measurement m;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer timer;
        timer.start();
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
        int total = -1;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            if (QByteArray(sqlite3_column_name(stmt, c)) == "VALOR_TOTAL") total = c;
        qint64 rows = 0;
        double checksum = 0;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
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
            checksum += sqlite3_column_double(stmt, total);
            ++rows;
        }
        if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_finalize(stmt);
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (i == 0) m.firstSeconds = m.bestSeconds = seconds;
        m.bestSeconds = std::min(m.bestSeconds, seconds);
        m.rows = rows;
        m.checksum = checksum;
    }
    sqlite3_close(db);
    return m;
}

int child(const QStringList& args) {
    // --measure ENGINE LAYOUT PATH REPEAT
    const QString engine = args.value(0), layout = args.value(1), path = args.value(2);
    const int repeat = args.value(3).toInt();
    Measurement m;
    if (engine == "embedded") m = measureEmbedded(path, layout == "analitico", repeat);
    else if (engine == "sqlite") m = measureSqlite(path, layout == "analitico", repeat);
    m.peakKb = peakKb();  // engine "idle": the process alone
    std::printf("%.6f %.6f %lld %.2f %ld\n", m.bestSeconds, m.firstSeconds, (long long)m.rows, m.checksum, m.peakKb);
    return 0;
}

Measurement runChild(const QString& engine, const QString& layout, const QString& path, int repeat) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(),
                  {"--measure", engine, layout, path, QString::number(repeat)});
    process.waitForFinished(-1);
    const QStringList parts = QString::fromUtf8(process.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
    if (process.exitCode() != 0 || parts.size() != 5)
        throw std::runtime_error(("measurement failed: " + engine + " " + layout).toStdString());
    return {parts[0].toDouble(), parts[1].toDouble(), parts[2].toLongLong(), parts[3].toDouble(), parts[4].toLong()};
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
    std::printf("idle process peak: %ld KiB (subtracted below as 'above idle')\n\n", idleKb);
    std::printf("%-7s %-10s %-9s %9s %9s %10s %12s %12s %8s %8s\n", "trips", "layout", "engine", "rows", "best s",
                "first s", "peak KiB", "above idle", "time x", "mem x");
    for (int trips : sizes) {
        const QString path = alvor::bench::ensureGeneratedDatabase(workdir, trips);
        for (const QString layout : {"analitico", "sintetico"}) {
            const Measurement base = runChild("sqlite", layout, path, repeat);
            const Measurement ours = runChild("embedded", layout, path, repeat);
            for (const auto& [engine, m] : {std::pair{"sqlite", base}, std::pair{"embedded", ours}}) {
                const bool isOurs = QString(engine) == "embedded";
                std::printf(
                    "%-7d %-10s %-9s %9lld %9.3f %10.3f %12ld %12ld %8s %8s\n", trips, qPrintable(layout), engine,
                    (long long)m.rows, m.bestSeconds, m.firstSeconds, m.peakKb, m.peakKb - idleKb,
                    isOurs ? qPrintable(QString::number(m.bestSeconds / base.bestSeconds, 'f', 2)) : "1.00",
                    isOurs ? qPrintable(QString::number(
                                 double(std::max(1L, m.peakKb - idleKb)) / std::max(1L, base.peakKb - idleKb), 'f', 2))
                           : "1.00");
            }
            if (ours.rows != base.rows || std::fabs(ours.checksum - base.checksum) > 0.01)
                std::printf("  WARNING: results differ (rows %lld vs %lld, invoiced %.2f vs %.2f)\n",
                            (long long)ours.rows, (long long)base.rows, ours.checksum, base.checksum);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Q_INIT_RESOURCE(baseline);
    const QStringList args = app.arguments().mid(1);
    try {
        if (args.value(0) == "--measure") return child(args.mid(1));
        return parent(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "statements_bench: %s\n", e.what());
        return 1;
    }
}
