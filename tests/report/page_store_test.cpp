// The viewer's page store: every kind of item comes back from its compact
// form as it went in (drawn alike, pictures shared, the page-count mark kept),
// whichever page is asked for and in whatever order; a page's texts answer a
// search without decoding the page.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "platform/report/page_store.h"
#include "platform/report/painter.h"

using namespace alvor::report;

namespace {

// One semi-transparent picture is shared by every sample page, so the round trip can check that
// the stored pages hand back this same pointer.
std::shared_ptr<const QImage> picture() {
    QImage image(16, 12, QImage::Format_ARGB32);
    image.fill(QColor(0, 128, 255, 160));
    return std::make_shared<const QImage>(image);
}

// A page with every kind of item, varied by `number`.
Page samplePage(int number, const std::shared_ptr<const QImage>& image) {
    Page page;
    // Odd numbers give portrait A4 and even ones landscape, so each page's size differs from its
    // neighbours'.
    page.sizeMm = number % 2 ? QSizeF(210, 297) : QSizeF(297, 210);
    page.number = number;
    TextPrimitive text;
    // Fractional coordinates check that the compact form keeps positions exactly.
    text.box = QRectF(10.25, 12.5, 80, 6);
    // Accented letters, an emoji outside the basic plane and the page-count placeholder must all
    // survive the round trip unchanged.
    text.text = QStringLiteral("Romaneio %1 — ação «%2» 😀").arg(number).arg(kPageCountPlaceholder);
    text.font.family = QStringLiteral("Device Font 10cpi");
    text.font.pointSize = 9.5;
    text.font.bold = true;
    text.font.italic = number % 2;
    text.font.underline = true;
    text.font.color = QColor(120, 0, 40);
    text.hAlign = HAlign::Right;
    text.vAlign = VAlign::Center;
    text.shrinkToFit = true;
    text.background = QColor(230, 230, 200);
    page.items.emplace_back(text);
    TextPrimitive wrapped;
    wrapped.box = QRectF(10, 30, 30, 20);
    wrapped.text = QStringLiteral("um texto longo que quebra em linhas\nsegunda");
    wrapped.wordWrap = true;
    page.items.emplace_back(wrapped);
    page.items.emplace_back(LinePrimitive{QPointF(5, 60), QPointF(150.125, 61), 0.5, Qt::blue});
    page.items.emplace_back(RectPrimitive{QRectF(20, 70, 40, 15), 0.3, Qt::red, QColor(200, 255, 200)});
    // A rectangle with zero pen width and no fill at all, the empty optional case.
    page.items.emplace_back(RectPrimitive{QRectF(70, 70, 40, 15), 0, Qt::black, std::nullopt});
    ImagePrimitive shown;
    shown.box = QRectF(120, 70, 30, 20);
    shown.image = image;
    shown.stretch = true;
    shown.maintainAspect = true;
    page.items.emplace_back(shown);
    // An image item without a picture; it must come back as nullptr rather than as an empty image.
    page.items.emplace_back(ImagePrimitive{QRectF(160, 70, 10, 10), nullptr, false, false, true});
    // Checked only on every third page (numbers 3, 6, 9).
    page.items.emplace_back(CheckBoxPrimitive{QRectF(30, 100, 4, 4), number % 3 == 0, Qt::darkGreen});
    return page;
}

QImage drawn(const Page& page) {
    // The image is twice the page size in millimetres, matching the scale passed to paintPage.
    QImage image((page.sizeMm * 2).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintContext context;
    // Both drawings get the same page count, so the placeholder is filled identically in each.
    context.pageCount = 77;
    paintPage(page, painter, 2, context);
    return image;
}

}  // namespace

TEST(PageStore, PagesComeBackAsTheyWentInInAnyOrder) {
    const auto image = picture();
    PageStore store;
    std::vector<Page> pages;
    for (int number = 1; number <= 9; ++number) {
        pages.push_back(samplePage(number, image));
        store.append(pages.back());
    }
    ASSERT_EQ(store.count(), 9);
    EXPECT_GT(store.storedBytes(), 0);
    // Out of order and with repeats of 0 and 8, so a page's decoding must not depend on which page
    // was asked for before.
    for (const int index : {8, 0, 4, 5, 0, 3, 8, 1, 2, 6, 7}) {
        SCOPED_TRACE(index);
        const PagePtr page = store.page(index);
        const Page& original = pages[size_t(index)];
        EXPECT_EQ(page->number, original.number);
        EXPECT_EQ(page->sizeMm, original.sizeMm);
        EXPECT_EQ(store.sizeMm(index), original.sizeMm);
        ASSERT_EQ(page->items.size(), original.items.size());
        const auto& text = std::get<TextPrimitive>(page->items[0]);
        const auto& sent = std::get<TextPrimitive>(original.items[0]);
        EXPECT_EQ(text.text, sent.text);
        EXPECT_EQ(text.box, sent.box);
        EXPECT_EQ(text.font, sent.font);
        EXPECT_EQ(text.background, sent.background);
        EXPECT_EQ(std::get<ImagePrimitive>(page->items[5]).image, image);  // the same picture, not a copy
        EXPECT_EQ(std::get<ImagePrimitive>(page->items[6]).image, nullptr);
        // Comparing the drawings covers every item field the checks above do not name.
        EXPECT_TRUE(drawn(*page) == drawn(original));
    }
    // What a search asks of every page, before decoding any: case ignored, one page's own number only.
    PageStore searched;
    // A fresh store whose pages have never been decoded, so holds answers from the stored texts
    // alone.
    for (const Page& page : pages) searched.append(page);
    for (int index = 0; index < 9; ++index) {
        SCOPED_TRACE(index);
        // Upper-case search text still matches, and index + 1 is the page's own number.
        EXPECT_EQ(searched.holds(index, QStringLiteral("ROMANEIO %1 — AÇÃO").arg(index + 1)), true);
        // The trailing space is part of the text only on page number 4 (index 3).
        EXPECT_EQ(searched.holds(index, QStringLiteral("romaneio 4 ")), index == 3);
        // This word follows the newline in the wrapped item, so every text item is searched, not
        // just the first.
        EXPECT_TRUE(searched.holds(index, QStringLiteral("Segunda")));
        EXPECT_FALSE(searched.holds(index, QStringLiteral("inexistente")));
    }

    // After clear, indices restart at zero for newly appended pages.
    store.clear();
    EXPECT_EQ(store.count(), 0);
    store.append(pages[3]);
    EXPECT_EQ(store.page(0)->number, 4);
}
