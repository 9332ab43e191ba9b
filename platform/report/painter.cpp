// Draws the page model with QPainter. Coordinates inside are hundredths of a
// millimetre (kFontUnitsPerMm units per mm) so that fonts can be sized in
// whole units and measure identically at every resolution.
#include "platform/report/painter.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainterPath>
#include <memory>
#include <optional>
#include <vector>

namespace alvor::report {
namespace {

constexpr double kPointMm = 25.4 / 72.0;

QString installedFamily(const QString& family, bool* deviceFont) {
    const QString lower = family.toLower();
    *deviceFont = lower.startsWith(QLatin1String("device font"));
    if (*deviceFont || lower.contains(QLatin1String("courier")) || lower.contains(QLatin1String("mono")))
        return QStringLiteral("Liberation Mono");
    if (lower.contains(QLatin1String("times"))) return QStringLiteral("Liberation Serif");
    return QStringLiteral("Liberation Sans");
}

QRectF toUnits(const QRectF& mm) {
    return {mm.x() * kFontUnitsPerMm, mm.y() * kFontUnitsPerMm, mm.width() * kFontUnitsPerMm,
            mm.height() * kFontUnitsPerMm};
}

QPointF toUnits(const QPointF& mm) { return mm * kFontUnitsPerMm; }

int qtAlignment(HAlign h, VAlign v) {
    int flags = h == HAlign::Left ? Qt::AlignLeft : h == HAlign::Right ? Qt::AlignRight : Qt::AlignHCenter;
    flags |= v == VAlign::Top ? Qt::AlignTop : v == VAlign::Bottom ? Qt::AlignBottom : Qt::AlignVCenter;
    return flags;
}

// A single line wider than its box keeps only the characters that fit whole:
// the start of left-aligned and centred text, the end of right-aligned text.
// Clipping alone would hide the rest on paper but leave it in a PDF's text.
QString fittingText(const QString& text, const QFontMetricsF& metrics, double width, HAlign alignment) {
    if (metrics.horizontalAdvance(text) <= width) return text;
    QString kept = text;
    while (!kept.isEmpty() && metrics.horizontalAdvance(kept) > width) {
        if (alignment == HAlign::Right) kept.remove(0, 1);
        else kept.chop(1);
    }
    return kept;
}

// A layout font with its installed face and metrics, built once per font:
// a long report draws every column of every row in a handful of fonts.
struct MeasuredFont {
    FontSpec face;
    QFont font;
    QFontMetricsF metrics;
};

bool sameFace(const FontSpec& a, const FontSpec& b) {
    return a.pointSize == b.pointSize && a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
           a.family == b.family;
}

// The fonts of one page, each built once however many items use it.
class PageFonts {
public:
    const MeasuredFont& operator[](const FontSpec& face) {
        for (const auto& known : fonts_)
            if (sameFace(known->face, face)) return *known;
        const QFont font = qtFont(face);
        fonts_.push_back(std::make_unique<MeasuredFont>(MeasuredFont{face, font, QFontMetricsF(font)}));
        return *fonts_.back();
    }

private:
    std::vector<std::unique_ptr<MeasuredFont>> fonts_;
};

// What to draw for a text item, measured once: the font (smaller for a figure
// shrunk to fit), the text (cut to what fits) and whether it still reaches
// outside its box and so must be clipped. Most items fit and are drawn
// without a clip, which in a PDF saves a clip path and graphics state each.
struct FittedText {
    QFont font;
    QString text;
    bool needsClip = false;
};

FittedText fitted(const TextPrimitive& item, const QRectF& box, QString text, int flags, PageFonts& fonts) {
    const MeasuredFont& measured = fonts[item.font];
    FittedText result{measured.font, std::move(text)};
    if (item.wordWrap) {
        const QRectF needed = measured.metrics.boundingRect(box, flags, result.text);
        result.needsClip = !box.contains(needed);
        return result;
    }
    double width = measured.metrics.horizontalAdvance(result.text);
    double height = measured.metrics.height();
    if (width > box.width()) {
        std::optional<QFontMetricsF> shrunk;
        if (item.shrinkToFit && width > 0) {
            result.font.setPixelSize(std::max(1, static_cast<int>(result.font.pixelSize() * box.width() / width)));
            shrunk.emplace(result.font);
            width = shrunk->horizontalAdvance(result.text);
            height = shrunk->height();
        }
        if (width > box.width()) {
            result.text = fittingText(result.text, shrunk ? *shrunk : measured.metrics, box.width(), item.hAlign);
            result.needsClip = true;
        }
    }
    if (height > box.height()) result.needsClip = true;
    return result;
}

void paint(const TextPrimitive& item, QPainter& painter, const PaintContext& context, PageFonts& fonts) {
    const QRectF box = toUnits(item.box);
    if (item.background) painter.fillRect(box, *item.background);
    if (item.text.isEmpty()) return;  // a Null field: nothing to measure or draw
    const int flags = qtAlignment(item.hAlign, item.vAlign) | (item.wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
    const FittedText text = fitted(item, box, withPageCount(item.text, context.pageCount), flags, fonts);
    if (text.needsClip) {
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
    }
    painter.setFont(text.font);
    painter.setPen(item.font.color);
    painter.drawText(box, flags, text.text);
    if (text.needsClip) painter.restore();
}

void paint(const LinePrimitive& item, QPainter& painter) {
    QPen pen(item.color, item.widthMm * kFontUnitsPerMm);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(toUnits(item.from), toUnits(item.to));
}

void paint(const RectPrimitive& item, QPainter& painter) {
    const QRectF box = toUnits(item.box);
    if (item.fill) painter.fillRect(box, *item.fill);
    if (item.penWidthMm > 0) {
        painter.setPen(QPen(item.penColor, item.penWidthMm * kFontUnitsPerMm));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
    }
}

}  // namespace

QImage transparentCopy(const QImage& image) {
    if (image.isNull()) return image;
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = result.pixel(0, result.height() - 1) & 0xFFFFFF;
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
    }
    return result;
}

QRectF imageTarget(const ImagePrimitive& item, const QImage& image) {
    const QRectF box = item.box;
    if (item.stretch && !item.maintainAspect) return box;
    QSizeF size;
    if (item.stretch) {
        size = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
    } else {
        // Natural size: the picture's own resolution, 96 dots per inch when it has none.
        const double dpmX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() : 96 / 0.0254;
        const double dpmY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() : 96 / 0.0254;
        size = QSizeF(image.width() * 1000.0 / dpmX, image.height() * 1000.0 / dpmY);
    }
    if (!item.center) return {box.topLeft(), size};
    return {box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(), size.height()};
}

namespace {

void paint(const ImagePrimitive& item, QPainter& painter) {
    if (!item.image || item.image->isNull()) return;
    const QImage& source = *item.image;
    painter.save();
    painter.setClipRect(toUnits(item.box), Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF target = toUnits(imageTarget(item, source));
    painter.drawImage(target, source);
    painter.restore();
}

void paint(const CheckBoxPrimitive& item, QPainter& painter) {
    const CheckMark mark = checkMark(item);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(item.color, mark.outlineWidthMm * kFontUnitsPerMm));
    painter.drawRect(toUnits(mark.square));
    if (item.checked) {
        QPen tick(item.color, mark.tickWidthMm * kFontUnitsPerMm);
        tick.setCapStyle(Qt::RoundCap);
        tick.setJoinStyle(Qt::RoundJoin);
        painter.setPen(tick);
        QPainterPath path;
        path.moveTo(toUnits(mark.tick[0]));
        path.lineTo(toUnits(mark.tick[1]));
        path.lineTo(toUnits(mark.tick[2]));
        painter.drawPath(path);
    }
    painter.restore();
}

}  // namespace

QString withPageCount(const QString& text, int pageCount) {
    if (!text.contains(kPageCountPlaceholder)) return text;
    QString result = text;
    return result.replace(kPageCountPlaceholder, pageCount > 0 ? QString::number(pageCount) : QStringLiteral("?"));
}

CheckMark checkMark(const CheckBoxPrimitive& item) {
    const double side = std::min(item.box.width(), item.box.height());
    const QRectF square(item.box.center().x() - side / 2, item.box.center().y() - side / 2, side, side);
    auto at = [&](double x, double y) {
        return QPointF(square.left() + square.width() * x, square.top() + square.height() * y);
    };
    return {square, 0.2, side * 0.15, {at(0.2, 0.55), at(0.42, 0.78), at(0.82, 0.25)}};
}

QFont qtFont(const FontSpec& face) {
    bool deviceFont = false;
    QFont font(installedFamily(face.family, &deviceFont));
    // The printer's resident fixed-pitch font is drawn with a metric-compatible
    // fixed-pitch face at the size the layout gives it.
    const double points = face.pointSize;
    font.setPixelSize(std::max(1, qRound(points * kPointMm * kFontUnitsPerMm)));
    font.setBold(face.bold);
    font.setItalic(face.italic);
    font.setUnderline(face.underline);
    font.setStyleHint(deviceFont ? QFont::TypeWriter : QFont::SansSerif);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

void paintPage(const Page& page, QPainter& painter, double pixelsPerMm, const PaintContext& context) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(pixelsPerMm / kFontUnitsPerMm, pixelsPerMm / kFontUnitsPerMm);
    PageFonts fonts;
    for (const Primitive& primitive : page.items) {
        std::visit(
            [&](const auto& item) {
                using T = std::decay_t<decltype(item)>;
                if constexpr (std::is_same_v<T, TextPrimitive>) paint(item, painter, context, fonts);
                else paint(item, painter);
            },
            primitive);
    }
    painter.restore();
}

QImage renderPageImage(const Page& page, double dpi, const PaintContext& context) {
    const double pixelsPerMm = dpi / 25.4;
    QImage image(qCeil(page.sizeMm.width() * pixelsPerMm), qCeil(page.sizeMm.height() * pixelsPerMm),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(pixelsPerMm * 1000));
    image.setDotsPerMeterY(qRound(pixelsPerMm * 1000));
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(page, painter, pixelsPerMm, context);
    return image;
}

}  // namespace alvor::report
