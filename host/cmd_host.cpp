// `alvor host`: the desktop stand-in for the ERP executable. It opens its own
// database connection, writes its connection parameters into the session
// table, loads the module library, calls DBSync with its connection handle,
// and offers the trip-closing statement from a menu (modal or modeless); on
// quit it calls LibExit and unloads the library.
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QMainWindow>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <tuple>

#include "arguments.h"
#include "commands.h"
#include "display.h"
#include "language.h"
#include "module/U_Datamodule_Library.h"
#include "module/module_settings.h"
#include "platform/data/database.h"
#include "platform/data/errors.h"
#include "platform/data/query.h"
#include "platform/forms/application.h"
#include "search_menu.h"
#if __has_include("platform/oradb/ora_connection.h")
#include "platform/oradb/database_file.h"
#include "platform/oradb/ora_connection.h"
// Set only when the embedded database headers are present. It gates registration of the embedded
// driver and the clock-offset parser in readOptions.
#define ALVOR_HOST_HAS_ORADB 1
#endif

namespace {

using DBSyncEntry = void (*)(void*, std::uintptr_t, void*);
using StatementEntry = void (*)(void*, unsigned char);
using LibExitEntry = void (*)();

// The alias under which the host's connection is opened. Every Query in this file, the search menu
// and the error samples reach that connection through it.
constexpr const char* kHostAlias = "ALVOR_HOST";

using alvor::host::Arg;
using alvor::host::Arguments;
using alvor::host::say;
using alvor::host::UsageError;

// Command-line settings of `alvor host`, with their defaults. company is a double because it is
// bound with setAsFloat and printed with up to 15 significant digits. An empty openMode means the
// statement is not opened automatically.
struct HostOptions {
    QString databasePath;
    int language = 1;
    double company = 1;
    double clockOffsetSeconds = 0;
    QString openMode;  // "", "modal", "modeless"
    QString modulePath;
};

// Prints the message to stderr with the "alvor host:" prefix, encoded in the local 8-bit encoding.
void fail(const QString& message) { std::fprintf(stderr, "alvor host: %s\n", message.toLocal8Bit().constData()); }

// The host's connection: the embedded ERP database file, or a real Oracle
// through Qt's QOCI/QODBC when ALVOR_HOST_QT_DRIVER names one (PATH is then
// the server's database name; login from the settings).
QStringList connectionParams(const HostOptions& options) {
    // Builds the parameters as NAME=value lines, and their order is the order of the session rows.
    // Without a Qt driver, path "erp.db", offset 0, company 1 and language 1 give "SERVER
    // NAME=erp.db", "USER NAME=…" when set, "PASSWORD=…", "CLOCK OFFSET=0.000", "DEFAULT
    // COMPANY=1" and "LANGUAGE=1".
    const TModuleSettings settings = TModuleSettings::load();
    QStringList params;
    const QString qtDriver = qEnvironmentVariable("ALVOR_HOST_QT_DRIVER");
    if (!qtDriver.isEmpty()) params << "QT DRIVER=" + qtDriver;
    params << "SERVER NAME=" + options.databasePath;
    if (!settings.userName.isEmpty()) params << "USER NAME=" + settings.userName;
    params << "PASSWORD=" + settings.password;
    // The clock offset is only passed when no Qt driver is named, with three decimals.
    if (qtDriver.isEmpty()) params << "CLOCK OFFSET=" + QString::number(options.clockOffsetSeconds, 'f', 3);
    params << "DEFAULT COMPANY=" + QString::number(options.company, 'g', 15)
           << "LANGUAGE=" + QString::number(options.language);
    return params;
}

// Opens the host's session as the ERP does: role, NLS settings, company.
void openHostDatabase(alvor::data::Database& database, const HostOptions& options) {
    database.setAliasName(kHostAlias);
    // This must agree with the ALVOR_HOST_QT_DRIVER test in connectionParams, which adds the "QT
    // DRIVER" line under the same condition.
    database.setDriverName(qEnvironmentVariableIsEmpty("ALVOR_HOST_QT_DRIVER") ? "ORACLE" : "QT");
    database.params() = connectionParams(options);
    database.open();
    alvor::data::Query query(kHostAlias);
    // The role is set before any ALVOR package is called, using the role password read from the
    // module settings.
    query.setSql(TDataModule_Library::setRoleStatement(TModuleSettings::load().rolePassword));
    query.execSql();
    query.setSql("BEGIN ALVOR.SET_NLS_PARAMETERS; END;");
    query.execSql();
    // The company is checked before SET_EMPRESA, so an unknown code fails here with a DataError
    // rather than inside the package.
    query.setSql("SELECT COUNT(*) FROM ALVOR_FIS.EMPRESA WHERE CODIGO_EMPRESA = :empresa");
    query.paramByName("empresa").setAsFloat(options.company);
    query.open();
    if (query.field(0).asInteger() == 0)
        throw alvor::data::DataError(QString("a empresa %1 não está cadastrada.").arg(options.company));
    query.close();
    query.setSql("BEGIN ALVOR.PKG_ALVOR.SET_EMPRESA(:empresa); END;");
    query.paramByName("empresa").setAsFloat(options.company);
    query.execSql();
}

// One session row per connection parameter, in order; secrets stay out.
void writeSessionParams(const alvor::data::Database& database) {
    // A single prepared INSERT is reused for each parameter, with only the bound values changing.
    alvor::data::Query query(kHostAlias);
    query.setSql("INSERT INTO alvor.alvor_session (name, c_value, n_value) VALUES (:name, :valor, :ordem)");
    int position = 0;
    for (const QString& line : database.params()) {
        const QString name = line.section('=', 0, 0);
        // Password lines are skipped in any letter case and do not use up a number. With the
        // example in connectionParams, SERVER NAME is 1, USER NAME 2 and CLOCK OFFSET 3, because
        // PASSWORD takes no number.
        if (name.compare("PASSWORD", Qt::CaseInsensitive) == 0 ||
            name.compare("ROLE PASSWORD", Qt::CaseInsensitive) == 0)
            continue;
        query.paramByName("name").setAsString("*BDE*" + name);
        // section('=', 1) keeps everything after the first '=', so a value containing '=' is
        // stored whole.
        query.paramByName("valor").setAsString(line.section('=', 1));
        query.paramByName("ordem").setAsInteger(++position);
        query.execSql();
    }
}

// Owns the module library and its three entry points: DBSync, the statement and LibExit. load must
// succeed before dbSync or openStatement are called, because they call through the resolved
// pointers unchecked.
class ModuleLibrary {
public:
    explicit ModuleLibrary(const QString& path) : library_(path) {}
    ~ModuleLibrary() { release(); }

    bool load(QString& error) {
        if (!library_.load()) {
            error = "não foi possível carregar o módulo " + library_.fileName() + ": " + library_.errorString();
            return false;
        }
        dbSync_ = reinterpret_cast<DBSyncEntry>(library_.resolve("DBSync"));
        statement_ = reinterpret_cast<StatementEntry>(library_.resolve("Ex_F_RAcertoPastaFechamentoViagem"));
        libExit_ = reinterpret_cast<LibExitEntry>(library_.resolve("LibExit"));
        // All three symbols are required. If any is missing, the library is unloaded and load
        // reports failure.
        if (!dbSync_ || !statement_ || !libExit_) {
            error = "o módulo " + library_.fileName() +
                    " não exporta DBSync, "
                    "Ex_F_RAcertoPastaFechamentoViagem e LibExit";
            library_.unload();
            return false;
        }
        return true;
    }

    // The connection handle goes in the second argument, and the first and third are null.
    void dbSync(alvor::data::ConnectionHandle handle) { dbSync_(nullptr, handle, nullptr); }
    // The statement entry takes 1 for modal and 0 for modeless.
    void openStatement(bool modal) { statement_(nullptr, modal ? 1 : 0); }

    // LibExit, then unload: the last call the host makes.
    void release() {
        // Clearing libExit_ makes a second release, such as the destructor after runHost's
        // explicit call, do nothing.
        if (!libExit_) return;
        libExit_();
        libExit_ = nullptr;
        library_.unload();
    }

private:
    QLibrary library_;
    DBSyncEntry dbSync_ = nullptr;
    StatementEntry statement_ = nullptr;
    LibExitEntry libExit_ = nullptr;
};

// Two ways to meet the module's error handling: an ordinary database error,
// and an accounting posting that fails after recording its inconsistencies
// (one description longer than the 250 characters the list's grid shows).
// Each runs inside the application's exception dispatch, which DBSync
// pointed at the module's handler, as an action of the module's windows does.
void addErrorSamples(QMenuBar* menuBar) {
    // Both actions go through Application::runHandler, so what they throw reaches the handler that
    // DBSync installed instead of Qt's slot call.
    QMenu* samples = menuBar->addMenu("&Exemplos de erro");
    auto run = [](std::function<void()> action) { alvor::forms::Application::instance().runHandler(action); };
    QObject::connect(samples->addAction("Erro de &banco de dados"), &QAction::triggered, [run] {
        // Opening this SELECT is the sample's ordinary database error.
        run([] {
            alvor::data::Query query(kHostAlias);
            query.setSql("SELECT * FROM ALVOR_FIS.TABELA_INEXISTENTE");
            query.open();
        });
    });
    QObject::connect(samples->addAction("&Contabilização com inconsistências"), &QAction::triggered, [run] {
        run([] {
            alvor::data::Query query(kHostAlias);
            // The company comes from the session (GET_EMPRESA, set by openHostDatabase) and the
            // date is today truncated to midnight.
            query.setSql(
                "INSERT INTO ALVOR_FIS.CONTABILIZACAO_PENDENTE (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, "
                "DOCUMENTO, DESCRICAO_ERRO) VALUES (ALVOR.PKG_ALVOR.GET_EMPRESA, TRUNC(SYSDATE), :CHAVE, "
                ":ESPECIE, :DOCUMENTO, :DESCRICAO)");
            const QString longDescription =
                "Lançamento sem contrapartida: a conta 3.1.01.002 (Receita de vendas de carnes) exige centro de "
                "custo, histórico padrão e contrapartida na conta de clientes; a nota fiscal foi emitida sem "
                "a natureza de operação configurada para contabilização automática, verifique o cadastro da "
                "natureza de operação e reprocesse o lote.";
            // Keys 9101–9103 are the inconsistencies of the batch 9100 that the thrown error
            // names. The third row carries the long description.
            const std::tuple<int, const char*, const char*, QString> rows[] = {
                {9101, "NF SAIDA", "100231", "Conta contábil inexistente no plano de contas."},
                {9102, "NF ENTRADA", "55012", "Centro de custo inativo."},
                {9103, "NF SAIDA", "100232", longDescription}};
            for (const auto& [key, kind, document, description] : rows) {
                query.paramByName("CHAVE").setAsInteger(key);
                query.paramByName("ESPECIE").setAsString(kind);
                query.paramByName("DOCUMENTO").setAsString(document);
                query.paramByName("DESCRICAO").setAsString(description);
                query.execSql();
            }
            // Thrown after the three rows are inserted, so the failure arrives with its
            // inconsistencies already recorded.
            throw alvor::data::DataError("ORA-20100: CTB_ONLINE: a contabilização do lote 9100 foi rejeitada");
        });
    });
}

// The menu lambdas capture module by reference, so the window must be destroyed before module.
// runHost resets the window before calling release.
std::unique_ptr<QMainWindow> makeMainWindow(ModuleLibrary& module, const HostOptions& options) {
    auto window = std::make_unique<QMainWindow>();
    // Only the file name appears in the title: "/data/erp.db" gives "ALVOR - erp.db".
    window->setWindowTitle("ALVOR - " + QFileInfo(options.databasePath).fileName());
    QMenu* reports = window->menuBar()->addMenu("&Relatórios");
    QObject::connect(reports->addAction("Demonstrativo Fechamento Viagem (&modal)"), &QAction::triggered,
                     [&module] { module.openStatement(true); });
    QObject::connect(reports->addAction("Demonstrativo Fechamento Viagem (&não modal)"), &QAction::triggered,
                     [&module] { module.openStatement(false); });
    reports->addSeparator();
    QObject::connect(reports->addAction("&Sair"), &QAction::triggered, [] { QApplication::quit(); });
    addSearchMenu(*window, kHostAlias);
    addErrorSamples(window->menuBar());
    window->statusBar()->showMessage(QString("Empresa %1, idioma %2").arg(options.company).arg(options.language));
    window->resize(640, 360);
    return window;
}

// Portuguese help for `alvor host`; parseOptions prints it or kUsageEn through say().
const char* const kUsagePt =
    "uso: alvor host PATH [--language 1|2|3] [--company N] [--clock-offset SEGUNDOS]\n"
    "                [--open modal|modeless] [--module ARQUIVO]\n"
    "\n"
    "Roda o módulo como o executável do ERP: abre a conexão com o banco de dados\n"
    "ERP PATH (ou o nome do banco no servidor), carrega a biblioteca do módulo e\n"
    "oferece o demonstrativo de fechamento de viagem num menu. Precisa de uma tela.\n"
    "  --language N         idioma passado ao módulo: 1 português (padrão),\n"
    "                       2 espanhol, 3 inglês\n"
    "  --company N          a empresa da sessão (padrão 1)\n"
    "  --clock-offset S     segundos que o relógio do banco está adiantado\n"
    "                       (negativo: atrasado; padrão 0)\n"
    "  --open M             abre o demonstrativo assim que o host está pronto:\n"
    "                       modal ou modeless\n"
    "  --module ARQUIVO     a biblioteca do módulo (padrão: ao lado deste programa)\n"
    "O valor de uma opção vem depois de um espaço ou de '=' (--company=2).\n";

// English help for `alvor host`, the counterpart of kUsagePt.
const char* const kUsageEn =
    "usage: alvor host PATH [--language 1|2|3] [--company N] [--clock-offset SECONDS]\n"
    "                  [--open modal|modeless] [--module FILE]\n"
    "\n"
    "Runs the module as the ERP executable does: opens the connection to the ERP\n"
    "database PATH (or the server's database name), loads the module library and\n"
    "offers the trip-closing statement from a menu. Needs a display.\n"
    "  --language N         language handed to the module: 1 Portuguese (default),\n"
    "                       2 Spanish, 3 English\n"
    "  --company N          the session's company code (default 1)\n"
    "  --clock-offset S     seconds the database clock is ahead\n"
    "                       (negative: behind; default 0)\n"
    "  --open M             open the statement as soon as the host is ready:\n"
    "                       modal or modeless\n"
    "  --module FILE        the module library (default: beside this program)\n"
    "An option's value follows a space or '=' (--company=2).\n";

// Reads the command line into `options`. Throws UsageError.
void readOptions(const QStringList& args, HostOptions& options) {
    // Every host option takes a value. PATH is the only positional argument.
    Arguments parsed({{"--language", Arg::Value},
                      {"--company", Arg::Value},
                      {"--clock-offset", Arg::Value},
                      {"--open", Arg::Value},
                      {"--module", Arg::Value}});
    parsed.parse(args);
    if (parsed.positional().size() > 1)
        throw UsageError(say("argumento a mais: %1", "extra argument: %1").arg(parsed.positional().at(1)));
    if (parsed.positional().isEmpty())
        throw UsageError(say("informe o arquivo do banco de dados: alvor host PATH [opções]",
                             "give the database file: alvor host PATH [options]"));
    options.databasePath = parsed.positional().first();
    // ok starts true, so an unset --language or --company passes its check. By the time --company
    // is read, ok can only still be true from --language, which has already been checked.
    bool ok = true;
    if (parsed.isSet("--language")) options.language = parsed.value("--language").toInt(&ok);
    if (!ok || options.language < 1 || options.language > 3)
        throw UsageError(say("--language deve ser 1, 2 ou 3", "--language must be 1, 2 or 3"));
    if (parsed.isSet("--company")) options.company = parsed.value("--company").toDouble(&ok);
    if (!ok) throw UsageError(say("--company deve ser um número", "--company must be a number"));
    // An absent --clock-offset is parsed as "0", so both branches below always set the field.
    const QString offset = parsed.isSet("--clock-offset") ? parsed.value("--clock-offset") : QString("0");
#ifdef ALVOR_HOST_HAS_ORADB
    try {
        // Any std::exception from the parser becomes a UsageError carrying the parser's own
        // message.
        options.clockOffsetSeconds = alvor::oradb::parseClockOffset(offset, "--clock-offset");
    } catch (const std::exception& e) {
        throw UsageError(QString::fromUtf8(e.what()));
    }
#else
    options.clockOffsetSeconds = offset.toDouble(&ok);
    if (!ok)
        throw UsageError(
            say("--clock-offset deve ser um número de segundos", "--clock-offset must be a number of seconds"));
#endif
    options.openMode = parsed.value("--open");
    if (parsed.isSet("--open") && options.openMode != "modal" && options.openMode != "modeless")
        throw UsageError(say("--open deve ser modal ou modeless", "--open must be modal or modeless"));
    // Without --module, the library is looked for in this program's own directory.
    options.modulePath = parsed.isSet("--module")
                             ? parsed.value("--module")
                             : QCoreApplication::applicationDirPath() + "/libalvor_fechamento_viagem.so";
}

// --help or -h prints the help to stdout and ends the process at once with status 0. A usage error
// is reported under "host" and yields false, which runHost turns into exit status 2.
bool parseOptions(const QStringList& args, HostOptions& options) {
    if (args.contains("--help") || args.contains("-h")) {
        std::fputs(say(kUsagePt, kUsageEn).toUtf8().constData(), stdout);
        std::exit(0);
    }
    try {
        readOptions(args, options);
    } catch (const UsageError& e) {
        alvor::host::usageFailure("host", e.message());
        return false;
    }
    return true;
}

// The order matters. Options and the display are checked first, the embedded driver is registered
// before the database is opened, and the database and session rows exist before the module is
// loaded, because DBSync needs the open connection's handle.
int runHost(const QStringList& args) {
    HostOptions options;
    if (!parseOptions(args, options)) return 2;
    if (const QString missing = alvor::host::missingDisplay(); !missing.isEmpty()) {
        fail(missing);
        return 1;
    }
#ifdef ALVOR_HOST_HAS_ORADB
    alvor::oradb::registerEmbeddedDriver();
#endif
    alvor::data::Database database;
    try {
        openHostDatabase(database, options);
        writeSessionParams(database);
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
        return 1;
    }
    int exitCode = 0;
    {
        ModuleLibrary module(options.modulePath);
        QString error;
        if (!module.load(error)) {
            fail(error);
            return 1;
        }
        // DBSync hands the module the host's connection handle. The error samples rely on it
        // having set up the module's exception handler.
        module.dbSync(database.handle());
        auto window = makeMainWindow(module, options);
        window->show();
        // The zero-delay timer fires once the event loop runs, so --open opens the statement after
        // the window is shown. The timer is tied to the window and does not fire after it is gone.
        if (!options.openMode.isEmpty())
            QTimer::singleShot(0, window.get(),
                               [&module, &options] { module.openStatement(options.openMode == "modal"); });
        exitCode = QApplication::exec();
        // The window goes first, because its actions hold references to module. LibExit and the
        // unload follow, and the database is closed only after the module is released.
        window.reset();
        module.release();
    }
    database.close();
    return exitCode;
}

}  // namespace

// Registers `host` with its synopsis, a description chosen by say(), and runHost as the handler.
alvor::host::Command alvor::host::hostCommand() {
    return {"host",
            "host PATH [--language 1|2|3] [--company N] [--clock-offset SECONDS] [--open modal|modeless] "
            "[--module PATH]   " +
                say("roda o módulo como o executável do ERP", "run the module as the ERP executable does"),
            runHost};
}
