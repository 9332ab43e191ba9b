// `alvor db create` and `alvor sql` end to end: the built program creates the
// demo database and prints query results as CSV; a failing statement prints
// its ORA- text on stderr, exits non-zero and stops the run.
#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "alvor_program.h"

namespace {

using alvor_program::ProgramRun;

ProgramRun alvor(const QStringList& args) { return alvor_program::runAlvor(args); }

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        db = dir.filePath("demo.db");
    }
    QTemporaryDir dir;
    QString db;
};

}  // namespace

TEST_F(CommandLineTest, DemoDatabaseAnswersAQueryAsCsv) {
    const ProgramRun created = alvor({"db", "create", db, "--demo"});
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
    const ProgramRun query =
        alvor({"sql", db, "SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM ALVOR_FIS.EMPRESA ORDER BY CODIGO_EMPRESA"});
    EXPECT_EQ(query.exitCode, 0) << query.err.toStdString();
    EXPECT_EQ(query.out,
              "CODIGO_EMPRESA,RAZAO_SOCIAL\n"
              "1,Frigorífico Alvorada Ltda\n"
              "2,Alvorada Distribuidora de Alimentos S.A.\n"
              "3,Frangos e Pães Comércio de Alimentos Ltda\n");
    const ProgramRun permitted = alvor(
        {"sql", db, "--user", "vendedor",
         "SELECT CODIGO_EMPRESA FROM ALVOR_FIS.EMPRESA WHERE ALVOR.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA) = 1"});
    EXPECT_EQ(permitted.out, "CODIGO_EMPRESA\n2\n") << permitted.err.toStdString();

    const ProgramRun again = alvor({"db", "create", db, "--demo"});
    EXPECT_NE(again.exitCode, 0);
    EXPECT_TRUE(again.err.contains("já existe")) << again.err.toStdString();
}

TEST_F(CommandLineTest, StatementsRunInOrderAndResultsAreSeparated) {
    ASSERT_EQ(alvor({"db", "create", db}).exitCode, 0);
    const ProgramRun run = alvor({"sql", db, "--param", "D=05/10/2026:date", "--param", "T=2026-10-05:date", "--param",
                                  "N=2.50:number", "--param", "NOME=Casa \"Boi\", Filial",
                                  "INSERT INTO ALVOR_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (1, :NOME);",
                                  "SELECT CODIGO_CLIENTE, RAZAO_SOCIAL FROM ALVOR_FIN.CLIENTE",
                                  "SELECT 0.1 + 0.2 SOMA, :D D, :T + 0.5 T, :N * 2 N, NULL VAZIO FROM DUAL"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out,
              "CODIGO_CLIENTE,RAZAO_SOCIAL\n"
              "1,\"Casa \"\"Boi\"\", Filial\"\n"
              "\n"
              "SOMA,D,T,N,VAZIO\n"
              "0.3,05/10/2026,05/10/2026 12:00:00,5,\n");
    // The insert was committed.
    EXPECT_EQ(alvor({"sql", db, "SELECT COUNT(*) N FROM ALVOR_FIN.CLIENTE"}).out, "N\n1\n");
}

TEST_F(CommandLineTest, FailingStatementStopsTheRun) {
    ASSERT_EQ(alvor({"db", "create", db}).exitCode, 0);
    const ProgramRun run = alvor({"sql", db, "SELECT 1 UM FROM DUAL", "SELECT * FROM ALVOR.NAO_EXISTE",
                                  "INSERT INTO ALVOR_FIN.CLIENTE (CODIGO_CLIENTE) VALUES (1)"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(run.out, "UM\n1\n");
    EXPECT_TRUE(run.err.startsWith("ORA-00942")) << run.err.toStdString();
    EXPECT_EQ(alvor({"sql", db, "SELECT COUNT(*) N FROM ALVOR_FIN.CLIENTE"}).out, "N\n0\n");

    const ProgramRun role = alvor({"sql", db, "SET ROLE ALVOR_USER IDENTIFIED BY ERRADA"});
    EXPECT_NE(role.exitCode, 0);
    EXPECT_EQ(role.err.trimmed(), "ORA-01979: invalid password for role");
    EXPECT_EQ(alvor({"sql", db, "SET ROLE ALVOR_USER IDENTIFIED BY QZ7RW03PLM5KV8DN2TY6BH4XC9GJE"}).exitCode, 0);

    const ProgramRun missing = alvor({"sql", dir.filePath("nada.db"), "SELECT 1 FROM DUAL"});
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_TRUE(missing.err.contains("não existe")) << missing.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("nada.db")));
}

TEST_F(CommandLineTest, StatementsComeFromAFileSeparatedBySlashLines) {
    ASSERT_EQ(alvor({"db", "create", db}).exitCode, 0);
    const QString script = dir.filePath("script.sql");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "INSERT INTO ALVOR_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL)\n VALUES (7, 'Açougue / Central');\n/\n"
        "BEGIN\n  ALVOR.PKG_ALVOR.SET_EMPRESA(3);\nEND;\n/\n"
        "SELECT RAZAO_SOCIAL, ALVOR.PKG_ALVOR.GET_EMPRESA E\n  FROM ALVOR_FIN.CLIENTE\n/\n");
    file.close();
    const ProgramRun run = alvor({"sql", db, "-f", script});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "RAZAO_SOCIAL,E\nAçougue / Central,3\n");
}
