// The printable components a band holds: labels, data fields, sums, system
// variables, images, lines, shapes and the data-aware check box. Positions are
// millimetres from the band's top-left corner (the band spans the printable
// width, between the page's left and right margins).
#pragma once

#include <QRectF>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

#include "platform/data/variant.h"
#include "platform/report/page.h"

namespace alvor::report {

class Band;
class Group;
class RenderContext;

class Component {
public:
    Component(QString name, QRectF boundsMm) : name_(std::move(name)), bounds_(boundsMm) {}
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    const QString& name() const { return name_; }
    QRectF bounds() const { return bounds_; }
    void setBounds(const QRectF& boundsMm) { bounds_ = boundsMm; }
    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // Height the component needs when printed now; more than its bounds only
    // for stretching text.
    virtual double requiredHeight(const RenderContext&) const { return bounds_.height(); }
    // Appends its primitives, `origin` being the band's top-left on the page.
    virtual void render(const RenderContext& context, QPointF origin, double bandHeight,
                        std::vector<Primitive>& out) const = 0;
    // True when the component shows the total page count (the report then
    // knows the count before a device that cannot wait receives page 1).
    virtual bool usesPageCount() const { return false; }

private:
    QString name_;
    QRectF bounds_;
    bool visible_ = true;
    int tag_ = 0;
};

// Text shared by labels, data fields, sums and system variables. Text that
// does not fit is clipped to the bounds; with wordWrap the text breaks at
// words, and with stretch the band grows to show every line.
class TextComponent : public Component {
public:
    using Component::Component;
    FontSpec font;
    HAlign alignment = HAlign::Left;
    VAlign verticalAlignment = VAlign::Top;
    bool wordWrap = false;
    bool stretch = false;
    bool shrinkToFit = false;          // see TextPrimitive::shrinkToFit
    std::optional<QColor> background;  // none: transparent

    double requiredHeight(const RenderContext& context) const override;
    void render(const RenderContext& context, QPointF origin, double bandHeight,
                std::vector<Primitive>& out) const override;

protected:
    virtual QString text(const RenderContext& context) const = 0;
};

class Label : public TextComponent {
public:
    Label(QString name, QRectF boundsMm, QString caption) :
        TextComponent(std::move(name), boundsMm), caption_(std::move(caption)) {}
    const QString& caption() const { return caption_; }
    void setCaption(const QString& caption) { caption_ = caption; }

protected:
    QString text(const RenderContext&) const override { return caption_; }

private:
    QString caption_;
};

// A field of the current row of the report's data pipeline. Numbers print with
// the display format ("#,0.00;-#,0.00") when one is set; dates without a
// format in the short date form; Null prints nothing.
class DBText : public TextComponent {
public:
    DBText(QString name, QRectF boundsMm, QString dataField) :
        TextComponent(std::move(name), boundsMm), dataField_(std::move(dataField)) {}
    const QString& dataField() const { return dataField_; }
    QString displayFormat;

protected:
    QString text(const RenderContext& context) const override;

private:
    QString dataField_;
};

// A multi-line field: wraps at words and stretches its band.
class DBMemo : public DBText {
public:
    DBMemo(QString name, QRectF boundsMm, QString dataField) : DBText(std::move(name), boundsMm, std::move(dataField)) {
        wordWrap = true;
        stretch = true;
    }
};

// The sum of a numeric field over the detail lines: of the current group
// (reset at each of its breaks) when resetGroup is set, else of the whole
// report. Values are summed exactly as read and formatted only when printed.
class DBCalc : public TextComponent {
public:
    DBCalc(QString name, QRectF boundsMm, QString dataField, const Group* resetGroup = nullptr) :
        TextComponent(std::move(name), boundsMm), dataField_(std::move(dataField)), resetGroup_(resetGroup) {}
    const QString& dataField() const { return dataField_; }
    const Group* resetGroup() const { return resetGroup_; }
    QString displayFormat;

    double value() const;
    void reset();
    void accumulate(const data::Variant& value);

protected:
    QString text(const RenderContext& context) const override;

private:
    QString dataField_;
    const Group* resetGroup_;
    long double sum_ = 0;
    long double compensation_ = 0;  // Neumaier: keeps long columns exact to the cent
};

enum class SystemVariableKind {
    PrintDate,      // date of printing, short date form
    PrintTime,      // time of printing, hh:nn:ss
    PrintDateTime,  // both
    PageNumber,     // "7"
    PageCount,      // "12"
    PageNofM,       // "Página 7 de 12"
};

class SystemVariable : public TextComponent {
public:
    SystemVariable(QString name, QRectF boundsMm, SystemVariableKind kind) :
        TextComponent(std::move(name), boundsMm), kind_(kind) {}
    SystemVariableKind kind() const { return kind_; }
    bool usesPageCount() const override;

protected:
    QString text(const RenderContext& context) const override;

private:
    SystemVariableKind kind_;
};

// A picture. The image keeps a shared, read-only copy: pages refer to it, so
// a picture printed on every line is stored once.
class Image : public Component {
public:
    using Component::Component;
    bool stretch = false;
    bool maintainAspect = false;
    bool center = false;

    bool transparent() const { return transparent_; }
    void setTransparent(bool transparent);
    const std::shared_ptr<const QImage>& picture() const { return picture_; }
    void setPicture(const QImage& picture);                  // takes its own copy
    void setPicture(std::shared_ptr<const QImage> picture);  // shares it
    void clearPicture();                                     // prints nothing
    bool hasPicture() const { return picture_ && !picture_->isNull(); }

    void render(const RenderContext& context, QPointF origin, double bandHeight,
                std::vector<Primitive>& out) const override;

private:
    void refreshDrawn();
    std::shared_ptr<const QImage> transparentCopyOf(const QImage& source);
    std::shared_ptr<const QImage> picture_;
    std::shared_ptr<const QImage> drawn_;  // picture_, or its transparent copy
    // Transparent copies already prepared, by the source picture's cache key:
    // the same source always draws as the same shared picture, so outputs that
    // store pictures (a PDF file) recognise it and store it once.
    std::vector<std::pair<qint64, std::shared_ptr<const QImage>>> transparentCopies_;
    bool transparent_ = false;
};

// A rule along the top (horizontal) or the left edge (vertical) of its
// bounds. A vertical rule with parentHeight runs the band's printed height.
class Line : public Component {
public:
    enum class Direction { Horizontal, Vertical };
    Line(QString name, QRectF boundsMm, Direction direction) :
        Component(std::move(name), boundsMm), direction_(direction) {}
    double weightPt = 0.75;
    QColor color = Qt::black;
    bool parentHeight = false;
    bool parentWidth = false;

    void render(const RenderContext& context, QPointF origin, double bandHeight,
                std::vector<Primitive>& out) const override;

private:
    Direction direction_;
};

class Shape : public Component {
public:
    using Component::Component;
    double penWidthMm = 0.26;
    QColor penColor = Qt::black;
    std::optional<QColor> fill;

    void render(const RenderContext& context, QPointF origin, double bandHeight,
                std::vector<Primitive>& out) const override;
};

// The data-aware check box: checked when the field reads checkedValue ("1"),
// empty otherwise (the layouts' data gives "0"), drawn in black.
class TmyDBCheckBox : public Component {
public:
    TmyDBCheckBox(QString name, QRectF boundsMm, QString dataField) :
        Component(std::move(name), boundsMm), dataField_(std::move(dataField)) {}
    const QString& dataField() const { return dataField_; }
    QString checkedValue = QStringLiteral("1");
    QString uncheckedValue = QStringLiteral("0");
    QColor color = Qt::black;

    bool checked(const RenderContext& context) const;
    void render(const RenderContext& context, QPointF origin, double bandHeight,
                std::vector<Primitive>& out) const override;

private:
    QString dataField_;
};

}  // namespace alvor::report
