// `alvor statement`: the trip-closing statement without any window. Opens the
// embedded ERP database the way the module's data module connects, performs
// the dialog's run (period checks, packing lists through the key table, the
// chosen statement) in that one session, and writes the statement's rows as
// CSV, prints its layout to a PDF file or a printer, or shows it in the
// preview window.
#include <QDate>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <optional>

#include "commands.h"
#include "framework/preview_show.h"
#include "module/U_VariaveisGlobais.h"
#include "module/U_Datamodule_Library.h"
#include "platform/data/errors.h"
#include "platform/data/query.h"
#include "platform/oradb/csv_writer.h"
#include "platform/oradb/ora_connection.h"
#include "platform/report/report.h"
#include "platform/report/report_error.h"
#include "reports/layouts/acerto_pasta_layouts.h"
#include "reports/run/acerto_pasta_run.h"
#include "reports/statements/statements.h"

using alvor::data::DataError;
using alvor::data::DateTime;
using alvor::data::Query;
using alvor::data::Variant;

namespace {

const char* const kSynopsis =
    "statement PATH --layout analitico|sintetico --from DD/MM/YYYY --to DD/MM/YYYY "
    "[--company N] [--date-kind E|F] [--romaneio TEXT]... "
    "[--csv FILE|-] [--pdf FILE] [--print [PRINTER]] [--preview]";

const char* const kHelp =
    "usage: alvor statement PATH --layout analitico|sintetico --from DD/MM/YYYY --to DD/MM/YYYY\n"
    "                       [--company N] [--date-kind E|F] [--romaneio TEXT]...\n"
    "                       [--csv FILE|-] [--pdf FILE] [--print [PRINTER]] [--preview]\n"
    "\n"
    "Runs the trip-closing statement on the embedded ERP database PATH, as the\n"
    "dialog's preview and print buttons do, and sends it to one or more outputs:\n"
    "  --csv FILE|-      the statement's rows as CSV (as `alvor sql` writes them),\n"
    "                    '-' for standard output\n"
    "  --pdf FILE        the printed layout as a PDF file\n"
    "  --print [PRINTER] the printed layout on PRINTER, or on the default printer\n"
    "                    (a PRINTER name is only taken once PATH was given)\n"
    "  --preview         the printed layout in the preview window\n"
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
    "A packing list that is no trip of the period, an empty or reversed period\n"
    "stop the run with the dialog's message on standard error (exit code 1).\n";

struct Options {
    QString path;
    std::optional<bool> analitico;
    DateTime from, to;
    Variant company = Variant::null();
    QString dateKind = "E";
    QStringList romaneios;
    QString csv;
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
    if (!date.isValid())
        throw UsageError(option + " espera uma data DD/MM/AAAA, não \"" + text + "\"");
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
            options.analitico = layout == "analitico";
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
            options.romaneios << value();
        } else if (arg == "--csv") {
            options.csv = value();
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
    if (!options.analitico) throw UsageError("informe --layout analitico ou --layout sintetico");
    if (options.csv.isEmpty() && options.pdf.isEmpty() && !options.print && !options.preview)
        throw UsageError("informe uma saída: --csv FILE|-, --pdf FILE, --print [PRINTER] ou --preview");
    return options;
}

void printError(const QString& message) {
    std::fputs((message + "\n").toLocal8Bit().constData(), stderr);
}

// The module's data module with its connection pointed at the file: its
// connect routine enables the role, sets the NLS parameters and the default
// company when the first statement opens the connection.
void pointAtDatabase(TDataModule_Library& dataModule, const QString& path) {
    QStringList params = TDataModule_Library::storedParams();
    for (QString& line : params)
        if (line.startsWith("SERVER NAME=", Qt::CaseInsensitive)) line = "SERVER NAME=" + path;
    dataModule.Database1.params() = params;
}

void writeRows(Query& statement, const QString& target) {
    if (target == "-") {
        QTextStream out(stdout);
        alvor::oradb::writeCsv(statement, out);
        return;
    }
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DataError("Não foi possível gravar \"" + target + "\": " + file.errorString());
    QTextStream out(&file);
    alvor::oradb::writeCsv(statement, out);
    out.flush();
    if (out.status() != QTextStream::Ok || file.error() != QFile::NoError)
        throw DataError("Não foi possível gravar \"" + target + "\": " + file.errorString());
}

// The layout of the chosen statement on each asked device, as the dialog's
// buttons send it (the preview window, the printer) plus a PDF file.
void printLayout(const Options& options, const AcertoPastaResultado& resultado) {
    if (options.pdf.isEmpty() && !options.print && !options.preview) return;
    const QString legenda = options.dateKind == "F" ? "Fechamento" : "Emissão";
    AcertoPastaLayouts layouts(LogotipoEmpresa, [legenda] { return legenda; });
    const auto layout = resultado.analitico ? AcertoPastaLayouts::Layout::Analitico
                                            : AcertoPastaLayouts::Layout::Sintetico;
    if (!options.pdf.isEmpty())
        renderAcertoPastaPdf(layouts, layout, resultado.relatorio, options.pdf, resultado.cabecalho);
    if (options.print) {
        layouts.report(layout).printerName = options.printer;
        layouts.report(layout).showCancelDialog = false;  // unattended
        printAcertoPasta(layouts, layout, resultado.relatorio, false, resultado.cabecalho);
    }
    if (options.preview) {
        AcertoPastaLigacao ligacao(layouts, layout, resultado.relatorio, resultado.cabecalho);
        showPreviewWindow(ligacao.report());
    }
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

    alvor::oradb::registerEmbeddedDriver();
    TDataModule_Library dataModule;
    pointAtDatabase(dataModule, options.path);

    Query validaRomaneio("Data_Base"), analitico("Data_Base"), sintetico("Data_Base"), cabecalho("Data_Base");
    loadStatement(validaRomaneio, StatementId::ValidaRomaneio);
    loadStatement(analitico, StatementId::RelatorioAnalitico);
    loadStatement(sintetico, StatementId::RelatorioSintetico);
    loadStatement(cabecalho, StatementId::CabecalhoRelatorio);

    AcertoPastaEscolha escolha;
    escolha.codigoEmpresa = options.company;
    escolha.dataInicial = options.from;
    escolha.dataFinal = options.to;
    escolha.tipoEmissao = options.dateKind;
    escolha.modoImpressao = *options.analitico ? 1 : 0;
    escolha.romaneios = options.romaneios;
    try {
        const AcertoPastaResultado resultado =
            ExecutaAcertoPasta(escolha, {validaRomaneio, analitico, sintetico, &cabecalho});
        if (!options.csv.isEmpty()) writeRows(resultado.relatorio, options.csv);
        printLayout(options, resultado);
    } catch (const AcertoPastaRecusa& recusa) {
        printError(recusa.mensagem());
        return 1;
    } catch (const DataError& e) {
        printError(e.message());
        return 1;
    } catch (const alvor::report::ReportError& e) {
        printError(e.message());
        return 1;
    }
    return 0;
}

const bool registered = alvor::host::registerCommand({"statement", kSynopsis, run});

}  // namespace
