// Reading back the PDF files the reports write, with poppler's command-line
// tools (pdftotext, pdfinfo, pdffonts, pdftoppm) and qpdf.
#pragma once

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace alvor::report::testing {

inline QString runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of the PDF laid out as on the page; pages separated by form feeds.
inline QString pdfText(const QString& file) {
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
}

inline QString pdfInfo(const QString& file) { return runTool(QStringLiteral("pdfinfo"), {file}); }

inline QString pdfFonts(const QString& file) { return runTool(QStringLiteral("pdffonts"), {file}); }

// The pictures the PDF stores, one line per use on a page (pdfimages -list):
// a picture shown on many pages repeats with the same object number.
inline QString pdfImages(const QString& file) {
    return runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
}

// The text of pages `first` to `last` (1-based) in reading order.
inline QString pdfPagesText(const QString& file, int first, int last) {
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(first), QStringLiteral("-l"),
                                                 QString::number(last), file, QStringLiteral("-")});
}

// qpdf's structural check: empty when the file passes, else its complaints.
inline QString qpdfProblems(const QString& file) {
    QProcess process;
    process.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), file});
    if (!process.waitForFinished(60000)) return QStringLiteral("qpdf did not finish");
    if (process.exitCode() == 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

// One page rasterised by poppler, in grey levels.
inline QImage pdfPageImage(const QString& file, int page, int dpi) {
    const QString stem = file + QStringLiteral("-page%1").arg(page);
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-gray"), QStringLiteral("-r"), QString::number(dpi),
                                         QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                         QString::number(page), QStringLiteral("-singlefile"), file, stem});
    QImage image(stem + QStringLiteral(".pgm"));
    QFile::remove(stem + QStringLiteral(".pgm"));
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// The share of pixels of `a` that differ from `b`: no pixel of `b` at most
// one pixel away (either way, diagonals too) is within a quarter of the grey
// scale. 1 when the sizes differ.
inline double unmatchedShare(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) return 1;
    qint64 unmatched = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const int level = a.constScanLine(y)[x];
            bool matched = false;
            for (int dy = -1; dy <= 1 && !matched; ++dy)
                for (int dx = -1; dx <= 1 && !matched; ++dx) {
                    const int ny = y + dy, nx = x + dx;
                    matched = ny >= 0 && nx >= 0 && ny < b.height() && nx < b.width() &&
                              std::abs(level - int(b.constScanLine(ny)[nx])) <= 64;
                }
            unmatched += matched ? 0 : 1;
        }
    }
    return double(unmatched) / (qint64(a.width()) * a.height());
}

// How far two renderings of a page differ: the larger unmatched share of
// either against the other.
inline double differingShare(const QImage& a, const QImage& b) {
    return std::max(unmatchedShare(a, b), unmatchedShare(b, a));
}

}  // namespace alvor::report::testing
