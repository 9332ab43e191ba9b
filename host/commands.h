// The `alvor` tool's subcommands. Each lives in its own cmd_*.cpp and
// registers itself here; main() dispatches on the first argument.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace alvor::host {

struct Command {
    QString name;     // e.g. "db"
    QString synopsis; // one line for --help
    std::function<int(const QStringList& args)> run;  // args after the name; returns the exit code
};

// Registers a command; call from a static initialiser:
//   static const bool registered = registerCommand({...});
bool registerCommand(Command command);

}  // namespace alvor::host
