// Benchmark of the workbook export: the analytic statement over the whole
// demo period of a generated database, opened once and fully fetched, then
// written to a workbook (a) by the module's writer, as the report export and
// `alvor statement --xlsx` write it, and (b) as the baseline, by libxlsxwriter
// called straight from the same rows with the same cells and formats (its
// constant-memory mode, as the writer uses; bold frozen header with filters,
// amount and whole-number formats). The two alternate on each
// repeat; the best CPU time of this thread counts.
//
//   xlsx_bench [--trips 10000] [--workdir DIR] [--outdir DIR] [--repeat 3]
#include <xlsxwriter.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "common/cpu_time.h"
#include "common/generated_database.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/oradb/demo_data.h"
#include "platform/oradb/ora_connection.h"
#include "platform/xlsx/query_sheet.h"
#include "reports/run/acerto_pasta_run.h"
#include "reports/statements/statements.h"

using alvor::data::DateTime;
using alvor::data::FieldType;
using alvor::data::Query;

namespace {

struct Timing {
    double cpu = 1e300, wall = 1e300;
    void keepBest(double c, double w) {
        cpu = std::min(cpu, c);
        wall = std::min(wall, w);
    }
};

// The baseline: the same header and cells, each written with one library
// call from the row's value.
void writeStraight(Query& q, const QString& path) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Relatório");
    lxw_format* formats[3];
    const uint8_t ids[3] = {14, 20, 22};
    for (int i = 0; i < 3; ++i) {
        formats[i] = workbook_add_format(book);
        format_set_num_format_index(formats[i], ids[i]);
    }
    // The report's look: bold frozen header with filters, amounts and whole
    // numbers in their formats, widths of the header (a writer that knows its
    // columns beforehand).
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* amount = workbook_add_format(book);
    format_set_num_format_index(amount, 4);
    lxw_format* whole = workbook_add_format(book);
    format_set_num_format_index(whole, 1);
    const int columns = q.fieldCount();
    std::vector<FieldType> types(columns);
    for (int c = 0; c < columns; ++c) {
        types[c] = q.field(c).dataType();
        const QByteArray label = q.field(c).displayLabel().toUtf8();
        worksheet_write_string(sheet, 0, c, label.constData(), bold);
        worksheet_set_column(sheet, c, c, std::max(6.0, label.size() + 4.0), nullptr);
    }
    worksheet_freeze_panes(sheet, 1, 0);
    lxw_row_t row = 0;
    for (q.first(); !q.eof(); q.next()) {
        ++row;
        for (int c = 0; c < columns; ++c) {
            const alvor::data::Variant v = q.field(c).value();
            if (v.isNullOrEmpty()) continue;
            switch (types[c]) {
            case FieldType::Float: worksheet_write_number(sheet, row, c, v.toDouble(), amount); break;
            case FieldType::Integer: worksheet_write_number(sheet, row, c, double(v.toInt64()), whole); break;
            case FieldType::Date: {
                const DateTime d = v.toDateTime();
                lxw_format* f = d.days < 1 ? formats[1] : d.hasTime() ? formats[2] : formats[0];
                worksheet_write_number(sheet, row, c, d.days, f);
                break;
            }
            default: worksheet_write_string(sheet, row, c, v.toString().toUtf8().constData(), nullptr);
            }
        }
    }
    worksheet_autofilter(sheet, 0, 0, row, columns - 1);
    if (workbook_close(book) != LXW_NO_ERROR) throw std::runtime_error("baseline workbook not written");
}

void measure(Timing& timing, const std::function<void()>& run) {
    QElapsedTimer wall;
    wall.start();
    const double cpu = alvor::bench::threadCpuSeconds();
    run();
    timing.keepBest(alvor::bench::threadCpuSeconds() - cpu, wall.nsecsElapsed() / 1e9);
}

int run(const QStringList& args) {
    int trips = 10000, repeat = 3;
    QString workdir = QDir::temp().filePath("alvor-statements-bench");
    QString outdir = QDir::temp().filePath("alvor-xlsx-bench");
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--trips") trips = args[i + 1].toInt();
        else if (args[i] == "--workdir") workdir = args[i + 1];
        else if (args[i] == "--outdir") outdir = args[i + 1];
        else if (args[i] == "--repeat") repeat = std::max(1, args[i + 1].toInt());
    }
    QDir().mkpath(outdir);
    const QString path = alvor::bench::ensureGeneratedDatabase(workdir, trips);

    alvor::oradb::registerEmbeddedDriver();
    alvor::data::Database database("Data_Base");
    database.setDriverName("ORACLE");
    database.params() = {"SERVER NAME=" + path};
    Query valida("Data_Base"), analitico("Data_Base"), sintetico("Data_Base");
    loadStatement(valida, StatementId::ValidaRomaneio);
    loadStatement(analitico, StatementId::RelatorioAnalitico);
    loadStatement(sintetico, StatementId::RelatorioSintetico);
    AcertoPastaEscolha escolha;
    escolha.dataInicial = DateTime::fromDate(alvor::oradb::kDemoFirstDay);
    escolha.dataFinal = DateTime::fromDate(alvor::oradb::kDemoLastDay);
    escolha.modoImpressao = 1;
    Query& rows = ExecutaAcertoPasta(escolha, {valida, analitico, sintetico}).relatorio;
    const int rowCount = rows.recordCount();  // fetched before either writer runs

    const QString oursPath = QDir(outdir).filePath("ours.xlsx");
    const QString basePath = QDir(outdir).filePath("baseline.xlsx");
    Timing ours, base;
    for (int i = 0; i < repeat; ++i) {
        auto writeOurs = [&] { alvor::xlsx::writeQueryWorkbook(rows, oursPath); };
        auto writeBase = [&] { writeStraight(rows, basePath); };
        if (i % 2 == 0) {
            measure(base, writeBase);
            measure(ours, writeOurs);
        } else {
            measure(ours, writeOurs);
            measure(base, writeBase);
        }
    }
    const qint64 cells = qint64(rowCount + 1) * rows.fieldCount();
    std::printf("%d trips: %d rows x %d columns (%lld cells), best of %d\n", trips, rowCount, rows.fieldCount(),
                (long long)cells, repeat);
    std::printf("%-12s %9s %9s %12s %12s\n", "writer", "cpu s", "wall s", "rows/s cpu", "file bytes");
    for (const auto& [name, t, file] :
         {std::tuple{"libxlsxwriter", base, basePath}, std::tuple{"module", ours, oursPath}})
        std::printf("%-12s %9.3f %9.3f %12.0f %12lld\n", name, t.cpu, t.wall, rowCount / t.cpu,
                    (long long)QFileInfo(file).size());
    std::printf("module rows/s over libxlsxwriter rows/s: %.2f (cpu), %.2f (wall)\n", base.cpu / ours.cpu,
                base.wall / ours.wall);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        return run(app.arguments().mid(1));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xlsx_bench: %s\n", e.what());
        return 1;
    }
}
