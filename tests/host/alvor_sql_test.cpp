// `alvor sql` as an Oracle user works with it, through the built program: one
// run is one transaction (COMMIT, ROLLBACK, SAVEPOINT, ROLLBACK TO inside it;
// a failure rolls back what was not committed), scripts written for SQL*Plus
// (';' and '/' endings, comments, blank lines, standard input), DESCRIBE.
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include "alvor_program.h"

namespace {

using alvor_program::ProgramRun;
using alvor_program::runAlvor;

// Each test gets its own temporary folder and a database made by the built program, and every
// helper below starts a separate run against that file, so nothing survives between runs except
// what was committed.
class AlvorSqlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        db = dir.filePath("erp.db");
        // Asserted so that no test runs its statements against a database that was never made.
        ASSERT_EQ(runAlvor({"db", "create", db}).exitCode, 0);
    }
    // Each statement is passed as its own argument after the database path, and one call is one
    // run, so all the statements share one transaction.
    ProgramRun sql(const QStringList& statements) { return runAlvor(QStringList{"sql", db} + statements); }
    // Reads the committed rows from a fresh run: a header line, then one code per line; after
    // inserting 1 and 2 it gives "CODIGO_CLIENTE\n1\n2\n".
    QString clients() { return sql({"SELECT CODIGO_CLIENTE FROM ALVOR_FIN.CLIENTE ORDER BY 1"}).out; }
    static QString insert(int code) {
        // insert(7) gives VALUES (7, 'C7'), so every code has a distinct, valid name.
        return QString("INSERT INTO ALVOR_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (%1, 'C%1')").arg(code);
    }
    // The run with `script` as its standard input (-f -).
    ProgramRun sqlFromStandardInput(const QByteArray& script) {
        const QString path = dir.filePath("stdin.sql");
        QFile file(path);
        // If the script cannot be fully written, a default-constructed ProgramRun comes back and
        // the program is not started.
        if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size()) return {};
        // Closing flushes the script to disk before the child process reads it.
        file.close();
        alvor_program::RunOptions options;
        // The trailing "sh" becomes $0, so the program and its arguments arrive as "$@". exec
        // replaces the shell with the program, whose standard input is the file. The path comes
        // from the environment, so it needs no quoting inside the command string.
        options.launcher = {"sh", "-c", "exec \"$@\" < \"$STDIN_FILE\"", "sh"};
        options.setEnv["STDIN_FILE"] = path;
        return runAlvor({"sql", db, "-f", "-"}, options);
    }
    QTemporaryDir dir;
    QString db;
};

struct TransactionCase {
    const char* name;
    QStringList statements;
    int exitCode;
    const char* out;    // standard output of the run
    // Empty means standard error must be empty. Otherwise it is matched as a prefix, because the
    // message may go on after it.
    const char* error;  // start of standard error
    const char* kept;   // the clients after the run
};

}  // namespace

TEST_F(AlvorSqlTest, OneRunIsOneTransaction) {
    const QString count = "SELECT COUNT(*) N FROM ALVOR_FIN.CLIENTE";
    // Trace of "rollback to a savepoint": 1 is inserted before a, then 2 and 3 after it. ROLLBACK
    // TO SAVEPOINT A matches the lower-case a, leaving one row, so the count is 1. Inserting 4 and
    // committing at the end keeps 1 and 4.
    const TransactionCase cases[] = {
        {"a failure undoes the earlier statements",
         {insert(1), insert(2), "SELECT * FROM ALVOR.NAO_EXISTE"},
         1,
         "",
         "ORA-00942",
         "CODIGO_CLIENTE\n"},
        {"a failing statement of a script",
         {insert(1), "UPDATE ALVOR_FIN.CLIENTE SET RAZAO_SOCIAL = RPAD('X', 101)"},
         1,
         "",
         "ORA-12899",
         "CODIGO_CLIENTE\n"},
        {"what was committed stays",
         {insert(1), "COMMIT", insert(2), insert(2)},
         1,
         "",
         "ORA-00001",
         "CODIGO_CLIENTE\n1\n"},
        {"success commits at the end", {insert(1), insert(2), count}, 0, "N\n2\n", "", "CODIGO_CLIENTE\n1\n2\n"},
        {"rollback", {insert(1), "ROLLBACK WORK", count, insert(3)}, 0, "N\n0\n", "", "CODIGO_CLIENTE\n3\n"},
        {"rollback to a savepoint",
         {insert(1), "SAVEPOINT a", insert(2), "SAVEPOINT b", insert(3), "ROLLBACK TO SAVEPOINT A", count, insert(4)},
         0,
         "N\n1\n",
         "",
         "CODIGO_CLIENTE\n1\n4\n"},
        {"a savepoint rolled back past is gone",
         {insert(1), "SAVEPOINT a", insert(2), "SAVEPOINT b", "ROLLBACK TO a", "ROLLBACK TO b"},
         1,
         "",
         "ORA-01086: savepoint 'B' never established in this session or is invalid",
         "CODIGO_CLIENTE\n"},
        {"a commit ends the savepoints",
         {insert(1), "SAVEPOINT a", "COMMIT", "ROLLBACK TO a"},
         1,
         "",
         "ORA-01086: savepoint 'A' never established",
         "CODIGO_CLIENTE\n1\n"},
    };
    // Every case starts from an empty table because of the DELETE at the end of the loop, so the
    // cases do not depend on their order.
    for (const TransactionCase& c : cases) {
        const ProgramRun run = sql(c.statements);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << run.err.toStdString();
        EXPECT_EQ(run.out, c.out) << c.name;
        if (*c.error) EXPECT_TRUE(run.err.startsWith(c.error)) << c.name << ": " << run.err.toStdString();
        else EXPECT_EQ(run.err, "") << c.name;
        EXPECT_EQ(clients(), c.kept) << c.name;
        // ASSERT stops the loop if cleanup fails, rather than letting leftover rows distort the
        // later cases.
        ASSERT_EQ(sql({"DELETE FROM ALVOR_FIN.CLIENTE"}).exitCode, 0);
    }
}

TEST_F(AlvorSqlTest, ScriptsAreReadAsSqlPlusReadsThem) {
    // The ';' and "--" inside the quoted name must stay part of the value. The block comment holds
    // a ';' that must not end a statement. The PL/SQL block runs only at the '/' line. DESC has no
    // terminator, and the lower-case describe ends with ';'.
    const QByteArray script =
        "-- clients of the test\n"
        "\n"
        "INSERT INTO ALVOR_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL)\n"
        "  VALUES (1, 'Bar; Lanches -- 24h');   -- a comment after the statement\n"
        "/* a block comment; with a semicolon\n"
        "   over two lines */\n"
        "\n"
        "BEGIN\n"
        "  INSERT INTO ALVOR_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (2, 'Mercado');\n"
        "  ALVOR.PKG_ALVOR.SET_EMPRESA(3);\n"
        "END;\n"
        "/\n"
        "DESC ALVOR_VEN.TRANSPORTADORA\n"
        "SELECT CODIGO_CLIENTE, RAZAO_SOCIAL, ALVOR.PKG_ALVOR.GET_EMPRESA E\n"
        "  FROM ALVOR_FIN.CLIENTE\n"
        " ORDER BY 1;\n"
        "\n"
        "describe alvor_fin.cliente;\n";
    const ProgramRun run = sqlFromStandardInput(script);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Result sets are separated by a blank line. E is 3 because the block's SET_EMPRESA ran
    // earlier in the same session.
    EXPECT_EQ(run.out,
              "Name,Null?,Type\n"
              "SEQUENCIAL_TRANSPORTADORA,NOT NULL,NUMBER(10)\n"
              "RAZAO_SOCIAL,,VARCHAR2(100)\n"
              "\n"
              "CODIGO_CLIENTE,RAZAO_SOCIAL,E\n"
              "1,Bar; Lanches -- 24h,3\n"
              "2,Mercado,3\n"
              "\n"
              "Name,Null?,Type\n"
              "CODIGO_CLIENTE,NOT NULL,NUMBER(10)\n"
              "RAZAO_SOCIAL,,VARCHAR2(100)\n"
              "CIDADE,,VARCHAR2(60)\n");
    EXPECT_EQ(clients(), "CODIGO_CLIENTE\n1\n2\n");

    // Several statements in one argument; a script whose statement fails
    // leaves nothing behind.
    EXPECT_EQ(
        sql({"DELETE FROM ALVOR_FIN.CLIENTE WHERE CODIGO_CLIENTE = 1; SELECT COUNT(*) N FROM ALVOR_FIN.CLIENTE;"}).out,
        "N\n1\n");
    // After the earlier run deleted client 1, this script deletes everything and then fails. The
    // rollback must leave client 2.
    const ProgramRun failed = sqlFromStandardInput("DELETE FROM ALVOR_FIN.CLIENTE;\nSELECT 1 FROM NADA;\n");
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.err.startsWith("ORA-00942")) << failed.err.toStdString();
    EXPECT_EQ(clients(), "CODIGO_CLIENTE\n2\n");
}

TEST_F(AlvorSqlTest, DescribeOfAnUnknownTableFails) {
    const ProgramRun run = sql({"DESCRIBE ALVOR_VEN.NADA"});
    EXPECT_EQ(run.exitCode, 1);
    // trimmed() drops the line ending after the message.
    EXPECT_EQ(run.err.trimmed(), "ORA-04043: object ALVOR_VEN.NADA does not exist");
    alvor_program::RunOptions english;
    // LANG=en_US.UTF-8 gives the English help. The later run sets no LANG, and its help is
    // expected in Portuguese.
    english.setEnv = {{"LANG", "en_US.UTF-8"}};
    const ProgramRun help = runAlvor({"sql", "--help"}, english);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("The run is one transaction")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("-f FILE              statements from FILE ('-': standard input)"));
    const ProgramRun ajuda = runAlvor({"sql", "--help"});
    EXPECT_TRUE(ajuda.out.contains(QString::fromUtf8("A execução é uma transação"))) << ajuda.out.toStdString();
}

TEST_F(AlvorSqlTest, ASequenceMadeInOneRunServesTheNext) {
    // The statements before it are committed with it, as Oracle commits
    // before a change of the schema: the later failure leaves them.
    const ProgramRun create =
        sql({insert(1), "CREATE SEQUENCE cliente_seq START WITH 10 INCREMENT BY 10", "SELECT * FROM ALVOR.NAO_EXISTE"});
    // The run fails at its last statement, yet client 1 must stay, committed by the CREATE
    // SEQUENCE.
    EXPECT_EQ(create.exitCode, 1);
    EXPECT_TRUE(create.err.startsWith("ORA-00942")) << create.err.toStdString();
    EXPECT_EQ(clients(), "CODIGO_CLIENTE\n1\n");

    const ProgramRun first = sql({"SELECT CLIENTE_SEQ.NEXTVAL N FROM DUAL", "SELECT CLIENTE_SEQ.CURRVAL C FROM DUAL"});
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    // START WITH 10 makes the first NEXTVAL 10, and CURRVAL repeats it within the same run.
    EXPECT_EQ(first.out, "N\n10\n\nC\n10\n");
    // A new run is a new session: no CURRVAL until its first NEXTVAL.
    const ProgramRun second = sql({"SELECT CLIENTE_SEQ.CURRVAL C FROM DUAL"});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(second.err.startsWith("ORA-08002: sequence CLIENTE_SEQ.CURRVAL is not yet defined in this session"))
        << second.err.toStdString();
    ASSERT_EQ(sql({"INSERT INTO ALVOR_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (CLIENTE_SEQ.NEXTVAL, 'S')"})
                  .exitCode,
              0);
    EXPECT_EQ(clients(), "CODIGO_CLIENTE\n1\n20\n");
    EXPECT_EQ(sql({"DROP SEQUENCE CLIENTE_SEQ"}).exitCode, 0);
    // After the drop, a new run no longer finds the sequence.
    EXPECT_TRUE(sql({"SELECT CLIENTE_SEQ.NEXTVAL FROM DUAL"}).err.startsWith("ORA-02289: sequence does not exist"));
}
