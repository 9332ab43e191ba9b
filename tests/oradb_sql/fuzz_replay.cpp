// Replays the fuzz corpus (one input per file in the folder given, or the
// built-in folder) through the translator without libFuzzer, so every build
// checks that tricky inputs end in a translation or an OraError.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <exception>

#include "fuzz_support.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(ALVOR_FUZZ_CORPUS);
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        std::fprintf(stderr, "no corpus in %s\n", qPrintable(folder));
        return 1;
    }
    int translated = 0;
    for (const QString& name : files) {
        QFile f(QDir(folder).filePath(name));
        if (!f.open(QIODevice::ReadOnly)) return 1;
        const QByteArray bytes = f.readAll();
        try {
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
    std::printf("%lld inputs, %d translated, the rest refused with ORA- errors\n", static_cast<long long>(files.size()),
                translated);
    return 0;
}
