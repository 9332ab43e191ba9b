// Printing of the band components: each turns itself into page primitives at
// the band's position, reading the current row from the render context.
#include "platform/report/components.h"

#include <QFontMetricsF>

#include "platform/data/format_settings.h"
#include "platform/report/painter.h"
#include "platform/report/report.h"

namespace alvor::report {

namespace {

QRectF placed(const QRectF& bounds, QPointF origin) { return bounds.translated(origin); }

// Date-time in the platform's pattern letters (d m y h n s), as the short
// date format is kept, turned into Qt's.
QString formatDateTime(const QString& platformPattern, const QDateTime& value) {
    QString qtPattern;
    for (int i = 0; i < platformPattern.size(); ++i) {
        const QChar c = platformPattern[i];
        if (c == 'm' || c == 'M') qtPattern += 'M';
        else if (c == 'n' || c == 'N') qtPattern += 'm';
        else if (c == 'h' || c == 'H') qtPattern += 'H';
        else qtPattern += c;
    }
    return value.toString(qtPattern);
}

QString fieldText(const data::Variant& value, const QString& displayFormat) {
    if (value.isNullOrEmpty()) return {};
    if (value.type() == data::VarType::Date) {
        const data::DateTime dateTime = value.toDateTime();
        if (displayFormat.isEmpty()) return data::dateToStr(dateTime);
        return formatDateTime(displayFormat, dateTime.toQDateTime());
    }
    if (value.isNumeric() && !displayFormat.isEmpty()) return data::formatFloat(displayFormat, value.toDouble());
    return value.toString();
}

}  // namespace

double TextComponent::requiredHeight(const RenderContext& context) const {
    if (!stretch) return bounds().height();
    const QFontMetricsF metrics(qtFont(font));
    const QRectF area(0, 0, bounds().width() * kFontUnitsPerMm, 1e7);
    const int flags = Qt::AlignLeft | Qt::AlignTop | (wordWrap ? Qt::TextWordWrap : 0);
    const double textHeight = metrics.boundingRect(area, flags, text(context)).height() / kFontUnitsPerMm;
    return std::max(bounds().height(), textHeight);
}

void TextComponent::render(const RenderContext& context, QPointF origin, double, std::vector<Primitive>& out) const {
    TextPrimitive item;
    item.box = placed(bounds(), origin);
    if (stretch) item.box.setHeight(requiredHeight(context));
    item.text = text(context);
    item.font = font;
    item.hAlign = alignment;
    item.vAlign = verticalAlignment;
    item.wordWrap = wordWrap;
    item.shrinkToFit = shrinkToFit;
    item.background = background;
    out.push_back(std::move(item));
}

QString DBText::text(const RenderContext& context) const { return fieldText(context.value(dataField_), displayFormat); }

double DBCalc::value() const { return static_cast<double>(sum_ + compensation_); }

void DBCalc::reset() {
    sum_ = 0;
    compensation_ = 0;
}

void DBCalc::accumulate(const data::Variant& value) {
    if (value.isNullOrEmpty()) return;
    const long double addend = value.toDouble();
    const long double total = sum_ + addend;
    if (std::abs(sum_) >= std::abs(addend)) compensation_ += (sum_ - total) + addend;
    else compensation_ += (addend - total) + sum_;
    sum_ = total;
}

QString DBCalc::text(const RenderContext&) const { return fieldText(data::Variant(value()), displayFormat); }

bool SystemVariable::usesPageCount() const {
    return kind_ == SystemVariableKind::PageCount || kind_ == SystemVariableKind::PageNofM;
}

QString SystemVariable::text(const RenderContext& context) const {
    const QString pageCount =
        context.pageCount > 0 ? QString::number(context.pageCount) : QString(kPageCountPlaceholder);
    const QString date = data::dateToStr(data::DateTime::fromDateTime(context.printDateTime));
    const QString time = context.printDateTime.time().toString(QStringLiteral("HH:mm:ss"));
    switch (kind_) {
    case SystemVariableKind::PrintDate: return date;
    case SystemVariableKind::PrintTime: return time;
    case SystemVariableKind::PrintDateTime: return date + ' ' + time;
    case SystemVariableKind::PageNumber: return QString::number(context.pageNumber);
    case SystemVariableKind::PageCount: return pageCount;
    case SystemVariableKind::PageNofM: return QStringLiteral("Página %1 de %2").arg(context.pageNumber).arg(pageCount);
    }
    return {};
}

void Image::setTransparent(bool transparent) {
    transparent_ = transparent;
    refreshDrawn();
}

void Image::setPicture(const QImage& picture) {
    picture_ = picture.isNull() ? nullptr : std::make_shared<const QImage>(picture.copy());
    refreshDrawn();
}

void Image::setPicture(std::shared_ptr<const QImage> picture) {
    if (picture == picture_) return;  // a mark set again on every line: keep the prepared copy
    picture_ = std::move(picture);
    refreshDrawn();
}

void Image::clearPicture() {
    // The prepared copies stay: a mark cleared on one line and set again on
    // the next must be the very same picture, or a PDF embeds it once more.
    picture_.reset();
    drawn_.reset();
}

void Image::refreshDrawn() {
    if (!picture_ || picture_->isNull()) drawn_.reset();
    else if (transparent_) drawn_ = transparentCopyOf(*picture_);
    else drawn_ = picture_;
}

std::shared_ptr<const QImage> Image::transparentCopyOf(const QImage& source) {
    const qint64 key = source.cacheKey();
    for (const auto& [sourceKey, copy] : transparentCopies_)
        if (sourceKey == key) return copy;
    // A handful of distinct pictures per component in practice (a logo, the
    // settlement marks); a caller loading a new picture per line must not
    // make the component hold all of them.
    constexpr std::size_t kMaxCopies = 8;
    if (transparentCopies_.size() >= kMaxCopies) transparentCopies_.erase(transparentCopies_.begin());
    auto copy = std::make_shared<const QImage>(transparentCopy(source));
    transparentCopies_.emplace_back(key, copy);
    return copy;
}

void Image::render(const RenderContext&, QPointF origin, double, std::vector<Primitive>& out) const {
    if (!drawn_) return;
    ImagePrimitive item;
    item.box = placed(bounds(), origin);
    item.image = drawn_;
    item.stretch = stretch;
    item.maintainAspect = maintainAspect;
    item.center = center;
    out.push_back(std::move(item));
}

void Line::render(const RenderContext& context, QPointF origin, double bandHeight, std::vector<Primitive>& out) const {
    const double widthMm = weightPt * 25.4 / 72.0;
    const QRectF box = placed(bounds(), origin);
    LinePrimitive item;
    item.widthMm = widthMm;
    item.color = color;
    if (direction_ == Direction::Horizontal) {
        const double y = box.top() + widthMm / 2;
        const double left = parentWidth ? origin.x() : box.left();
        const double right = parentWidth ? origin.x() + context.bandWidth : box.right();
        item.from = {left, y};
        item.to = {right, y};
    } else {
        const double x = box.left() + widthMm / 2;
        item.from = {x, box.top()};
        item.to = {x, parentHeight ? origin.y() + bandHeight : box.bottom()};
    }
    out.push_back(item);
}

void Shape::render(const RenderContext&, QPointF origin, double, std::vector<Primitive>& out) const {
    RectPrimitive item;
    item.box = placed(bounds(), origin);
    item.penWidthMm = penWidthMm;
    item.penColor = penColor;
    item.fill = fill;
    out.push_back(item);
}

bool TmyDBCheckBox::checked(const RenderContext& context) const {
    const data::Variant value = context.value(dataField_);
    return !value.isNullOrEmpty() && value.toString().trimmed() == checkedValue;
}

void TmyDBCheckBox::render(const RenderContext& context, QPointF origin, double, std::vector<Primitive>& out) const {
    CheckBoxPrimitive item;
    item.box = placed(bounds(), origin);
    item.checked = checked(context);
    item.color = color;
    out.push_back(item);
}

}  // namespace alvor::report
