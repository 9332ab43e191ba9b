#include "platform/report/pdf_fonts.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <QFontMetricsF>
#include <QRawFont>
#include <cmath>

namespace alvor::report::pdf {
namespace {

// The tables of a TrueType face that measuring and subsetting read.
constexpr const char* kTables[] = {"head", "hhea", "hmtx", "maxp", "cmap", "glyf", "loca", "name", "OS/2",
                                   "post", "cvt ", "fpgm", "prep", "gasp", "kern", "GDEF", "GSUB", "GPOS"};

// HarfBuzz reads the face through the tables Qt loaded, so the PDF embeds
// exactly the face the painter measures and draws with.
hb_blob_t* fontTable(hb_face_t*, hb_tag_t tag, void* userData) {
    const auto& tables = *static_cast<const std::map<uint32_t, QByteArray>*>(userData);
    const auto table = tables.find(tag);
    if (table == tables.end()) return nullptr;
    return hb_blob_create(table->second.constData(), static_cast<unsigned>(table->second.size()),
                          HB_MEMORY_MODE_READONLY, nullptr, nullptr);
}

int16_t bigEndian16(const QByteArray& table, int offset) {
    if (table.size() < offset + 2) return 0;
    return static_cast<int16_t>((uint8_t(table[offset]) << 8) | uint8_t(table[offset + 1]));
}

QByteArray hex4(unsigned value) { return QByteArray::number(value, 16).rightJustified(4, '0').toUpper(); }

}  // namespace

EmbeddedFont::EmbeddedFont(const QFont& font) : font_(font) {
    font_.setUnderline(false);
    // Copied now: Qt's face belongs to the thread that loaded it.
    const QRawFont raw = QRawFont::fromFont(font_);
    familyName_ = raw.familyName();
    for (const char* name : kTables) {
        const QByteArray table = raw.fontTable(name);
        if (!table.isEmpty()) tables_.emplace(HB_TAG(name[0], name[1], name[2], name[3]), table);
    }
    face_ = hb_face_create_for_tables(fontTable, &tables_, nullptr);
    hbFont_ = hb_font_create(face_);
    unitsPerEm_ = hb_face_get_upem(face_);
}

EmbeddedFont::~EmbeddedFont() {
    hb_font_destroy(hbFont_);
    hb_face_destroy(face_);
}

EmbeddedFont::Glyph& EmbeddedFont::slot(char32_t character) {
    if (character < 0x10000) {
        auto& block = basic_[character >> 8];
        if (!block) block = std::make_unique<std::array<Glyph, 256>>();
        return (*block)[character & 0xFF];
    }
    return other_[character];
}

const EmbeddedFont::Glyph& EmbeddedFont::glyph(char32_t character) {
    Glyph& glyph = slot(character);
    if (!glyph.used) {
        hb_codepoint_t id = 0;
        hb_font_get_nominal_glyph(hbFont_, character, &id);
        glyph.id = static_cast<uint16_t>(id);
        glyph.advance = static_cast<uint16_t>(hb_font_get_glyph_h_advance(hbFont_, id));
        glyph.used = true;
        usedGlyphs_.emplace(glyph.id, character);
    }
    return glyph;
}

double EmbeddedFont::width(QStringView text) {
    unsigned total = 0;
    forEachCharacter(text, [&](char32_t character) { total += glyph(character).advance; });
    return total / unitsPerEm_;
}

const LineMetrics& EmbeddedFont::lineMetrics(int pixelSize) {
    auto known = lineMetrics_.find(pixelSize);
    if (known != lineMetrics_.end()) return known->second;
    QFont sized = font_;
    sized.setPixelSize(pixelSize);
    const QFontMetricsF metrics(sized);
    // The box Qt gives one line of text includes the leading above it.
    const QRectF line = metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                                             QStringLiteral("X"));
    LineMetrics result;
    result.lineHeight = line.height();
    result.baseline = line.height() - metrics.descent();
    result.underlinePos = metrics.underlinePos();
    result.underlineWidth = metrics.lineWidth();
    return lineMetrics_.emplace(pixelSize, result).first->second;
}

QByteArray EmbeddedFont::subsetFile() const {
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input) return {};
    hb_set_t* glyphs = hb_subset_input_glyph_set(input);
    hb_set_t* characters = hb_subset_input_unicode_set(input);
    hb_set_add(glyphs, 0);
    for (const auto& [id, character] : usedGlyphs_) {
        hb_set_add(glyphs, id);
        hb_set_add(characters, character);
    }
    // Glyph ids stay as they were, so pages written before the subset was
    // known need no renumbering.
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
    hb_face_t* subset = hb_subset_or_fail(face_, input);
    hb_subset_input_destroy(input);
    if (!subset) return {};
    hb_blob_t* blob = hb_face_reference_blob(subset);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    QByteArray file(data, static_cast<qsizetype>(length));
    hb_blob_destroy(blob);
    hb_face_destroy(subset);
    return file;
}

QByteArray EmbeddedFont::toUnicodeCMap() const {
    QByteArray cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::pair<uint16_t, char32_t>> entries(usedGlyphs_.begin(), usedGlyphs_.end());
    for (size_t start = 0; start < entries.size(); start += 100) {
        const size_t end = std::min(entries.size(), start + 100);
        cmap += QByteArray::number(qulonglong(end - start)) + " beginbfchar\n";
        for (size_t i = start; i < end; ++i) {
            const QString text = QString::fromUcs4(&entries[i].second, 1);
            QByteArray utf16;
            for (const QChar unit : text) utf16 += hex4(unit.unicode());
            cmap += '<' + hex4(entries[i].first) + "> <" + utf16 + ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return cmap;
}

QByteArray EmbeddedFont::widthsArray() const {
    QByteArray widths = "[";
    int previous = -2;
    for (const auto& [id, character] : usedGlyphs_) {
        const Glyph& glyph = const_cast<EmbeddedFont*>(this)->slot(character);
        const QByteArray width = QByteArray::number(qRound(glyph.advance * 1000.0 / unitsPerEm_));
        if (id == previous + 1) widths += ' ' + width;
        else widths += (previous >= 0 ? "]" : "") + QByteArray::number(id) + " [" + width;
        previous = id;
    }
    widths += previous >= 0 ? "]]" : "]";
    return widths;
}

QByteArray EmbeddedFont::table(const char* name) const {
    const auto found = tables_.find(HB_TAG(name[0], name[1], name[2], name[3]));
    return found == tables_.end() ? QByteArray() : found->second;
}

QByteArray EmbeddedFont::postScriptName() const {
    char name[128] = {};
    unsigned size = sizeof name;
    hb_ot_name_get_utf8(face_, HB_OT_NAME_ID_POSTSCRIPT_NAME, hb_language_from_string("en", -1), &size, name);
    QByteArray result(name);
    if (result.isEmpty()) result = familyName_.toLatin1();
    result.replace(' ', "");
    return result;
}

QByteArray EmbeddedFont::descriptorMetrics() const {
    const double scale = 1000.0 / unitsPerEm_;
    auto metric = [&](hb_ot_metrics_tag_t tag) {
        hb_position_t value = 0;
        hb_ot_metrics_get_position(hbFont_, tag, &value);
        return QByteArray::number(qRound(value * scale));
    };
    const QByteArray head = table("head");
    const QByteArray post = table("post");
    auto scaled = [&](int offset) { return QByteArray::number(qRound(bigEndian16(head, offset) * scale)); };
    const double italicAngle = bigEndian16(post, 4) + uint16_t(bigEndian16(post, 6)) / 65536.0;
    // Flags: nonsymbolic (32), fixed pitch (1), italic (64).
    const int flags =
        32 | (font_.fixedPitch() || familyName_.contains(QLatin1String("Mono")) ? 1 : 0) | (font_.italic() ? 64 : 0);
    return "/Flags " + QByteArray::number(flags) + " /FontBBox [" + scaled(36) + ' ' + scaled(38) + ' ' + scaled(40) +
           ' ' + scaled(42) + "] /ItalicAngle " + QByteArray::number(italicAngle, 'f', 1) + " /Ascent " +
           metric(HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER) + " /Descent " +
           metric(HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER) + " /CapHeight " + metric(HB_OT_METRICS_TAG_CAP_HEIGHT) +
           " /StemV 80";
}

}  // namespace alvor::report::pdf
