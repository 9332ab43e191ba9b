// Writes the page model as a PDF file of its own objects: text in embedded
// TrueType subsets that keep a map back to the characters (text stays
// searchable), lines, rectangles and pictures (each stored once), page
// content compressed at a fast level. The total page count is a small form
// object per page, filled in once the last page is known, so a document is
// written in one pass. The groups the report marks make the document's
// outline, shown when the document opens; title, author, subject, creation
// date and producer go into the information dictionary and an XMP packet.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/report/device.h"
#include "platform/report/page.h"

namespace alvor::report::pdf {

class EmbeddedFont;
class Compressor;

class PdfWriter {
public:
    // Writes to `out`, which must stay open until finish() returns.
    PdfWriter(QIODevice& out, const DocumentInfo& info);
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    // Pages in order. Throws ReportError when the file cannot be written.
    void writePage(const Page& page);
    // Fills in the page count, writes fonts, page tree and cross-reference.
    void finish(int pageCount);

private:
    struct FontUse;
    struct PendingPageCount;
    struct OutlineItem {
        QString title;
        int page = 0;  // the page object
        double topPt = 0;
    };
    class Content;

    int reserveObject();
    void beginObject(int number);
    void writeObject(int number, const QByteArray& body);
    void writeStream(int number, const QByteArray& dictionary, const std::string& data, Compressor& compressor);
    void write(const char* data, size_t size);
    void write(const QByteArray& data) { write(data.constData(), static_cast<size_t>(data.size())); }
    void flush();

    FontUse& font(const FontSpec& face);
    int imageObject(const std::shared_ptr<const QImage>& image);
    void writeFonts();
    int writeOutline();
    int writeMetadata(const QDateTime& created);

    QIODevice& out_;
    DocumentInfo info_;
    QByteArray buffer_;
    uint64_t written_ = 0;
    std::vector<uint64_t> offsets_;  // by object number; 0 = not yet written
    int fontsObject_ = 0;
    std::vector<int> pageObjects_;
    std::vector<OutlineItem> outline_;
    std::vector<std::unique_ptr<EmbeddedFont>> fonts_;
    std::map<QString, int> faceIndex_;  // installed face -> index in fonts_
    std::vector<std::unique_ptr<FontUse>> fontUses_;
    std::map<qint64, std::pair<int, std::shared_ptr<const QImage>>> images_;  // by cache key
    std::vector<PendingPageCount> pendingCounts_;
    std::unique_ptr<Compressor> fast_;
    std::unique_ptr<Compressor> small_;
};

}  // namespace alvor::report::pdf
