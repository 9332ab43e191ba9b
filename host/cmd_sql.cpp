// `alvor sql`: runs statements in Oracle's dialect against an embedded ERP
// database and prints each query's rows as CSV, one empty line between two
// results. DML and blocks print nothing and are committed. The first failing
// statement prints its ORA- message on stderr and ends the run.
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <cstdio>
#include <optional>

#include "commands.h"
#include "csv_writer.h"
#include "platform/data/errors.h"
#include "platform/oradb/database_file.h"
#include "platform/oradb/nls_values.h"
#include "platform/oradb/ora_connection.h"
#include "platform/oradb/sql/format_models.h"
#include "progress.h"

namespace {

using namespace alvor::oradb;
using alvor::data::BoundParams;
using alvor::data::BoundValue;
using alvor::data::DateTime;
using alvor::data::FieldType;
using alvor::data::Variant;
using alvor::host::writeCsv;

const char* const kUsage =
    "usage: alvor sql PATH [--param NAME=VALUE[:date|:number|:string]]... [--user NAME]\n"
    "                 [--clock-offset SECONDS] [-f FILE] STATEMENT...\n"
    "\n"
    "Runs each STATEMENT (Oracle's dialect) on the embedded ERP database PATH and\n"
    "prints every query's rows as CSV; results are separated by an empty line.\n"
    "  --param NAME=VALUE   binds :NAME; the type suffix says how VALUE reads:\n"
    "                       date DD/MM/YYYY[ HH24:MI:SS] or YYYY-MM-DD, number with\n"
    "                       '.' as decimal point, string (the default)\n"
    "  --user NAME          the session user (USER, company permissions); default ALVOR\n"
    "  --clock-offset S     seconds added to the clock for SYSDATE\n"
    "                       (default: the environment variable ALVOR_CLOCK_OFFSET)\n"
    "  -f FILE              statements from FILE, separated by lines holding only '/'\n"
    "A failing statement prints its error on stderr; later statements do not run.\n"
    "On a terminal, standard error shows the progress through many statements,\n"
    "and the wait when another program holds the database locked (at most 10 s).\n";

struct SqlRequest {
    ConnectionOptions connection;
    BoundParams params;
    QStringList statements;
};

int usageError(const QString& message) {
    std::fprintf(stderr, "alvor sql: %s\n\n%s", message.toUtf8().constData(), kUsage);
    return 2;
}

// sqlplus lets a statement end with ';'; a block keeps its own.
QString withoutTerminator(QString statement) {
    statement = statement.trimmed();
    const QString firstWord = statement.section(QRegularExpression("\\s+"), 0, 0).toUpper();
    if (firstWord != "BEGIN" && firstWord != "DECLARE" && statement.endsWith(';')) statement.chop(1);
    return statement.trimmed();
}

QStringList statementsOfFile(const QString& text) {
    QStringList statements, lines;
    auto flush = [&] {
        const QString statement = withoutTerminator(lines.join('\n'));
        if (!statement.isEmpty()) statements << statement;
        lines.clear();
    };
    for (const QString& line : text.split('\n')) {
        if (line.trimmed() == "/") flush();
        else lines << (line.endsWith('\r') ? line.chopped(1) : line);
    }
    flush();
    return statements;
}

// "NAME=VALUE[:type]" -> the bound value; an error text when it does not read.
QString parseParam(const QString& assignment, BoundParams& params) {
    const qsizetype equals = assignment.indexOf('=');
    if (equals <= 0) return "--param needs NAME=VALUE, got '" + assignment + "'";
    QString name = assignment.left(equals).trimmed();
    if (name.startsWith(':')) name.remove(0, 1);
    QString value = assignment.mid(equals + 1);
    QString type = "string";
    const qsizetype colon = value.lastIndexOf(':');
    if (colon >= 0 && QStringList{"date", "number", "string"}.contains(value.mid(colon + 1).toLower())) {
        type = value.mid(colon + 1).toLower();
        value = value.left(colon);
    }
    BoundValue bound;
    if (type == "date") {
        bound.declared = FieldType::Date;
        if (value.trimmed().isEmpty()) {
            bound.value = Variant::null();
        } else if (const QDate iso = QDate::fromString(value.trimmed(), Qt::ISODate); iso.isValid()) {
            bound.value = Variant(DateTime::fromDate(iso));
        } else if (const auto serial = parseNlsDate(value, NlsSettings{})) {
            bound.value = Variant(DateTime(alvor::oradb::sql::platformDaysFromSerial(*serial)));
        } else {
            return QString("--param %1: '%2' is no date (DD/MM/YYYY[ HH24:MI:SS] or YYYY-MM-DD)").arg(name, value);
        }
    } else if (type == "number") {
        bound.declared = FieldType::Float;
        bool ok = false;
        const double number = QString(value.trimmed()).replace(',', '.').toDouble(&ok);
        if (value.trimmed().isEmpty()) bound.value = Variant::null();
        else if (!ok) return QString("--param %1: '%2' is no number").arg(name, value);
        else bound.value = Variant(number);
    } else {
        bound.declared = FieldType::String;
        bound.value = Variant(value);
    }
    params[name.toUpper()] = bound;
    return {};
}

QString parseArguments(const QStringList& args, SqlRequest& request) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        auto next = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (arg == "--param") {
            const auto assignment = next();
            if (!assignment) return "--param needs NAME=VALUE";
            if (QString error = parseParam(*assignment, request.params); !error.isEmpty()) return error;
        } else if (arg == "--user") {
            const auto user = next();
            if (!user || user->trimmed().isEmpty()) return "--user needs a name";
            request.connection.user = user->trimmed();
        } else if (arg == "--clock-offset") {
            const auto seconds = next();
            if (!seconds) return "--clock-offset needs a number of seconds";
            try {
                request.connection.clockOffsetSeconds = parseClockOffset(*seconds, "--clock-offset");
            } catch (const alvor::data::DataError& e) {
                return e.message();
            }
        } else if (arg == "-f") {
            const auto path = next();
            if (!path) return "-f needs a FILE";
            QFile file(*path);
            if (!file.open(QIODevice::ReadOnly)) return QString("cannot read %1: %2").arg(*path, file.errorString());
            request.statements << statementsOfFile(QString::fromUtf8(file.readAll()));
        } else if (arg.startsWith("--")) {
            return "unknown option " + arg;
        } else if (request.connection.path.isEmpty()) {
            request.connection.path = arg;
        } else if (const QString statement = withoutTerminator(arg); !statement.isEmpty()) {
            request.statements << statement;
        }
    }
    if (request.connection.path.isEmpty()) return "PATH is missing";
    if (request.statements.isEmpty()) return "no STATEMENT given";
    return {};
}

int runStatements(const SqlRequest& request) {
    QTextStream out(stdout);
    alvor::host::LockWaitProgress lockWait;
    OraConnection connection(request.connection);
    // A bar only for a script: a single statement shows its result instead.
    std::optional<alvor::host::Progress> progress;
    if (request.statements.size() > 1) progress.emplace("instruções", request.statements.size());
    bool printedResult = false;
    qint64 done = 0;
    for (const QString& statement : request.statements) {
        auto cursor = connection.execute(statement, request.params);
        lockWait.done();
        if (progress) progress->advanceTo(++done);
        if (cursor->columns().empty()) continue;
        if (progress) progress->finish();
        if (printedResult) out << '\n';
        writeCsv(*cursor, out);
        out.flush();
        printedResult = true;
    }
    return 0;
}

int run(const QStringList& args) {
    if (args.isEmpty() || args.first() == "--help" || args.first() == "-h") {
        std::fputs(kUsage, args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? 2 : 0;
    }
    SqlRequest request;
    try {
        if (const QString offset = qEnvironmentVariable("ALVOR_CLOCK_OFFSET"); !offset.trimmed().isEmpty())
            request.connection.clockOffsetSeconds = parseClockOffset(offset, "ALVOR_CLOCK_OFFSET");
    } catch (const alvor::data::DataError& e) {
        std::fprintf(stderr, "alvor sql: %s\n", e.message().toUtf8().constData());
        return 2;
    }
    if (const QString error = parseArguments(args, request); !error.isEmpty()) return usageError(error);
    try {
        return runStatements(request);
    } catch (const alvor::data::DataError& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
}

}  // namespace

alvor::host::Command alvor::host::sqlCommand() {
    return {"sql",
            "sql PATH [--param NAME=VALUE[:type]]... [--user NAME] [--clock-offset SECONDS] [-f FILE] STATEMENT...  "
            "run statements, print CSV",
            run};
}
