#include "platform/report/pdf_writer.h"

#include <libdeflate.h>

#include <QDateTime>
#include <QFileDevice>
#include <charconv>
#include <cmath>
#include <optional>

#include "platform/report/painter.h"
#include "platform/report/pdf_fonts.h"
#include "platform/report/report_error.h"

namespace alvor::report::pdf {

// DEFLATE at one level, reused for every stream.
class Compressor {
public:
    explicit Compressor(int level) : compressor_(libdeflate_alloc_compressor(level)) {}
    ~Compressor() { libdeflate_free_compressor(compressor_); }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    // Zlib-wrapped, as /FlateDecode expects.
    const std::string& compress(const std::string& data) {
        output_.resize(libdeflate_zlib_compress_bound(compressor_, data.size()));
        const size_t size =
            libdeflate_zlib_compress(compressor_, data.data(), data.size(), output_.data(), output_.size());
        output_.resize(size);
        return output_;
    }

private:
    libdeflate_compressor* compressor_;
    std::string output_;
};

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kMmPerUnit = 1.0 / kFontUnitsPerMm;

constexpr char kProducer[] = "ALVOR";

QByteArray ref(int object) { return QByteArray::number(object) + " 0 R"; }

QByteArray utf16Text(const QString& text) {
    QByteArray hex = "<FEFF";
    for (const QChar unit : text) hex += QByteArray::number(unit.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

}  // namespace

// A layout font as the document uses it: its embedded face, its resource
// name and its size.
struct PdfWriter::FontUse {
    FontSpec face;
    EmbeddedFont* font = nullptr;
    int resource = 0;   // /F<resource>
    int pixelSize = 0;  // painter units
};

// A text showing the page count, drawn in a form object of its own once the
// count is known.
struct PdfWriter::PendingPageCount {
    int formObject = 0;
    double pageHeightPt = 0;
    TextPrimitive item;
};

// The content stream of one page (or of a page-count form): operators in
// points, origin at the bottom left.
class PdfWriter::Content {
public:
    Content(PdfWriter& writer, double pageHeightMm) : writer_(writer), heightPt_(pageHeightMm * kPointsPerMm) {
        out_.reserve(64 * 1024);
    }

    const std::string& data() const { return out_; }
    const std::vector<std::pair<QByteArray, int>>& xObjects() const { return xObjects_; }

    void draw(const Primitive& primitive, std::vector<PendingPageCount>* pendingCounts) {
        std::visit(
            [&](const auto& item) {
                using T = std::decay_t<decltype(item)>;
                if constexpr (std::is_same_v<T, TextPrimitive>) {
                    if (pendingCounts && item.text.contains(kPageCountPlaceholder))
                        deferPageCount(item, *pendingCounts);
                    else text(item, item.text);
                } else {
                    draw(item);
                }
            },
            primitive);
    }

    void text(const TextPrimitive& item, const QString& text) {
        if (item.background) fillRect(item.box, *item.background);
        if (text.isEmpty()) return;
        FontUse& use = writer_.font(item.font);
        EmbeddedFont& font = *use.font;
        int pixelSize = use.pixelSize;
        const double boxWidth = item.box.width() * kFontUnitsPerMm;
        // The lines are kept between items, so a single line reuses its buffers.
        std::vector<Line>& lines = lines_;
        if (item.wordWrap) {
            lines = wrapped(text, font, boxWidth / pixelSize);
        } else {
            lines.resize(1);
            fill(lines.front(), text, font);
        }
        bool clip = false;
        if (!item.wordWrap) {
            Line& only = lines.front();
            if (only.width * pixelSize > boxWidth) {
                if (item.shrinkToFit && only.width > 0)
                    pixelSize = std::max(1, static_cast<int>(pixelSize * boxWidth / (only.width * pixelSize)));
                if (only.width * pixelSize > boxWidth) {
                    cut(only, boxWidth / pixelSize, font, item.hAlign);
                    clip = true;
                }
            }
        }
        const LineMetrics& metrics = font.lineMetrics(pixelSize);
        const double textHeight = metrics.lineHeight * static_cast<double>(lines.size());
        const double boxHeight = item.box.height() * kFontUnitsPerMm;
        for (const Line& each : lines) clip = clip || each.width * pixelSize > boxWidth + 0.5;
        clip = clip || textHeight > boxHeight + 0.5;
        if (clip) {
            saveState();
            rect(item.box);
            out_ += "W n\n";
        }
        double top = item.box.top() * kFontUnitsPerMm;
        if (item.vAlign == VAlign::Bottom) top += boxHeight - textHeight;
        else if (item.vAlign == VAlign::Center) top += (boxHeight - textHeight) / 2;
        setFill(item.font.color);
        for (const Line& each : lines) {
            const double width = each.width * pixelSize;
            double left = item.box.left() * kFontUnitsPerMm;
            if (item.hAlign == HAlign::Right) left += boxWidth - width;
            else if (item.hAlign == HAlign::Center) left += (boxWidth - width) / 2;
            const double baseline = top + metrics.baseline;
            showGlyphs(use, pixelSize, left * kMmPerUnit, baseline * kMmPerUnit, each.glyphs);
            if (item.font.underline) underline(item.font.color, left, baseline, width, metrics);
            top += metrics.lineHeight;
        }
        if (clip) restoreState();
    }

private:
    struct Line {
        std::vector<uint16_t> glyphs;
        std::vector<uint16_t> advances;  // font units
        double width = 0;                // ems
    };

    static void fill(Line& line, QStringView text, EmbeddedFont& font) {
        line.glyphs.clear();
        line.advances.clear();
        unsigned total = 0;
        forEachCharacter(text, [&](char32_t character) {
            const EmbeddedFont::Glyph& glyph = font.glyph(character);
            line.glyphs.push_back(glyph.id);
            line.advances.push_back(glyph.advance);
            total += glyph.advance;
        });
        line.width = total / font.unitsPerEm();
    }

    static Line line(QStringView text, EmbeddedFont& font) {
        Line result;
        fill(result, text, font);
        return result;
    }

    // A line too wide keeps the characters that fit whole: the start of left
    // and centred text, the end of right-aligned text.
    static void cut(Line& line, double widthEm, const EmbeddedFont& font, HAlign alignment) {
        double width = line.width;
        while (!line.glyphs.empty() && width > widthEm) {
            const size_t index = alignment == HAlign::Right ? 0 : line.glyphs.size() - 1;
            width -= line.advances[index] / font.unitsPerEm();
            line.glyphs.erase(line.glyphs.begin() + static_cast<std::ptrdiff_t>(index));
            line.advances.erase(line.advances.begin() + static_cast<std::ptrdiff_t>(index));
        }
        line.width = std::max(0.0, width);
    }

    // Breaks at spaces so that each line fits the width; a word wider than
    // the width stays whole on a line of its own. Line breaks in the text
    // are kept.
    static std::vector<Line> wrapped(const QString& text, EmbeddedFont& font, double widthEm) {
        std::vector<Line> lines;
        for (const QStringView paragraph : QStringView(text).split(u'\n')) {
            QString current;
            for (const QStringView word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
                const QString candidate = current.isEmpty() ? word.toString() : current + u' ' + word.toString();
                if (current.isEmpty() || font.width(candidate) <= widthEm) {
                    current = candidate;
                } else {
                    lines.push_back(line(current, font));
                    current = word.toString();
                }
            }
            lines.push_back(line(current, font));
        }
        return lines;
    }

    void deferPageCount(const TextPrimitive& item, std::vector<PendingPageCount>& pending) {
        const int form = writer_.reserveObject();
        const QByteArray name = "C" + QByteArray::number(form);
        xObjects_.emplace_back(name, form);
        out_ += '/';
        out_ += name.constData();
        out_ += " Do\n";
        pending.push_back({form, heightPt_, item});
    }

    void draw(const LinePrimitive& item) {
        setStroke(item.color, item.widthMm);
        point(item.from);
        out_ += "m ";
        point(item.to);
        out_ += "l S\n";
    }

    void draw(const RectPrimitive& item) {
        if (item.fill) fillRect(item.box, *item.fill);
        if (item.penWidthMm > 0) {
            setStroke(item.penColor, item.penWidthMm);
            rect(item.box);
            out_ += "S\n";
        }
    }

    void draw(const ImagePrimitive& item) {
        if (!item.image || item.image->isNull()) return;
        const int object = writer_.imageObject(item.image);
        const QByteArray name = "I" + QByteArray::number(object);
        if (std::none_of(xObjects_.begin(), xObjects_.end(), [&](const auto& known) { return known.second == object; }))
            xObjects_.emplace_back(name, object);
        const QRectF target = imageTarget(item, *item.image);
        saveState();
        rect(item.box);
        out_ += "W n ";
        number(target.width() * kPointsPerMm);
        out_ += "0 0 ";
        number(target.height() * kPointsPerMm);
        number(target.left() * kPointsPerMm);
        number(heightPt_ - target.bottom() * kPointsPerMm);
        out_ += "cm /";
        out_ += name.constData();
        out_ += " Do\n";
        restoreState();
    }

    void draw(const CheckBoxPrimitive& item) {
        const CheckMark mark = checkMark(item);
        setStroke(item.color, mark.outlineWidthMm);
        rect(mark.square);
        out_ += "S\n";
        if (!item.checked) return;
        saveState();
        setStroke(item.color, mark.tickWidthMm);
        out_ += "1 J 1 j ";
        point(mark.tick[0]);
        out_ += "m ";
        point(mark.tick[1]);
        out_ += "l ";
        point(mark.tick[2]);
        out_ += "l S\n";
        restoreState();
    }

    void showGlyphs(const FontUse& use, int pixelSize, double xMm, double baselineMm,
                    const std::vector<uint16_t>& glyphs) {
        if (glyphs.empty()) return;
        out_ += "BT ";
        const double sizePt = pixelSize * kMmPerUnit * kPointsPerMm;
        if (use.resource != fontResource_ || sizePt != fontSizePt_) {
            out_ += "/F";
            integer(use.resource);
            out_ += ' ';
            number(sizePt);
            out_ += "Tf ";
            fontResource_ = use.resource;
            fontSizePt_ = sizePt;
        }
        number(xMm * kPointsPerMm);
        number(heightPt_ - baselineMm * kPointsPerMm);
        // Two bytes a glyph id, as a literal string: half the size of hex.
        out_ += "Td (";
        for (const uint16_t glyph : glyphs) {
            for (const char byte : {char(glyph >> 8), char(glyph & 0xFF)}) {
                if (byte == '(' || byte == ')' || byte == '\\') out_ += '\\';
                if (byte == '\r') out_ += "\\r";
                else if (byte == '\n') out_ += "\\n";
                else out_ += byte;
            }
        }
        out_ += ")Tj ET\n";
    }

    void underline(const QColor& color, double left, double baseline, double width, const LineMetrics& metrics) {
        const double y = baseline + metrics.underlinePos;
        setStroke(color, metrics.underlineWidth * kMmPerUnit);
        point(QPointF(left, y) * kMmPerUnit);
        out_ += "m ";
        point(QPointF(left + width, y) * kMmPerUnit);
        out_ += "l S\n";
    }

    void fillRect(const QRectF& box, const QColor& color) {
        setFill(color);
        rect(box);
        out_ += "f\n";
    }

    void rect(const QRectF& box) {
        number(box.left() * kPointsPerMm);
        number(heightPt_ - box.bottom() * kPointsPerMm);
        number(box.width() * kPointsPerMm);
        number(box.height() * kPointsPerMm);
        out_ += "re ";
    }

    void point(const QPointF& mm) {
        number(mm.x() * kPointsPerMm);
        number(heightPt_ - mm.y() * kPointsPerMm);
    }

    void setFill(const QColor& color) {
        if (fill_ && *fill_ == color) return;
        colour(color);
        out_ += "rg\n";
        fill_ = color;
    }

    void setStroke(const QColor& color, double widthMm) {
        if (!stroke_ || *stroke_ != color) {
            colour(color);
            out_ += "RG ";
            stroke_ = color;
        }
        if (widthMm != lineWidthMm_) {
            number(widthMm * kPointsPerMm);
            out_ += "w ";
            lineWidthMm_ = widthMm;
        }
    }

    void colour(const QColor& color) {
        number(color.redF());
        number(color.greenF());
        number(color.blueF());
    }

    void saveState() { out_ += "q "; }

    void restoreState() {
        out_ += "Q\n";
        // What was set inside is undone.
        fill_.reset();
        stroke_.reset();
        lineWidthMm_ = -1;
        fontResource_ = -1;
    }

    // A number with at most two decimals (a hundredth of a point is under
    // 4 micrometres) and a trailing space.
    void number(double value) {
        long long hundredths = std::llround(value * 100);
        if (hundredths < 0) {
            out_ += '-';
            hundredths = -hundredths;
        }
        integer(hundredths / 100);
        const int fraction = static_cast<int>(hundredths % 100);
        if (fraction) {
            out_ += '.';
            out_ += char('0' + fraction / 10);
            if (fraction % 10) out_ += char('0' + fraction % 10);
        }
        out_ += ' ';
    }

    void integer(long long value) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out_.append(digits, static_cast<size_t>(end - digits));
    }

    PdfWriter& writer_;
    double heightPt_;
    std::string out_;
    std::vector<std::pair<QByteArray, int>> xObjects_;
    std::vector<Line> lines_;
    std::optional<QColor> fill_;    // the graphics state the stream has set,
    std::optional<QColor> stroke_;  // so each is written only when it changes
    double lineWidthMm_ = -1;
    int fontResource_ = -1;
    double fontSizePt_ = 0;
};

// ---------------------------------------------------------------------------

namespace {
enum FixedObject { kCatalog = 1, kPageTree, kFonts, kInfo, kFirstFree };
}

PdfWriter::PdfWriter(QIODevice& out, const DocumentInfo& info) :
    out_(out),
    info_(info),
    offsets_(kFirstFree, 0),
    fast_(std::make_unique<Compressor>(1)),
    small_(std::make_unique<Compressor>(9)) {
    buffer_.reserve(1 << 20);
    write(QByteArray("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n"));
    fontsObject_ = kFonts;
}

PdfWriter::~PdfWriter() = default;

int PdfWriter::reserveObject() {
    offsets_.push_back(0);
    return static_cast<int>(offsets_.size() - 1);
}

void PdfWriter::write(const char* data, size_t size) {
    buffer_.append(data, static_cast<qsizetype>(size));
    written_ += size;
    if (buffer_.size() >= (1 << 20)) flush();
}

void PdfWriter::flush() {
    if (buffer_.isEmpty()) return;
    if (out_.write(buffer_) != buffer_.size()) {
        const auto* file = qobject_cast<const QFileDevice*>(&out_);
        const QString name = file ? QStringLiteral(" \"%1\"").arg(file->fileName()) : QString();
        throw ReportError(QStringLiteral("Não foi possível gravar o arquivo PDF%1: %2. Verifique o espaço livre em "
                                         "disco e tente novamente.")
                              .arg(name, out_.errorString()));
    }
    buffer_.clear();
}

void PdfWriter::beginObject(int number) {
    offsets_[static_cast<size_t>(number)] = written_;
    write(QByteArray::number(number) + " 0 obj\n");
}

void PdfWriter::writeObject(int number, const QByteArray& body) {
    beginObject(number);
    write(body + "\nendobj\n");
}

void PdfWriter::writeStream(int number, const QByteArray& dictionary, const std::string& data, Compressor& compressor) {
    const std::string& packed = compressor.compress(data);
    beginObject(number);
    write("<<" + dictionary + " /Filter /FlateDecode /Length " + QByteArray::number(qulonglong(packed.size())) +
          ">>\nstream\n");
    write(packed.data(), packed.size());
    write(QByteArray("\nendstream\nendobj\n"));
}

PdfWriter::FontUse& PdfWriter::font(const FontSpec& face) {
    for (const auto& use : fontUses_)
        if (use->face.pointSize == face.pointSize && use->face.bold == face.bold && use->face.italic == face.italic &&
            use->face.family == face.family)
            return *use;
    const QFont qt = qtFont(face);
    auto use = std::make_unique<FontUse>();
    use->face = face;
    use->pixelSize = qt.pixelSize();
    // One embedded font per installed face, whatever the sizes it is used at.
    const QString faceKey = qt.family() + (face.bold ? u'b' : u'-') + (face.italic ? u'i' : u'-');
    auto known = faceIndex_.find(faceKey);
    if (known == faceIndex_.end()) {
        fonts_.push_back(std::make_unique<EmbeddedFont>(qt));
        known = faceIndex_.emplace(faceKey, static_cast<int>(fonts_.size() - 1)).first;
    }
    use->resource = known->second;
    use->font = fonts_[static_cast<size_t>(known->second)].get();
    fontUses_.push_back(std::move(use));
    return *fontUses_.back();
}

int PdfWriter::imageObject(const std::shared_ptr<const QImage>& image) {
    const auto known = images_.find(image->cacheKey());
    if (known != images_.end()) return known->second.first;
    const QImage& source = *image;
    const bool alpha = source.hasAlphaChannel();
    const QImage rgb = source.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    std::string colours, opacity;
    colours.reserve(static_cast<size_t>(rgb.width() * rgb.height() * 3));
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* line = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            const uchar* pixel = line + x * (alpha ? 4 : 3);
            colours.append(reinterpret_cast<const char*>(pixel), 3);
            if (alpha) opacity += static_cast<char>(pixel[3]);
        }
    }
    const QByteArray size = " /Width " + QByteArray::number(rgb.width()) + " /Height " +
                            QByteArray::number(rgb.height()) + " /BitsPerComponent 8 /Interpolate true";
    const int object = reserveObject();
    QByteArray mask;
    if (alpha) {
        const int maskObject = reserveObject();
        writeStream(maskObject, "/Type /XObject /Subtype /Image /ColorSpace /DeviceGray" + size, opacity, *small_);
        mask = " /SMask " + ref(maskObject);
    }
    writeStream(object, "/Type /XObject /Subtype /Image /ColorSpace /DeviceRGB" + size + mask, colours, *small_);
    images_.emplace(image->cacheKey(), std::pair{object, image});
    return object;
}

void PdfWriter::writePage(const Page& page) {
    Content content(*this, page.sizeMm.height());
    for (const Primitive& primitive : page.items) content.draw(primitive, &pendingCounts_);
    const int pageObject = reserveObject();
    const int contentsObject = reserveObject();
    writeStream(contentsObject, {}, content.data(), *fast_);
    QByteArray resources = "/Font " + ref(fontsObject_);
    if (!content.xObjects().empty()) {
        resources += " /XObject <<";
        for (const auto& [name, object] : content.xObjects()) resources += '/' + name + ' ' + ref(object) + ' ';
        resources += ">>";
    }
    writeObject(pageObject, "<</Type /Page /Parent " + ref(kPageTree) + " /MediaBox [0 0 " +
                                QByteArray::number(qRound(page.sizeMm.width() * kPointsPerMm)) + ' ' +
                                QByteArray::number(qRound(page.sizeMm.height() * kPointsPerMm)) + "] /Contents " +
                                ref(contentsObject) + " /Resources <<" + resources + ">>>>");
    pageObjects_.push_back(pageObject);
    for (const OutlineEntry& entry : page.outline)
        outline_.push_back({entry.title, pageObject, (page.sizeMm.height() - entry.topMm) * kPointsPerMm});
    flush();
}

void PdfWriter::writeFonts() {
    QByteArray dictionary = "<<";
    for (size_t index = 0; index < fonts_.size(); ++index) {
        EmbeddedFont& font = *fonts_[index];
        // Subset fonts are named with a tag of six capitals.
        QByteArray tag = "AAAAAA";
        for (size_t rest = index, position = 5; rest > 0; rest /= 26, --position)
            tag[static_cast<qsizetype>(position)] = char('A' + rest % 26);
        const QByteArray name = tag + '+' + font.postScriptName();
        const QByteArray file = font.subsetFile();
        if (file.isEmpty())
            throw ReportError(QStringLiteral("Não foi possível incluir a fonte \"%1\" no PDF. Verifique se as fontes "
                                             "Liberation estão instaladas.")
                                  .arg(QString::fromLatin1(font.postScriptName())));
        const int type0 = reserveObject(), cidFont = reserveObject(), descriptor = reserveObject(),
                  fontFile = reserveObject(), toUnicode = reserveObject();
        writeStream(fontFile, " /Length1 " + QByteArray::number(file.size()), file.toStdString(), *small_);
        writeStream(toUnicode, {}, font.toUnicodeCMap().toStdString(), *small_);
        writeObject(descriptor, "<</Type /FontDescriptor /FontName /" + name + ' ' + font.descriptorMetrics() +
                                    " /FontFile2 " + ref(fontFile) + ">>");
        writeObject(cidFont, "<</Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                                 " /CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement 0>>"
                                 " /FontDescriptor " +
                                 ref(descriptor) + " /CIDToGIDMap /Identity /DW 0 /W " + font.widthsArray() + ">>");
        writeObject(type0, "<</Type /Font /Subtype /Type0 /BaseFont /" + name +
                               " /Encoding /Identity-H /DescendantFonts [" + ref(cidFont) + "] /ToUnicode " +
                               ref(toUnicode) + ">>");
        dictionary += "/F" + QByteArray::number(qulonglong(index)) + ' ' + ref(type0) + ' ';
    }
    writeObject(kFonts, dictionary + ">>");
}

// One flat list in page order; 0 when the report marked no group.
int PdfWriter::writeOutline() {
    if (outline_.empty()) return 0;
    const int root = reserveObject();
    const int first = static_cast<int>(offsets_.size());
    for (size_t index = 0; index < outline_.size(); ++index) reserveObject();
    const int last = first + static_cast<int>(outline_.size()) - 1;
    for (size_t index = 0; index < outline_.size(); ++index) {
        const OutlineItem& item = outline_[index];
        const int object = first + static_cast<int>(index);
        QByteArray body = "<</Title " + utf16Text(item.title) + " /Parent " + ref(root);
        if (object > first) body += " /Prev " + ref(object - 1);
        if (object < last) body += " /Next " + ref(object + 1);
        writeObject(object, body + " /Dest [" + ref(item.page) + " /XYZ 0 " +
                                QByteArray::number(std::ceil(item.topPt)) + " null]>>");
    }
    writeObject(root, "<</Type /Outlines /First " + ref(first) + " /Last " + ref(last) + " /Count " +
                          QByteArray::number(qulonglong(outline_.size())) + ">>");
    outline_.clear();
    return root;
}

// The XMP packet, uncompressed so that tools that do not read PDF find it.
int PdfWriter::writeMetadata(const QDateTime& created) {
    auto escaped = [](const QString& text) { return text.toHtmlEscaped().toUtf8(); };
    const QByteArray date = created.toString(Qt::ISODate).toLatin1();
    QByteArray xmp =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
        " xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
        "<dc:format>application/pdf</dc:format>\n"
        "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" +
        escaped(info_.title) + "</rdf:li></rdf:Alt></dc:title>\n";
    if (!info_.author.isEmpty())
        xmp += "<dc:creator><rdf:Seq><rdf:li>" + escaped(info_.author) + "</rdf:li></rdf:Seq></dc:creator>\n";
    if (!info_.subject.isEmpty())
        xmp += "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">" + escaped(info_.subject) +
               "</rdf:li></rdf:Alt></dc:description>\n";
    xmp += "<xmp:CreateDate>" + date + "</xmp:CreateDate>\n<xmp:ModifyDate>" + date +
           "</xmp:ModifyDate>\n<xmp:MetadataDate>" + date + "</xmp:MetadataDate>\n<xmp:CreatorTool>" + kProducer +
           "</xmp:CreatorTool>\n<pdf:Producer>" + kProducer +
           "</pdf:Producer>\n</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
    const int object = reserveObject();
    beginObject(object);
    write("<</Type /Metadata /Subtype /XML /Length " + QByteArray::number(xmp.size()) + ">>\nstream\n" + xmp +
          "\nendstream\nendobj\n");
    return object;
}

void PdfWriter::finish(int pageCount) {
    for (const PendingPageCount& pending : pendingCounts_) {
        Content form(*this, pending.pageHeightPt / kPointsPerMm);
        form.text(pending.item, withPageCount(pending.item.text, pageCount));
        writeStream(
            pending.formObject,
            "/Type /XObject /Subtype /Form /BBox [0 0 100000 100000] /Resources <</Font " + ref(fontsObject_) + ">>",
            form.data(), *fast_);
    }
    pendingCounts_.clear();
    writeFonts();

    QByteArray kids;
    for (const int page : pageObjects_) kids += ref(page) + ' ';
    writeObject(kPageTree, "<</Type /Pages /Count " + QByteArray::number(qulonglong(pageObjects_.size())) + " /Kids [" +
                               kids + "]>>");
    const QDateTime created = (info_.created.isValid() ? info_.created : QDateTime::currentDateTime()).toUTC();
    const QByteArray date = "(D:" + created.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z)";
    QByteArray infoDictionary = "<</Title " + utf16Text(info_.title);
    if (!info_.author.isEmpty()) infoDictionary += " /Author " + utf16Text(info_.author);
    if (!info_.subject.isEmpty()) infoDictionary += " /Subject " + utf16Text(info_.subject);
    writeObject(kInfo, infoDictionary + " /Creator (" + kProducer + ") /Producer (" + kProducer + ") /CreationDate " +
                           date + " /ModDate " + date + ">>");
    QByteArray catalog = "<</Type /Catalog /Pages " + ref(kPageTree) + " /Metadata " + ref(writeMetadata(created));
    if (const int outlines = writeOutline()) catalog += " /Outlines " + ref(outlines) + " /PageMode /UseOutlines";
    writeObject(kCatalog, catalog + ">>");

    const uint64_t xref = written_;
    QByteArray table = "xref\n0 " + QByteArray::number(qulonglong(offsets_.size())) + "\n0000000000 65535 f \n";
    for (size_t number = 1; number < offsets_.size(); ++number) {
        if (offsets_[number] == 0) table += "0000000000 65535 f \n";
        else table += QByteArray::number(qulonglong(offsets_[number])).rightJustified(10, '0') + " 00000 n \n";
        if (table.size() > (1 << 16)) {
            write(table);
            table.clear();
        }
    }
    write(table + "trailer\n<</Size " + QByteArray::number(qulonglong(offsets_.size())) + " /Root " + ref(kCatalog) +
          " /Info " + ref(kInfo) + ">>\nstartxref\n" + QByteArray::number(qulonglong(xref)) + "\n%%EOF\n");
    flush();
}

}  // namespace alvor::report::pdf
