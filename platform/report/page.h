// The page model: what report generation produces and what every output
// (screen viewer, printer, PDF file, PNG image) draws. A page is a list of
// vector primitives positioned in millimetres from the page's top-left corner;
// pictures are shared, never copied per page, so a long report holds no
// bitmaps of its own.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace alvor::report {

// A font as the layouts name it. The family is the layout's (e.g. "Arial",
// "Device Font 10cpi"); the painter maps it to an installed face.
struct FontSpec {
    QString family = QStringLiteral("Arial");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;

    bool operator==(const FontSpec&) const = default;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

// Stands in the text of a TextPrimitive for the total page count while it is
// not yet known; the painter replaces it with PaintContext::pageCount.
inline constexpr QChar kPageCountPlaceholder = QChar(0xE000);

// Text drawn inside its box and clipped to it: text that does not fit never
// spills into the neighbouring column.
struct TextPrimitive {
    QRectF box;  // mm
    QString text;
    FontSpec font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = false;  // multi-line: break at words inside the box width
    // A single line wider than its box is drawn in a smaller size that fits,
    // instead of clipped (figures must never lose digits).
    bool shrinkToFit = false;
    std::optional<QColor> background;  // none: transparent
};

struct LinePrimitive {
    QPointF from;           // mm
    QPointF to;             // mm
    double widthMm = 0.26;  // about 0.75 pt
    QColor color = Qt::black;
};

struct RectPrimitive {
    QRectF box;                // mm
    double penWidthMm = 0.26;  // 0: no outline
    QColor penColor = Qt::black;
    std::optional<QColor> fill;
};

// A picture, shared between every page that shows it.
struct ImagePrimitive {
    QRectF box;  // mm
    std::shared_ptr<const QImage> image;
    bool stretch = false;         // fill the box (aspect ratio not kept)
    bool maintainAspect = false;  // with stretch: fit inside the box keeping the ratio
    bool center = false;          // unstretched: centre in the box, else top-left
    // A transparent picture arrives with its key colour already turned into
    // alpha (see transparentCopy in painter.h), so drawing never converts.
};

// The data-aware check box: a square outline, with a tick when checked.
struct CheckBoxPrimitive {
    QRectF box;  // mm
    bool checked = false;
    QColor color = Qt::black;
};

using Primitive = std::variant<TextPrimitive, LinePrimitive, RectPrimitive, ImagePrimitive, CheckBoxPrimitive>;

// A place in the document's outline: a group (say, one trip) that starts on
// this page, `topMm` below the page's top edge.
struct OutlineEntry {
    QString title;
    double topMm = 0;
};

struct Page {
    QSizeF sizeMm;   // paper size in the page's orientation
    int number = 0;  // 1-based absolute page number
    std::vector<Primitive> items;
    std::vector<OutlineEntry> outline;  // in the order the groups start
};

using PagePtr = std::shared_ptr<const Page>;

// A whole generated report, as a device that keeps pages holds it.
struct Document {
    QSizeF pageSizeMm;
    std::vector<PagePtr> pages;
    bool complete = false;  // the last page has been generated
    int pageCount() const { return static_cast<int>(pages.size()); }
};

}  // namespace alvor::report
