// The painter: clipping of text to its box, pictures stretched, centred and
// transparent, and the faces layout fonts are drawn with.
#include <gtest/gtest.h>

#include <QFontInfo>

#include "platform/report/painter.h"
#include "platform/report/report.h"

using namespace alvor::report;

namespace {

constexpr double kDpi = 254;  // 10 pixels per millimetre

Page pageWith(std::vector<Primitive> items) {
    Page page;
    page.sizeMm = {60, 20};
    page.items = std::move(items);
    return page;
}

bool hasInk(const QImage& image, const QRect& area, QRgb* found = nullptr) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                if (found) *found = image.pixel(x, y);
                return true;
            }
    return false;
}

}  // namespace

TEST(Painter, TextThatDoesNotFitIsClippedToItsBox) {
    TextPrimitive text;
    text.box = QRectF(5, 5, 10, 5);
    text.text = "WWWWWWWWWWWWWWWWWWWWWWWW";
    text.font.family = "Device Font 10cpi";
    for (HAlign alignment : {HAlign::Left, HAlign::Right, HAlign::Center}) {
        text.hAlign = alignment;
        const QImage image = renderPageImage(pageWith({text}), kDpi);
        EXPECT_TRUE(hasInk(image, QRect(50, 50, 100, 50)));
        EXPECT_FALSE(hasInk(image, QRect(0, 0, 49, 200)));     // left of the box
        EXPECT_FALSE(hasInk(image, QRect(151, 0, 449, 200)));  // right of the box
    }

    // Taller than the box: wrapped lines beyond its bottom, and a line in a
    // box lower than the font, are cut at the bottom edge (row 100, row 65).
    text.hAlign = HAlign::Left;
    text.wordWrap = true;
    text.text = "WWW WWW WWW WWW WWW WWW";
    QImage image = renderPageImage(pageWith({text}), kDpi);
    EXPECT_TRUE(hasInk(image, QRect(50, 50, 100, 50)));
    EXPECT_FALSE(hasInk(image, QRect(0, 101, 600, 99)));
    text.wordWrap = false;
    text.text = "WWW";
    text.box = QRectF(5, 5, 40, 1.5);
    image = renderPageImage(pageWith({text}), kDpi);
    EXPECT_TRUE(hasInk(image, QRect(50, 50, 400, 15)));
    EXPECT_FALSE(hasInk(image, QRect(0, 66, 600, 134)));
}

TEST(Painter, StretchedPictureFillsItsBoxAndACentredOneKeepsItsSize) {
    auto red = std::make_shared<QImage>(4, 2, QImage::Format_RGB32);
    red->fill(qRgb(255, 0, 0));
    ImagePrimitive stretched;
    stretched.box = QRectF(10, 5, 20, 10);
    stretched.image = red;
    stretched.stretch = true;
    QImage image = renderPageImage(pageWith({stretched}), kDpi);
    EXPECT_EQ(image.pixel(102, 52), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(297, 147), qRgb(255, 0, 0));
    EXPECT_FALSE(hasInk(image, QRect(0, 0, 98, 200)));
    EXPECT_FALSE(hasInk(image, QRect(302, 0, 298, 200)));

    // 4x2 pixels at 96 dpi are about 1.06 x 0.53 mm, centred in the box.
    ImagePrimitive centred = stretched;
    centred.stretch = false;
    centred.center = true;
    image = renderPageImage(pageWith({centred}), kDpi);
    EXPECT_EQ(image.pixel(200, 100), qRgb(255, 0, 0));
    EXPECT_FALSE(hasInk(image, QRect(100, 50, 90, 100)));
}

TEST(Painter, ATransparentPictureLetsTheBackgroundThrough) {
    // A green dot on white: the white (bottom-left colour) must not cover the
    // black bar drawn before it.
    QImage mark(40, 40, QImage::Format_RGB888);
    mark.fill(Qt::white);
    for (int y = 15; y < 25; ++y)
        for (int x = 15; x < 25; ++x) mark.setPixel(x, y, qRgb(0, 102, 0));
    Image component("mark", QRectF(10, 5, 10, 10));
    component.stretch = true;
    component.setTransparent(true);
    component.setPicture(mark);
    RectPrimitive bar;
    bar.box = QRectF(0, 9, 60, 2);
    bar.fill = Qt::black;
    bar.penWidthMm = 0;
    std::vector<Primitive> items{bar};
    RenderContext context;
    component.render(context, QPointF(0, 0), 10, items);
    const QImage image = renderPageImage(pageWith(items), kDpi);
    EXPECT_EQ(image.pixel(105, 100), qRgb(0, 0, 0));    // bar seen through the white
    EXPECT_EQ(image.pixel(150, 100), qRgb(0, 102, 0));  // the mark itself
    EXPECT_EQ(image.pixel(105, 60), qRgb(255, 255, 255));
}

TEST(Painter, LayoutFontsMapToInstalledMetricCompatibleFaces) {
    struct Case {
        QString family;
        double points;
        QString face;
        double expectedPoints;
    };
    const std::vector<Case> cases = {
        {"Arial", 8, "Liberation Sans", 8},
        {"Device Font 10cpi", 8, "Liberation Mono", 8},
        {"Courier New", 10, "Liberation Mono", 10},
    };
    for (const Case& c : cases) {
        FontSpec face;
        face.family = c.family;
        face.pointSize = c.points;
        const QFont font = qtFont(face);
        EXPECT_EQ(QFontInfo(font).family(), c.face) << c.family.toStdString();
        EXPECT_NEAR(font.pixelSize() / kFontUnitsPerMm, c.expectedPoints * 25.4 / 72, 0.01);
    }
    // At 12 point the fixed-pitch face prints 10 characters per inch.
    FontSpec device;
    device.family = "Device Font 10cpi";
    device.pointSize = 12;
    EXPECT_NEAR(QFontMetricsF(qtFont(device)).horizontalAdvance("0123456789") / kFontUnitsPerMm, 25.4, 0.1);
}

TEST(Painter, UncheckedBoxIsAnOutlineAndACheckedOneHasATick) {
    CheckBoxPrimitive box;
    box.box = QRectF(10, 5, 5, 5);
    const QImage empty = renderPageImage(pageWith({box}), kDpi);
    EXPECT_FALSE(hasInk(empty, QRect(110, 60, 30, 30)));
    EXPECT_TRUE(hasInk(empty, QRect(99, 49, 3, 52)));
    box.checked = true;
    const QImage ticked = renderPageImage(pageWith({box}), kDpi);
    EXPECT_TRUE(hasInk(ticked, QRect(110, 60, 30, 30)));
}

TEST(Painter, FiguresTooWideShrinkInsteadOfLosingDigitsAndOtherTextKeepsWhatFits) {
    // A right-aligned figure in a box too narrow for it: with shrinkToFit it
    // is drawn whole inside the box; without, its leading digits are dropped.
    TextPrimitive figure;
    figure.box = QRectF(5, 5, 12, 5);
    figure.text = "1.234.567,89";
    figure.font.family = "Device Font 10cpi";
    figure.font.pointSize = 8;
    figure.hAlign = HAlign::Right;
    figure.shrinkToFit = true;
    QImage image = renderPageImage(pageWith({figure}), kDpi);
    EXPECT_TRUE(hasInk(image, QRect(50, 50, 10, 50)));  // the first digit reaches the left of the box
    EXPECT_FALSE(hasInk(image, QRect(0, 0, 49, 200)));
    EXPECT_FALSE(hasInk(image, QRect(171, 0, 429, 200)));

    figure.shrinkToFit = false;
    image = renderPageImage(pageWith({figure}), kDpi);
    EXPECT_FALSE(hasInk(image, QRect(0, 0, 49, 200)));
    EXPECT_FALSE(hasInk(image, QRect(171, 0, 429, 200)));
}
