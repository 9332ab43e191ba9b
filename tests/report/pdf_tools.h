// Reading back the PDF files the reports write, with poppler's command-line
// tools (pdftotext, pdfinfo, pdffonts).
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace alvor::report::testing {

inline QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of the PDF laid out as on the page; pages separated by form feeds.
inline QString pdfText(const QString& file)
{
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
}

inline QString pdfInfo(const QString& file)
{
    return runTool(QStringLiteral("pdfinfo"), {file});
}

inline QString pdfFonts(const QString& file)
{
    return runTool(QStringLiteral("pdffonts"), {file});
}

// The pictures the PDF stores, one line per use on a page (pdfimages -list):
// a picture shown on many pages repeats with the same object number.
inline QString pdfImages(const QString& file)
{
    return runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
}

}  // namespace alvor::report::testing
