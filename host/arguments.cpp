// The command lines of `alvor` (see arguments.h).
#include "arguments.h"

#include <cstdio>

#include "language.h"

namespace alvor::host {

const OptionSpec* Arguments::find(const QString& name) const {
    // This is a linear search, and the first spec with a matching name wins.
    for (const OptionSpec& option : options_)
        if (option.name == name) return &option;
    return nullptr;
}

void Arguments::parse(const QStringList& args) {
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // A lone "-", any argument not starting with '-', and everything after "--" are
        // positional.
        if (optionsEnded || arg == "-" || !arg.startsWith('-')) {
            positional_ << arg;
            sequence_.emplace_back(QString(), arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Only "--" options are split at '='. "-f=x" is looked up whole and fails as unknown.
        const qsizetype equals = arg.startsWith("--") ? arg.indexOf('=') : -1;
        const QString name = equals > 0 ? arg.left(equals) : arg;
        const OptionSpec* option = find(name);
        if (!option) throw UsageError(say("opção desconhecida: %1", "unknown option: %1").arg(name));
        // This creates the entry, so isSet is true even for a flag, which stores an empty value.
        QStringList& given = values_[name];
        if (option->kind == Arg::Flag) {
            if (equals > 0)
                throw UsageError(say("%1 não aceita valor (recebeu \"%2\")", "%1 takes no value (got \"%2\")")
                                     .arg(name, arg.mid(equals + 1)));
            given << QString();
            sequence_.emplace_back(name, QString());
            continue;
        }
        if (equals > 0) {
            given << arg.mid(equals + 1);
            sequence_.emplace_back(name, given.last());
            continue;
        }
        // Only a leading "--" blocks the next argument from being a value, so "--csv -" takes "-"
        // as the file.
        const bool nextIsValue = i + 1 < args.size() && !args.at(i + 1).startsWith("--");
        if (option->kind == Arg::OptionalValue) {
            // For example, "r.rpt --print HP" gives the printer HP, while "--print r.rpt" leaves
            // r.rpt positional and the printer empty.
            const bool taken = nextIsValue && !positional_.isEmpty() && !args.at(i + 1).startsWith('-');
            given << (taken ? args.at(++i) : QString());
            sequence_.emplace_back(name, given.last());
            continue;
        }
        if (!nextIsValue) throw UsageError(say("%1 precisa de um valor", "%1 needs a value").arg(name));
        given << args.at(++i);
        sequence_.emplace_back(name, given.last());
    }
}

QString Arguments::value(const QString& name) const {
    const auto found = values_.find(name);
    // An option given with no value at all yields an empty string, the same as one never given.
    return found == values_.end() || found->second.isEmpty() ? QString() : found->second.last();
}

QStringList Arguments::values(const QString& name) const {
    const auto found = values_.find(name);
    return found == values_.end() ? QStringList() : found->second;
}

int usageFailure(const QString& command, const QString& message) {
    const QString text = QString("alvor %1: %2\n").arg(command, message) +
                         say("'alvor %1 --help' descreve o comando e suas opções.\n",
                             "'alvor %1 --help' describes the command and its options.\n")
                             .arg(command);
    // The text is written to standard error in the local 8-bit encoding, and 2 is the usage-error
    // exit code.
    std::fputs(text.toLocal8Bit().constData(), stderr);
    return 2;
}

}  // namespace alvor::host
