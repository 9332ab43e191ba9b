// Replays the fuzz corpus (one input per file in the folder given, or the
// built-in folder) without libFuzzer, so every build checks that tricky
// inputs end in a translation or an OraError. With --execute, each input
// (and prefixes of it) also runs on the fuzz targets' small database, the
// way the execution target runs it.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <exception>

#include "fuzz_support.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool execute = args.removeAll("--execute") > 0;
    const QString folder = args.isEmpty() ? QStringLiteral(ALVOR_FUZZ_CORPUS) : args.first();
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        std::fprintf(stderr, "no corpus in %s\n", qPrintable(folder));
        return 1;
    }
    int translated = 0;
    int counts[4] = {};
    for (const QString& name : files) {
        QFile f(QDir(folder).filePath(name));
        if (!f.open(QIODevice::ReadOnly)) return 1;
        const QByteArray bytes = f.readAll();
        try {
            if (execute) {
                QString message;
                const Executed outcome = executeOnce(QString::fromUtf8(bytes), &message);
                ++counts[int(outcome)];
                if (outcome == Executed::Failed || outcome == Executed::Stopped)
                    std::printf("%s: %s\n", qPrintable(name), qPrintable(message));
                // prefixes too (about fifty per input)
                const int step = std::max<int>(7, bytes.size() / 50);
                for (int cut = 0; cut < bytes.size(); cut += step) executeOnce(QString::fromUtf8(bytes.left(cut)));
                continue;
            }
            translated += translateOnce(QString::fromUtf8(bytes)) ? 1 : 0;
            convertOnce(QString::fromUtf8(bytes));
            // prefixes too (about two hundred per input): truncated
            // statements are the commonest trap
            const int step = std::max<int>(7, bytes.size() / 200);
            for (int cut = 0; cut < bytes.size(); cut += step) translateOnce(QString::fromUtf8(bytes.left(cut)));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: unexpected exception: %s\n", qPrintable(name), e.what());
            return 1;
        }
    }
    if (execute)
        std::printf("%lld inputs: %d refused by the translator, %d failed with ORA- errors, %d stopped by the engine, "
                    "%d ran\n",
                    static_cast<long long>(files.size()), counts[int(Executed::Refused)],
                    counts[int(Executed::Failed)], counts[int(Executed::Stopped)], counts[int(Executed::Ran)]);
    else
        std::printf("%lld inputs, %d translated, the rest refused with ORA- errors\n",
                    static_cast<long long>(files.size()), translated);
    return 0;
}
