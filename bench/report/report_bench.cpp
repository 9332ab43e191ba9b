// Writing the analytic trip-closing statement's PDF: pages per second, peak
// memory and bytes per page on generated databases of several sizes, against
// two baselines on the same rows: ReportLab's canvas drawing the statement's
// columns, trip headers and footers, sums and page footer
// (reportlab_statement.py, fed the rows as CSV), and plain text lines painted
// straight onto a QPdfWriter (one line per row, the same page count). Every
// printer starts from the statement opened the same way (the run code, the
// five parameters, every company, the whole demo period), so what differs is
// the printing. Each measurement runs in a child process of its own, so its
// peak memory is its own.
//
// The preview of the same layout is measured too: the page viewer fed every
// page (as the preview window generates it), its peak memory against the PDF
// run's, and the time to show a page once laid out (the slowest of twenty
// pages spread over the report). With --live, also the pages kept as live
// objects (a device that keeps every page), for comparison.
//
//   report_bench [--sizes 1000,10000] [--workdir DIR] [--outdir DIR] [--keep-pdf] [--no-plain] [--no-preview]
//                [--live] [--no-reportlab]
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <cmath>
#include <cstdio>
#include <optional>

#include "common/generated_database.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/oradb/demo_data.h"
#include "platform/oradb/erp_database.h"
#include "platform/oradb/ora_connection.h"
#include "platform/report/painter.h"
#include "platform/report/report.h"
#include "platform/report/viewer.h"
#include "reports/layouts/acerto_pasta_layouts.h"
#include "reports/run/acerto_pasta_run.h"
#include "reports/statements/statements.h"

using alvor::data::DateTime;
using alvor::data::Query;

namespace {

long peakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long residentKb() {
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

double seconds(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e9; }

// What one child reports.
struct Measurement {
    double querySeconds = 0, printSeconds = 0;
    long rows = 0, pages = 0;
    long residentBeforePrintKb = 0, peakBeforePrintKb = 0, peakKb = 0;
    qint64 pdfBytes = 0;
    double printCpuSeconds = 0;  // every thread of the process
    double slowestShowMs = 0;    // the preview: the slowest page shown
    double searchSeconds = 0;    // the preview: a search through every page
};

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// The statement as the dialog opens it: analytic, every company, the whole
// demo period by emission date, every packing list.
struct OpenStatement {
    alvor::data::Database database{"Data_Base"};
    Query valida{"Data_Base"}, analitico{"Data_Base"}, sintetico{"Data_Base"};

    explicit OpenStatement(const QString& path) {
        alvor::oradb::registerEmbeddedDriver();
        database.setDriverName("ORACLE");
        database.params() = {"SERVER NAME=" + path};
        loadStatement(valida, StatementId::ValidaRomaneio);
        loadStatement(analitico, StatementId::RelatorioAnalitico);
        loadStatement(sintetico, StatementId::RelatorioSintetico);
    }
    Query& open() {
        AcertoPastaEscolha escolha;
        escolha.dataInicial = DateTime::fromDate(alvor::oradb::kDemoFirstDay);
        escolha.dataFinal = DateTime::fromDate(alvor::oradb::kDemoLastDay);
        escolha.modoImpressao = 1;
        Query& q = ExecutaAcertoPasta(escolha, {valida, analitico, sintetico}).relatorio;
        (void)q.recordCount();  // every row fetched before the printing is timed
        return q;
    }
};

// The module's way: the analytic layout over the open query into a PDF.
long printLayout(Query& query, const QString& pdf) {
    AcertoPastaLayouts layouts([] { return std::optional<QImage>(); }, [] { return QStringLiteral("Emissão"); });
    renderAcertoPastaPdf(layouts, AcertoPastaLayouts::Layout::Analitico, query, pdf);
    return layouts.report(AcertoPastaLayouts::Layout::Analitico).pageCount();
}

// The preview: every page into the page viewer, then twenty pages spread
// over the report shown (laid out at the zoom and painted), then a search for
// a text that is on no page. Returns the pages; `slowestMs` is the slowest
// showing, `searchSeconds` the search's time.
long previewLayout(Query& query, double& slowestMs, double& searchSeconds) {
    AcertoPastaLayouts layouts([] { return std::optional<QImage>(); }, [] { return QStringLiteral("Emissão"); });
    alvor::report::Viewer viewer;
    viewer.resize(1280, 900);
    viewer.show();
    renderAcertoPasta(layouts, AcertoPastaLayouts::Layout::Analitico, query, viewer);
    const long pages = viewer.pageCount();
    for (long shown = 0; shown < 20; ++shown) {
        QElapsedTimer timer;
        timer.start();
        viewer.gotoPage(static_cast<int>(1 + shown * (pages - 1) / 19));
        (void)viewer.viewport()->grab();
        slowestMs = std::max(slowestMs, timer.nsecsElapsed() / 1e6);
    }
    // A text no page holds: every page decoded and searched once.
    QElapsedTimer timer;
    timer.start();
    if (viewer.find(QStringLiteral("texto que nenhuma página tem"))) throw std::runtime_error("found the absent text");
    searchSeconds = timer.nsecsElapsed() / 1e9;
    return pages;
}

// For comparison: every page kept as live objects.
long keepLivePages(Query& query) {
    AcertoPastaLayouts layouts([] { return std::optional<QImage>(); }, [] { return QStringLiteral("Emissão"); });
    alvor::report::DocumentDevice device;
    renderAcertoPasta(layouts, AcertoPastaLayouts::Layout::Analitico, query, device);
    return device.document().pageCount();
}

// The baseline: one line of text per row (the figures the detail band shows),
// painted at the layout's paper size and resolution, spread over `pages`.
long printPlainLines(Query& query, const QString& pdf, long pages) {
    const QStringList fields = {"SEQUENCIAL_ROMANEIO", "TIPO",
                                "NOTA_SAIDA",          "CODIGO_CLIENTE",
                                "RAZAO_SOCIAL",        "DESCRICAO_ESPECIE",
                                "VALOR_TOTAL",         "VALOR_NF_DEVOLUCAO",
                                "VALOR_ACERTO_BOLETO", "VALOR_ACERTO_CARTEIRA",
                                "VALOR_ACERTO_CHEQUE", "VALOR_ACERTO_DINHEIRO",
                                "VALOR_FECHAMENTO",    "DIFERENCA"};
    const long rows = query.recordCount();
    pages = std::max(1L, pages);
    // Row r goes on page r * pages / rows, so the rows spread evenly over
    // exactly `pages` pages.
    const long rowsPerPage = (rows + pages - 1) / pages;
    QPdfWriter writer(pdf);
    writer.setResolution(600);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(6.35, 6.35, 6.35, 6.35), QPageLayout::Millimeter));
    QPainter painter(&writer);
    painter.setFont(alvor::report::qtFont(alvor::report::FontSpec{.family = "Arial", .pointSize = 7}));
    const QRect area = writer.pageLayout().paintRectPixels(writer.resolution());
    const double lineHeight = double(area.height()) / rowsPerPage;
    long row = 0, line = 0, printed = 1;
    for (query.first(); !query.eof(); query.next(), ++row) {
        if (row * pages / rows + 1 > printed) {
            writer.newPage();
            ++printed;
            line = 0;
        }
        QStringList text;
        for (const QString& field : fields) text << query.fieldByName(field).asString();
        painter.drawText(QPointF(0, (line + 1) * lineHeight), text.join("  "));
        ++line;
    }
    painter.end();
    return printed;
}

// The rows ReportLab draws, as CSV: the trip block, the analytic columns and
// the page header's values; money as plain numbers.
long writeRows(Query& query, const QString& csv) {
    const QStringList fields = {"SEQUENCIAL_ROMANEIO",
                                "DATA",
                                "DATA_SAIDA",
                                "TRANSPORTADORA",
                                "PLACA_VEICULO",
                                "MOTORISTA",
                                "DATA_RETORNO",
                                "TIPO",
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
                                "POSSUI_CANHOTO",
                                "USUARIO",
                                "P_EMPRESA",
                                "P_PERIODO",
                                "P_ROMANEIO"};
    QFile file(csv);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write " + csv.toStdString());
    auto quoted = [](QString text) { return '"' + text.replace('"', "\"\"") + '"'; };
    QStringList line;
    for (const QString& field : fields) line << quoted(field);
    file.write((line.join(',') + '\n').toUtf8());
    long rows = 0;
    for (query.first(); !query.eof(); query.next(), ++rows) {
        line.clear();
        for (const QString& field : fields) {
            const auto value = query.fieldByName(field);
            line << (field.startsWith("VALOR_") || field.startsWith("SOBRA_") || field == "TOTAL_ROMANEIO" ||
                             field == "DIFERENCA"
                         ? QString::number(value.asFloat(), 'f', 2)
                         : quoted(value.asString()));
        }
        file.write((line.join(',') + '\n').toUtf8());
    }
    return rows;
}

int child(const QStringList& args) {
    // --measure layout|plain|idle DB PDF [PAGES], --measure csv DB CSV
    const QString kind = args.value(0), path = args.value(1), pdf = args.value(2);
    Measurement m;
    if (kind == "csv") {
        OpenStatement statement(path);
        m.rows = writeRows(statement.open(), pdf);
    } else if (kind != "idle") {
        OpenStatement statement(path);
        QElapsedTimer timer;
        timer.start();
        Query& query = statement.open();
        m.querySeconds = seconds(timer);
        m.rows = query.recordCount();
        m.residentBeforePrintKb = residentKb();
        m.peakBeforePrintKb = peakKb();
        timer.restart();
        const double cpuStart = cpuSeconds();
        if (kind == "layout") m.pages = printLayout(query, pdf);
        else if (kind == "preview") m.pages = previewLayout(query, m.slowestShowMs, m.searchSeconds);
        else if (kind == "live") m.pages = keepLivePages(query);
        else m.pages = printPlainLines(query, pdf, args.value(3).toLong());
        m.printSeconds = seconds(timer);
        m.printCpuSeconds = cpuSeconds() - cpuStart;
        m.pdfBytes = QFileInfo(pdf).size();
    }
    m.peakKb = peakKb();
    std::printf("%.6f %.6f %ld %ld %ld %ld %ld %lld %.6f %.3f %.3f\n", m.querySeconds, m.printSeconds, m.rows, m.pages,
                m.residentBeforePrintKb, m.peakBeforePrintKb, m.peakKb, (long long)m.pdfBytes, m.printCpuSeconds,
                m.slowestShowMs, m.searchSeconds);
    return 0;
}

// The line a measuring process prints (see child()).
Measurement parseMeasurement(QProcess& process, const QString& what) {
    const QStringList p = QString::fromUtf8(process.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
    if (process.exitCode() != 0 || p.size() < 9)
        throw std::runtime_error(("measurement failed: " + what).toStdString());
    return {p[0].toDouble(), p[1].toDouble(),       p[2].toLong(),         p[3].toLong(),
            p[4].toLong(),   p[5].toLong(),         p[6].toLong(),         p[7].toLongLong(),
            p[8].toDouble(), p.value(9).toDouble(), p.value(10).toDouble()};
}

Measurement runChild(const QStringList& args) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), QStringList{"--measure"} + args);
    process.waitForFinished(-1);
    return parseMeasurement(process, args.join(' '));
}

// ReportLab drawing the rows of `csv` into `pdf`, in a process of its own.
Measurement runReportLab(const QString& csv, const QString& pdf) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Debian's interpreter, which python3-reportlab installs into.
    process.start("/usr/bin/python3", {QStringLiteral(REPORTLAB_SCRIPT), csv, pdf});
    process.waitForFinished(-1);
    return parseMeasurement(process, "ReportLab (is python3-reportlab installed?)");
}

// Memory the printing added on top of what the open statement already held:
// the peak after printing over the resident size just before it. When the
// printing never rose above the statement's own earlier peak, only a bound is
// known ("<=": that peak over the resident size).
QString printGrowth(const Measurement& m) {
    if (m.peakKb > m.peakBeforePrintKb) return QString::number(m.peakKb - m.residentBeforePrintKb);
    return "<=" + QString::number(m.peakBeforePrintKb - m.residentBeforePrintKb);
}

int parent(const QStringList& args) {
    QList<int> sizes = {1000, 10000};
    QString workdir = QDir::temp().filePath("alvor-bench-data");
    QString outdir = QDir::temp().filePath("alvor-report-bench");
    bool keepPdf = false, plain = true, preview = true, live = false, reportLabBaseline = true;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == "--keep-pdf") keepPdf = true;
        else if (args[i] == "--no-plain") plain = false;
        else if (args[i] == "--no-preview") preview = false;
        else if (args[i] == "--live") live = true;
        else if (args[i] == "--no-reportlab") reportLabBaseline = false;
        else if (args[i] == "--sizes" && i + 1 < args.size()) {
            sizes.clear();
            for (const QString& s : args[++i].split(',')) sizes << s.toInt();
        } else if (args[i] == "--workdir" && i + 1 < args.size()) workdir = args[++i];
        else if (args[i] == "--outdir" && i + 1 < args.size()) outdir = args[++i];
    }
    QDir().mkpath(workdir);
    QDir().mkpath(outdir);
    const long idleKb = runChild({"idle", "-", "-"}).peakKb;
    std::printf("idle process peak: %ld KiB\n\n", idleKb);
    std::printf("%-6s %-9s %7s %6s %8s %8s %8s %8s %9s %7s %10s %10s %10s %9s %7s\n", "trips", "printer", "rows",
                "pages", "load s", "print s", "cpu s", "pages/s", "speed x", "cpu x", "peak KiB", "held KiB",
                "print KiB", "PDF KiB", "B/page");
    for (int trips : sizes) {
        const QString path = alvor::bench::ensureGeneratedDatabase(workdir, trips);
        const QString layoutPdf = QDir(outdir).filePath(QString("layout-%1.pdf").arg(trips));
        const QString plainPdf = QDir(outdir).filePath(QString("plain-%1.pdf").arg(trips));
        const QString reportLabPdf = QDir(outdir).filePath(QString("reportlab-%1.pdf").arg(trips));
        const QString rows = QDir(outdir).filePath(QString("rows-%1.csv").arg(trips));
        Measurement reportLab;
        if (reportLabBaseline) {
            runChild({"csv", path, rows});
            reportLab = runReportLab(rows, reportLabPdf);
        }
        const Measurement ours = runChild({"layout", path, layoutPdf});
        std::vector<std::pair<const char*, Measurement>> printers = {{"layout", ours}};
        if (plain)
            printers.insert(printers.begin(),
                            {"plain", runChild({"plain", path, plainPdf, QString::number(ours.pages)})});
        if (reportLabBaseline) printers.insert(printers.begin(), {"reportlab", reportLab});
        // Without the ReportLab run the speed column is empty (nan).
        // "cpu x" compares pages per CPU-second, which the machine's load moves far less than wall time.
        const double baseline = reportLabBaseline ? reportLab.pages / reportLab.printSeconds : std::nan("");
        const double cpuBaseline = reportLabBaseline ? reportLab.pages / reportLab.printCpuSeconds : std::nan("");
        for (const auto& [name, m] : printers) {
            const double pagesPerSecond = m.pages / m.printSeconds;
            std::printf("%-6d %-9s %7ld %6ld %8.2f %8.2f %8.2f %8.1f %9.2f %7.2f %10ld %10ld %10s %9lld %7lld\n", trips,
                        name, m.rows, m.pages, m.querySeconds, m.printSeconds, m.printCpuSeconds, pagesPerSecond,
                        pagesPerSecond / baseline, m.pages / m.printCpuSeconds / cpuBaseline, m.peakKb,
                        m.residentBeforePrintKb, qPrintable(printGrowth(m)), (long long)m.pdfBytes / 1024,
                        (long long)(m.pdfBytes / std::max(1L, m.pages)));
        }
        if (preview) {
            const Measurement shown = runChild({"preview", path, "-"});
            std::printf(
                "%-6d %-9s %7ld %6ld %8.2f %8.2f %8.2f %8.1f %9s %10ld %10ld %10s   peak x PDF %.2f, slowest "
                "page shown %.1f ms, search of every page %.2f s\n",
                trips, "preview", shown.rows, shown.pages, shown.querySeconds, shown.printSeconds,
                shown.printCpuSeconds, shown.pages / shown.printSeconds, "-", shown.peakKb, shown.residentBeforePrintKb,
                qPrintable(printGrowth(shown)), double(shown.peakKb) / double(ours.peakKb), shown.slowestShowMs,
                shown.searchSeconds);
            if (live) {
                const Measurement kept = runChild({"live", path, "-"});
                std::printf("%-6d %-9s %7ld %6ld %8.2f %8.2f %8.2f %8.1f %9s %10ld %10ld %10s   peak x PDF %.2f\n",
                            trips, "live", kept.rows, kept.pages, kept.querySeconds, kept.printSeconds,
                            kept.printCpuSeconds, kept.pages / kept.printSeconds, "-", kept.peakKb,
                            kept.residentBeforePrintKb, qPrintable(printGrowth(kept)),
                            double(kept.peakKb) / double(ours.peakKb));
            }
        }
        if (reportLabBaseline && ours.rows != reportLab.rows)
            std::printf("  WARNING: row counts differ (%ld vs %ld)\n", ours.rows, reportLab.rows);
        if (!keepPdf) {
            QFile::remove(layoutPdf);
            QFile::remove(plainPdf);
            QFile::remove(reportLabPdf);
        }
        QFile::remove(rows);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        if (args.value(0) == "--measure") return child(args.mid(1));
        return parent(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "report_bench: %s\n", e.what());
        return 1;
    }
}
