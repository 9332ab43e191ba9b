// The argument parser every `alvor` command uses, so that options read and
// fail the same way everywhere:
//   --opt=value and --opt value are the same; a value that starts with "--"
//   is taken as the next option, not as the value (write --opt=--x for that);
//   "--" ends the options, every later argument is positional; "-" alone is
//   positional (standard output);
//   an unknown option, an option without its value and a value given to an
//   option that takes none throw UsageError naming the option.
//
//   Arguments parsed({{"--csv", Arg::Value}, {"--preview"}});
//   parsed.parse(args);                      // throws UsageError
//   if (parsed.isSet("--preview")) ... parsed.value("--csv") ... parsed.positional()
#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace alvor::host {

// A command line the command cannot take; the message is in the run's language.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

enum class Arg {
    Flag,           // --preview
    Value,          // --csv FILE
    OptionalValue,  // --print [PRINTER]: the next argument is its value only when
                    // a positional argument came before and it is no option
};

struct OptionSpec {
    QString name;  // "--csv", "-f"
    Arg kind = Arg::Flag;
};

class Arguments {
public:
    explicit Arguments(std::vector<OptionSpec> options) : options_(std::move(options)) {}

    // Throws UsageError.
    void parse(const QStringList& args);

    bool isSet(const QString& name) const { return values_.count(name) > 0; }
    // The last value given (empty when not given or given without one).
    QString value(const QString& name) const;
    // Every value given, in order.
    QStringList values(const QString& name) const;
    const QStringList& positional() const { return positional_; }
    // Options and positional arguments in the order given: (name, value),
    // the name empty for a positional argument.
    const std::vector<std::pair<QString, QString>>& sequence() const { return sequence_; }

private:
    const OptionSpec* find(const QString& name) const;

    std::vector<OptionSpec> options_;
    std::map<QString, QStringList> values_;
    QStringList positional_;
    std::vector<std::pair<QString, QString>> sequence_;
};

// The message and exit code of a usage error: "alvor COMMAND: message" and
// where the help is, on standard error; returns 2.
int usageFailure(const QString& command, const QString& message);

}  // namespace alvor::host
