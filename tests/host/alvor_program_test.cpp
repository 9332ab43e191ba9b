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
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <map>

#include "alvor_demo_fixture.h"

namespace {

using alvor_program::ProgramRun;
using alvor_program::runAlvor;
using alvor_program::RunOptions;

// The September month that most statement runs use, in day/month/year order, appended after the
// layout option.
const QStringList kDemoMonth{"--from", "01/09/2026", "--to", "30/09/2026"};

// Adds only partFiles to the demo fixture; the paths, demo copies and staging-folder listing it
// relies on come from AlvorDemoTest.
class AlvorProgram : public alvor_program::AlvorDemoTest {
protected:
    // The files staged in private folders beside their targets, as paths.
    QStringList partFiles() const {
        QStringList files;
        // QDir::Hidden lists files whose names start with a dot too; no staging folder, or only
        // empty ones, gives an empty list, which the tests read as nothing having been staged.
        for (const QString& folder : stagingFolders())
            for (const QString& file : QDir(path(folder)).entryList(QDir::Files | QDir::Hidden))
                files << path(folder + "/" + file);
        return files;
    }
};

// ---- windows need a display --------------------------------------------------

TEST_F(AlvorProgram, WindowCommandsRefuseAtOnceWithoutADisplay) {
    // Pairs a label, printed when an expectation fails, with the options the program runs under.
    struct Environment {
        const char* what;
        RunOptions options;
    };
    // Three ways to be without a usable display. The label says the empty options run on the
    // offscreen platform. The second entry sets the minimal platform. The third removes the
    // platform variable and both display variables, which the second RunOptions member lists.
    const std::vector<Environment> environments = {
        {"offscreen platform", {}},
        {"minimal platform", {{{"QT_QPA_PLATFORM", "minimal"}}, {}}},
        {"no display at all", {{}, {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}}},
    };
    // Every command here opens a window: the statement with --preview, host, and host asked to
    // open a modal window.
    const std::vector<QStringList> commands = {
        QStringList{"statement", demoPath(), "--layout", "analitico"} + kDemoMonth + QStringList{"--preview"},
        {"host", demoPath()},
        {"host", demoPath(), "--open", "modal"},
    };
    // The three environments times the three commands give nine runs. Each must finish, exit with
    // 1, name the missing display on standard error and print nothing on standard output.
    for (const Environment& environment : environments) {
        for (const QStringList& command : commands) {
            const ProgramRun run = runAlvor(command, environment.options);
            // An ASSERT, so a run that hangs stops the test before its exit code, which a process
            // that never ended does not have, is compared.
            ASSERT_TRUE(run.finished) << environment.what << ": " << command.join(' ').toStdString();
            EXPECT_EQ(run.exitCode, 1) << environment.what << ": " << command.join(' ').toStdString();
            EXPECT_TRUE(run.err.contains("precisa de uma tela")) << environment.what << ": " << run.err.toStdString();
            EXPECT_TRUE(run.out.isEmpty());
        }
    }
}

TEST_F(AlvorProgram, HostWithADisplayGetsPastTheCheckAndRefusesAnUnknownCompany) {
    // The test is skipped rather than failed where no X server program is available to start.
    if (QStandardPaths::findExecutable("Xvfb").isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
    const alvor_program::OwnXServer server;
    // An empty display name means the server did not come up, and the run below would test
    // nothing.
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    // DISPLAY points at the private server, and the platform and Wayland variables are removed, so
    // the program can only reach the display through that server.
    const RunOptions onXvfb{{{"DISPLAY", server.display()}}, {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY"}};
    const ProgramRun run = runAlvor({"host", demoPath(), "--company", "9"}, onXvfb);
    EXPECT_EQ(run.exitCode, 1);
    // Company 9 is not registered in the demo. Getting this exact message with exit 1 shows the
    // run passed the display check and reached the company lookup.
    EXPECT_EQ(run.err.trimmed(), "alvor host: a empresa 9 não está cadastrada.");
}

TEST_F(AlvorProgram, CommandsWithoutWindowsRunWithAnUnreachableDisplayAndNoQtNoise) {
    // DISPLAY names a display that the test name calls unreachable. Commands that open no window
    // must still succeed there.
    RunOptions unreachable{{{"DISPLAY", ":97"}}, {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY"}};
    const ProgramRun query = runAlvor({"sql", demoPath(), "SELECT 1 X FROM DUAL"}, unreachable);
    EXPECT_EQ(query.exitCode, 0);
    EXPECT_EQ(query.out, "X\n1\n");
    // Standard error must be exactly empty, so any warning the toolkit prints about the display
    // fails the test.
    EXPECT_EQ(query.err, "") << "Qt's own diagnostics reached the user";
    // Rendering a PDF needs no display either, and it must also succeed without a word on standard
    // error.
    const ProgramRun pdf = runAlvor(QStringList{"statement", demoPath(), "--layout", "sintetico"} + kDemoMonth +
                                        QStringList{"--pdf", path("s.pdf")},
                                    unreachable);
    EXPECT_EQ(pdf.exitCode, 0) << pdf.err.toStdString();
    EXPECT_EQ(pdf.err, "");
    // "%PDF-" is the signature that every PDF file begins with.
    EXPECT_TRUE(contentOf(path("s.pdf")).startsWith("%PDF-"));
}

// ---- progress ----------------------------------------------------------------

TEST_F(AlvorProgram, LongWorkShowsProgressOnATerminalAndNothingElsewhere) {
    QByteArray script;
    // Forty single-row inserts with codes 900000 to 900039. Each is ended by a line holding "/",
    // followed by a count of those rows, so that sql -f has enough statements to report progress.
    for (int i = 0; i < 40; ++i)
        script += QString("INSERT INTO ALVOR_FIN.CLIENTE (CODIGO_CLIENTE) VALUES (%1)\n/\n").arg(900000 + i).toUtf8();
    script += "SELECT COUNT(*) N FROM ALVOR_FIN.CLIENTE WHERE CODIGO_CLIENTE >= 900000\n/\n";
    write(path("script.sql"), script);
    // script.db is copied again from the demo before every run, so the inserts never meet the
    // codes a previous run already added.
    const QString database = path("script.db");
    struct Case {
        const char* what;
        QStringList args;
        QString shows;
    };
    // Each case gives the text that must appear on a terminal. For db create, 30 trips must reach
    // a full bar ending in 30/30.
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
        // The third RunOptions member says whether the run is on a terminal. Off a terminal,
        // standard error must stay empty, so progress never mixes into redirected output.
        for (const bool terminal : {true, false}) {
            // novo.db goes before every run because db create refuses a file that already exists
            // unless --force is given.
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

TEST_F(AlvorProgram, TheStatementsQueryShowsItsTimeThenTheRowsTheirCount) {
    const ProgramRun run = runAlvor(QStringList{"statement", demoPath(), "--layout", "analitico"} + kDemoMonth +
                                        QStringList{"--csv", path("a.csv")},
                                    {{}, {}, true});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The demo query finishes within a second, so the timing line reads "0 s".
    const qsizetype query = run.err.indexOf("consultando o demonstrativo... 0 s");
    // The line matched here names the number of rows read and the seconds taken, for example
    // "linhas lidas: 120 (0 s".
    const qsizetype rows = run.err.indexOf(QRegularExpression("linhas lidas: \\d+ \\(\\d+ s"));
    EXPECT_GE(query, 0) << run.err.toStdString();
    // Comparing positions proves the order: the query's time comes first, then the row count.
    EXPECT_GT(rows, query) << run.err.toStdString();
    // The same run under an English locale must give the same lines in English.
    const ProgramRun english = runAlvor(QStringList{"statement", demoPath(), "--layout", "analitico"} + kDemoMonth +
                                            QStringList{"--csv", path("b.csv")},
                                        {{{"LANG", "en_US.UTF-8"}}, {}, true});
    EXPECT_TRUE(english.err.contains("querying the statement... 0 s")) << english.err.toStdString();
    EXPECT_TRUE(english.err.contains("rows written [")) << english.err.toStdString();
}

TEST_F(AlvorProgram, WaitForALockedDatabaseShowsOnTheTerminalThenFails) {
    const QString database = copyOfDemo("locked.db");
    sqlite3* holder = nullptr;
    // A second connection opened straight through SQLite holds the database's write lock with
    // BEGIN IMMEDIATE.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(database).constData(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The insert needs the write lock, so on a terminal it reports that it is waiting for another
    // program and then gives up.
    const ProgramRun run =
        runAlvor({"sql", database, "INSERT INTO ALVOR_FIN.CLIENTE (CODIGO_CLIENTE) VALUES (999999)"}, {{}, {}, true});
    // The lock is released only after the run has ended, so it stays held for the whole of it.
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    // Only a non-zero exit is required here. The Oracle-style code ORA-00054 on standard error
    // names the lock.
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
    // Exit 2 marks a command-line error. The values are 0 and 1000001, one step outside the range
    // 1 to 1000000; 2147483648, which is 2^31, one past the largest 32-bit signed integer, quoted
    // back as it was given; a negative number; and --demo with --trips in either order.
    const std::vector<Case> cases = {
        {{"--trips", "0"}, "--trips espera um número inteiro de 1 a 1000000"},
        {{"--trips", "1000001"}, "--trips espera um número inteiro de 1 a 1000000"},
        {{"--trips", "2147483648"}, "não \"2147483648\""},
        {{"--trips", "-3"}, "--trips espera um número inteiro"},
        {{"--demo", "--trips", "5"}, "--demo e --trips se excluem"},
        {{"--trips", "5", "--demo"}, "--demo e --trips se excluem"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = runAlvor(QStringList{"db", "create", path("x.db")} + c.options);
        EXPECT_EQ(run.exitCode, 2) << c.options.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
        // A refused command must not leave x.db behind, even as an empty file.
        EXPECT_FALSE(QFile::exists(path("x.db"))) << c.options.join(' ').toStdString();
    }
}

TEST_F(AlvorProgram, InterruptedDbCreateLeavesNoHalfFilledDatabase) {
    // The file size limit kills the program in the middle of the trips.
    RunOptions killedHalfway{{}, {}, false, 600 * 1024};
    const ProgramRun fresh = runAlvor({"db", "create", path("novo.db"), "--trips", "400"}, killedHalfway);
    // crashed reports that the process died from the limit instead of exiting.
    EXPECT_TRUE(fresh.crashed);
    EXPECT_FALSE(QFile::exists(path("novo.db")));
    // After a kill like this the staged files stay in their private folder. That proves the
    // writing had started, while the target name itself never appeared.
    EXPECT_FALSE(partFiles().isEmpty()) << "the run did not get to write the database";

    // An interrupt or a termination request also takes the temporary files away.
    QProcess interrupted;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    interrupted.setProcessEnvironment(env);
    // 100000 trips keep the run going long enough to be stopped while it is writing.
    interrupted.start(ALVOR_BINARY, {"db", "create", path("grande.db"), "--trips", "100000"});
    ASSERT_TRUE(interrupted.waitForStarted());
    // Polls every 50 ms until a staged "grande.db-journal" exists, which shows the database is
    // being written, or until the process ends by itself.
    while (interrupted.state() == QProcess::Running &&
           !partFiles().filter(QRegularExpression("/grande.db-journal$")).size())
        interrupted.waitForFinished(50);
    // terminate sends SIGTERM. Unlike the size-limit kill above, this request must also remove the
    // staged files.
    interrupted.terminate();
    ASSERT_TRUE(interrupted.waitForFinished(60000));
    // CrashExit means the process ended through the signal rather than by returning an exit code.
    EXPECT_EQ(interrupted.exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(QFile::exists(path("grande.db")));
    // No dot-prefixed entry named after grande.db remains in the test folder, so the staging
    // folder and its files are gone.
    EXPECT_EQ(QDir(dir_.path()).entryList({".grande.db*"}, QDir::Hidden | QDir::AllEntries), QStringList{});

    // A copy of the demo that --force is asked to replace. The same size limit kills the run
    // partway.
    const QString existing = copyOfDemo("existente.db");
    const ProgramRun replacing = runAlvor({"db", "create", existing, "--trips", "400", "--force"}, killedHalfway);
    EXPECT_TRUE(replacing.crashed);
    // The existing file still answers with its 120 trips, so it is replaced only by a complete
    // database.
    EXPECT_EQ(tripCount(existing), "N\n120\n");
}

// ---- outputs -----------------------------------------------------------------

TEST_F(AlvorProgram, KilledCsvRunKeepsThePreviousFile) {
    write(path("rows.csv"), "previous\n");
    // With a 256 KiB limit, the three-month CSV below is cut off while its rows are being written.
    RunOptions killedHalfway{{}, {}, false, 256 * 1024};
    const ProgramRun run = runAlvor(QStringList{"statement", demoPath(), "--layout", "analitico", "--from",
                                                "01/09/2026", "--to", "30/11/2026", "--csv", path("rows.csv")},
                                    killedHalfway);
    EXPECT_TRUE(run.crashed);
    // The target keeps its earlier content, because the rows only take its name once they are
    // complete.
    EXPECT_EQ(contentOf(path("rows.csv")), "previous\n");
    const QStringList parts = partFiles();
    ASSERT_EQ(parts.size(), 1) << "the run did not get to write the rows";
    // A staged file of exactly the limit shows the kill came from the limit while the rows were
    // being written.
    EXPECT_EQ(QFileInfo(parts.first()).size(), 256 * 1024);
}

TEST_F(AlvorProgram, OneFailingOutputLeavesTheOthersAsTheyWere) {
    write(path("rows.csv"), "previous\n");
    const QStringList run = QStringList{"statement", demoPath(), "--layout", "sintetico"} + kDemoMonth;
    // Standard output that cannot be written: the PDF for it fails, the CSV is not replaced.
    RunOptions fullOutput;
    // Writes to /dev/full fail with "no space left on device", so a PDF sent to standard output
    // through "-" cannot be written.
    fullOutput.stdoutFile = "/dev/full";
    const ProgramRun full = runAlvor(run + QStringList{"--csv", path("rows.csv"), "--pdf", "-"}, fullOutput);
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_TRUE(full.err.contains("saída padrão")) << full.err.toStdString();
    // The CSV could be written, yet it is not replaced, because one failing output keeps every
    // output from being replaced.
    EXPECT_EQ(contentOf(path("rows.csv")), "previous\n");
    // The failed run must also remove the staging folders it made.
    EXPECT_TRUE(stagingFolders().isEmpty());

    // A PDF cut short by a size limit is noticed and does not replace the previous one.
    // The limit lies halfway between the sizes the whole CSV and the whole PDF
    // have on this machine (the PDF's depends on its fonts), over a quarter
    // whose synthetic PDF is the larger.
    const QStringList quarter{"statement", demoPath(), "--layout", "sintetico", "--from", "01/09/2026", "--to",
                              "30/11/2026"};
    // A first run without a limit measures how large the whole CSV and the whole PDF are on this
    // machine.
    const ProgramRun sizes = runAlvor(quarter + QStringList{"--csv", path("sizes.csv"), "--pdf", path("sizes.pdf")});
    ASSERT_EQ(sizes.exitCode, 0) << sizes.err.toStdString();
    const qint64 csvSize = QFileInfo(path("sizes.csv")).size(), pdfSize = QFileInfo(path("sizes.pdf")).size();
    // The PDF must be at least 1 KiB larger than the CSV, so that a limit fits between the two
    // sizes with room to spare.
    ASSERT_LT(csvSize + 1024, pdfSize) << "the test needs a PDF larger than the CSV";
    // The midpoint between the two sizes: for a 40000-byte CSV and a 100000-byte PDF, the limit is
    // 40000 + 60000 / 2 = 70000 bytes.
    const qint64 limit = csvSize + (pdfSize - csvSize) / 2;
    // The database engine writes its shared-memory index (32 KiB) beside the database.
    ASSERT_GT(limit, 32 * 1024);
    write(path("s.pdf"), "previous pdf\n");
    RunOptions limited{{}, {}, false, limit, true};  // the CSV fits, the PDF does not
    const ProgramRun cut =
        runAlvor(quarter + QStringList{"--csv", path("rows.csv"), "--pdf", path("s.pdf")}, limited);
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_TRUE(cut.err.contains("s.pdf")) << cut.err.toStdString();
    // Both targets keep their earlier content, even though the CSV fit within the limit.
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
    // The header of the synthetic CSV has 18 comma-separated names.
    EXPECT_EQ(contentOf(path("rows.csv")).split('\n').first().split(',').size(), 18);
    EXPECT_TRUE(contentOf(path("s.pdf")).startsWith("%PDF-"));
    EXPECT_TRUE(stagingFolders().isEmpty());
}

TEST_F(AlvorProgram, PdfGoesToStandardOutputWithADash) {
    const ProgramRun run = runAlvor(QStringList{"statement", demoPath(), "--layout", "sintetico"} + kDemoMonth +
                                    QStringList{"--pdf", "-"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("%PDF-"));
    // "%%EOF" is the end marker of a PDF. trimmed drops the line break that may follow it.
    EXPECT_TRUE(run.out.trimmed().endsWith("%%EOF"));
}

// ---- messages ----------------------------------------------------------------

TEST_F(AlvorProgram, DatabaseProblemsAreNamedForWhatTheyAre) {
    QDir(dir_.path()).mkdir("pasta.db");
    // A plain text file 200 lines long.
    write(path("texto.db"), QByteArray("isto é um texto, não um banco de dados\n").repeated(200));
    QByteArray damaged = contentOf(demoPath());
    // Bytes 100 to 111 are overwritten with 0xFF. The rest of the file stays valid, so the program
    // can tell it is damaged rather than foreign.
    damaged.replace(100, 12, QByteArray(12, '\xff'));  // the header of the schema's first page
    write(path("danificado.db"), damaged);
    struct Case {
        QString database;
        const char* says;
    };
    // Each problem has its own message: a folder, a file that is not a database, a damaged
    // database, and a missing file, which also gets advice on how to create it.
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
        // The advice to create the file must only be given when no such file exists.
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
    // The database file stays readable and writable, even by others. The test folder is readable
    // and enterable by everyone, so the user nobody can reach the subfolder, and only the owner
    // may write to it.
    const auto readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const auto enterable = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    QFile::setPermissions(database, readable | QFile::WriteOwner | QFile::WriteOther);
    QFile::setPermissions(dir_.path(), readable | enterable | QFile::WriteOwner);
    // The subfolder is left readable and enterable but not writable, so the engine cannot create
    // its journal beside the database.
    QFile::setPermissions(path("somente-leitura"), readable | enterable);
    RunOptions options;
    if (geteuid() == 0) options.runAs = 65534;  // folder permissions do not bind root: run as nobody
    const ProgramRun run = runAlvor({"sql", database, "SELECT COUNT(*) N FROM ALVOR_FIS.EMPRESA"}, options);
    // Write permission comes back once the run has ended, so the fixture can remove the subfolder
    // again.
    QFile::setPermissions(path("somente-leitura"), readable | enterable | QFile::WriteOwner);
    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains("não permite gravação")) << run.err.toStdString();
    // The refusal must name the folder's missing write permission, not call the file a foreign
    // database.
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
    // Bad values of ALVOR_CLOCK_OFFSET, given in the environment or with --clock-offset: text,
    // infinity, and values too large in either direction. Also an unknown company and an unknown
    // printer. Each is quoted back as it was given.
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
        // Standard output must stay empty, even when --csv - would have written the rows there.
        EXPECT_TRUE(run.out.isEmpty()) << c.what << ": " << run.out.toStdString();
    }
}

// ---- help --------------------------------------------------------------------

TEST_F(AlvorProgram, HelpAfterAnyCommandAndItsArguments) {
    // Help is asked for after any argument, even straight after --layout, where a value is
    // expected, and after a language value of 9. Each must print the command's usage and exit with
    // 0.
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
        // ask.first() is the command's first word, so db create is expected to start with "uso:
        // alvor db".
        EXPECT_TRUE(run.out.startsWith("uso: alvor " + ask.first()))
            << ask.join(' ').toStdString() << ": " << run.out.toStdString();
    }
    // The db create asks with --help and -h must not create x.db.
    EXPECT_FALSE(QFile::exists(path("x.db")));

    const ProgramRun version = runAlvor({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The version line holds a three-part version number and then the Qt 6 and SQLite 3 versions
    // in parentheses, ending with a single newline.
    EXPECT_TRUE(QRegularExpression("^alvor \\d+\\.\\d+\\.\\d+ \\(Qt 6\\.[\\d.]+, SQLite 3\\.[\\d.]+\\)\\n$")
                    .match(version.out)
                    .hasMatch())
        << version.out.toStdString();
}

TEST_F(AlvorProgram, SummaryNamesEveryOptionOfEveryCommand) {
    const QString summary = runAlvor({"--help"}).out;
    // An option is "--" followed by lowercase letters and dashes, not preceded by a letter, digit,
    // underscore or dash, so a dash inside a word is not taken for one.
    static const QRegularExpression option("(?<![\\w-])--[a-z][a-z-]*");
    for (const QString command : {"db", "sql", "statement", "host"}) {
        QString line;
        // When several summary lines start with the command and a space, the last one wins.
        for (const QString& l : summary.split('\n'))
            if (l.trimmed().startsWith(command + ' ')) line = l;
        ASSERT_FALSE(line.isEmpty()) << command.toStdString();
        const QString help = runAlvor({command, "--help"}).out;
        // Every option that the command's own help mentions must also appear on its summary line.
        for (auto it = option.globalMatch(help); it.hasNext();) {
            const QString name = it.next().captured();
            if (name.startsWith("--help")) continue;  // help itself (Qt adds --help-all)
            EXPECT_TRUE(line.contains(name)) << command.toStdString() << " summary lacks " << name.toStdString();
        }
    }
}

// ---- command lines: one parser, one language -----------------------------------

TEST_F(AlvorProgram, BadOptionsGetTheSameMessageInEveryCommandInTheUsersLanguage) {
    struct Case {
        QStringList args;
        const char* portuguese;
        const char* english;
    };
    const QStringList statement = QStringList{"statement", demoPath(), "--layout", "sintetico"} + kDemoMonth;
    const QStringList create{"db", "create", path("x.db")};
    const QStringList sql{"sql", demoPath()};
    const QStringList host{"host", demoPath()};
    // Each case runs under Portuguese and English locales. The cases cover an unknown option, with
    // or without a value; a value that is missing or is the next option's name; a value given to a
    // flag; malformed numbers, quoted back as given; and words outside their choices. The last
    // case uses the soap command.
    const std::vector<Case> cases = {
        {statement + QStringList{"--csv", "-", "--bogus"}, "opção desconhecida: --bogus", "unknown option: --bogus"},
        {statement + QStringList{"--csv", "-", "--bogus=1"}, "opção desconhecida: --bogus", "unknown option: --bogus"},
        {statement + QStringList{"--csv"}, "--csv precisa de um valor", "--csv needs a value"},
        {statement + QStringList{"--csv", "--preview"}, "--csv precisa de um valor", "--csv needs a value"},
        {statement + QStringList{"--csv=-", "--preview=sim"}, "--preview não aceita valor", "--preview takes no value"},
        {statement + QStringList{"--csv", "-", "--romaneio", "abc"}, "--romaneio espera o número de um romaneio",
         "--romaneio expects a packing-list number"},
        {statement + QStringList{"--csv", "-", "--romaneio=1e2"}, "não \"1e2\"", "not \"1e2\""},
        {statement + QStringList{"--csv", "-", "--romaneio", "-5"}, "não \"-5\"", "not \"-5\""},
        {statement + QStringList{"--csv", "-", "--csv-format", "excel"}, "--csv-format espera padrao ou planilha",
         "--csv-format expects padrao or planilha"},
        {statement + QStringList{"--csv", "-", "--layout=x"}, "--layout espera analitico ou sintetico",
         "--layout expects analitico or sintetico"},
        {create + QStringList{"--bogus"}, "opção desconhecida: --bogus", "unknown option: --bogus"},
        {create + QStringList{"--trips"}, "--trips precisa de um valor", "--trips needs a value"},
        {create + QStringList{"--force=yes"}, "--force não aceita valor", "--force takes no value"},
        {create + QStringList{"--trips=abc"}, "--trips espera um número inteiro", "--trips needs a whole number"},
        {sql + QStringList{"--bogus", "SELECT 1 FROM DUAL"}, "opção desconhecida: --bogus", "unknown option: --bogus"},
        {sql + QStringList{"SELECT 1 FROM DUAL", "--param"}, "--param precisa de um valor", "--param needs a value"},
        {sql + QStringList{"--user", "--param=X=1", "SELECT 1 FROM DUAL"}, "--user precisa de um valor",
         "--user needs a value"},
        {host + QStringList{"--bogus"}, "opção desconhecida: --bogus", "unknown option: --bogus"},
        {host + QStringList{"--language"}, "--language precisa de um valor", "--language needs a value"},
        {{"soap", "--bogus"}, "opção desconhecida: --bogus", "unknown option: --bogus"},
    };
    for (const Case& c : cases) {
        for (const bool english : {false, true}) {
            const char* locale = english ? "en_US.UTF-8" : "pt_BR.UTF-8";
            const ProgramRun run = runAlvor(c.args, {{{"LANG", locale}}, {}});
            // The label drops the first two words: the command and either the database path or
            // "create".
            const std::string what = std::string(locale) + ": " + c.args.mid(2).join(' ').toStdString();
            EXPECT_EQ(run.exitCode, 2) << what << ": " << run.err.toStdString();
            const QString command = c.args.first();
            const QString says = QString::fromUtf8(english ? c.english : c.portuguese);
            // Every message starts with the program and the command, then gives the problem and
            // points to that command's --help.
            EXPECT_TRUE(run.err.startsWith("alvor " + command + ": ")) << what << ": " << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(says)) << what << ": " << run.err.toStdString();
            const QString helpHint = english ? "describes the command" : "descreve o comando";
            EXPECT_TRUE(run.err.contains("'alvor " + command + " --help' " + helpHint))
                << what << ": " << run.err.toStdString();
            EXPECT_TRUE(run.out.isEmpty()) << what;
        }
    }
    // None of the refused db create lines may leave x.db behind.
    EXPECT_FALSE(QFile::exists(path("x.db")));
}

TEST_F(AlvorProgram, TheLanguageFollowsTheLocaleForHelpErrorsAndSummaries) {
    struct Locale {
        std::map<QString, QString> env;
        bool english;
    };
    // The cases show the precedence: LC_ALL over LC_MESSAGES over LANG. English is used only when
    // the winning locale is English; German and C fall back to Portuguese.
    const std::vector<Locale> locales = {
        {{{"LANG", "en_US.UTF-8"}}, true},
        {{{"LANG", "pt_BR.UTF-8"}, {"LC_MESSAGES", "en_GB.UTF-8"}}, true},
        {{{"LANG", "en_US.UTF-8"}, {"LC_ALL", "pt_BR.UTF-8"}}, false},
        {{{"LANG", "de_DE.UTF-8"}}, false},  // neither: Portuguese
        {{{"LANG", "C.UTF-8"}}, false},
    };
    for (const Locale& locale : locales) {
        // std::map orders its keys, and "LANG" sorts before both LC_ variables, so the label is
        // always LANG's value.
        const std::string what = locale.env.begin()->second.toStdString();
        // Removed first so that the first create succeeds and the second, on the same file, must
        // report that it already exists.
        QFile::remove(path("vazio.db"));
        const ProgramRun created = runAlvor({"db", "create", path("vazio.db")}, {locale.env, {}});
        EXPECT_EQ(created.exitCode, 0) << what << created.err.toStdString();
        EXPECT_TRUE(created.out.contains(locale.english ? "empty ERP schema" : "esquema ERP vazio"))
            << what << ": " << created.out.toStdString();
        const ProgramRun again = runAlvor({"db", "create", path("vazio.db")}, {locale.env, {}});
        EXPECT_TRUE(again.err.contains(locale.english ? "exists; remove it or use --force" : "já existe; remova-o"))
            << what << ": " << again.err.toStdString();
        // Usage for all five commands, soap included, follows the locale.
        for (const QString command : {"db", "sql", "statement", "host", "soap"}) {
            const ProgramRun help = runAlvor({command, "--help"}, {locale.env, {}});
            EXPECT_TRUE(help.out.startsWith((locale.english ? "usage: alvor " : "uso: alvor ") + command))
                << what << ": " << help.out.toStdString();
        }
        const ProgramRun summary = runAlvor({"--help"}, {locale.env, {}});
        EXPECT_TRUE(summary.out.startsWith(locale.english ? "usage: alvor COMMAND" : "uso: alvor COMANDO")) << what;
        // sql without a statement is one more error that must follow the locale.
        const ProgramRun sqlError = runAlvor({"sql", demoPath()}, {locale.env, {}});
        EXPECT_TRUE(sqlError.err.contains(locale.english ? "no STATEMENT given" : "nenhuma INSTRUÇÃO informada"))
            << what << ": " << sqlError.err.toStdString();
    }
}

TEST_F(AlvorProgram, OptionsReadTheSameWithAnEqualsSignOrAfterASpace) {
    const ProgramRun spaced = runAlvor(
        {"statement", demoPath(), "--layout", "sintetico", "--from", "01/09/2026", "--to", "30/09/2026", "--csv", "-"});
    const ProgramRun joined =
        runAlvor({"statement", demoPath(), "--layout=sintetico", "--from=01/09/2026", "--to=30/09/2026", "--csv=-"});
    ASSERT_EQ(spaced.exitCode, 0) << spaced.err.toStdString();
    EXPECT_EQ(joined.exitCode, 0) << joined.err.toStdString();
    // More than two lines of output, so the comparison below covers real rows and not just a
    // header.
    EXPECT_GT(spaced.out.count('\n'), 2);
    EXPECT_EQ(joined.out, spaced.out);
    // "--param=N=7:number" binds N as a number, and "--" ends the options, so the statement is
    // read as the positional argument: 7 * 2 gives 14.
    const ProgramRun sql = runAlvor({"sql", demoPath(), "--param=N=7:number", "--", "SELECT :N * 2 X FROM DUAL"});
    EXPECT_EQ(sql.out, "X\n14\n") << sql.err.toStdString();
}

TEST_F(AlvorProgram, ATripOfAnotherCompanyIsNamedAsSuch) {
    // Finds the earliest trip of company 2 in the quarter. The output is the header "R" and one
    // value.
    const ProgramRun found = runAlvor({"sql", demoPath(),
                                       "SELECT MIN(SEQUENCIAL_ROMANEIO) R FROM ALVOR_VEN.ROMANEIO WHERE "
                                       "CODIGO_EMPRESA = 2 AND DATA BETWEEN TO_DATE('01/09/2026', 'DD/MM/YYYY') AND "
                                       "TO_DATE('30/11/2026', 'DD/MM/YYYY')"});
    const QStringList lines = found.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << found.out.toStdString() << found.err.toStdString();
    const QString trip = lines[1];
    ASSERT_FALSE(trip.isEmpty());
    const QStringList base{"statement", demoPath(),   "--layout", "sintetico", "--from",     "01/09/2026",
                           "--to",      "30/11/2026", "--csv",    "-",         "--romaneio", trip};
    // Asking company 1 for that trip must be refused, with a message naming both companies.
    const ProgramRun other = runAlvor(base + QStringList{"--company", "1"});
    EXPECT_EQ(other.exitCode, 1);
    EXPECT_TRUE(other.err.contains(QString("O romaneio %1 é da empresa 2, não da empresa 1").arg(trip)))
        << other.err.toStdString();
    EXPECT_TRUE(other.out.isEmpty());
    // Asked under its own company, the trip gives exactly one row under the header.
    const ProgramRun own = runAlvor(base + QStringList{"--company", "2"});
    EXPECT_EQ(own.exitCode, 0) << own.err.toStdString();
    EXPECT_EQ(own.out.count('\n'), 2) << own.out.toStdString();  // the header and the trip
    EXPECT_TRUE(own.out.contains(trip)) << own.out.toStdString();
}

TEST_F(AlvorProgram, TheSpreadsheetCsvOpensAsSuchAndThePlainOneStaysPlain) {
    const QStringList base = QStringList{"statement", demoPath(), "--layout", "analitico"} + kDemoMonth;
    ASSERT_EQ(runAlvor(base + QStringList{"--csv", path("plain.csv")}).exitCode, 0);
    const ProgramRun sheet = runAlvor(base + QStringList{"--csv", path("sheet.csv"), "--csv-format=planilha"});
    ASSERT_EQ(sheet.exitCode, 0) << sheet.err.toStdString();
    QFile plainFile(path("plain.csv")), sheetFile(path("sheet.csv"));
    // Both files are read as bytes, so the byte-order mark is seen as written.
    ASSERT_TRUE(plainFile.open(QIODevice::ReadOnly) && sheetFile.open(QIODevice::ReadOnly));
    const QByteArray plain = plainFile.readAll(), bytes = sheetFile.readAll();
    EXPECT_FALSE(plain.startsWith("\xEF\xBB\xBF"));
    // EF BB BF is the UTF-8 byte-order mark, which only the spreadsheet format writes.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList plainLines = QString::fromUtf8(plain).split('\n', Qt::SkipEmptyParts);
    // The spreadsheet format ends its lines with CRLF. Its text starts after the 3-byte mark.
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), plainLines.size());
    ASSERT_GT(lines.size(), 2);
    EXPECT_EQ(lines[0], QString(plainLines[0]).replace(',', ';'));  // the names hold no commas
    // Every row has as many fields, dates DD/MM/YYYY, and a decimal comma where
    // the plain file has a decimal point.
    static const QRegularExpression decimal("^-?\\d+,\\d+$"), plainDecimal("^-?\\d+\\.\\d+$"),
        date("^\\d\\d/\\d\\d/\\d{4}( \\d\\d:\\d\\d:\\d\\d)?$");
    int decimals = 0, dates = 0;
    // A header with n semicolons has n + 1 fields, and every unquoted row must have as many.
    const int columns = int(lines[0].count(';')) + 1;
    for (int row = 1; row < lines.size(); ++row) {
        // Quoted fields may hold the separator, so splitting such a row would misalign its fields.
        if (lines[row].contains('"')) continue;  // a quoted text: compared by the unit tests
        const QStringList fields = lines[row].split(';');
        const QStringList plainFields = plainLines[row].split(',');
        ASSERT_EQ(fields.size(), columns) << lines[row].toStdString();
        // Both bounds are checked, so a plain row with fewer fields is never indexed past its end.
        for (int column = 0; column < fields.size() && column < plainFields.size(); ++column) {
            if (plainDecimal.match(plainFields[column]).hasMatch()) {
                EXPECT_TRUE(decimal.match(fields[column]).hasMatch()) << fields[column].toStdString();
                // Swapping the comma back for a point must give the plain file's value exactly, so
                // only the separator differs.
                EXPECT_EQ(QString(fields[column]).replace(',', '.'), plainFields[column]);
                ++decimals;
            }
            if (date.match(fields[column]).hasMatch()) ++dates;
        }
    }
    EXPECT_GT(decimals, 0);
    EXPECT_GT(dates, 0);
    // --csv-format without --csv is a command-line error, exit 2.
    const ProgramRun alone = runAlvor(base + QStringList{"--pdf", path("a.pdf"), "--csv-format", "planilha"});
    EXPECT_EQ(alone.exitCode, 2);
    EXPECT_TRUE(alone.err.contains("--csv-format vale para a saída --csv")) << alone.err.toStdString();
}

TEST_F(AlvorProgram, TheStatementWorkbookReadsAsAReport) {
    const ProgramRun run = runAlvor(QStringList{"statement", demoPath(), "--layout", "sintetico"} + kDemoMonth +
                                    QStringList{"--xlsx", path("s.xlsx")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QProcess python;
    // The workbook is checked by openpyxl through python3, which prints five facts on its first
    // line. The next lines give whether every header cell is bold, the sorted number formats of
    // the filled cells below the header, and the number of columns with a custom width.
    python.start(QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3",
                 {"-c",
                  "import sys, openpyxl\n"
                  "s = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                  "print(s.title, s.freeze_panes, s.auto_filter.ref, s.max_row, s.max_column)\n"
                  "print(all(c.font.b for c in s[1]))\n"
                  "print(sorted({c.number_format for r in s.iter_rows(min_row=2) for c in r if c.value is not None}))\n"
                  "print(len([d for d in s.column_dimensions.values() if d.customWidth]))\n",
                  path("s.xlsx")});
    ASSERT_TRUE(python.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split('\n');
    // Fewer than four lines means python3 or openpyxl failed, so their standard error is shown.
    ASSERT_GE(lines.size(), 4) << python.readAllStandardError().toStdString();
    const QStringList first = lines[0].split(' ');
    // The sheet title holds no space, so the first line splits into exactly five words.
    ASSERT_EQ(first.size(), 5) << lines[0].toStdString();
    EXPECT_EQ(first[0], QString::fromUtf8("Relatório"));
    // Panes frozen at A2 keep the header row in view.
    EXPECT_EQ(first[1], "A2");
    // The letter of the last column from the column count: 5 columns give 'A' + 4, which is 'E'.
    const QString lastColumn = QString(QChar('A' + first[4].toInt() - 1));
    // The filter covers the header and every row, from A1 to the last column of the last row.
    EXPECT_EQ(first[2], "A1:" + lastColumn + first[3]);
    EXPECT_EQ(lines[1], "True");
    EXPECT_TRUE(lines[2].contains("'#,##0.00'")) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].contains("'0'")) << lines[2].toStdString();
    // The number of custom-width columns must equal the number of columns.
    EXPECT_EQ(lines[3], first[4]);  // every column sized
}

// ---- the README -----------------------------------------------------------------

// The commands of the README's "Using alvor", run as written and in order in a
// folder where the demo script already made demo.db; only the generated
// database is smaller, and the windows, which need a display, must say so.
TEST_F(AlvorProgram, TheReadmeCommandsWorkInOrderAfterTheDemo) {
    QFile readme(ALVOR_README);
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype section = text.indexOf("## Using `alvor`");
    ASSERT_GE(section, 0);
    // The second block of the section holds the commands.
    qsizetype start = text.indexOf("```sh\n", section);
    start = text.indexOf("```sh\n", start + 1);
    // 6 is the length of "```sh\n", so the closing fence is searched for after the opening one.
    const qsizetype end = text.indexOf("```", start + 6);
    // A block not found after the heading leaves start at -1 or before the section, which fails
    // here.
    ASSERT_GT(start, section);
    QStringList commands;
    for (const QString& line : text.mid(start + 6, end - start - 6).split('\n')) {
        if (line.trimmed().isEmpty()) continue;
        // A line ending in a backslash carries on into the next, so the two are joined with a
        // newline for bash.
        if (!commands.isEmpty() && commands.last().endsWith('\\')) commands.last() += '\n' + line;
        else commands << line;
    }
    ASSERT_GE(commands.size(), 10);
    const QString work = path("leitura");
    QDir().mkpath(work);
    // The README's commands expect demo.db in the current folder, as the demo script leaves it.
    QFile::copy(demoPath(), work + "/demo.db");
    const QString binDir = QFileInfo(ALVOR_BINARY).absolutePath();
    // A fresh runtime folder for the offscreen platform, removed when the test ends.
    QTemporaryDir runtime;
    for (QString command : commands) {
        // Only the README's 5000-trip database is cut down to 20 trips, to keep the run short.
        command.replace("--trips 5000", "--trips 20");
        const bool window = command.contains("--preview") || command.contains("alvor host");
        QProcess shell;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Putting the built binary's folder first on PATH makes "alvor" in the README run the
        // program under test.
        env.insert("PATH", binDir + ":" + env.value("PATH"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        // C.UTF-8 gives Portuguese messages, which the display check below matches. The locale
        // overrides and the clock offset from the caller's environment are removed so they cannot
        // change any result.
        env.insert("LANG", "C.UTF-8");
        env.remove("LC_ALL");
        env.remove("LC_MESSAGES");
        env.remove("ALVOR_CLOCK_OFFSET");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        shell.setProcessEnvironment(env);
        shell.setWorkingDirectory(work);
        shell.start("/bin/bash", {"-c", command});
        ProgramRun run;
        // Each command may take up to five minutes.
        run.finished = shell.waitForFinished(300000);
        run.exitCode = shell.exitCode();
        run.err = QString::fromUtf8(shell.readAllStandardError());
        ASSERT_TRUE(run.finished) << command.toStdString();
        if (window) {
            EXPECT_EQ(run.exitCode, 1) << command.toStdString() << ": " << run.err.toStdString();
            EXPECT_TRUE(run.err.contains("precisa de uma tela"))
                << command.toStdString() << ": " << run.err.toStdString();
        } else {
            EXPECT_EQ(run.exitCode, 0) << command.toStdString() << ": " << run.err.toStdString();
        }
    }
    // The README's commands must have produced these three outputs in the work folder.
    EXPECT_TRUE(QFile::exists(work + "/sintetico.pdf"));
    EXPECT_TRUE(QFile::exists(work + "/analitico.xlsx"));
    EXPECT_TRUE(QFile::exists(work + "/analitico.csv"));
}

}  // namespace
