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
#include <utility>

#include "arguments.h"
#include "commands.h"
#include "csv_writer.h"
#include "language.h"
#include "platform/data/errors.h"
#include "platform/oradb/database_file.h"
#include "platform/oradb/erp_schema.h"
#include "platform/oradb/nls_values.h"
#include "platform/oradb/ora_connection.h"
#include "platform/oradb/sql/format_models.h"
#include "platform/oradb/sql/ora_error.h"
#include "progress.h"

namespace {

using namespace alvor::oradb;
using alvor::data::BoundParams;
using alvor::data::BoundValue;
using alvor::data::DateTime;
using alvor::data::FieldType;
using alvor::data::Variant;
using alvor::host::Arg;
using alvor::host::Arguments;
using alvor::host::say;
using alvor::host::UsageError;
using alvor::host::writeCsv;

// Printed by run through say, paired with kUsageEn: to stderr with exit code 2 when the command
// gets no arguments, to stdout with exit code 0 for --help or -h. Any option added to
// parseArguments needs a line in both texts.
const char* const kUsagePt =
    "uso: alvor sql PATH [--param NOME=VALOR[:date|:number|:string]]... [--user NOME]\n"
    "               [--clock-offset SEGUNDOS] [-f ARQUIVO|-] [--] INSTRUÇÃO...\n"
    "\n"
    "Roda cada INSTRUÇÃO (no dialeto do Oracle) no banco de dados ERP embutido PATH\n"
    "e imprime as linhas de cada consulta em CSV; uma linha vazia separa os resultados.\n"
    "  --param NOME=VALOR   liga :NOME; o sufixo de tipo diz como VALOR é lido:\n"
    "                       date DD/MM/AAAA[ HH24:MI:SS] ou AAAA-MM-DD, number com\n"
    "                       '.' como ponto decimal, string (o padrão)\n"
    "  --user NOME          o usuário da sessão (USER, permissões por empresa);\n"
    "                       padrão ALVOR\n"
    "  --clock-offset S     segundos somados ao relógio para SYSDATE (padrão: a\n"
    "                       variável de ambiente ALVOR_CLOCK_OFFSET)\n"
    "  -f ARQUIVO           instruções lidas de ARQUIVO ('-': a entrada padrão), escritas\n"
    "                       como para o SQL*Plus: cada uma termina com ';', um bloco\n"
    "                       PL/SQL (BEGIN ou DECLARE ... END;) com uma linha só com '/';\n"
    "                       comentários e linhas vazias podem ficar entre elas\n"
    "  --                   o que vem depois são instruções, mesmo começando por '-'\n"
    "O valor de uma opção vem depois de um espaço ou de '=' (--user=ALVOR).\n"
    "DESCRIBE tabela (ou DESC) lista as colunas da tabela, se aceitam NULL e seus\n"
    "tipos, em CSV.\n"
    "A execução é uma transação: o que ela mudou é confirmado quando todas as\n"
    "instruções deram certo. COMMIT, ROLLBACK, SAVEPOINT nome e ROLLBACK TO nome\n"
    "funcionam dentro dela. Uma instrução que falha mostra seu erro na saída de\n"
    "erros, desfaz o que não foi confirmado e encerra com o código 1; as seguintes\n"
    "não rodam.\n"
    "Num terminal, a saída de erros mostra o andamento de muitas instruções e a\n"
    "espera quando outro programa bloqueia o banco de dados (no máximo 10 s).\n";

// The English twin of kUsagePt; the two texts must describe the same options and rules.
const char* const kUsageEn =
    "usage: alvor sql PATH [--param NAME=VALUE[:date|:number|:string]]... [--user NAME]\n"
    "                 [--clock-offset SECONDS] [-f FILE|-] [--] STATEMENT...\n"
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
    "  --                   what follows are statements, even starting with '-'\n"
    "An option's value follows a space or '=' (--user=ALVOR).\n"
    "DESCRIBE table (or DESC) lists the table's columns, whether they take NULL, and\n"
    "their types, as CSV.\n"
    "The run is one transaction: what it changed is committed when every statement\n"
    "succeeded. COMMIT, ROLLBACK, SAVEPOINT name and ROLLBACK TO name work within it.\n"
    "A failing statement prints its error on stderr, rolls back what was not\n"
    "committed and ends the run with exit code 1; later statements do not run.\n"
    "On a terminal, standard error shows the progress through many statements,\n"
    "and the wait when another program holds the database locked (at most 10 s).\n";

// Everything parseArguments gathers for runStatements: where and as whom to connect, the binds
// that every statement shares, and the statements in the order given on the command line.
struct SqlRequest {
    ConnectionOptions connection;
    // Keys are upper-cased bind names without ':', so one --param serves each statement that uses
    // that name.
    BoundParams params;
    QStringList statements;
};

// The first word of a statement, upper-cased.
QString firstWordOf(const QString& text) {
    // Only letters and '_' count, after leading blanks; on no match captured(1) is empty, so a
    // statement that opens with a comment or a parenthesis yields "". Example: "  desc emp" gives
    // "DESC".
    static const QRegularExpression word("^\\s*([A-Za-z_]+)");
    return word.match(text).captured(1).toUpper();
}

// A PL/SQL unit: its semicolons belong to it, a line holding '/' ends it.
bool isPlSqlUnit(const QString& text) {
    // Anchored at the start and case-insensitive: "create or replace procedure p" matches, "CREATE
    // TABLE t" and "CREATE VIEW v" do not; \b keeps a longer word such as "TYPES" from matching.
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
    // Drops a piece that holds only comments or blanks, so flushing twice or flushing an empty
    // buffer adds nothing. The final ';' is cut only outside PL/SQL: "SELECT 1 FROM DUAL;" becomes
    // "SELECT 1 FROM DUAL", while "BEGIN NULL; END;" keeps its last ';'.
    auto flush = [&] {
        QString statement = buffer.trimmed();
        buffer.clear();
        if (onlyComments(statement)) return;
        if (!isPlSqlUnit(statement) && statement.endsWith(';')) statement.chop(1);
        statements << statement.trimmed();
    };
    // Removing '\r' keeps CRLF scripts from leaving carriage returns inside statement text.
    const QStringList lines = QString(script).remove('\r').split('\n');
    // These three states carry over from one line to the next, so a literal or comment that spans
    // lines hides every ';' and '/' inside it.
    bool inComment = false;  // a /* comment */ open at the end of the buffer
    QChar quote;             // ' or " while a literal or quoted name runs on
    QChar qClose;            // the closing delimiter of a q'[...]' literal
    for (const QString& line : lines) {
        // A '/' line ends the statement only outside literals and comments; a '/' line inside a
        // multi-line literal stays part of that literal.
        if (!inComment && quote.isNull() && qClose.isNull() && line.trimmed() == "/") {
            flush();
            continue;
        }
        // Only at the start of a statement: comments collected so far are dropped, and a DESC line
        // is taken whole without passing through the scan below.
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
        // Checked on the buffer plus this line, so a BEGIN on this very line already counts; from
        // then on no ';' ends the unit, only a '/' line or the end of the script.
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
                // Only the closing delimiter followed by a quote ends a q literal: in q'[it's]'
                // the inner quote is plain text.
                if (ch == qClose && k + 1 < line.size() && line[k + 1] == '\'') {
                    qClose = QChar();
                    ++k;
                }
            } else if (!quote.isNull()) {
                // A doubled quote closes and reopens at once, so 'it''s' stays one literal.
                if (ch == quote) quote = QChar();
            } else if ((ch == 'q' || ch == 'Q') && k + 2 < line.size() && line[k + 1] == '\'' &&
                       (k == 0 || !(line[k - 1].isLetterOrNumber() || line[k - 1] == '_'))) {
                // q'[...]', q'{...}', q'<...>', q'(...)' or q'c...c'
                const QChar open = line[k + 2];
                // Brackets close with their partner; any other character closes itself, as in
                // q'!a;b!'.
                qClose = open == '['   ? QChar(']')
                         : open == '{' ? QChar('}')
                         : open == '<' ? QChar('>')
                         : open == '(' ? QChar(')')
                                       : open;
                // Skips the quote and the opening delimiter, so a self-closing delimiter such as
                // '!' cannot end the literal it just opened.
                k += 2;
            } else if (ch == '\'' || ch == '"') {
                quote = ch;
            } else if (ch == '-' && k + 1 < line.size() && line[k + 1] == '-') {
                // The rest of the line is a "--" comment, so a ';' in it ends nothing; the comment
                // still goes into the buffer at the end of the line.
                break;
            } else if (ch == '/' && k + 1 < line.size() && line[k + 1] == '*') {
                inComment = true;
                ++k;
            } else if (ch == ';' && !plsql) {
                // The statement takes the line up to its ';'; start moves past it so the rest of
                // the line begins the next one: "SELECT 1 FROM DUAL; SELECT 2 FROM DUAL;" gives
                // two statements.
                buffer += line.mid(start, k + 1 - start);
                flush();
                start = k + 1;
            }
        }
        // Whatever follows the last ';' stays in the buffer together with the newline; blanks
        // alone are later dropped by flush.
        buffer += line.mid(start) + '\n';
    }
    // Takes a last statement that has no ';' or '/', which is the usual case for statements given
    // on the command line.
    flush();
    return statements;
}

// "NAME=VALUE[:type]" -> the bound value; an error text when it does not read.
QString parseParam(const QString& assignment, BoundParams& params) {
    const qsizetype equals = assignment.indexOf('=');
    // equals <= 0 refuses both a missing '=' and an empty name such as "=5".
    if (equals <= 0)
        return say("--param espera NOME=VALOR, não \"%1\"", "--param needs NAME=VALUE, got \"%1\"").arg(assignment);
    QString name = assignment.left(equals).trimmed();
    // ":ID=5" binds :ID just as "ID=5" does.
    if (name.startsWith(':')) name.remove(0, 1);
    QString value = assignment.mid(equals + 1);
    QString type = "string";
    // Only a trailing ":date", ":number" or ":string" is read as a type; any other colon stays in
    // the value, so "T=12:30" binds the string "12:30" and "N=1.5:number" binds 1.5.
    const qsizetype colon = value.lastIndexOf(':');
    if (colon >= 0 && QStringList{"date", "number", "string"}.contains(value.mid(colon + 1).toLower())) {
        type = value.mid(colon + 1).toLower();
        value = value.left(colon);
    }
    BoundValue bound;
    if (type == "date") {
        bound.declared = FieldType::Date;
        // An empty date binds NULL while keeping its declared Date type.
        if (value.trimmed().isEmpty()) {
            bound.value = Variant::null();
        } else if (const QDate iso = QDate::fromString(value.trimmed(), Qt::ISODate); iso.isValid()) {
            bound.value = Variant(DateTime::fromDate(iso));
        } else if (const auto serial = parseNlsDate(value, NlsSettings{})) {
            bound.value = Variant(DateTime(alvor::oradb::sql::platformDaysFromSerial(*serial)));
        } else {
            return say("--param %1: \"%2\" não é uma data (DD/MM/AAAA[ HH24:MI:SS] ou AAAA-MM-DD)",
                       "--param %1: \"%2\" is no date (DD/MM/YYYY[ HH24:MI:SS] or YYYY-MM-DD)")
                .arg(name, value);
        }
    } else if (type == "number") {
        bound.declared = FieldType::Float;
        bool ok = false;
        // A decimal comma is read too: "1,5" becomes 1.5. A value that is empty after trimming
        // binds NULL rather than failing.
        const double number = QString(value.trimmed()).replace(',', '.').toDouble(&ok);
        if (value.trimmed().isEmpty()) bound.value = Variant::null();
        else if (!ok)
            return say("--param %1: \"%2\" não é um número", "--param %1: \"%2\" is no number").arg(name, value);
        else bound.value = Variant(number);
    } else {
        // Strings are bound as given, untrimmed; an empty value binds an empty string, not NULL.
        bound.declared = FieldType::String;
        bound.value = Variant(value);
    }
    // A repeated name keeps the last assignment; "id" and "ID" are one bind.
    params[name.toUpper()] = bound;
    return {};
}

// Reads the command line into `request`. Throws UsageError.
void parseArguments(const QStringList& args, SqlRequest& request) {
    Arguments parsed(
        {{"--param", Arg::Value}, {"--user", Arg::Value}, {"--clock-offset", Arg::Value}, {"-f", Arg::Value}});
    parsed.parse(args);
    // The first --param that does not read stops parsing with its message as a UsageError.
    for (const QString& assignment : parsed.values("--param"))
        if (QString error = parseParam(assignment, request.params); !error.isEmpty()) throw UsageError(error);
    if (parsed.isSet("--user")) {
        const QString user = parsed.value("--user").trimmed();
        if (user.isEmpty()) throw UsageError(say("--user precisa de um nome", "--user needs a name"));
        request.connection.user = user;
    }
    // Set after run has already read ALVOR_CLOCK_OFFSET, so this option overrides the environment
    // variable.
    if (parsed.isSet("--clock-offset")) {
        try {
            request.connection.clockOffsetSeconds = parseClockOffset(parsed.value("--clock-offset"), "--clock-offset");
        } catch (const alvor::data::DataError& e) {
            // A bad offset becomes a usage error, so it gets the usage failure output and exit
            // code rather than an ORA- message.
            throw UsageError(e.message());
        }
    }
    if (parsed.positional().isEmpty())
        throw UsageError(say("informe o arquivo do banco de dados PATH", "PATH is missing"));
    // The first positional argument is PATH, whatever comes after it.
    request.connection.path = parsed.positional().first();
    // Statements and script files run in the order given.
    bool pathSeen = false;
    // sequence() keeps options and positionals in command-line order, with an empty option name
    // for positionals, so scripts and statements run in the order written. The first positional is
    // PATH and is skipped once.
    for (const auto& [option, value] : parsed.sequence()) {
        if (option == "-f") {
            QFile file;
            if (value == "-") {
                // "-" wraps stdin in the QFile, so standard input is read to its end like a file.
                if (!file.open(stdin, QIODevice::ReadOnly))
                    throw UsageError(say("não foi possível ler a entrada padrão", "cannot read standard input"));
            } else {
                file.setFileName(value);
                if (!file.open(QIODevice::ReadOnly))
                    throw UsageError(
                        say("não foi possível ler %1: %2", "cannot read %1: %2").arg(value, file.errorString()));
            }
            request.statements << splitScript(QString::fromUtf8(file.readAll()));
        } else if (option.isEmpty() && !std::exchange(pathSeen, true)) {
            continue;  // PATH
        } else if (option.isEmpty()) {
            // A command-line statement is split too, so one argument holding "SELECT 1 FROM DUAL;
            // SELECT 2 FROM DUAL" runs two queries.
            request.statements << splitScript(value);
        }
    }
    // Input holding only comments gives no statements and is refused here.
    if (request.statements.isEmpty()) throw UsageError(say("nenhuma INSTRUÇÃO informada", "no STATEMENT given"));
}

// DESCRIBE [schema.]table: the columns as SQL*Plus lists them, as CSV.
bool describe(const QString& command, QTextStream& out) {
    // Exactly one word after DESC or DESCRIBE; on any other form describe returns false and
    // runStatements hands the text to the connection.
    static const QRegularExpression form("^\\s*DESC(RIBE)?\\s+(\\S+)\\s*$", QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(command);
    if (!match.hasMatch()) return false;
    const QString written = match.captured(2);
    // Quotes are dropped and everything is upper-cased, so "alvor_fis"."empresa" looks up
    // ALVOR_FIS.EMPRESA; a name with three or more parts finds no table.
    const QStringList parts = written.toUpper().remove('"').split('.');
    const CatalogTable* table = parts.size() == 1   ? erpCatalog().findTable(QString(), parts[0])
                                : parts.size() == 2 ? erpCatalog().findTable(parts[0], parts[1])
                                                    : nullptr;
    // The name as written goes into the ORA- error, which ends the run like any failing statement.
    if (!table) raise(Ora::ObjectDoesNotExist, {}, written);
    out << "Name,Null?,Type\n";
    for (const CatalogColumn& column : table->columns)
        out << column.name << ',' << (column.notNull ? "NOT NULL" : "") << ',' << declaredType(column) << '\n';
    return true;
}

int runStatements(const SqlRequest& request) {
    // Rows are written here, while progress and errors go to stderr.
    QTextStream out(stdout);
    alvor::host::LockWaitProgress lockWait;
    OraConnection connection(request.connection);
    // With autocommit off, every statement of the run belongs to one transaction until the commit
    // below, apart from COMMIT statements in the script.
    connection.setAutoCommit(false);
    // A bar only for a script: a single statement shows its result instead.
    std::optional<alvor::host::Progress> progress;
    // progress stays empty for a single statement, and each use below checks it.
    if (request.statements.size() > 1) progress.emplace(say("instruções", "statements"), request.statements.size());
    // Puts the empty line before each result except the first, so results are separated, never
    // preceded.
    bool printedResult = false;
    qint64 done = 0;
    try {
        for (const QString& statement : request.statements) {
            const QString word = firstWordOf(statement);
            QString listing;
            // DESCRIBE writes into a string first, so a describe that raises leaves no
            // half-printed table on stdout.
            QTextStream listed(&listing);
            if ((word == "DESC" || word == "DESCRIBE") && describe(statement, listed)) {
                listed.flush();
                if (progress) progress->advanceTo(++done);
                // finish is called before each printed result, DESCRIBE or query alike.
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
            // Statements without result columns (DML, DDL, PL/SQL) print nothing and add no empty
            // line.
            if (cursor->columns().empty()) continue;
            if (progress) progress->finish();
            if (printedResult) out << '\n';
            writeCsv(*cursor, out);
            out.flush();
            printedResult = true;
        }
        // Reached only when every statement ran; any exception skips it and reaches the rollback
        // below.
        connection.commit();
    } catch (...) {
        // Rows already written reach stdout before run prints the error on stderr.
        out.flush();
        try {
            // A failing rollback is swallowed so the original error is the one rethrown.
            connection.rollback();
        } catch (const alvor::data::DataError&) {
            // closing the connection undoes the transaction all the same
        }
        throw;
    }
    return 0;
}

int run(const QStringList& args) {
    if (args.isEmpty() || args.contains("--help") || args.contains("-h")) {
        // Help goes to stdout with exit code 0 when asked for, to stderr with exit code 2 when
        // arguments are missing.
        std::fputs(say(kUsagePt, kUsageEn).toUtf8().constData(), args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? 2 : 0;
    }
    SqlRequest request;
    try {
        // The environment variable is read before the arguments so --clock-offset can override it;
        // an invalid value ends the run with exit code 2 before anything opens.
        if (const QString offset = qEnvironmentVariable("ALVOR_CLOCK_OFFSET"); !offset.trimmed().isEmpty())
            request.connection.clockOffsetSeconds = parseClockOffset(offset, "ALVOR_CLOCK_OFFSET");
    } catch (const alvor::data::DataError& e) {
        std::fprintf(stderr, "alvor sql: %s\n", e.message().toUtf8().constData());
        return 2;
    }
    try {
        parseArguments(args, request);
    } catch (const UsageError& e) {
        return alvor::host::usageFailure("sql", e.message());
    }
    try {
        // Only DataError is caught here and turned into exit code 1; other exception types leave
        // run.
        return runStatements(request);
    } catch (const alvor::data::DataError& e) {
        // stdout is flushed before the message so CSV rows printed earlier come before the error
        // on a shared terminal.
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
}

}  // namespace

// Registers the command under "sql" with its one-line synopsis and run as the entry point.
alvor::host::Command alvor::host::sqlCommand() {
    return {"sql",
            "sql PATH [--param NAME=VALUE[:type]]... [--user NAME] [--clock-offset SECONDS] [-f FILE|-] STATEMENT...  " +
                say("roda instruções numa transação, imprime CSV", "run statements as one transaction, print CSV"),
            run};
}
