// `alvor db create`: creates an embedded ERP database file, empty or filled
// with the demo distributor (or generated data of a given size).
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <limits>
#include <optional>

#include "arguments.h"
#include "commands.h"
#include "language.h"
#include "output_files.h"
#include "platform/data/errors.h"
#include "platform/oradb/demo_data.h"
#include "platform/oradb/erp_database.h"
#include "progress.h"

namespace {

using namespace alvor::oradb;
using alvor::host::Arg;
using alvor::host::Arguments;
using alvor::host::OutputFiles;
using alvor::host::Progress;
using alvor::host::say;
using alvor::host::StagedFile;
using alvor::host::UsageError;
using alvor::host::usageFailure;

// About 22 invoices and 14 KB per trip: a million trips make some 14 GB
// and hours of work, beyond any test or demonstration.
constexpr qint64 kMaxTrips = 1'000'000;

// Portuguese help text; run passes it together with kUsageEn to say(), which picks the one to
// print.
const char* const kUsagePt =
    "uso: alvor db create PATH [--demo | --trips N [--seed S]] [--user NOME] [--force]\n"
    "\n"
    "Cria o arquivo PATH de banco de dados ERP embutido com o esquema do ERP. O\n"
    "arquivo é montado sob um nome temporário ao lado de PATH e só toma o nome\n"
    "quando completo: uma execução interrompida não deixa banco pela metade.\n"
    "  --demo        preenche com a distribuidora de demonstração (120 romaneios,\n"
    "                semente 1)\n"
    "  --trips N     preenche com N romaneios gerados (cerca de 22 notas cada),\n"
    "                N de 1 a 1000000; não junto com --demo\n"
    "  --seed S      semente dos dados gerados (padrão 1); mesma semente, mesmos dados\n"
    "  --user NOME   usuário do banco com acesso a todas as empresas criadas\n"
    "                (padrão ALVOR)\n"
    "  --force       substitui PATH quando ele existe\n"
    "O valor de uma opção vem depois de um espaço ou de '=' (--trips=5000).\n"
    "\n"
    "Num terminal, a saída de erros mostra o andamento dos romaneios gravados.\n"
    "O papel ALVOR_USER recebe a senha da configuração ALVOR_ROLE_PASSWORD\n"
    "(ambiente), ou a padrão do ERP quando ela não está definida.\n"
    "Os romaneios de demonstração vão de 01/09/2026 a 30/11/2026.\n";

// English help text, printed through say() alongside kUsagePt by run on --help, -h or no
// arguments.
const char* const kUsageEn =
    "usage: alvor db create PATH [--demo | --trips N [--seed S]] [--user NAME] [--force]\n"
    "\n"
    "Creates the embedded ERP database file PATH with the ERP schema. The file\n"
    "is built under a temporary name beside PATH and takes its name only when\n"
    "complete, so an interrupted run leaves no half-filled database behind.\n"
    "  --demo        fill it with the demo distributor (120 trips, seed 1)\n"
    "  --trips N     fill it with N generated trips (about 22 invoices each),\n"
    "                N from 1 to 1000000; not together with --demo\n"
    "  --seed S      seed of the generated data (default 1); same seed, same data\n"
    "  --user NAME   database user granted every company created (default ALVOR)\n"
    "  --force       replace PATH when it exists\n"
    "An option's value follows a space or '=' (--trips=5000).\n"
    "\n"
    "On a terminal, standard error shows the progress of the trips written.\n"
    "The role ALVOR_USER gets the password of the setting ALVOR_ROLE_PASSWORD\n"
    "(environment), or the ERP's default when it is not set.\n"
    "Demo trips lie between 01/09/2026 and 30/11/2026.\n";

// The parsed `db create` command line. fill is true exactly when fixedDemo or sizedDemo is set,
// and createDatabase uses it to decide between an empty schema and generated data.
struct CreateRequest {
    QString path;
    bool fill = false;
    // Only one of fixedDemo and sizedDemo can be true, because parseCreate rejects both together.
    bool fixedDemo = false;  // --demo
    bool sizedDemo = false;  // --trips
    // Handed to generateDemoData. parseCreate overwrites trips only for --trips, seed only for
    // --seed and user only for --user; otherwise the DemoOptions defaults stand.
    DemoOptions demo;
    bool force = false;
};

// Parses an option's value as a qint64 after trimming spaces, and checks it against an inclusive
// range. For example "--trips= 5000 " yields 5000, while "--trips=0" throws "--trips needs a whole
// number from 1 to 1000000, got "0"".
qint64 wholeNumber(const Arguments& parsed, const QString& option, qint64 minimum, qint64 maximum) {
    const QString text = parsed.value(option);
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok);
    if (!ok || number < minimum || number > maximum)
        throw UsageError(say("%1 espera um número inteiro de %2 a %3, não \"%4\"",
                             "%1 needs a whole number from %2 to %3, got \"%4\"")
                             .arg(option)
                             .arg(minimum)
                             .arg(maximum)
                             .arg(text));
    return number;
}

// Reads the arguments after "create". Throws UsageError.
CreateRequest parseCreate(const QStringList& args) {
    // The option table for `create`: --demo and --force are bare flags, and the other three take a
    // value.
    Arguments parsed(
        {{"--demo"}, {"--trips", Arg::Value}, {"--seed", Arg::Value}, {"--user", Arg::Value}, {"--force"}});
    parsed.parse(args);
    CreateRequest request;
    const QStringList& positional = parsed.positional();
    // Exactly one positional argument, the database PATH, is accepted. None or a second one is a
    // usage error.
    if (positional.isEmpty()) throw UsageError(say("informe o arquivo PATH a criar", "PATH is missing"));
    if (positional.size() > 1)
        throw UsageError(
            say("argumento a mais: %1 (um só PATH)", "extra argument: %1 (one PATH only)").arg(positional.at(1)));
    request.path = positional.first();
    request.fixedDemo = parsed.isSet("--demo");
    request.sizedDemo = parsed.isSet("--trips");
    if (request.fixedDemo && request.sizedDemo)
        throw UsageError(say("--demo e --trips se excluem: --demo é a demonstração fixa de 120 romaneios",
                             "--demo and --trips exclude each other: --demo is the fixed demo of 120 trips"));
    // The int cast cannot overflow, since the range stops at kMaxTrips.
    if (request.sizedDemo) request.demo.trips = int(wholeNumber(parsed, "--trips", 1, kMaxTrips));
    if (parsed.isSet("--seed"))
        request.demo.seed = std::uint64_t(wholeNumber(parsed, "--seed", 0, std::numeric_limits<qint64>::max()));
    if (parsed.isSet("--user")) {
        const QString user = parsed.value("--user").trimmed();
        if (user.isEmpty()) throw UsageError(say("--user precisa de um nome", "--user needs a name"));
        // Blank names are refused after trimming, and the rest are upper-cased, so "--user alvor"
        // grants the user ALVOR.
        request.demo.user = user.toUpper();
    }
    request.force = parsed.isSet("--force");
    request.fill = request.fixedDemo || request.sizedDemo;
    return request;
}

// Fills a new database: the trips with their progress, then the indexes.
DemoCounts fill(ErpDatabaseWriter& database, DemoOptions demo) {
    // demo arrives by value, so the callback that captures the local progress by reference lives
    // only in this copy and never outlives it.
    Progress progress(say("romaneios", "trips"), demo.trips);
    demo.progress = [&progress](int written) { progress.advanceTo(written); };
    const DemoCounts counts = generateDemoData(database, demo);
    // Indexes are built only after every row is written. createDatabase asked for deferred indexes
    // exactly when it calls this function.
    progress.note(say("criando os índices...", "creating the indexes..."));
    database.createIndexes();
    // ANALYZE gathers the table statistics the query planner uses, once the data and indexes
    // exist.
    database.execute("ANALYZE");
    return counts;
}

// The journal files of a database that --force replaces would otherwise be
// taken for those of the new one.
void removeJournals(const QString& path) {
    // QFile::remove on a missing file just returns false, so each suffix is tried without checking
    // first.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) QFile::remove(path + suffix);
}

// Builds the database under the staged name and closes it. With --force it removes the old
// journals, then commits the staged file to PATH and prints a summary. Throws DataError when PATH
// exists without --force.
int createDatabase(const CreateRequest& request) {
    QElapsedTimer timer;
    timer.start();
    // This early check only covers an existing non-directory PATH. The staging mode chosen below
    // covers a file that appears later.
    if (QFileInfo::exists(request.path) && !QFileInfo(request.path).isDir() && !request.force)
        throw alvor::data::DataError(say("O arquivo \"%1\" já existe; remova-o ou use --force para recriá-lo.",
                                         "The file \"%1\" exists; remove it or use --force to create it anew.")
                                         .arg(request.path));
    // Without --force, a file that appears under the name while the database
    // is built (another run, say) is kept and this run fails.
    OutputFiles outputs;
    StagedFile& building =
        outputs.stage(request.path, request.force ? StagedFile::Existing::Replace : StagedFile::Existing::Keep);
    DemoCounts counts;
    {
        CreateOptions options;
        // Deferring indexes only pays off when rows follow. An empty database skips fill(), so its
        // indexes are never deferred.
        options.deferIndexes = request.fill;
        auto database = ErpDatabaseWriter::create(building.openableName(), options);
        if (request.fill) counts = fill(*database, request.demo);
        // This is the last statement before the writer leaves scope. The closing brace destroys
        // the writer, so the database is no longer open when journals are removed and the file is
        // committed.
        database->execute("PRAGMA journal_mode=WAL");
    }
    // Stale -wal/-shm/-journal files beside the replaced PATH are removed before the rename, so
    // they cannot sit next to the new database.
    if (request.force) removeJournals(request.path);
    outputs.commit();
    QTextStream out(stdout);
    if (request.fill) {
        // DemoCounts is looked up by qualified table name, and a table missing from it prints 0.
        // Elapsed milliseconds are shown in seconds with one decimal, so 12345 ms prints "12.3 s".
        out << say("%1: %2 romaneios, %3 notas, %4 linhas de acerto (semente %5)",
                   "%1: %2 trips, %3 invoices, %4 settlement rows (seed %5)")
                   .arg(request.path)
                   .arg(counts.count("ALVOR_VEN.ROMANEIO") ? counts.at("ALVOR_VEN.ROMANEIO") : 0)
                   .arg(counts.count("ALVOR_MAT.NOTA_SAIDA") ? counts.at("ALVOR_MAT.NOTA_SAIDA") : 0)
                   .arg(counts.count("ALVOR_VEN.ROMANEIO_ACERTO_PASTA") ? counts.at("ALVOR_VEN.ROMANEIO_ACERTO_PASTA")
                                                                        : 0)
                   .arg(request.demo.seed)
            << say(" em %1 s\n", " in %1 s\n").arg(timer.elapsed() / 1000.0, 0, 'f', 1);
    } else {
        out << request.path << say(": esquema ERP vazio\n", ": empty ERP schema\n");
    }
    return 0;
}

int run(const QStringList& args) {
    // --help or -h anywhere in the arguments prints the help, even after "create". With no
    // arguments at all, the help goes to stderr and the exit status is 2; for a help request it
    // goes to stdout with status 0.
    if (args.contains("--help") || args.contains("-h") || args.isEmpty()) {
        std::fputs(say(kUsagePt, kUsageEn).toUtf8().constData(), args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? 2 : 0;
    }
    if (args.first() != "create")
        return usageFailure(
            "db", say("ação desconhecida \"%1\" (a única é create)", "unknown action \"%1\" (the only one is create)")
                      .arg(args.first()));
    CreateRequest request;
    // Usage errors come back through usageFailure, which reports them under "db".
    try {
        request = parseCreate(args.mid(1));
    } catch (const UsageError& e) {
        return usageFailure("db", e.message());
    }
    // Data and file errors print "alvor db: <message>" and give status 1. Any other exception
    // passes on to the caller.
    try {
        return createDatabase(request);
    } catch (const alvor::data::DataError& e) {
        std::fprintf(stderr, "alvor db: %s\n", e.message().toUtf8().constData());
        return 1;
    } catch (const alvor::files::FileError& e) {
        std::fprintf(stderr, "alvor db: %s\n", e.message().toUtf8().constData());
        return 1;
    }
}

}  // namespace

// Registers the command as its name, a one-line help (the synopsis plus a description chosen by
// say()), and run as its handler.
alvor::host::Command alvor::host::dbCommand() {
    return {"db",
            "db create PATH [--demo | --trips N [--seed S]] [--user NAME] [--force]  " +
                say("cria o banco de dados ERP embutido", "create the embedded ERP database"),
            run};
}
