// The one painter of the page model: screen viewer, printer, PDF file and PNG
// image all draw a Page through paintPage, so what is seen is what is printed.
#pragma once

#include <QFont>
#include <QPainter>
#include <array>

#include "platform/report/page.h"

namespace alvor::report {

struct PaintContext {
    int pageCount = 0;  // total pages; 0 while unknown (shown as "?")
};

// Draws `page` with its top-left corner at the painter's current origin,
// `pixelsPerMm` device pixels per millimetre. The painter's state is restored
// on return.
void paintPage(const Page& page, QPainter& painter, double pixelsPerMm, const PaintContext& context = {});

// The installed face a layout font is drawn with: "Arial" (and other
// proportional families) map to Liberation Sans, "Courier New" to Liberation
// Mono, the printer's "Device Font 10cpi" to Liberation Mono (at the layout's
// size: 12 point is 10 characters per inch).
// Sizes are in the painter's internal unit (see kFontUnitsPerMm), so layout
// and painting measure text the same way on every device.
QFont qtFont(const FontSpec& face);
inline constexpr double kFontUnitsPerMm = 100.0;

// `text` with the page count placeholder replaced by `pageCount` ("?" while 0).
QString withPageCount(const QString& text, int pageCount);

// Where a picture lands: its box, or its natural size or aspect-kept fit
// inside the box (the picture is clipped to the box either way).
QRectF imageTarget(const ImagePrimitive& item, const QImage& image);

// The check box as drawn: a square outline and, when checked, a tick through
// three points; in millimetres.
struct CheckMark {
    QRectF square;
    double outlineWidthMm = 0;
    double tickWidthMm = 0;
    std::array<QPointF, 3> tick;
};
CheckMark checkMark(const CheckBoxPrimitive& item);

// A copy of `image` in which the colour of its bottom-left pixel is fully
// transparent (how the layouts' transparent pictures are drawn).
QImage transparentCopy(const QImage& image);

// The page as a picture, white background, `dpi` dots per inch.
QImage renderPageImage(const Page& page, double dpi, const PaintContext& context = {});

}  // namespace alvor::report
