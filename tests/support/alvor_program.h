// Runs the built `alvor` program (ALVOR_BINARY) as a user would: its exit, standard output
// and standard error, optionally with standard error or standard output on a
// terminal (a pseudo-terminal the test reads), a limit on the size of the
// files it may write, another working folder, or a changed environment.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <csignal>
#include <map>
#include <thread>

namespace alvor_program {

struct ProgramRun {
    bool finished = false;
    bool crashed = false;  // ended by a signal
    int exitCode = -1;
    QString out, err;
};

struct RunOptions {
    std::map<QString, QString> setEnv;  // added or replaced
    QStringList unsetEnv;
    bool stderrOnTerminal = false;
    qint64 fileSizeLimit = 0;            // bytes; 0: none
    bool failWritesBeyondLimit = false;  // EFBIG instead of being killed
    uid_t runAs = 0;                     // another user (the test runs as root); 0: the test's user
    QString stdoutFile;                  // standard output into this file (e.g. /dev/full)
    QStringList launcher;                // a program that runs alvor (e.g. xvfb-run -a)
    QString workingDirectory;            // empty: the test's
    bool stdoutOnTerminal = false;       // what the terminal shows then goes to ProgramRun::out
};

// The program and what it reads beside itself (its libraries, its settings)
// in a folder every user can enter, for runs as another user: the build
// folder may sit where only its owner can go (a checkout in a home folder of
// mode 0700). Linked when the folders share a file system, else copied.
// Empty when that cannot be done.
inline QString programForAnyUser() {
    static QTemporaryDir folder(QDir(QDir::tempPath()).filePath("alvor-program-XXXXXX"));
    static const QString program = []() -> QString {
        if (!folder.isValid()) return {};
        const auto everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                              QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        if (!QFile::setPermissions(folder.path(), everyone)) return {};
        const QFileInfo built(QStringLiteral(ALVOR_BINARY));
        const QStringList needed{built.fileName(), "alvor.ini", "lib*.so*"};
        for (const QFileInfo& file : built.absoluteDir().entryInfoList(needed, QDir::Files)) {
            const QString copy = QDir(folder.path()).filePath(file.fileName());
            if (::link(QFile::encodeName(file.absoluteFilePath()).constData(), QFile::encodeName(copy).constData()) !=
                    0 &&
                !QFile::copy(file.absoluteFilePath(), copy))
                return {};
        }
        return QDir(folder.path()).filePath(built.fileName());
    }();
    return program;
}

inline ProgramRun runAlvor(const QStringList& args, const RunOptions& options = {}) {
    static QTemporaryDir runtimeDir;  // keeps Qt's notice about a missing runtime folder away
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtimeDir.path());
    env.remove("ALVOR_CLOCK_OFFSET");
    env.remove("ALVOR_ROLE_PASSWORD");
    // Messages in Portuguese unless a test asks for another locale.
    env.remove("LC_ALL");
    env.remove("LC_MESSAGES");
    env.insert("LANG", "C.UTF-8");
    for (const auto& [name, value] : options.setEnv) env.insert(name, value);
    for (const QString& name : options.unsetEnv) env.remove(name);
    QString program = QStringLiteral(ALVOR_BINARY);
    if (options.runAs != 0) {
        program = programForAnyUser();
        if (program.isEmpty()) return {};
        // Its libraries are found beside it rather than where it was built.
        const QString libraries = QFileInfo(program).absolutePath();
        const QString inherited = env.value("LD_LIBRARY_PATH");
        env.insert("LD_LIBRARY_PATH", inherited.isEmpty() ? libraries : libraries + ":" + inherited);
    }
    process.setProcessEnvironment(env);
    if (!options.stdoutFile.isEmpty()) process.setStandardOutputFile(options.stdoutFile);
    if (!options.workingDirectory.isEmpty()) process.setWorkingDirectory(options.workingDirectory);

    int master = -1, slave = -1;
    const bool terminal = options.stderrOnTerminal || options.stdoutOnTerminal;
    if (terminal && openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return {};
    const int terminalFor = options.stdoutOnTerminal ? STDOUT_FILENO : STDERR_FILENO;
    const qint64 limit = options.fileSizeLimit;
    const bool ignoreLimitSignal = options.failWritesBeyondLimit;
    const uid_t user = options.runAs;
    process.setChildProcessModifier([slave, terminalFor, limit, ignoreLimitSignal, user] {
        if (user != 0 && (::setgid(user) != 0 || ::setuid(user) != 0)) ::_exit(126);
        if (slave >= 0) ::dup2(slave, terminalFor);
        if (limit > 0) {
            const rlimit size{rlim_t(limit), rlim_t(limit)};
            ::setrlimit(RLIMIT_FSIZE, &size);
        }
        if (ignoreLimitSignal) std::signal(SIGXFSZ, SIG_IGN);
    });
    // The terminal is read while the program runs, so that it never blocks on a full one.
    QByteArray shown;
    std::thread reader;
    if (master >= 0) {
        reader = std::thread([master, &shown] {
            char buffer[4096];
            for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) shown.append(buffer, n);
        });
    }
    if (options.launcher.isEmpty()) process.start(program, args);
    else process.start(options.launcher.first(), options.launcher.mid(1) + QStringList{program} + args);
    if (slave >= 0) ::close(slave);  // the child holds its own copy
    ProgramRun run;
    run.finished = process.waitForFinished(300000);
    run.crashed = process.exitStatus() == QProcess::CrashExit;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    if (master >= 0) {
        reader.join();  // the last holder of the terminal is gone: read ends
        ::close(master);
        (options.stdoutOnTerminal ? run.out : run.err) += QString::fromUtf8(shown);
    }
    return run;
}

// An X server of the test's own (Xvfb) on a display it picks itself, so that
// tests running at the same time never race for a display number. Stopped
// with the object. display() is empty when it could not start.
class OwnXServer {
public:
    OwnXServer() {
        int ends[2];
        if (::pipe(ends) != 0) return;
        // The server inherits the end it writes its display number to.
        ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
        server_.start("Xvfb", {"-displayfd", QString::number(ends[1]), "-nolisten", "tcp", "-screen", "0",
                               "1280x1024x24"});
        ::close(ends[1]);
        QByteArray number;
        pollfd ready{ends[0], POLLIN, 0};
        char c = 0;
        while (!number.endsWith('\n') && ::poll(&ready, 1, 30000) > 0 && ::read(ends[0], &c, 1) == 1) number += c;
        ::close(ends[0]);
        if (number.trimmed().isEmpty()) return;
        display_ = ":" + QString::fromLatin1(number.trimmed());
    }
    ~OwnXServer() {
        if (server_.state() == QProcess::NotRunning) return;
        server_.terminate();
        if (!server_.waitForFinished(10000)) server_.kill();
        server_.waitForFinished(10000);
    }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    const QString& display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

}  // namespace alvor_program
