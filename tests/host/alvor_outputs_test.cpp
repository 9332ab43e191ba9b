// What `alvor` writes, and only that, through the built program: an output
// that is the database or another output, links, devices and pipes, a
// terminal, a database that appears while `db create` runs, names swapped by
// another user in a shared folder, the mode a replaced file lends, the
// runtime folder, and the settings file beside the program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <thread>

#include "alvor_demo_fixture.h"

namespace {

using alvor_program::ProgramRun;
using alvor_program::runAlvor;
using alvor_program::RunOptions;

const QStringList kSyntheticMonth{"--layout", "sintetico", "--from", "01/09/2026", "--to", "30/09/2026"};
const QStringList kAnalyticQuarter{"--layout", "analitico", "--from", "01/09/2026", "--to", "30/11/2026"};
constexpr uid_t kOtherUser = 65534;  // nobody

class AlvorOutputs : public alvor_program::AlvorDemoTest {
protected:
    static QStringList statement(const QString& database, const QStringList& period = kSyntheticMonth) {
        return QStringList{"statement", database} + period;
    }
    static int csvColumns(const QByteArray& csv) { return int(csv.left(csv.indexOf('\n')).split(',').size()); }
    static struct stat statusOf(const QString& file) {
        struct stat status {};
        ::lstat(QFile::encodeName(file).constData(), &status);
        return status;
    }
    QStringList entries() const {
        return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
};

// ---- outputs of one run ------------------------------------------------------

TEST_F(AlvorOutputs, AnOutputThatIsTheDatabaseIsRefusedBeforeAnyWork) {
    const QString database = copyOfDemo("demo.db");
    const QByteArray before = contentOf(database);
    ASSERT_TRUE(QDir(dir_.path()).mkdir("sub"));
    ASSERT_EQ(::symlink("demo.db", QFile::encodeName(path("atalho.db")).constData()), 0);
    struct Case {
        const char* option;
        QString output;
    };
    const std::vector<Case> cases = {
        {"--csv", "demo.db"},        {"--pdf", "./demo.db"}, {"--xlsx", path("demo.db")},
        {"--csv", "sub/../demo.db"}, {"--pdf", "atalho.db"}, {"--xlsx", path("atalho.db")},
    };
    RunOptions inFolder;
    inFolder.workingDirectory = dir_.path();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.output.toStdString());
        const ProgramRun run = runAlvor(statement("demo.db") + QStringList{c.option, c.output}, inFolder);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QString("%1 \"%2\"").arg(c.option, c.output)) &&
                    run.err.contains("banco de dados \"demo.db\""))
            << run.err.toStdString();
        EXPECT_EQ(contentOf(database), before);
        EXPECT_TRUE(QFileInfo(path("atalho.db")).isSymLink());
        EXPECT_EQ(entries(), (QStringList{"atalho.db", "demo.db", "sub"}));
    }
}

TEST_F(AlvorOutputs, TwoOutputsThatAreOneFileAreRefused) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("sub"));
    write(path("existente.csv"), "previous\n");
    ASSERT_EQ(::symlink("existente.csv", QFile::encodeName(path("ligacao.csv")).constData()), 0);
    const QStringList before = entries();
    struct Case {
        QStringList outputs;
        const char* says;
    };
    const std::vector<Case> cases = {
        {{"--pdf", "mesmo.out", "--csv", "mesmo.out"}, "são o mesmo arquivo"},
        {{"--csv", "novo.csv", "--xlsx", "sub/../novo.csv"}, "são o mesmo arquivo"},
        {{"--csv", "existente.csv", "--pdf", "ligacao.csv"}, "são o mesmo arquivo"},
        {{"--csv", "-", "--xlsx", "-"}, "--csv - e --xlsx - não podem dividir a saída padrão"},
        {{"--pdf", "-", "--csv", "-"}, "--csv - e --pdf - não podem dividir a saída padrão"},
    };
    RunOptions inFolder;
    inFolder.workingDirectory = dir_.path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outputs.join(' ').toStdString());
        const ProgramRun run = runAlvor(statement(demoPath()) + c.outputs, inFolder);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(entries(), before);
        EXPECT_EQ(contentOf(path("existente.csv")), "previous\n");
    }
}

TEST_F(AlvorOutputs, ATerminalGetsTextButNoBinaryOutput) {
    RunOptions onTerminal;
    onTerminal.stdoutOnTerminal = true;
    for (const char* binary : {"--pdf", "--xlsx"}) {
        const ProgramRun run = runAlvor(statement(demoPath()) + QStringList{binary, "-"}, onTerminal);
        EXPECT_EQ(run.exitCode, 1) << binary;
        EXPECT_EQ(run.out, "") << binary;
        EXPECT_TRUE(run.err.contains(QString(binary) == "--pdf"
                                         ? "um PDF é um arquivo binário; redirecione a saída para um arquivo"
                                         : "uma pasta de trabalho é um arquivo binário; redirecione a saída"))
            << run.err.toStdString();
    }
    const ProgramRun csv = runAlvor(statement(demoPath()) + QStringList{"--csv", "-"}, onTerminal);
    EXPECT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    EXPECT_EQ(csvColumns(csv.out.toUtf8()), 18);
}

// ---- what a name leads to ----------------------------------------------------

TEST_F(AlvorOutputs, ALinkAtTheOutputIsFollowedAndStaysALink) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("outra"));
    const QString target = path("outra/alvo.csv");
    struct Case {
        const char* link;
        QString pointsTo;
        QString reaches;  // what the link names, as an absolute path
    };
    const std::vector<Case> cases = {
        {"absoluta.csv", target, target},
        {"relativa.csv", "outra/alvo.csv", target},
        {"cadeia.csv", "relativa.csv", path("relativa.csv")},  // a link to a link
    };
    for (const Case& c : cases)
        ASSERT_EQ(::symlink(QFile::encodeName(c.pointsTo).constData(), QFile::encodeName(path(c.link)).constData()), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        write(target, "previous\n");
        const ProgramRun run = runAlvor(statement(demoPath()) + QStringList{"--csv", path(c.link)});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(QFileInfo(path(c.link)).symLinkTarget(), c.reaches);
        EXPECT_TRUE(S_ISLNK(statusOf(path(c.link)).st_mode));
        EXPECT_EQ(csvColumns(contentOf(target)), 18);
        EXPECT_EQ(stagingFolders(), QStringList());
        EXPECT_EQ(stagingFolders(path("outra")), QStringList());
    }

    // A run killed halfway keeps what the target held; its staged file is
    // beside the target, not beside the link.
    write(target, "previous\n");
    RunOptions killedHalfway{{}, {}, false, 64 * 1024};
    const ProgramRun killed =
        runAlvor(statement(demoPath(), kAnalyticQuarter) + QStringList{"--csv", path("cadeia.csv")}, killedHalfway);
    EXPECT_TRUE(killed.crashed);
    EXPECT_EQ(contentOf(target), "previous\n");
    EXPECT_EQ(stagingFolders(), QStringList());
    EXPECT_EQ(stagingFolders(path("outra")).size(), 1);

    // A link to nothing is refused, and nothing is made where it points.
    ASSERT_EQ(::symlink(QFile::encodeName(path("outra/nada.csv")).constData(),
                        QFile::encodeName(path("solta.csv")).constData()),
              0);
    const ProgramRun dangling = runAlvor(statement(demoPath()) + QStringList{"--csv", path("solta.csv")});
    EXPECT_EQ(dangling.exitCode, 1);
    EXPECT_TRUE(dangling.err.contains("que não existe")) << dangling.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("outra/nada.csv")));
}

TEST_F(AlvorOutputs, DevicesAndPipesAreWrittenInPlace) {
    // A named pipe gets the rows and stays a pipe.
    const QByteArray pipe = QFile::encodeName(path("tubo"));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    QByteArray received;
    std::thread reader([&] {
        QFile fifo(path("tubo"));
        if (fifo.open(QIODevice::ReadOnly)) received = fifo.readAll();
    });
    const ProgramRun piped = runAlvor(statement(demoPath()) + QStringList{"--csv", path("tubo")});
    // A run that never opened the pipe must not leave the reader waiting.
    if (const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
    reader.join();
    EXPECT_EQ(piped.exitCode, 0) << piped.err.toStdString();
    EXPECT_EQ(csvColumns(received), 18);
    EXPECT_TRUE(S_ISFIFO(statusOf(path("tubo")).st_mode));

    // A character device: a null device of the test's own where it may make
    // one (never the system's for a user who could replace it), else the
    // system's.
    const struct stat null = statusOf("/dev/null");
    ASSERT_TRUE(S_ISCHR(null.st_mode));
    QString device = "/dev/null";
    if (::geteuid() == 0) {
        device = path("nulo");
        ASSERT_EQ(::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, null.st_rdev), 0);
        const int fd = ::open(QFile::encodeName(device).constData(), O_WRONLY);
        if (fd < 0) GTEST_SKIP() << "devices cannot be opened in " << dir_.path().toStdString();
        ::close(fd);
    }
    for (const char* option : {"--csv", "--pdf", "--xlsx"}) {
        const ProgramRun run = runAlvor(statement(demoPath()) + QStringList{option, device});
        EXPECT_EQ(run.exitCode, 0) << option << ": " << run.err.toStdString();
        const struct stat after = statusOf(device);
        EXPECT_TRUE(S_ISCHR(after.st_mode)) << option;
        EXPECT_EQ(after.st_rdev, null.st_rdev) << option;
    }
    EXPECT_EQ(stagingFolders(), QStringList());
}

// ---- db create ---------------------------------------------------------------

TEST_F(AlvorOutputs, DbCreateKeepsADatabaseThatAppearedWhileItRan) {
    // The first run is held while it builds; meanwhile a second one creates
    // the same file, empty.
    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    first.setProcessEnvironment(env);
    first.start(ALVOR_BINARY, {"db", "create", path("corrida.db"), "--trips", "200"});
    ASSERT_TRUE(first.waitForStarted());
    while (first.state() == QProcess::Running && stagingFolders().isEmpty()) first.waitForFinished(5);
    ASSERT_EQ(::kill(pid_t(first.processId()), SIGSTOP), 0) << "the first run ended before it started building";
    const ProgramRun second = runAlvor({"db", "create", path("corrida.db")});
    ::kill(pid_t(first.processId()), SIGCONT);
    ASSERT_TRUE(first.waitForFinished(120000));
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(first.exitCode(), 1);
    const QString firstErr = QString::fromUtf8(first.readAllStandardError());
    EXPECT_TRUE(firstErr.contains(path("corrida.db")) && firstErr.contains("foi criado por outro programa"))
        << firstErr.toStdString();
    EXPECT_EQ(runAlvor({"sql", path("corrida.db"), "SELECT COUNT(*) N FROM ALVOR_VEN.ROMANEIO"}).out, "N\n0\n");
    EXPECT_EQ(entries(), QStringList{"corrida.db"});
}

// ---- another user ------------------------------------------------------------

// Another user who may write the output's folder renames the names staging
// makes there and plants links to a file of this user in their place, over and
// over, while the statement is written: the links lead nowhere, every output
// arrives whole, and the file they point to stays as it was.
TEST_F(AlvorOutputs, NamesSwappedInASharedFolderRedirectNothing) {
    const bool asRoot = ::geteuid() == 0;
    ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);
    ASSERT_TRUE(QDir(dir_.path()).mkdir("compartilhada"));
    const QString shared = path("compartilhada");
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    const QString secret = path("segredo");
    write(secret, "somente do dono\n");
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);

    const char* const swapping = R"(cd "$1" || exit 1
while [ ! -e parar ]; do
  for name in .*.part; do
    [ -L "$name" ] && continue
    mv -f "$name" "$name.movido" 2>/dev/null && ln -s "$2" "$name"
  done
done)";
    QProcess swapper;
    swapper.setChildProcessModifier([asRoot] {
        if (asRoot && (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0)) ::_exit(126);
    });
    swapper.start("/bin/sh", {"-c", swapping, "swapper", shared, secret});
    ASSERT_TRUE(swapper.waitForStarted());

    const QStringList outputs{"--csv", shared + "/r.csv", "--xlsx", shared + "/r.xlsx", "--pdf", shared + "/r.pdf"};
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        const ProgramRun written = runAlvor(statement(demoPath()) + outputs);
        EXPECT_EQ(written.exitCode, 0) << written.err.toStdString();
        EXPECT_EQ(contentOf(secret), "somente do dono\n");
        EXPECT_EQ(statusOf(secret).st_mode & 07777, 0600u);
        for (const char* name : {"r.csv", "r.xlsx", "r.pdf"})
            EXPECT_TRUE(S_ISREG(statusOf(shared + "/" + name).st_mode)) << name;
        EXPECT_EQ(csvColumns(contentOf(shared + "/r.csv")), 18);
        EXPECT_TRUE(contentOf(shared + "/r.xlsx").startsWith("PK"));
        EXPECT_TRUE(contentOf(shared + "/r.pdf").startsWith("%PDF-"));
    }
    write(shared + "/parar", "");
    if (!swapper.waitForFinished(10000)) swapper.kill();
    EXPECT_EQ(swapper.exitCode(), 0) << "the other user could not work in the shared folder";
    EXPECT_FALSE(QDir(shared).entryList({"*.movido"}, QDir::Hidden | QDir::AllEntries).isEmpty())
        << "no name was swapped: the race was not run";
}

// A replaced file lends its mode only when it belongs to the user writing;
// otherwise the new file gets what the umask gives a new one.
TEST_F(AlvorOutputs, AReplacedFileLendsItsModeOnlyWhenItIsTheUsers) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t fresh = 0666 & ~mask;

    write(path("proprio.csv"), "previous\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path("proprio.csv")).constData(), 0640), 0);
    EXPECT_EQ(runAlvor(statement(demoPath()) + QStringList{"--csv", path("proprio.csv")}).exitCode, 0);
    EXPECT_EQ(statusOf(path("proprio.csv")).st_mode & 07777, 0640u);

    EXPECT_EQ(runAlvor(statement(demoPath()) + QStringList{"--csv", path("novo.csv")}).exitCode, 0);
    EXPECT_EQ(statusOf(path("novo.csv")).st_mode & 07777, fresh);

    if (::geteuid() != 0) return;  // only root can give a file to another user
    // Another user's file, open to all, reached through that user's link.
    write(path("alheio.csv"), "previous\n");
    const QByteArray theirs = QFile::encodeName(path("alheio.csv"));
    const QByteArray link = QFile::encodeName(path("ligacao.csv"));
    ASSERT_EQ(::chmod(theirs.constData(), 0666), 0);
    ASSERT_EQ(::chown(theirs.constData(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(::symlink("alheio.csv", link.constData()), 0);
    ASSERT_EQ(::lchown(link.constData(), kOtherUser, kOtherUser), 0);
    EXPECT_EQ(runAlvor(statement(demoPath()) + QStringList{"--csv", path("ligacao.csv")}).exitCode, 0);
    EXPECT_TRUE(S_ISLNK(statusOf(path("ligacao.csv")).st_mode));
    const struct stat written = statusOf(path("alheio.csv"));
    EXPECT_EQ(written.st_uid, 0u);
    EXPECT_EQ(written.st_mode & 07777, fresh);
    EXPECT_EQ(csvColumns(contentOf(path("alheio.csv"))), 18);
}

// Without XDG_RUNTIME_DIR the usual private runtime folder in the temporary
// folder is used only when it is a real folder of this user that nobody else
// may enter; whatever else stands under its name is left as it was.
TEST_F(AlvorOutputs, TheRuntimeFolderIsNeverOneSomebodyElsePrepared) {
    const QString usual = QString("runtime-%1").arg(::geteuid());
    struct Case {
        const char* what;
        std::function<void(const QDir&)> prepare;
        std::function<void(const QDir&)> check;
    };
    const auto mode = [](const QString& file) { return statusOf(file).st_mode & 07777; };
    const std::vector<Case> cases = {
        {"nothing there: made private", [](const QDir&) {},
         [&](const QDir& tmp) {
             EXPECT_TRUE(S_ISDIR(statusOf(tmp.filePath(usual)).st_mode));
             EXPECT_EQ(mode(tmp.filePath(usual)), 0700u);
         }},
        {"a link planted there",
         [&](const QDir& tmp) {
             tmp.mkdir("alvo");
             ::chmod(QFile::encodeName(tmp.filePath("alvo")).constData(), 0755);
             ::symlink(QFile::encodeName(tmp.filePath("alvo")).constData(),
                       QFile::encodeName(tmp.filePath(usual)).constData());
         },
         [&](const QDir& tmp) {
             EXPECT_TRUE(S_ISLNK(statusOf(tmp.filePath(usual)).st_mode));
             EXPECT_EQ(mode(tmp.filePath("alvo")), 0755u);
         }},
        {"a folder others may enter",
         [&](const QDir& tmp) {
             tmp.mkdir(usual);
             ::chmod(QFile::encodeName(tmp.filePath(usual)).constData(), 0755);
         },
         [&](const QDir& tmp) { EXPECT_EQ(mode(tmp.filePath(usual)), 0755u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir temporary;
        const QDir tmp(temporary.path());
        c.prepare(tmp);
        RunOptions withoutRuntime{{{"TMPDIR", temporary.path()}}, {"XDG_RUNTIME_DIR"}};
        const ProgramRun run = runAlvor({"sql", demoPath(), "SELECT 1 N FROM DUAL"}, withoutRuntime);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.err, "") << "Qt complained about the runtime folder";
        c.check(tmp);
        EXPECT_EQ(tmp.entryList({"alvor-runtime-*"}, QDir::AllEntries | QDir::Hidden), QStringList())
            << "a fresh runtime folder stayed behind";
    }
}

TEST(AlvorSettingsFile, BesideTheProgramItIsReadableByItsOwnerOnly) {
    const QString settings = QFileInfo(ALVOR_BINARY).absoluteDir().filePath("alvor.ini");
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(settings).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

}  // namespace
