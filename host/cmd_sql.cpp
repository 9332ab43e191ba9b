// `alvor sql`: runs statements in Oracle's dialect against an embedded ERP
// database and prints each query's rows as CSV, one empty line between two
// results. The whole run is one transaction, committed when every statement
// succeeded; COMMIT, ROLLBACK, SAVEPOINT and ROLLBACK TO work inside it. The
// first failing statement prints its ORA- message on stderr, rolls back what
// was not committed and ends the run.
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <cstdio>
#include <optional>

#include "commands.h"
#include "csv_writer.h"
#include "platform/data/errors.h"
#include "platform/oradb/database_file.h"
#include "platform/oradb/erp_schema.h"
#include "platform/oradb/nls_values.h"
#include "platform/oradb/ora_connection.h"
#include "platform/oradb/sql/ora_error.h"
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
    "                 [--clock-offset SECONDS] [-f FILE|-] STATEMENT...\n"
    "\n"
    "Runs each STATEMENT (Oracle's dialect) on the embedded ERP database PATH and\n"
    "prints every query's rows as CSV; results are separated by an empty line.\n"
    "  --param NAME=VALUE   binds :NAME; the type suffix says how VALUE reads:\n"
    "                       date DD/MM/YYYY[ HH24:MI:SS] or YYYY-MM-DD, number with\n"
    "                       '.' as decimal point, string (the default)\n"
    "  --user NAME          the session user (USER, company permissions); default ALVOR\n"
    "  --clock-offset S     seconds added to the clock for SYSDATE\n"
    "                       (default: the environment variable ALVOR_CLOCK_OFFSET)\n"
    "  -f FILE              statements from FILE ('-': standard input), written as for\n"
    "                       SQL*Plus: each ends with ';', a PL/SQL block (BEGIN or\n"
    "                       DECLARE ... END;) with a line holding only '/'; comments\n"
    "                       and blank lines may stand between them\n"
    "DESCRIBE table (or DESC) lists the table's columns, whether they take NULL, and\n"
    "their types, as CSV.\n"
    "The run is one transaction: what it changed is committed when every statement\n"
    "succeeded. COMMIT, ROLLBACK, SAVEPOINT name and ROLLBACK TO name work within it.\n"
    "A failing statement prints its error on stderr, rolls back what was not\n"
    "committed and ends the run with exit code 1; later statements do not run.\n"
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

// The first word of a statement, upper-cased.
QString firstWordOf(const QString& text) {
    static const QRegularExpression word("^\\s*([A-Za-z_]+)");
    return word.match(text).captured(1).toUpper();
}

// A PL/SQL unit: its semicolons belong to it, a line holding '/' ends it.
bool isPlSqlUnit(const QString& text) {
    static const QRegularExpression unit(
        "^\\s*(BEGIN|DECLARE|CREATE\\s+(OR\\s+REPLACE\\s+)?(PROCEDURE|FUNCTION|PACKAGE|TRIGGER|TYPE)\\b)",
        QRegularExpression::CaseInsensitiveOption);
    return unit.match(text).hasMatch();
}

// Whether `text` holds nothing but blanks and comments.
bool onlyComments(const QString& text) {
    static const QRegularExpression comments("^(\\s+|--[^\\n]*(\\n|$)|/\\*.*?\\*/)*$",
                                             QRegularExpression::DotMatchesEverythingOption);
    return comments.match(text).hasMatch();
}

// Splits a script as SQL*Plus reads it: a statement ends with ';' outside
// literals, quoted names and comments, or with a line holding only '/'; a
// PL/SQL unit only with that line (or the end of the script). DESCRIBE (DESC)
// is a command of one line. Statements come without their final ';' (a
// block keeps the one after END).
QStringList splitScript(const QString& script) {
    QStringList statements;
    QString buffer;
    auto flush = [&] {
        QString statement = buffer.trimmed();
        buffer.clear();
        if (onlyComments(statement)) return;
        if (!isPlSqlUnit(statement) && statement.endsWith(';')) statement.chop(1);
        statements << statement.trimmed();
    };
    const QStringList lines = QString(script).remove('\r').split('\n');
    bool inComment = false;  // a /* comment */ open at the end of the buffer
    QChar quote;             // ' or " while a literal or quoted name runs on
    QChar qClose;            // the closing delimiter of a q'[...]' literal
    for (const QString& line : lines) {
        if (!inComment && quote.isNull() && qClose.isNull() && line.trimmed() == "/") {
            flush();
            continue;
        }
        if (!inComment && quote.isNull() && qClose.isNull() && onlyComments(buffer)) {
            buffer.clear();  // comments before a statement are not part of it
            const QString word = firstWordOf(line);
            if (word == "DESC" || word == "DESCRIBE") {
                QString command = line.trimmed();
                if (command.endsWith(';')) command.chop(1);
                statements << command.trimmed();
                continue;
            }
        }
        const bool plsql = isPlSqlUnit(buffer + line);
        qsizetype start = 0;
        for (qsizetype k = 0; k < line.size(); ++k) {
            const QChar ch = line[k];
            if (inComment) {
                if (ch == '*' && k + 1 < line.size() && line[k + 1] == '/') {
                    inComment = false;
                    ++k;
                }
            } else if (!qClose.isNull()) {
                if (ch == qClose && k + 1 < line.size() && line[k + 1] == '\'') {
                    qClose = QChar();
                    ++k;
                }
            } else if (!quote.isNull()) {
                if (ch == quote) quote = QChar();
            } else if ((ch == 'q' || ch == 'Q') && k + 2 < line.size() && line[k + 1] == '\'' &&
                       (k == 0 || !(line[k - 1].isLetterOrNumber() || line[k - 1] == '_'))) {
                // q'[...]', q'{...}', q'<...>', q'(...)' or q'c...c'
                const QChar open = line[k + 2];
                qClose = open == '['   ? QChar(']')
                         : open == '{' ? QChar('}')
                         : open == '<' ? QChar('>')
                         : open == '(' ? QChar(')')
                                       : open;
                k += 2;
            } else if (ch == '\'' || ch == '"') {
                quote = ch;
            } else if (ch == '-' && k + 1 < line.size() && line[k + 1] == '-') {
                break;
            } else if (ch == '/' && k + 1 < line.size() && line[k + 1] == '*') {
                inComment = true;
                ++k;
            } else if (ch == ';' && !plsql) {
                buffer += line.mid(start, k + 1 - start);
                flush();
                start = k + 1;
            }
        }
        buffer += line.mid(start) + '\n';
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
            bound.value = Variant(DateTime(*serial));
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
            if (!path) return "-f needs a FILE (or - for standard input)";
            QFile file;
            if (*path == "-") {
                if (!file.open(stdin, QIODevice::ReadOnly)) return "cannot read standard input";
            } else {
                file.setFileName(*path);
                if (!file.open(QIODevice::ReadOnly))
                    return QString("cannot read %1: %2").arg(*path, file.errorString());
            }
            request.statements << splitScript(QString::fromUtf8(file.readAll()));
        } else if (arg.startsWith("--")) {
            return "unknown option " + arg;
        } else if (request.connection.path.isEmpty()) {
            request.connection.path = arg;
        } else {
            request.statements << splitScript(arg);
        }
    }
    if (request.connection.path.isEmpty()) return "PATH is missing";
    if (request.statements.isEmpty()) return "no STATEMENT given";
    return {};
}

// DESCRIBE [schema.]table: the columns as SQL*Plus lists them, as CSV.
bool describe(const QString& command, QTextStream& out) {
    static const QRegularExpression form("^\\s*DESC(RIBE)?\\s+(\\S+)\\s*$", QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(command);
    if (!match.hasMatch()) return false;
    const QString written = match.captured(2);
    const QStringList parts = written.toUpper().remove('"').split('.');
    const CatalogTable* table = parts.size() == 1   ? erpCatalog().findTable(QString(), parts[0])
                                : parts.size() == 2 ? erpCatalog().findTable(parts[0], parts[1])
                                                    : nullptr;
    if (!table) raise(Ora::ObjectDoesNotExist, {}, written);
    out << "Name,Null?,Type\n";
    for (const CatalogColumn& column : table->columns)
        out << column.name << ',' << (column.notNull ? "NOT NULL" : "") << ',' << declaredType(column) << '\n';
    return true;
}

int runStatements(const SqlRequest& request) {
    QTextStream out(stdout);
    alvor::host::LockWaitProgress lockWait;
    OraConnection connection(request.connection);
    connection.setAutoCommit(false);
    // A bar only for a script: a single statement shows its result instead.
    std::optional<alvor::host::Progress> progress;
    if (request.statements.size() > 1) progress.emplace("instruções", request.statements.size());
    bool printedResult = false;
    qint64 done = 0;
    try {
        for (const QString& statement : request.statements) {
            const QString word = firstWordOf(statement);
            QString listing;
            QTextStream listed(&listing);
            if ((word == "DESC" || word == "DESCRIBE") && describe(statement, listed)) {
                listed.flush();
                if (progress) progress->advanceTo(++done);
                if (progress) progress->finish();
                if (printedResult) out << '\n';
                out << listing;
                out.flush();
                printedResult = true;
                continue;
            }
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
        connection.commit();
    } catch (...) {
        out.flush();
        try {
            connection.rollback();
        } catch (const alvor::data::DataError&) {
            // closing the connection undoes the transaction all the same
        }
        throw;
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
            "sql PATH [--param NAME=VALUE[:type]]... [--user NAME] [--clock-offset SECONDS] [-f FILE|-] STATEMENT...  "
            "run statements as one transaction, print CSV",
            run};
}
