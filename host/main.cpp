// `alvor`: the ERP host stand-in and command-line tool. Creates and queries
// the embedded ERP database, renders the trip-closing statement without a
// window, and hosts the module library as the ERP executable would.
#include <sqlite3.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "commands.h"
#include "display.h"
#include "qt_messages.h"

namespace alvor::host {

static const std::vector<Command>& commands() {
    static const std::vector<Command> all = {dbCommand(), hostCommand(), soapCommand(), sqlCommand(),
                                             statementCommand()};
    return all;
}

}  // namespace alvor::host

static void printUsage(FILE* out) {
    auto all = alvor::host::commands();
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    QString text = "usage: alvor COMMAND [ARGS...]\n\ncommands:\n";
    for (const auto& c : all) text += "  " + c.synopsis + "\n";
    text += "\n'alvor COMMAND --help' describes one command; 'alvor --version' names the version.\n";
    std::fputs(text.toLocal8Bit().constData(), out);
}

static void printVersion() {
    std::printf("alvor %s (Qt %s, SQLite %s)\n", ALVOR_VERSION, qVersion(), sqlite3_libversion());
}

int main(int argc, char** argv) {
    alvor::host::installQtMessageHandler();
    // The host needs a GUI application; commands that draw nothing still use
    // fonts and images, so without a display they run on the offscreen platform.
    alvor::host::choosePlatform();
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Qt wants a private runtime folder; make the one it would pick itself
        // instead of warning about it on every run.
        const QString runtime = QDir::tempPath() + "/runtime-" + QString::number(getuid());
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("alvor");
    QStringList args = QApplication::arguments().mid(1);
    if (args.isEmpty() || args.first() == "--help" || args.first() == "-h") {
        printUsage(args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? 2 : 0;
    }
    if (args.first() == "--version") {
        printVersion();
        return 0;
    }
    const QString name = args.takeFirst();
    // "--help" anywhere after the command asks for that command's help.
    const bool help = args.contains("--help") || args.contains("-h");
    for (const auto& c : alvor::host::commands())
        if (c.name == name) return c.run(help ? QStringList{"--help"} : args);
    std::fprintf(stderr, "alvor: unknown command '%s'\n\n", name.toLocal8Bit().constData());
    printUsage(stderr);
    return 2;
}
