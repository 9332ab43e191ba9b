// `alvor statement`: the trip-closing statement without any window. Opens the
// embedded ERP database the way the module's data module connects, performs
// the dialog's run (period checks, packing lists through the key table, the
// chosen statement) in that one session, and writes the statement's rows as
// CSV or as a workbook, prints its layout to a PDF file or a printer, or shows
// it in the preview window.
#include <QDate>
#include <QFile>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <cstdio>
#include <optional>

#include "arguments.h"
#include "commands.h"
#include "csv_writer.h"
#include "display.h"
#include "framework/preview_show.h"
#include "language.h"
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
using alvor::host::Arg;
using alvor::host::Arguments;
using alvor::host::OutputFiles;
using alvor::host::Progress;
using alvor::host::say;
using alvor::host::StagedFile;
using alvor::host::UsageError;

namespace {

// The one-line synopsis that statementCommand registers; the help texts repeat it in more detail.
const char* const kSynopsis =
    "statement PATH --layout analitico|sintetico --from DD/MM/YYYY --to DD/MM/YYYY "
    "[--company N] [--date-kind E|F] [--romaneio N]... "
    "[--csv FILE|-] [--csv-format padrao|planilha] [--xlsx FILE] [--pdf FILE|-] [--print [PRINTER]] [--preview]";

// Printed by run through say with kHelpEn for --help or -h, to stdout with exit code 0; must stay
// in step with parseOptions.
const char* const kHelpPt =
    "uso: alvor statement PATH --layout analitico|sintetico --from DD/MM/AAAA --to DD/MM/AAAA\n"
    "                     [--company N] [--date-kind E|F] [--romaneio N]...\n"
    "                     [--csv ARQUIVO|-] [--csv-format padrao|planilha] [--xlsx ARQUIVO]\n"
    "                     [--pdf ARQUIVO|-] [--print [IMPRESSORA]] [--preview]\n"
    "\n"
    "Roda o demonstrativo de fechamento de viagem no banco de dados ERP embutido\n"
    "PATH, como fazem os botões de visualizar e imprimir da janela, e o envia a\n"
    "uma ou mais saídas:\n"
    "  --csv ARQUIVO|-     as linhas do demonstrativo em CSV ('-': saída padrão)\n"
    "  --csv-format F      padrao (o de sempre): CSV comum (RFC 4180, UTF-8, vírgula,\n"
    "                      ponto decimal, valores como estão), para outros programas;\n"
    "                      planilha: para abrir com dois cliques numa planilha em\n"
    "                      português: ';' como separador, vírgula decimal, marca de\n"
    "                      ordem de bytes UTF-8, datas DD/MM/AAAA, e textos que a\n"
    "                      planilha tomaria por fórmula (começados por = + - @,\n"
    "                      tabulação ou retorno) precedidos de um apóstrofo\n"
    "  --xlsx ARQUIVO      as linhas como pasta de trabalho (planilha \"Relatório\";\n"
    "                      passando do limite de linhas de uma planilha, seguem em\n"
    "                      \"Relatório (2)\", ... com o cabeçalho repetido)\n"
    "  --pdf ARQUIVO|-     o layout impresso num PDF ('-': saída padrão)\n"
    "  --print [IMPRESSORA] o layout na IMPRESSORA, ou na impressora padrão\n"
    "                      (um nome de IMPRESSORA só é lido depois de PATH)\n"
    "  --preview           o layout na janela de visualização (precisa de uma tela)\n"
    "Os arquivos são gravados sob um nome temporário e só tomam seus nomes quando\n"
    "todas as saídas da execução estão completas: uma execução que falha deixa os\n"
    "arquivos anteriores como estavam. Num terminal, a saída de erros mostra o\n"
    "andamento.\n"
    "\n"
    "  --layout     analitico: uma linha por nota (58 colunas);\n"
    "               sintetico: uma linha por romaneio (18 colunas)\n"
    "  --from, --to o período, com os dois dias incluídos\n"
    "  --company    código da empresa; 0 ou ausente: todas as empresas\n"
    "  --date-kind  E: o período vale para a emissão dos romaneios (padrão);\n"
    "               F: para o fechamento\n"
    "  --romaneio   o número de um romaneio, como numa linha do memo da janela;\n"
    "               repita para vários. Nenhum: todos os romaneios do período.\n"
    "O valor de uma opção vem depois de um espaço ou de '=' (--layout=analitico).\n"
    "\n"
    "Um romaneio fora do período ou de outra empresa que a de --company, um\n"
    "período vazio ou invertido, uma empresa ou impressora desconhecida param a\n"
    "execução com uma mensagem na saída de erros (código de saída 1).\n";

// The English twin of kHelpPt; both texts must list the same options and rules.
const char* const kHelpEn =
    "usage: alvor statement PATH --layout analitico|sintetico --from DD/MM/YYYY --to DD/MM/YYYY\n"
    "                       [--company N] [--date-kind E|F] [--romaneio N]...\n"
    "                       [--csv FILE|-] [--csv-format padrao|planilha] [--xlsx FILE]\n"
    "                       [--pdf FILE|-] [--print [PRINTER]] [--preview]\n"
    "\n"
    "Runs the trip-closing statement on the embedded ERP database PATH, as the\n"
    "dialog's preview and print buttons do, and sends it to one or more outputs:\n"
    "  --csv FILE|-        the statement's rows as CSV ('-' for standard output)\n"
    "  --csv-format F      padrao (the default): plain CSV (RFC 4180, UTF-8, comma,\n"
    "                      decimal point, values verbatim), for other programs;\n"
    "                      planilha: for a Portuguese-language spreadsheet to open\n"
    "                      with a double click: ';' as separator, decimal comma,\n"
    "                      UTF-8 byte order mark, dates DD/MM/YYYY, and texts a\n"
    "                      spreadsheet would take for a formula (starting with\n"
    "                      = + - @, tab or carriage return) behind an apostrophe\n"
    "  --xlsx FILE         the statement's rows as a workbook (sheet \"Relatório\";\n"
    "                      beyond the rows a sheet holds they go on in\n"
    "                      \"Relatório (2)\", ... with the header repeated)\n"
    "  --pdf FILE|-        the printed layout as a PDF file ('-' for standard output)\n"
    "  --print [PRINTER]   the printed layout on PRINTER, or on the default printer\n"
    "                      (a PRINTER name is only taken once PATH was given)\n"
    "  --preview           the printed layout in the preview window (needs a display)\n"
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
    "An option's value follows a space or '=' (--layout=analitico).\n"
    "\n"
    "A packing list that is no trip of the period or belongs to another company\n"
    "than --company, an empty or reversed period, an unknown company or printer\n"
    "stop the run with a message on standard error (exit code 1).\n";

// Filled by parseOptions and read by every later step. An empty file string means that output was
// not asked for.
struct Options {
    QString path;
    bool analytic = false;
    // Left default-constructed when --from or --to is missing; the run's own checks then refuse
    // the period.
    DateTime from, to;
    // Null means every company, and so does 0: checkCompany and checkTripsCompany skip both.
    Variant company = Variant::null();
    QString dateKind = "E";
    // Packing-list numbers as digit strings, already checked by parseTrip.
    QStringList trips;
    QString csv;
    bool spreadsheetCsv = false;
    QString xlsx;
    QString pdf;
    bool print = false;
    // Empty with print set means the default printer.
    QString printer;
    bool preview = false;
};

DateTime parseDate(const QString& option, const QString& text) {
    // The format is strict: a date that does not exist, such as 31/02, fails isValid and is
    // refused.
    const QDate date = QDate::fromString(text, "dd/MM/yyyy");
    if (!date.isValid())
        throw UsageError(say("%1 espera uma data DD/MM/AAAA, não \"%2\"", "%1 expects a date DD/MM/YYYY, not \"%2\"")
                             .arg(option, text));
    return DateTime::fromDate(date);
}

// A packing-list number: digits, blanks around them allowed as the dialog's
// memo allows them. Anything else would reach the database as a conversion
// error of a statement the user never wrote.
QString parseTrip(const QString& text) {
    static const QRegularExpression digits("^\\s*(\\d{1,15})\\s*$");
    const QRegularExpressionMatch match = digits.match(text);
    if (!match.hasMatch())
        throw UsageError(say("--romaneio espera o número de um romaneio (só algarismos), não \"%1\"",
                             "--romaneio expects a packing-list number (digits only), not \"%1\"")
                             .arg(text));
    return match.captured(1);
}

Options parseOptions(const QStringList& args) {
    Arguments parsed({{"--layout", Arg::Value},
                      {"--from", Arg::Value},
                      {"--to", Arg::Value},
                      {"--company", Arg::Value},
                      {"--date-kind", Arg::Value},
                      {"--romaneio", Arg::Value},
                      {"--csv", Arg::Value},
                      {"--csv-format", Arg::Value},
                      {"--xlsx", Arg::Value},
                      {"--pdf", Arg::Value},
                      {"--print", Arg::OptionalValue},
                      {"--preview", Arg::Flag}});
    parsed.parse(args);
    Options options;
    const QStringList& positional = parsed.positional();
    // Exactly one positional argument, PATH, is allowed.
    if (positional.size() > 1)
        throw UsageError(say("argumento a mais: %1", "extra argument: %1").arg(positional.at(1)));
    if (positional.isEmpty())
        throw UsageError(say("informe o arquivo do banco de dados", "give the database file PATH"));
    options.path = positional.first();
    if (!parsed.isSet("--layout"))
        throw UsageError(
            say("informe --layout analitico ou --layout sintetico", "give --layout analitico or --layout sintetico"));
    const QString layout = parsed.value("--layout");
    if (layout != "analitico" && layout != "sintetico")
        throw UsageError(say("--layout espera analitico ou sintetico, não \"%1\"",
                             "--layout expects analitico or sintetico, not \"%1\"")
                             .arg(layout));
    // Only the two exact words pass the check above, so anything but "analitico" means the
    // synthetic layout.
    options.analytic = layout == "analitico";
    // Without a period the run's own checks refuse it, as the dialog does.
    if (parsed.isSet("--from")) options.from = parseDate("--from", parsed.value("--from"));
    if (parsed.isSet("--to")) options.to = parseDate("--to", parsed.value("--to"));
    if (parsed.isSet("--company")) {
        const QString text = parsed.value("--company");
        bool ok = false;
        // "abc" and "-3" are refused; 0 is accepted and means every company. The code is stored as
        // a double because the checks bind it with setAsFloat.
        const int code = text.toInt(&ok);
        if (!ok || code < 0)
            throw UsageError(
                say("--company espera um código de empresa, não \"%1\"", "--company expects a company code, not \"%1\"")
                    .arg(text));
        options.company = Variant(double(code));
    }
    if (parsed.isSet("--date-kind")) {
        options.dateKind = parsed.value("--date-kind");
        // Case-sensitive: "e" is refused.
        if (options.dateKind != "E" && options.dateKind != "F")
            throw UsageError(say("--date-kind espera E ou F, não \"%1\"", "--date-kind expects E or F, not \"%1\"")
                                 .arg(options.dateKind));
    }
    for (const QString& trip : parsed.values("--romaneio")) options.trips << parseTrip(trip);
    options.csv = parsed.value("--csv");
    if (parsed.isSet("--csv-format")) {
        const QString format = parsed.value("--csv-format");
        if (format != "padrao" && format != "planilha")
            throw UsageError(say("--csv-format espera padrao ou planilha, não \"%1\"",
                                 "--csv-format expects padrao or planilha, not \"%1\"")
                                 .arg(format));
        // A --csv-format without --csv is refused rather than silently ignored.
        if (!parsed.isSet("--csv"))
            throw UsageError(say("--csv-format vale para a saída --csv, que não foi pedida",
                                 "--csv-format applies to the --csv output, which was not asked for"));
        options.spreadsheetCsv = format == "planilha";
    }
    // An explicit empty value such as "--csv=" is refused, so an empty string in Options can only
    // mean the output was absent.
    for (const char* file : {"--csv", "--xlsx", "--pdf"})
        if (parsed.isSet(file) && parsed.value(file).isEmpty())
            throw UsageError(say("%1 precisa de um valor", "%1 needs a value").arg(file));
    options.xlsx = parsed.value("--xlsx");
    options.pdf = parsed.value("--pdf");
    // --print takes an optional value, so print records the flag and printer its value, which may
    // be empty.
    options.print = parsed.isSet("--print");
    options.printer = parsed.value("--print");
    options.preview = parsed.isSet("--preview");
    // At least one output must be asked for; otherwise the query would run for nothing.
    if (options.csv.isEmpty() && options.xlsx.isEmpty() && options.pdf.isEmpty() && !options.print && !options.preview)
        throw UsageError(say("informe uma saída: --csv FILE|-, --xlsx FILE, --pdf FILE, --print [PRINTER] ou --preview",
                             "give an output: --csv FILE|-, --xlsx FILE, --pdf FILE, --print [PRINTER] or --preview"));
    return options;
}

// The message is encoded in the local 8-bit encoding before it goes to stderr.
void printError(const QString& message) { std::fputs((message + "\n").toLocal8Bit().constData(), stderr); }

// Why the asked printer cannot print, or empty.
QString missingPrinter(const QString& name) {
    const QStringList available = QPrinterInfo::availablePrinterNames();
    const QString known = available.isEmpty()
                              ? say("nenhuma impressora está instalada", "no printer is installed")
                              : say("impressoras instaladas: ", "installed printers: ") + available.join(", ");
    // No name means the default printer, so the only thing checked is that one is configured.
    if (name.isEmpty())
        return QPrinterInfo::defaultPrinterName().isEmpty()
                   ? say("Não há impressora padrão; informe uma com --print IMPRESSORA (%1).",
                         "There is no default printer; name one with --print PRINTER (%1).")
                         .arg(known)
                   : QString();
    // The name must equal one of the installed printer names exactly.
    return available.contains(name)
               ? QString()
               : say("A impressora \"%1\" não existe (%2).", "The printer \"%1\" does not exist (%2).")
                     .arg(name, known);
}

// Problems found before any work: outputs that cannot be made.
QString cannotProduce(const Options& options) {
    if (options.preview)
        if (const QString missing = alvor::host::missingDisplay(); !missing.isEmpty())
            return "--preview " + missing +
                   say(" Sem tela, use --pdf, --csv ou --print.", " Without a display, use --pdf, --csv or --print.");
    if (options.print)
        if (const QString missing = missingPrinter(options.printer); !missing.isEmpty()) return missing;
    return OutputFiles::problemWith({{"--csv", options.csv},
                                     {"--xlsx", options.xlsx, say("uma pasta de trabalho", "a workbook")},
                                     {"--pdf", options.pdf, say("um PDF", "a PDF")}},
                                    options.path);
}

// An unknown company would give an empty statement that looks like a quiet period.
void checkCompany(const Variant& company) {
    // Null or 0 means every company, so there is nothing to check.
    if (company.isNull() || company.toDouble() == 0) return;
    Query registered("Data_Base");
    registered.setSql("SELECT COUNT(*) FROM ALVOR_FIS.EMPRESA WHERE CODIGO_EMPRESA = :empresa");
    registered.paramByName("empresa").setAsFloat(company.toDouble());
    registered.open();
    // COUNT(*) returns one row, so field(0) exists even when the company is not registered.
    if (registered.field(0).asInteger() == 0)
        throw DataError(
            say("A empresa %1 não está cadastrada.", "The company %1 is not registered.").arg(company.toDouble()));
}

// A packing list of another company than the one asked for would give an
// empty statement that looks like a trip without invoices.
void checkTripsCompany(const QStringList& trips, const Variant& company) {
    // Without a specific company every packing list is allowed.
    if (company.isNull() || company.toDouble() == 0) return;
    Query owner("Data_Base");
    owner.setSql("SELECT CODIGO_EMPRESA FROM ALVOR_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :romaneio");
    for (const QString& trip : trips) {
        // The query is closed before the bind changes so that open runs it again for each trip.
        owner.close();
        owner.paramByName("romaneio").setAsFloat(trip.toDouble());
        owner.open();
        if (owner.isEmpty() || owner.field(0).value().isNull()) continue;  // the run's own check names it
        const double tripCompany = owner.field(0).asFloat();
        // Compared as doubles, which holds exactly for company codes taken from toInt.
        if (tripCompany != company.toDouble())
            throw DataError(say("O romaneio %1 é da empresa %2, não da empresa %3 pedida em --company.",
                                "The packing list %1 belongs to company %2, not to company %3 asked for with "
                                "--company.")
                                .arg(trip)
                                .arg(tripCompany)
                                .arg(company.toDouble()));
    }
}

// Reads every row of the statement, counting them on the terminal, so that
// writing them can show how much is done.
qint64 fetchRows(Query& statement) {
    // Created without a total because the count is not known yet; it only shows the number of rows
    // read so far.
    Progress progress(say("linhas lidas", "rows read"));
    qint64 rows = 0;
    // first() returning false on an empty statement ends the loop at once with 0 rows; three rows
    // end with rows = 3.
    for (bool more = statement.first(); more && !statement.eof(); more = statement.next()) progress.advanceTo(++rows);
    // Rewinds so the CSV, workbook and layout writers start from the first row.
    statement.first();
    return rows;
}

// Hands the pages to a device and shows how far the rows have come.
class PageProgress : public alvor::report::Device {
public:
    PageProgress(Device& device, Query& rows, qint64 rowCount) :
        device_(device), rows_(rows), progress_(say("linhas impressas", "rows printed"), rowCount) {}
    void beginDocument(const alvor::report::DocumentInfo& info) override { device_.beginDocument(info); }
    void addPage(alvor::report::PagePtr page) override {
        device_.addPage(std::move(page));
        // The renderer has advanced rows_ while building the page, so recNo tells how many rows
        // the pages cover.
        progress_.advanceTo(rows_.eof() ? rows_.recordCount() : rows_.recNo());
    }
    void endDocument(int pageCount) override {
        device_.endDocument(pageCount);
        // The total comes from the row count given to the constructor, which is the one fetchRows
        // returned.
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
    // Changes only the parameters, so the connect routine named above runs later, on the first
    // query.
    dataModule.Database1.params() = params;
}

// The statement's rows as CSV into the staged file of `target`.
void writeRows(Query& statement, qint64 rowCount, QFile& file, const QString& target, alvor::host::CsvFlavor flavor) {
    // The writer reports its row count through the callback, which moves the progress bar.
    QTextStream out(&file);
    Progress progress(say("linhas gravadas", "rows written"), rowCount);
    alvor::host::writeCsv(
        statement, out, [&progress](qint64 rows) { progress.advanceTo(rows); }, flavor);
    // The stream is flushed first so buffered text reaches the file before its errors are checked.
    out.flush();
    // The error names the final target, not the staged name, and no file was renamed yet, as the
    // message says.
    if (out.status() != QTextStream::Ok || file.error() != QFile::NoError || !file.flush())
        throw DataError(say("Não foi possível gravar \"%1\": %2; nenhum arquivo foi alterado.",
                            "Could not write \"%1\": %2; no file was changed.")
                            .arg(target, file.errorString()));
}

// A PDF writer that could not write its whole file (a full disk, a size
// limit) does not always say so; a PDF ends with its trailer mark.
void requireWholePdf(QFile& file, const QString& target) {
    const bool flushed = file.flush();
    // Reads the last 16 bytes; trimmed lets a trailer such as "%%EOF\n" pass.
    if (file.size() > 16) file.seek(file.size() - 16);
    if (!flushed || !file.read(16).trimmed().endsWith("%%EOF"))
        throw DataError(say("Não foi possível gravar o PDF \"%1\" por inteiro (disco cheio ou limite de tamanho "
                            "de arquivo?); nenhum arquivo foi alterado.",
                            "Could not write the whole PDF \"%1\" (disk full or file size limit?); no file was "
                            "changed.")
                            .arg(target));
}

// The layouts with the period caption of the chosen date kind.
struct ChosenLayout {
    // periodCaption is declared before layouts, so it is set before the lambda can read it. The
    // lambda captures this, so a ChosenLayout must stay where it was built. The layout follows
    // result.analitico, not the option.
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
    // With no PDF and no printing there is nothing to render.
    if (!pdf && !options.print) return;
    ChosenLayout chosen(options, result);
    if (pdf) {
        {
            // The device and the progress live in an inner block so that they are destroyed before
            // the trailer check reads the file.
            alvor::report::PdfFileDevice device(pdf->file());
            PageProgress progress(device, result.relatorio, rowCount);
            renderAcertoPasta(chosen.layouts, chosen.layout, result.relatorio, progress, result.cabecalho);
        }
        requireWholePdf(pdf->file(), options.pdf);
    }
    if (options.print) {
        // An empty printerName here means the default printer, which missingPrinter already
        // checked.
        chosen.layouts.report(chosen.layout).printerName = options.printer;
        // No cancel dialog is shown, so printing needs no answer from the user.
        chosen.layouts.report(chosen.layout).showCancelDialog = false;  // unattended
        printAcertoPasta(chosen.layouts, chosen.layout, result.relatorio, false, result.cabecalho);
    }
}

// The layout in the preview window, as the dialog's preview button shows it.
void showLayout(const Options& options, const AcertoPastaResultado& result) {
    // Runs after produce has committed the files, so the files are already in place while the
    // window is open.
    if (!options.preview) return;
    ChosenLayout chosen(options, result);
    AcertoPastaLigacao attached(chosen.layouts, chosen.layout, result.relatorio, result.cabecalho);
    showPreviewWindow(attached.report());
}

// The dialog's run, then every output: files are staged and take their
// names together once all of them and the printing are done.
void produce(const Options& options, const AcertoPastaResultado& result) {
    // Each asked output is staged here; a failure anywhere below throws before commit, so no
    // staged file takes its name.
    OutputFiles outputs;
    StagedFile* csv = options.csv.isEmpty() ? nullptr : &outputs.stage(options.csv);
    StagedFile* xlsx = options.xlsx.isEmpty() ? nullptr : &outputs.stage(options.xlsx);
    StagedFile* pdf = options.pdf.isEmpty() ? nullptr : &outputs.stage(options.pdf);
    // Counted once before any writing so that each progress bar has a total; fetchRows also
    // rewinds the rows.
    const qint64 rowCount = fetchRows(result.relatorio);
    if (csv)
        writeRows(result.relatorio, rowCount, csv->file(), options.csv,
                  options.spreadsheetCsv ? alvor::host::CsvFlavor::Spreadsheet : alvor::host::CsvFlavor::Plain);
    if (xlsx) {
        Progress progress(say("linhas na planilha", "rows in the workbook"), rowCount);
        alvor::xlsx::SheetLayout layout;
        // Rows beyond what one sheet holds go on in further sheets with the header repeated, as
        // the help describes.
        layout.overflow = alvor::xlsx::Overflow::FurtherSheets;
        layout.rowWritten = [&progress](qint64 rows) { progress.advanceTo(rows); };
        alvor::xlsx::writeQueryWorkbook(result.relatorio, *xlsx, alvor::xlsx::kReportSheetName, layout);
    }
    printLayout(options, result, rowCount, pdf);
    // The rename happens only after the CSV, the workbook, the PDF and the printing have all
    // succeeded.
    outputs.commit();
    showLayout(options, result);
}

int run(const QStringList& args) {
    // --help or -h anywhere in the arguments wins. An empty argument list is not special here and
    // fails in parseOptions for lack of PATH.
    if (args.contains("--help") || args.contains("-h")) {
        std::fputs(say(kHelpPt, kHelpEn).toLocal8Bit().constData(), stdout);
        return 0;
    }
    Options options;
    try {
        options = parseOptions(args);
    } catch (const UsageError& e) {
        return alvor::host::usageFailure("statement", e.message());
    }
    // Unlike usage errors, these problems exit with code 1, before the database is touched.
    if (const QString problem = cannotProduce(options); !problem.isEmpty()) {
        printError("alvor statement: " + problem);
        return 1;
    }

    // The embedded driver is registered before the data module and the queries are created.
    alvor::oradb::registerEmbeddedDriver();
    alvor::host::LockWaitProgress lockWait;
    TDataModule_Library dataModule;
    // Must come before any query opens, because the first query opens the connection with these
    // parameters.
    pointAtDatabase(dataModule, options.path);

    // Four queries on the one session that pointAtDatabase prepared; loadStatement gives each its
    // SQL.
    Query tripCheck("Data_Base"), analytic("Data_Base"), synthetic("Data_Base"), header("Data_Base");
    loadStatement(tripCheck, StatementId::ValidaRomaneio);
    loadStatement(analytic, StatementId::RelatorioAnalitico);
    loadStatement(synthetic, StatementId::RelatorioSintetico);
    loadStatement(header, StatementId::CabecalhoRelatorio);

    // The same choices as the dialog; modoImpressao is 1 for the analytic layout and 0 for the
    // synthetic one.
    AcertoPastaEscolha choice;
    choice.codigoEmpresa = options.company;
    choice.dataInicial = options.from;
    choice.dataFinal = options.to;
    choice.tipoEmissao = options.dateKind;
    choice.modoImpressao = options.analytic ? 1 : 0;
    choice.romaneios = options.trips;
    try {
        // The company is checked before its trips, and both before the run, so a mismatch stops
        // the run before the long query.
        checkCompany(options.company);
        checkTripsCompany(options.trips, options.company);
        // Held in an optional so it can be reset, and the ticker stopped, before produce starts
        // its own progress bars.
        std::optional<alvor::host::Ticker> running(std::in_place,
                                                   say("consultando o demonstrativo...", "querying the statement..."));
        const AcertoPastaResultado result = ExecutaAcertoPasta(choice, {tripCheck, analytic, synthetic, &header});
        running.reset();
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

// Registers the command under "statement" with kSynopsis and run as the entry point.
alvor::host::Command alvor::host::statementCommand() { return {"statement", kSynopsis, run}; }
