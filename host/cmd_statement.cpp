// `alvor statement`: the trip-closing statement without any window. Opens the
// embedded ERP database the way the module's data module connects, performs
// the dialog's run (period checks, packing lists through the key table, the
// chosen statement) in that one session, and writes the statement's rows as
// CSV or as a workbook, prints its layout to a PDF file or a printer, or shows
// it in the preview window.
#include <QDate>
#include <QFile>
#include <QPrinterInfo>
#include <QTextStream>
#include <cstdio>
#include <optional>

#include "commands.h"
#include "csv_writer.h"
#include "display.h"
#include "framework/preview_show.h"
#include "module/U_Datamodule_Library.h"
#include "module/U_VariaveisGlobais.h"
#include "output_files.h"
#include "platform/data/errors.h"
#include "platform/data/query.h"
#include "platform/oradb/ora_connection.h"
#include "platform/report/report.h"
#include "platform/report/report_error.h"
#include "platform/xlsx/query_sheet.h"
#include "progress.h"
#include "reports/layouts/acerto_pasta_layouts.h"
#include "reports/run/acerto_pasta_run.h"
#include "reports/statements/statements.h"

using alvor::data::DataError;
using alvor::data::DateTime;
using alvor::data::Query;
using alvor::data::Variant;
using alvor::host::OutputFiles;
using alvor::host::Progress;
using alvor::host::StagedFile;

namespace {

const char* const kSynopsis =
    "statement PATH --layout analitico|sintetico --from DD/MM/YYYY --to DD/MM/YYYY "
    "[--company N] [--date-kind E|F] [--romaneio TEXT]... "
    "[--csv FILE|-] [--xlsx FILE] [--pdf FILE|-] [--print [PRINTER]] [--preview]";

const char* const kHelp =
    "usage: alvor statement PATH --layout analitico|sintetico --from DD/MM/YYYY --to DD/MM/YYYY\n"
    "                       [--company N] [--date-kind E|F] [--romaneio TEXT]...\n"
    "                       [--csv FILE|-] [--xlsx FILE] [--pdf FILE|-] [--print [PRINTER]] [--preview]\n"
    "\n"
    "Runs the trip-closing statement on the embedded ERP database PATH, as the\n"
    "dialog's preview and print buttons do, and sends it to one or more outputs:\n"
    "  --csv FILE|-      the statement's rows as CSV (as `alvor sql` writes them),\n"
    "                    '-' for standard output\n"
    "  --xlsx FILE       the statement's rows as a workbook (sheet \"Relatório\",\n"
    "                    as the report export writes it)\n"
    "  --pdf FILE|-      the printed layout as a PDF file, '-' for standard output\n"
    "  --print [PRINTER] the printed layout on PRINTER, or on the default printer\n"
    "                    (a PRINTER name is only taken once PATH was given)\n"
    "  --preview         the printed layout in the preview window (needs a display)\n"
    "Files are written under a temporary name and take their names only when\n"
    "every output of the run is complete: a failed run leaves earlier files as\n"
    "they were. On a terminal, standard error shows the progress.\n"
    "\n"
    "  --layout     analitico: one row per invoice (58 columns);\n"
    "               sintetico: one row per trip (18 columns)\n"
    "  --from, --to the period, both days included\n"
    "  --company    company code; 0 or absent: every company\n"
    "  --date-kind  E: the period applies to the trips' emission date (default);\n"
    "               F: to their closing date\n"
    "  --romaneio   a packing-list number, as typed on one line of the dialog's\n"
    "               memo; repeat for several. None: every trip of the period.\n"
    "\n"
    "A packing list that is no trip of the period, an empty or reversed period,\n"
    "an unknown company or printer stop the run with a message on standard\n"
    "error (exit code 1).\n";

struct Options {
    QString path;
    std::optional<bool> analytic;
    DateTime from, to;
    Variant company = Variant::null();
    QString dateKind = "E";
    QStringList trips;
    QString csv;
    QString xlsx;
    QString pdf;
    bool print = false;
    QString printer;
    bool preview = false;
};

class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

DateTime parseDate(const QString& option, const QString& text) {
    const QDate date = QDate::fromString(text, "dd/MM/yyyy");
    if (!date.isValid()) throw UsageError(option + " espera uma data DD/MM/AAAA, não \"" + text + "\"");
    return DateTime::fromDate(date);
}

Options parseOptions(const QStringList& args) {
    Options options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        auto value = [&]() -> QString {
            if (i + 1 >= args.size()) throw UsageError(arg + " precisa de um valor");
            return args.at(++i);
        };
        if (arg == "--layout") {
            const QString layout = value();
            if (layout != "analitico" && layout != "sintetico")
                throw UsageError("--layout espera analitico ou sintetico, não \"" + layout + "\"");
            options.analytic = layout == "analitico";
        } else if (arg == "--from") {
            options.from = parseDate(arg, value());
        } else if (arg == "--to") {
            options.to = parseDate(arg, value());
        } else if (arg == "--company") {
            const QString text = value();
            bool ok = false;
            const int code = text.toInt(&ok);
            if (!ok || code < 0) throw UsageError("--company espera um código de empresa, não \"" + text + "\"");
            options.company = Variant(double(code));
        } else if (arg == "--date-kind") {
            options.dateKind = value();
            if (options.dateKind != "E" && options.dateKind != "F")
                throw UsageError("--date-kind espera E ou F, não \"" + options.dateKind + "\"");
        } else if (arg == "--romaneio") {
            options.trips << value();
        } else if (arg == "--csv") {
            options.csv = value();
        } else if (arg == "--xlsx") {
            options.xlsx = value();
        } else if (arg == "--pdf") {
            options.pdf = value();
        } else if (arg == "--print") {
            options.print = true;
            if (!options.path.isEmpty() && i + 1 < args.size() && !args.at(i + 1).startsWith("--"))
                options.printer = args.at(++i);
        } else if (arg == "--preview") {
            options.preview = true;
        } else if (arg.startsWith("--")) {
            throw UsageError("opção desconhecida: " + arg);
        } else if (options.path.isEmpty()) {
            options.path = arg;
        } else {
            throw UsageError("argumento a mais: " + arg);
        }
    }
    if (options.path.isEmpty()) throw UsageError("informe o arquivo do banco de dados");
    if (!options.analytic) throw UsageError("informe --layout analitico ou --layout sintetico");
    if (options.csv.isEmpty() && options.xlsx.isEmpty() && options.pdf.isEmpty() && !options.print && !options.preview)
        throw UsageError("informe uma saída: --csv FILE|-, --xlsx FILE, --pdf FILE, --print [PRINTER] ou --preview");
    return options;
}

void printError(const QString& message) { std::fputs((message + "\n").toLocal8Bit().constData(), stderr); }

// Why the asked printer cannot print, or empty.
QString missingPrinter(const QString& name) {
    const QStringList available = QPrinterInfo::availablePrinterNames();
    const QString known = available.isEmpty() ? QString("nenhuma impressora está instalada")
                                              : "impressoras instaladas: " + available.join(", ");
    if (name.isEmpty())
        return QPrinterInfo::defaultPrinterName().isEmpty()
                   ? "Não há impressora padrão; informe uma com --print PRINTER (" + known + ")."
                   : QString();
    return available.contains(name) ? QString() : QString("A impressora \"%1\" não existe (%2).").arg(name, known);
}

// Problems found before any work: outputs that cannot be made.
QString cannotProduce(const Options& options) {
    if (options.preview)
        if (const QString missing = alvor::host::missingDisplay(); !missing.isEmpty())
            return "--preview " + missing + " Sem tela, use --pdf, --csv ou --print.";
    if (options.print)
        if (const QString missing = missingPrinter(options.printer); !missing.isEmpty()) return missing;
    return OutputFiles::problemWith(
        {{"--csv", options.csv}, {"--xlsx", options.xlsx, "a workbook"}, {"--pdf", options.pdf, "a PDF"}},
        options.path);
}

// An unknown company would give an empty statement that looks like a quiet period.
void checkCompany(const Variant& company) {
    if (company.isNull() || company.toDouble() == 0) return;
    Query registered("Data_Base");
    registered.setSql("SELECT COUNT(*) FROM ALVOR_FIS.EMPRESA WHERE CODIGO_EMPRESA = :empresa");
    registered.paramByName("empresa").setAsFloat(company.toDouble());
    registered.open();
    if (registered.field(0).asInteger() == 0)
        throw DataError(QString("A empresa %1 não está cadastrada.").arg(company.toDouble()));
}

// Reads every row of the statement, counting them on the terminal, so that
// writing them can show how much is done.
qint64 fetchRows(Query& statement) {
    Progress progress("linhas lidas");
    qint64 rows = 0;
    for (bool more = statement.first(); more && !statement.eof(); more = statement.next()) progress.advanceTo(++rows);
    statement.first();
    return rows;
}

// Hands the pages to a device and shows how far the rows have come.
class PageProgress : public alvor::report::Device {
public:
    PageProgress(Device& device, Query& rows, qint64 rowCount) :
        device_(device), rows_(rows), progress_("linhas impressas", rowCount) {}
    void beginDocument(const alvor::report::DocumentInfo& info) override { device_.beginDocument(info); }
    void addPage(alvor::report::PagePtr page) override {
        device_.addPage(std::move(page));
        progress_.advanceTo(rows_.eof() ? rows_.recordCount() : rows_.recNo());
    }
    void endDocument(int pageCount) override {
        device_.endDocument(pageCount);
        progress_.finish();
    }
    bool cancelled() const override { return device_.cancelled(); }
    bool resolvesPageCountLater() const override { return device_.resolvesPageCountLater(); }

private:
    Device& device_;
    Query& rows_;
    Progress progress_;
};

// The module's data module with its connection pointed at the file: its
// connect routine enables the role, sets the NLS parameters and the default
// company when the first statement opens the connection.
void pointAtDatabase(TDataModule_Library& dataModule, const QString& path) {
    QStringList params = TDataModule_Library::storedParams();
    for (QString& line : params)
        if (line.startsWith("SERVER NAME=", Qt::CaseInsensitive)) line = "SERVER NAME=" + path;
    dataModule.Database1.params() = params;
}

// The statement's rows as CSV into the staged file of `target`.
void writeRows(Query& statement, qint64 rowCount, QFile& file, const QString& target) {
    QTextStream out(&file);
    Progress progress("linhas gravadas", rowCount);
    alvor::host::writeCsv(statement, out, [&progress](qint64 rows) { progress.advanceTo(rows); });
    out.flush();
    if (out.status() != QTextStream::Ok || file.error() != QFile::NoError || !file.flush())
        throw DataError("Não foi possível gravar \"" + target + "\": " + file.errorString() +
                        "; nenhum arquivo foi alterado.");
}

// A PDF writer that could not write its whole file (a full disk, a size
// limit) does not always say so; a PDF ends with its trailer mark.
void requireWholePdf(QFile& file, const QString& target) {
    const bool flushed = file.flush();
    if (file.size() > 16) file.seek(file.size() - 16);
    if (!flushed || !file.read(16).trimmed().endsWith("%%EOF"))
        throw DataError(QString("Não foi possível gravar o PDF \"%1\" por inteiro (disco cheio ou limite de tamanho "
                                "de arquivo?); nenhum arquivo foi alterado.")
                            .arg(target));
}

// The layouts with the period caption of the chosen date kind.
struct ChosenLayout {
    explicit ChosenLayout(const Options& options, const AcertoPastaResultado& result) :
        periodCaption(options.dateKind == "F" ? "Fechamento" : "Emissão"),
        layouts(LogotipoEmpresa, [this] { return periodCaption; }),
        layout(result.analitico ? AcertoPastaLayouts::Layout::Analitico : AcertoPastaLayouts::Layout::Sintetico) {}
    QString periodCaption;
    AcertoPastaLayouts layouts;
    AcertoPastaLayouts::Layout layout;
};

// The layout of the chosen statement as the dialog's print button sends it,
// and into the staged PDF file `pdf`.
void printLayout(const Options& options, const AcertoPastaResultado& result, qint64 rowCount, StagedFile* pdf) {
    if (!pdf && !options.print) return;
    ChosenLayout chosen(options, result);
    if (pdf) {
        {
            alvor::report::PdfFileDevice device(pdf->file());
            PageProgress progress(device, result.relatorio, rowCount);
            renderAcertoPasta(chosen.layouts, chosen.layout, result.relatorio, progress, result.cabecalho);
        }
        requireWholePdf(pdf->file(), options.pdf);
    }
    if (options.print) {
        chosen.layouts.report(chosen.layout).printerName = options.printer;
        chosen.layouts.report(chosen.layout).showCancelDialog = false;  // unattended
        printAcertoPasta(chosen.layouts, chosen.layout, result.relatorio, false, result.cabecalho);
    }
}

// The layout in the preview window, as the dialog's preview button shows it.
void showLayout(const Options& options, const AcertoPastaResultado& result) {
    if (!options.preview) return;
    ChosenLayout chosen(options, result);
    AcertoPastaLigacao attached(chosen.layouts, chosen.layout, result.relatorio, result.cabecalho);
    showPreviewWindow(attached.report());
}

// The dialog's run, then every output: files are staged and take their
// names together once all of them and the printing are done.
void produce(const Options& options, const AcertoPastaResultado& result) {
    OutputFiles outputs;
    StagedFile* csv = options.csv.isEmpty() ? nullptr : &outputs.stage(options.csv);
    StagedFile* xlsx = options.xlsx.isEmpty() ? nullptr : &outputs.stage(options.xlsx);
    StagedFile* pdf = options.pdf.isEmpty() ? nullptr : &outputs.stage(options.pdf);
    const qint64 rowCount = fetchRows(result.relatorio);
    if (csv) writeRows(result.relatorio, rowCount, csv->file(), options.csv);
    if (xlsx) alvor::xlsx::writeQueryWorkbook(result.relatorio, *xlsx);
    printLayout(options, result, rowCount, pdf);
    outputs.commit();
    showLayout(options, result);
}

int run(const QStringList& args) {
    if (args.contains("--help") || args.contains("-h")) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    Options options;
    try {
        options = parseOptions(args);
    } catch (const UsageError& e) {
        printError(QString("alvor statement: ") + e.what());
        std::fputs(kHelp, stderr);
        return 2;
    }
    if (const QString problem = cannotProduce(options); !problem.isEmpty()) {
        printError("alvor statement: " + problem);
        return 1;
    }

    alvor::oradb::registerEmbeddedDriver();
    alvor::host::LockWaitProgress lockWait;
    TDataModule_Library dataModule;
    pointAtDatabase(dataModule, options.path);

    Query tripCheck("Data_Base"), analytic("Data_Base"), synthetic("Data_Base"), header("Data_Base");
    loadStatement(tripCheck, StatementId::ValidaRomaneio);
    loadStatement(analytic, StatementId::RelatorioAnalitico);
    loadStatement(synthetic, StatementId::RelatorioSintetico);
    loadStatement(header, StatementId::CabecalhoRelatorio);

    AcertoPastaEscolha choice;
    choice.codigoEmpresa = options.company;
    choice.dataInicial = options.from;
    choice.dataFinal = options.to;
    choice.tipoEmissao = options.dateKind;
    choice.modoImpressao = *options.analytic ? 1 : 0;
    choice.romaneios = options.trips;
    try {
        checkCompany(options.company);
        Progress running("consultando");
        running.note("consultando o demonstrativo...");
        const AcertoPastaResultado result = ExecutaAcertoPasta(choice, {tripCheck, analytic, synthetic, &header});
        running.finish();
        produce(options, result);
    } catch (const AcertoPastaRecusa& refusal) {
        printError(refusal.mensagem());
        return 1;
    } catch (const DataError& e) {
        printError(e.message());
        return 1;
    } catch (const alvor::report::ReportError& e) {
        printError(e.message());
        return 1;
    } catch (const alvor::files::FileError& e) {
        printError(e.message());
        return 1;
    }
    return 0;
}

}  // namespace

alvor::host::Command alvor::host::statementCommand() { return {"statement", kSynopsis, run}; }
