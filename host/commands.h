// The `alvor` tool's subcommands. Each lives in its own cmd_*.cpp and is
// listed in main(), which dispatches on the first argument.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace alvor::host {

struct Command {
    QString name;                                     // e.g. "db"
    QString synopsis;                                 // one line for --help
    std::function<int(const QStringList& args)> run;  // args after the name; returns the exit code
};

Command dbCommand();
Command hostCommand();
Command soapCommand();
Command sqlCommand();
Command statementCommand();

}  // namespace alvor::host
