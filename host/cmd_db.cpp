// `alvor db create`: creates an embedded ERP database file, empty or filled
// with the demo distributor (or generated data of a given size).
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <limits>
#include <optional>

#include "commands.h"
#include "output_files.h"
#include "platform/data/errors.h"
#include "platform/oradb/demo_data.h"
#include "platform/oradb/erp_database.h"
#include "progress.h"

namespace {

using namespace alvor::oradb;
using alvor::host::OutputFiles;
using alvor::host::Progress;
using alvor::host::StagedFile;

// About 22 invoices and 14 KB per trip: a million trips make some 14 GB
// and hours of work, beyond any test or demonstration.
constexpr qint64 kMaxTrips = 1'000'000;

const char* const kUsage =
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
    "\n"
    "On a terminal, standard error shows the progress of the trips written.\n"
    "The role ALVOR_USER gets the password of the setting ALVOR_ROLE_PASSWORD\n"
    "(environment), or the ERP's default when it is not set.\n"
    "Demo trips lie between 01/09/2026 and 30/11/2026.\n";

struct CreateRequest {
    QString path;
    bool fill = false;
    bool fixedDemo = false;  // --demo
    bool sizedDemo = false;  // --trips
    DemoOptions demo;
    bool force = false;
};

int usageError(const QString& message) {
    std::fprintf(stderr, "alvor db: %s\n\n%s", message.toUtf8().constData(), kUsage);
    return 2;
}

// Reads the arguments after "create"; returns an error text or nothing.
QString parseCreate(const QStringList& args, CreateRequest& request) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        auto value = [&](const char* option) -> std::optional<QString> {
            if (i + 1 >= args.size()) return std::nullopt;
            Q_UNUSED(option);
            return args[++i];
        };
        auto whole = [&](const char* option, qint64& target, qint64 minimum, qint64 maximum) -> QString {
            const auto text = value(option);
            bool ok = false;
            const qint64 number = text ? text->toLongLong(&ok) : 0;
            if (!ok || number < minimum || number > maximum)
                return QString("%1 needs a whole number from %2 to %3, got '%4'")
                    .arg(option)
                    .arg(minimum)
                    .arg(maximum)
                    .arg(text.value_or(QString()));
            target = number;
            return {};
        };
        if (arg == "--demo") {
            request.fill = request.fixedDemo = true;
        } else if (arg == "--trips") {
            qint64 trips = 0;
            if (QString error = whole("--trips", trips, 1, kMaxTrips); !error.isEmpty()) return error;
            request.demo.trips = int(trips);
            request.fill = request.sizedDemo = true;
        } else if (arg == "--seed") {
            qint64 seed = 0;
            if (QString error = whole("--seed", seed, 0, std::numeric_limits<qint64>::max()); !error.isEmpty())
                return error;
            request.demo.seed = std::uint64_t(seed);
        } else if (arg == "--user") {
            const auto user = value("--user");
            if (!user || user->trimmed().isEmpty()) return "--user needs a name";
            request.demo.user = user->trimmed().toUpper();
        } else if (arg == "--force") {
            request.force = true;
        } else if (arg.startsWith('-')) {
            return "unknown option " + arg;
        } else if (request.path.isEmpty()) {
            request.path = arg;
        } else {
            return "more than one PATH given";
        }
    }
    if (request.fixedDemo && request.sizedDemo)
        return "--demo and --trips exclude each other: --demo is the fixed demo of 120 trips";
    return request.path.isEmpty() ? QString("PATH is missing") : QString();
}

// Fills a new database: the trips with their progress, then the indexes.
DemoCounts fill(ErpDatabaseWriter& database, DemoOptions demo) {
    Progress progress("romaneios", demo.trips);
    demo.progress = [&progress](int written) { progress.advanceTo(written); };
    const DemoCounts counts = generateDemoData(database, demo);
    progress.note("criando os índices...");
    database.createIndexes();
    database.execute("ANALYZE");
    return counts;
}

// The journal files of a database that --force replaces would otherwise be
// taken for those of the new one.
void removeJournals(const QString& path) {
    for (const char* suffix : {"-wal", "-shm", "-journal"}) QFile::remove(path + suffix);
}

int createDatabase(const CreateRequest& request) {
    QElapsedTimer timer;
    timer.start();
    if (QFileInfo::exists(request.path) && !QFileInfo(request.path).isDir() && !request.force)
        throw alvor::data::DataError(
            QString("O arquivo \"%1\" já existe; remova-o ou use --force para recriá-lo.").arg(request.path));
    // Without --force, a file that appears under the name while the database
    // is built (another run, say) is kept and this run fails.
    OutputFiles outputs;
    StagedFile& building =
        outputs.stage(request.path, request.force ? StagedFile::Existing::Replace : StagedFile::Existing::Keep);
    DemoCounts counts;
    {
        CreateOptions options;
        options.deferIndexes = request.fill;
        auto database = ErpDatabaseWriter::create(building.openableName(), options);
        if (request.fill) counts = fill(*database, request.demo);
        database->execute("PRAGMA journal_mode=WAL");
    }
    if (request.force) removeJournals(request.path);
    outputs.commit();
    QTextStream out(stdout);
    if (request.fill) {
        out << QString("%1: %2 trips, %3 invoices, %4 settlement rows (seed %5)")
                   .arg(request.path)
                   .arg(counts.count("ALVOR_VEN.ROMANEIO") ? counts.at("ALVOR_VEN.ROMANEIO") : 0)
                   .arg(counts.count("ALVOR_MAT.NOTA_SAIDA") ? counts.at("ALVOR_MAT.NOTA_SAIDA") : 0)
                   .arg(counts.count("ALVOR_VEN.ROMANEIO_ACERTO_PASTA") ? counts.at("ALVOR_VEN.ROMANEIO_ACERTO_PASTA")
                                                                        : 0)
                   .arg(request.demo.seed)
            << QString(" in %1 s\n").arg(timer.elapsed() / 1000.0, 0, 'f', 1);
    } else {
        out << request.path << ": empty ERP schema\n";
    }
    return 0;
}

int run(const QStringList& args) {
    if (args.isEmpty() || args.first() == "--help" || args.first() == "-h") {
        std::fputs(kUsage, args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? 2 : 0;
    }
    if (args.first() != "create") return usageError("unknown action '" + args.first() + "'");
    CreateRequest request;
    if (const QString error = parseCreate(args.mid(1), request); !error.isEmpty()) return usageError(error);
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

alvor::host::Command alvor::host::dbCommand() {
    return {"db",
            "db create PATH [--demo | --trips N [--seed S]] [--user NAME] [--force]  create the embedded ERP database",
            run};
}
