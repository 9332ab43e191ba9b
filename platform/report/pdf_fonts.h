// The TrueType faces a PDF file embeds: glyphs and advances read from the
// face once, the glyphs a document uses recorded as it is written, and at the
// end the face cut down to those glyphs with a map back to their characters.
#pragma once

#include <QByteArray>
#include <QFont>
#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

struct hb_face_t;
struct hb_font_t;

namespace alvor::report::pdf {

// Where the lines of a single-line or wrapped text sit, as Qt lays them out,
// for one font at one pixel size; in the painter's units (hundredths of mm).
struct LineMetrics {
    double lineHeight = 0;  // one line: the leading above it, ascent and descent
    double baseline = 0;    // from the top of a line's box to its baseline
    double underlinePos = 0;
    double underlineWidth = 0;
};

// The characters of a text, surrogate pairs joined.
template <class Visit>
void forEachCharacter(QStringView text, Visit&& visit) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t character = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            character = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        visit(character);
    }
}

class EmbeddedFont {
public:
    // `font` names the installed face (its size does not matter).
    explicit EmbeddedFont(const QFont& font);
    ~EmbeddedFont();
    EmbeddedFont(const EmbeddedFont&) = delete;
    EmbeddedFont& operator=(const EmbeddedFont&) = delete;

    struct Glyph {
        uint16_t id = 0;
        uint16_t advance = 0;  // font units
        bool used = false;
    };
    // The glyph of a character; marks it used.
    const Glyph& glyph(char32_t character);
    double unitsPerEm() const { return unitsPerEm_; }
    // The width of `text` in ems (advances only, no kerning: the painter draws without it).
    double width(QStringView text);
    const LineMetrics& lineMetrics(int pixelSize);

    // The subset face file holding every glyph used so far (glyph ids kept).
    QByteArray subsetFile() const;
    // The PDF ToUnicode CMap of the glyphs used.
    QByteArray toUnicodeCMap() const;
    // The /W array of the glyphs used, in thousandths of an em.
    QByteArray widthsArray() const;
    QByteArray postScriptName() const;
    // /Ascent /Descent /CapHeight /FontBBox /ItalicAngle /Flags entries of the descriptor.
    QByteArray descriptorMetrics() const;

private:
    Glyph& slot(char32_t character);
    QByteArray table(const char* name) const;

    QFont font_;
    QString familyName_;
    std::map<uint32_t, QByteArray> tables_;  // by tag
    hb_face_t* face_ = nullptr;
    hb_font_t* hbFont_ = nullptr;
    double unitsPerEm_ = 1000;
    // Characters by their high and low byte, filled in on first use.
    std::array<std::unique_ptr<std::array<Glyph, 256>>, 256> basic_;
    std::map<char32_t, Glyph> other_;
    std::map<uint16_t, char32_t> usedGlyphs_;  // glyph id -> the character it shows
    std::map<int, LineMetrics> lineMetrics_;
};

}  // namespace alvor::report::pdf
