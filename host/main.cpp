// `alvor`: the ERP host stand-in and command-line tool. Creates and queries
// the embedded ERP database, renders the trip-closing statement without a
// window, and hosts the module library as the ERP executable would.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "commands.h"
#include "display.h"
#include "language.h"
#include "platform/data/errors.h"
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
    using alvor::host::say;
    QString text =
        say("uso: alvor COMANDO [ARGUMENTOS...]\n\ncomandos:\n", "usage: alvor COMMAND [ARGS...]\n\ncommands:\n");
    for (const auto& c : all) text += "  " + c.synopsis + "\n";
    text +=
        say("\n'alvor COMANDO --help' descreve um comando; 'alvor --version' dá a versão.\n"
            "As mensagens seguem o idioma do ambiente (LC_ALL, LC_MESSAGES, LANG): inglês\n"
            "para en_*, português nos demais casos.\n",
            "\n'alvor COMMAND --help' describes one command; 'alvor --version' names the version.\n"
            "Messages follow the locale (LC_ALL, LC_MESSAGES, LANG): English for en_*,\n"
            "Portuguese otherwise.\n");
    std::fputs(text.toLocal8Bit().constData(), out);
}

// Qt wants a private runtime folder. The one it would pick itself,
// <temp>/runtime-<uid>, has a name anyone can take first: it is used only
// when it is (or is now made as) a real folder of this user that nobody else
// may enter; otherwise a new folder of this run, made in `fresh`.
static QString privateRuntimeFolder(std::optional<QTemporaryDir>& fresh) {
    const QByteArray usual = QFile::encodeName(QDir::tempPath() + "/runtime-" + QString::number(geteuid()));
    ::mkdir(usual.constData(), 0700);  // never follows a link, never touches what exists
    struct stat status {};
    if (::lstat(usual.constData(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid() &&
        (status.st_mode & 07777) == 0700)
        return QFile::decodeName(usual);
    fresh.emplace(QDir::tempPath() + "/alvor-runtime-XXXXXX");
    return fresh->path();
}

static void printVersion() {
    std::printf("alvor %s (Qt %s, SQLite %s)\n", ALVOR_VERSION, qVersion(), sqlite3_libversion());
}

int main(int argc, char** argv) {
    alvor::host::installQtMessageHandler();
    // The host needs a GUI application; commands that draw nothing still use
    // fonts and images, so without a display they run on the offscreen platform.
    alvor::host::choosePlatform();
    std::optional<QTemporaryDir> freshRuntime;  // kept until the program ends
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(privateRuntimeFolder(freshRuntime)));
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
    for (const auto& c : alvor::host::commands()) {
        if (c.name != name) continue;
        try {
            return c.run(help ? QStringList{"--help"} : args);
        } catch (const alvor::data::DataError& e) {
            // What a command did not expect, such as settings it cannot read,
            // still ends with its message rather than an abort.
            std::fprintf(stderr, "alvor %s: %s\n", name.toLocal8Bit().constData(),
                         e.message().toLocal8Bit().constData());
            return 1;
        }
    }
    std::fputs(alvor::host::say("alvor: comando desconhecido \"%1\"\n\n", "alvor: unknown command \"%1\"\n\n")
                   .arg(name)
                   .toLocal8Bit()
                   .constData(),
               stderr);
    printUsage(stderr);
    return 2;
}
