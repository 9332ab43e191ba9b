// `alvor` at its edges, through the built program: window commands without a
// display, progress on a terminal only, size limits and interrupted runs of
// `db create`, outputs that take their names only when complete, messages
// that say what is wrong, and help after any command.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include "alvor_demo_fixture.h"

namespace {

using alvor_program::ProgramRun;
using alvor_program::runAlvor;
using alvor_program::RunOptions;

const QStringList kDemoMonth{"--from", "01/09/2026", "--to", "30/09/2026"};

class AlvorProgram : public alvor_program::AlvorDemoTest {
protected:
    // The files staged in private folders beside their targets, as paths.
    QStringList partFiles() const {
        QStringList files;
        for (const QString& folder : stagingFolders())
            for (const QString& file : QDir(path(folder)).entryList(QDir::Files | QDir::Hidden))
                files << path(folder + "/" + file);
        return files;
    }
};

// ---- windows need a display --------------------------------------------------

TEST_F(AlvorProgram, WindowCommandsRefuseAtOnceWithoutADisplay) {
    struct Environment {
        const char* what;
        RunOptions options;
    };
    const std::vector<Environment> environments = {
        {"offscreen platform", {}},
        {"minimal platform", {{{"QT_QPA_PLATFORM", "minimal"}}, {}}},
        {"no display at all", {{}, {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}}},
    };
    const std::vector<QStringList> commands = {
        QStringList{"statement", demoPath(), "--layout", "analitico"} + kDemoMonth + QStringList{"--preview"},
        {"host", demoPath()},
        {"host", demoPath(), "--open", "modal"},
    };
    for (const Environment& environment : environments) {
        for (const QStringList& command : commands) {
            const ProgramRun run = runAlvor(command, environment.options);
            ASSERT_TRUE(run.finished) << environment.what << ": " << command.join(' ').toStdString();
            EXPECT_EQ(run.exitCode, 1) << environment.what << ": " << command.join(' ').toStdString();
            EXPECT_TRUE(run.err.contains("precisa de uma tela")) << environment.what << ": " << run.err.toStdString();
            EXPECT_TRUE(run.out.isEmpty());
        }
    }
}

TEST_F(AlvorProgram, HostWithADisplayGetsPastTheCheckAndRefusesAnUnknownCompany) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
    const alvor_program::OwnXServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    const RunOptions onXvfb{{{"DISPLAY", server.display()}}, {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY"}};
    const ProgramRun run = runAlvor({"host", demoPath(), "--company", "9"}, onXvfb);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.trimmed(), "alvor host: a empresa 9 não está cadastrada.");
}

TEST_F(AlvorProgram, CommandsWithoutWindowsRunWithAnUnreachableDisplayAndNoQtNoise) {
    RunOptions unreachable{{{"DISPLAY", ":97"}}, {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY"}};
    const ProgramRun query = runAlvor({"sql", demoPath(), "SELECT 1 X FROM DUAL"}, unreachable);
    EXPECT_EQ(query.exitCode, 0);
    EXPECT_EQ(query.out, "X\n1\n");
    EXPECT_EQ(query.err, "") << "Qt's own diagnostics reached the user";
    const ProgramRun pdf = runAlvor(QStringList{"statement", demoPath(), "--layout", "sintetico"} + kDemoMonth +
                                        QStringList{"--pdf", path("s.pdf")},
                                    unreachable);
    EXPECT_EQ(pdf.exitCode, 0) << pdf.err.toStdString();
    EXPECT_EQ(pdf.err, "");
    EXPECT_TRUE(contentOf(path("s.pdf")).startsWith("%PDF-"));
}

// ---- progress ----------------------------------------------------------------

TEST_F(AlvorProgram, LongWorkShowsProgressOnATerminalAndNothingElsewhere) {
    QByteArray script;
    for (int i = 0; i < 40; ++i)
        script += QString("INSERT INTO ALVOR_FIN.CLIENTE (CODIGO_CLIENTE) VALUES (%1)\n/\n").arg(900000 + i).toUtf8();
    script += "SELECT COUNT(*) N FROM ALVOR_FIN.CLIENTE WHERE CODIGO_CLIENTE >= 900000\n/\n";
    write(path("script.sql"), script);
    const QString database = path("script.db");
    struct Case {
        const char* what;
        QStringList args;
        QString shows;
    };
    const std::vector<Case> cases = {
        {"db create",
         {"db", "create", path("novo.db"), "--trips", "30"},
         "romaneios [########################] 100% 30/30"},
        {"sql -f", {"sql", database, "-f", path("script.sql")}, "instruções ["},
        {"statement csv",
         QStringList{"statement", demoPath(), "--layout", "analitico"} + kDemoMonth +
             QStringList{"--csv", path("a.csv")},
         "linhas gravadas ["},
        {"statement pdf",
         QStringList{"statement", demoPath(), "--layout", "analitico"} + kDemoMonth +
             QStringList{"--pdf", path("a.pdf")},
         "linhas impressas ["},
    };
    for (const Case& c : cases) {
        for (const bool terminal : {true, false}) {
            QFile::remove(path("novo.db"));
            QFile::remove(database);
            QFile::copy(demoPath(), database);
            const ProgramRun run = runAlvor(c.args, {{}, {}, terminal});
            EXPECT_EQ(run.exitCode, 0) << c.what << ": " << run.err.toStdString();
            if (terminal) EXPECT_TRUE(run.err.contains(c.shows)) << c.what << ": " << run.err.toStdString();
            else EXPECT_EQ(run.err, "") << c.what;
        }
    }
}

TEST_F(AlvorProgram, WaitForALockedDatabaseShowsOnTheTerminalThenFails) {
    const QString database = copyOfDemo("locked.db");
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(database).constData(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const ProgramRun run =
        runAlvor({"sql", database, "INSERT INTO ALVOR_FIN.CLIENTE (CODIGO_CLIENTE) VALUES (999999)"}, {{}, {}, true});
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains("bloqueado por outro programa: aguardando")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("ORA-00054")) << run.err.toStdString();
}

// ---- db create: sizes, combinations, interrupted runs -------------------------

TEST_F(AlvorProgram, DbCreateRefusesSizesBeyondItsMaximumAndTripsWithDemo) {
    struct Case {
        QStringList options;
        const char* says;
    };
    const std::vector<Case> cases = {
        {{"--trips", "0"}, "--trips needs a whole number from 1 to 1000000"},
        {{"--trips", "1000001"}, "--trips needs a whole number from 1 to 1000000"},
        {{"--trips", "2147483648"}, "got '2147483648'"},
        {{"--trips", "-3"}, "--trips needs a whole number"},
        {{"--demo", "--trips", "5"}, "--demo and --trips exclude each other"},
        {{"--trips", "5", "--demo"}, "--demo and --trips exclude each other"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = runAlvor(QStringList{"db", "create", path("x.db")} + c.options);
        EXPECT_EQ(run.exitCode, 2) << c.options.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(path("x.db"))) << c.options.join(' ').toStdString();
    }
}

TEST_F(AlvorProgram, InterruptedDbCreateLeavesNoHalfFilledDatabase) {
    // The file size limit kills the program in the middle of the trips.
    RunOptions killedHalfway{{}, {}, false, 600 * 1024};
    const ProgramRun fresh = runAlvor({"db", "create", path("novo.db"), "--trips", "400"}, killedHalfway);
    EXPECT_TRUE(fresh.crashed);
    EXPECT_FALSE(QFile::exists(path("novo.db")));
    EXPECT_FALSE(partFiles().isEmpty()) << "the run did not get to write the database";

    // An interrupt or a termination request also takes the temporary files away.
    QProcess interrupted;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    interrupted.setProcessEnvironment(env);
    interrupted.start(ALVOR_BINARY, {"db", "create", path("grande.db"), "--trips", "100000"});
    ASSERT_TRUE(interrupted.waitForStarted());
    while (interrupted.state() == QProcess::Running &&
           !partFiles().filter(QRegularExpression("/grande.db-journal$")).size())
        interrupted.waitForFinished(50);
    interrupted.terminate();
    ASSERT_TRUE(interrupted.waitForFinished(60000));
    EXPECT_EQ(interrupted.exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(QFile::exists(path("grande.db")));
    EXPECT_EQ(QDir(dir_.path()).entryList({".grande.db*"}, QDir::Hidden | QDir::AllEntries), QStringList{});

    const QString existing = copyOfDemo("existente.db");
    const ProgramRun replacing = runAlvor({"db", "create", existing, "--trips", "400", "--force"}, killedHalfway);
    EXPECT_TRUE(replacing.crashed);
    EXPECT_EQ(tripCount(existing), "N\n120\n");
}

// ---- outputs -----------------------------------------------------------------

TEST_F(AlvorProgram, KilledCsvRunKeepsThePreviousFile) {
    write(path("rows.csv"), "previous\n");
    RunOptions killedHalfway{{}, {}, false, 256 * 1024};
    const ProgramRun run = runAlvor(QStringList{"statement", demoPath(), "--layout", "analitico", "--from",
                                                "01/09/2026", "--to", "30/11/2026", "--csv", path("rows.csv")},
                                    killedHalfway);
    EXPECT_TRUE(run.crashed);
    EXPECT_EQ(contentOf(path("rows.csv")), "previous\n");
    const QStringList parts = partFiles();
    ASSERT_EQ(parts.size(), 1) << "the run did not get to write the rows";
    EXPECT_EQ(QFileInfo(parts.first()).size(), 256 * 1024);
}

TEST_F(AlvorProgram, OneFailingOutputLeavesTheOthersAsTheyWere) {
    write(path("rows.csv"), "previous\n");
    const QStringList run = QStringList{"statement", demoPath(), "--layout", "sintetico"} + kDemoMonth;
    // Standard output that cannot be written: the PDF for it fails, the CSV is not replaced.
    RunOptions fullOutput;
    fullOutput.stdoutFile = "/dev/full";
    const ProgramRun full = runAlvor(run + QStringList{"--csv", path("rows.csv"), "--pdf", "-"}, fullOutput);
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_TRUE(full.err.contains("saída padrão")) << full.err.toStdString();
    EXPECT_EQ(contentOf(path("rows.csv")), "previous\n");
    EXPECT_TRUE(stagingFolders().isEmpty());

    // A PDF cut short by a size limit is noticed and does not replace the previous one.
    // The limit lies halfway between the sizes the whole CSV and the whole PDF
    // have on this machine (the PDF's depends on its fonts), over a quarter
    // whose synthetic PDF is the larger.
    const QStringList quarter{"statement", demoPath(), "--layout", "sintetico", "--from", "01/09/2026", "--to",
                              "30/11/2026"};
    const ProgramRun sizes = runAlvor(quarter + QStringList{"--csv", path("sizes.csv"), "--pdf", path("sizes.pdf")});
    ASSERT_EQ(sizes.exitCode, 0) << sizes.err.toStdString();
    const qint64 csvSize = QFileInfo(path("sizes.csv")).size(), pdfSize = QFileInfo(path("sizes.pdf")).size();
    ASSERT_LT(csvSize + 1024, pdfSize) << "the test needs a PDF larger than the CSV";
    const qint64 limit = csvSize + (pdfSize - csvSize) / 2;
    // The database engine writes its shared-memory index (32 KiB) beside the database.
    ASSERT_GT(limit, 32 * 1024);
    write(path("s.pdf"), "previous pdf\n");
    RunOptions limited{{}, {}, false, limit, true};  // the CSV fits, the PDF does not
    const ProgramRun cut =
        runAlvor(quarter + QStringList{"--csv", path("rows.csv"), "--pdf", path("s.pdf")}, limited);
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_TRUE(cut.err.contains("s.pdf")) << cut.err.toStdString();
    EXPECT_EQ(contentOf(path("s.pdf")), "previous pdf\n");
    EXPECT_EQ(contentOf(path("rows.csv")), "previous\n");
    EXPECT_TRUE(stagingFolders().isEmpty());

    // A target that cannot be written stops the run before any work.
    QDir(dir_.path()).mkdir("pasta.pdf");
    const ProgramRun folder = runAlvor(run + QStringList{"--csv", path("rows.csv"), "--pdf", path("pasta.pdf")});
    EXPECT_EQ(folder.exitCode, 1);
    EXPECT_TRUE(folder.err.contains("é uma pasta")) << folder.err.toStdString();
    EXPECT_EQ(contentOf(path("rows.csv")), "previous\n");

    // Both complete: both replaced.
    const ProgramRun both = runAlvor(run + QStringList{"--csv", path("rows.csv"), "--pdf", path("s.pdf")});
    EXPECT_EQ(both.exitCode, 0) << both.err.toStdString();
    EXPECT_EQ(contentOf(path("rows.csv")).split('\n').first().split(',').size(), 18);
    EXPECT_TRUE(contentOf(path("s.pdf")).startsWith("%PDF-"));
    EXPECT_TRUE(stagingFolders().isEmpty());
}

TEST_F(AlvorProgram, PdfGoesToStandardOutputWithADash) {
    const ProgramRun run = runAlvor(QStringList{"statement", demoPath(), "--layout", "sintetico"} + kDemoMonth +
                                    QStringList{"--pdf", "-"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("%PDF-"));
    EXPECT_TRUE(run.out.trimmed().endsWith("%%EOF"));
}

// ---- messages ----------------------------------------------------------------

TEST_F(AlvorProgram, DatabaseProblemsAreNamedForWhatTheyAre) {
    QDir(dir_.path()).mkdir("pasta.db");
    write(path("texto.db"), QByteArray("isto é um texto, não um banco de dados\n").repeated(200));
    QByteArray damaged = contentOf(demoPath());
    damaged.replace(100, 12, QByteArray(12, '\xff'));  // the header of the schema's first page
    write(path("danificado.db"), damaged);
    struct Case {
        QString database;
        const char* says;
    };
    const std::vector<Case> cases = {
        {path("pasta.db"), "é uma pasta, não um arquivo de banco de dados"},
        {path("texto.db"), "não é um banco de dados, ou está danificado"},
        {path("danificado.db"), "está danificado"},
        {path("nada.db"), "não existe; crie-o com 'alvor db create'"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = runAlvor({"sql", c.database, "SELECT 1 FROM DUAL"});
        EXPECT_EQ(run.exitCode, 1) << c.database.toStdString();
        EXPECT_TRUE(run.err.contains(c.says)) << c.database.toStdString() << ": " << run.err.toStdString();
        EXPECT_FALSE(run.err.contains("crie-o com") && QFile::exists(c.database))
            << "advice to create again a file that exists: " << run.err.toStdString();
    }
}

TEST_F(AlvorProgram, DatabaseInAFolderThatCannotBeWrittenIsNotCalledForeign) {
    // The database keeps its journal beside the file; a folder it cannot
    // write makes it unreadable, but the file is no foreign one.
    QDir(dir_.path()).mkdir("somente-leitura");
    const QString database = path("somente-leitura/demo.db");
    QFile::copy(demoPath(), database);
    const auto readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const auto enterable = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    QFile::setPermissions(database, readable | QFile::WriteOwner | QFile::WriteOther);
    QFile::setPermissions(dir_.path(), readable | enterable | QFile::WriteOwner);
    QFile::setPermissions(path("somente-leitura"), readable | enterable);
    RunOptions options;
    if (geteuid() == 0) options.runAs = 65534;  // folder permissions do not bind root: run as nobody
    const ProgramRun run = runAlvor({"sql", database, "SELECT COUNT(*) N FROM ALVOR_FIS.EMPRESA"}, options);
    QFile::setPermissions(path("somente-leitura"), readable | enterable | QFile::WriteOwner);
    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains("não permite gravação")) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("não é um banco de dados ERP")) << run.err.toStdString();
}

TEST_F(AlvorProgram, BadSettingsAndNamesAreRefusedWithWhatWasGiven) {
    struct Case {
        const char* what;
        QStringList args;
        RunOptions options;
        const char* says;
    };
    const QStringList statement = QStringList{"statement", demoPath(), "--layout", "sintetico"} + kDemoMonth;
    const std::vector<Case> cases = {
        {"clock offset no number",
         {"sql", demoPath(), "SELECT 1 FROM DUAL"},
         {{{"ALVOR_CLOCK_OFFSET", "amanhã"}}, {}},
         "ALVOR_CLOCK_OFFSET inválido: \"amanhã\""},
        {"clock offset not finite",
         {"sql", demoPath(), "SELECT 1 FROM DUAL"},
         {{{"ALVOR_CLOCK_OFFSET", "inf"}}, {}},
         "ALVOR_CLOCK_OFFSET inválido"},
        {"clock offset out of range",
         {"sql", demoPath(), "SELECT 1 FROM DUAL"},
         {{{"ALVOR_CLOCK_OFFSET", "1e12"}}, {}},
         "ALVOR_CLOCK_OFFSET fora do intervalo: 1e12"},
        {"clock offset for the statement",
         statement + QStringList{"--csv", "-"},
         {{{"ALVOR_CLOCK_OFFSET", "-9e11"}}, {}},
         "ALVOR_CLOCK_OFFSET fora do intervalo"},
        {"clock offset option",
         {"sql", demoPath(), "--clock-offset", "x1", "SELECT 1 FROM DUAL"},
         {},
         "--clock-offset inválido: \"x1\""},
        {"unknown company",
         statement + QStringList{"--company", "9", "--csv", "-"},
         {},
         "A empresa 9 não está cadastrada."},
        {"unknown printer",
         statement + QStringList{"--print", "IMPRESSORA_INEXISTENTE"},
         {},
         "A impressora \"IMPRESSORA_INEXISTENTE\" não existe"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = runAlvor(c.args, c.options);
        EXPECT_NE(run.exitCode, 0) << c.what;
        EXPECT_TRUE(run.err.contains(c.says)) << c.what << ": " << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << c.what << ": " << run.out.toStdString();
    }
}

// ---- help --------------------------------------------------------------------

TEST_F(AlvorProgram, HelpAfterAnyCommandAndItsArguments) {
    const std::vector<QStringList> asks = {
        {"db", "create", "--help"},
        {"db", "create", path("x.db"), "--trips", "5", "-h"},
        {"sql", "x.db", "--help"},
        {"sql", "x.db", "SELECT 1 FROM DUAL", "--help"},
        {"statement", "x.db", "--layout", "--help"},
        {"host", "x.db", "--language", "9", "--help"},
    };
    for (const QStringList& ask : asks) {
        const ProgramRun run = runAlvor(ask);
        EXPECT_EQ(run.exitCode, 0) << ask.join(' ').toStdString() << ": " << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith("usage: alvor " + ask.first()) ||
                    run.out.startsWith("Usage: alvor " + ask.first()))
            << ask.join(' ').toStdString() << ": " << run.out.toStdString();
    }
    EXPECT_FALSE(QFile::exists(path("x.db")));

    const ProgramRun version = runAlvor({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(QRegularExpression("^alvor \\d+\\.\\d+\\.\\d+ \\(Qt 6\\.[\\d.]+, SQLite 3\\.[\\d.]+\\)\\n$")
                    .match(version.out)
                    .hasMatch())
        << version.out.toStdString();
}

TEST_F(AlvorProgram, SummaryNamesEveryOptionOfEveryCommand) {
    const QString summary = runAlvor({"--help"}).out;
    static const QRegularExpression option("(?<![\\w-])--[a-z][a-z-]*");
    for (const QString command : {"db", "sql", "statement", "host"}) {
        QString line;
        for (const QString& l : summary.split('\n'))
            if (l.trimmed().startsWith(command + ' ')) line = l;
        ASSERT_FALSE(line.isEmpty()) << command.toStdString();
        const QString help = runAlvor({command, "--help"}).out;
        for (auto it = option.globalMatch(help); it.hasNext();) {
            const QString name = it.next().captured();
            if (name.startsWith("--help")) continue;  // help itself (Qt adds --help-all)
            EXPECT_TRUE(line.contains(name)) << command.toStdString() << " summary lacks " << name.toStdString();
        }
    }
}

}  // namespace
