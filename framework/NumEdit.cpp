// TNumEdit: number entry with typed-character filtering, range check on
// leaving and formatted painting while unfocused.
#include "NumEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "platform/data/decimal_digits.h"
#include "platform/data/format_settings.h"
#include "platform/forms/message_service.h"

namespace {

QChar decimalSeparator() { return alvor::data::FormatSettings::process().decimalSeparator; }
QChar thousandSeparator() { return alvor::data::FormatSettings::process().thousandSeparator; }

bool isAsciiDigit(QChar c) { return c >= QChar('0') && c <= QChar('9'); }

// The character a key press types, as the character filter sees it: the
// clipboard keys and Backspace as their control characters, Ctrl+letter as
// its control character, printable text as itself. Null for keys that type
// nothing (arrows, Home, End, Delete, function keys, Tab, Escape), which the
// edit box handles unfiltered.
QChar typedCharacter(const QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) return QChar(0x03);
    if (event->matches(QKeySequence::Paste)) return QChar(0x16);
    if (event->matches(QKeySequence::Cut)) return QChar(0x18);
    switch (event->key()) {
    case Qt::Key_Backspace: return QChar(0x08);
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar('\r');
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Delete: return {};
    default: break;
    }
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        const bool ctrlLetter =
            modifiers == Qt::ControlModifier && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z;
        return ctrlLetter ? QChar(char16_t(event->key() - Qt::Key_A + 1)) : QChar();
    }
    const QString text = event->text();
    if (text.size() == 1 && text[0].isPrint()) return text[0];
    return {};
}

}  // namespace

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent) { QLineEdit::setAlignment(FAlignment | Qt::AlignVCenter); }

TNumEdit::Extended TNumEdit::TextToValue(const QString& text) {
    const QChar separator = decimalSeparator();
    std::string number = "0";
    bool separatorSeen = false;
    for (const QChar c : text) {
        if (isAsciiDigit(c)) {
            number += char(c.unicode());
        } else if (c == separator && !separatorSeen) {
            number += '.';
            separatorSeen = true;
        }
    }
    Extended value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) value = std::numeric_limits<Extended>::max();
    if (number != "0" && text.startsWith('-')) value = -value;
    return value;
}

// Digits the edit box trusts of its extended-precision values.
constexpr int kExtendedSignificantDigits = 20;

QString TNumEdit::FormatValue(Extended value, int decimals, bool grouping) {
    const alvor::data::DecimalDigits rounded =
        alvor::data::roundedToPlaces(alvor::data::decimalDigits(value, kExtendedSignificantDigits), decimals);
    QString integerDigits = rounded.integerDigits();
    if (integerDigits.isEmpty()) integerDigits = "0";
    QString formatted = grouping ? alvor::data::groupThousands(integerDigits, thousandSeparator()) : integerDigits;
    if (decimals > 0) formatted += decimalSeparator() + rounded.fractionDigits().leftJustified(decimals, '0');
    // A value that rounds to zero has no sign.
    return rounded.negative ? '-' + formatted : formatted;
}

QString TNumEdit::DisplayText() const { return FormatValue(Value(), FDecimals, FShowSeparator); }

// ---- properties ------------------------------------------------------------

void TNumEdit::setValue(Extended value) {
    setText(FormatValue(value, FDecimals, false));
    selectAllIfFocused();
    update();
}

void TNumEdit::setDecimals(std::uint8_t decimals) {
    const Extended value = Value();
    FDecimals = decimals;
    setText(FormatValue(value, FDecimals, false));
    selectAllIfFocused();
    update();
}

void TNumEdit::setAlignment(Qt::Alignment alignment) {
    alignment &= Qt::AlignHorizontal_Mask;
    if (alignment == FAlignment) return;
    FAlignment = alignment;
    QLineEdit::setAlignment(FAlignment | Qt::AlignVCenter);
    selectAllIfFocused();
}

void TNumEdit::setShowSeparator(bool show) {
    if (show == FShowSeparator) return;
    FShowSeparator = show;
    update();
}

bool TNumEdit::wholeTextSelected() const { return selectedText().size() == text().size(); }

void TNumEdit::selectAllIfFocused() {
    if (hasFocus()) selectAll();
}

// ---- focus -------------------------------------------------------------------

// A window losing or regaining activation (a menu, a message box, another
// program) moves no focus between the window's controls: no entry or exit.
static bool isWindowActivation(const QFocusEvent* event) {
    return event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
}

void TNumEdit::focusInEvent(QFocusEvent* event) {
    if (entered_) {
        QLineEdit::focusInEvent(event);
        return;
    }
    setText(FormatValue(Value(), FDecimals, false));
    QLineEdit::focusInEvent(event);
    entered_ = true;
    if (OnEnter) OnEnter(this);
    selectAll();
    selectAllOnClick_ = event->reason() == Qt::MouseFocusReason;
}

void TNumEdit::focusOutEvent(QFocusEvent* event) {
    if (!entered_ || isWindowActivation(event)) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    if (!CheckRange()) return;
    entered_ = false;
    selectAllOnClick_ = false;
    QLineEdit::focusOutEvent(event);
    update();
    if (OnExit) OnExit(this);
}

void TNumEdit::hideEvent(QHideEvent* event) {
    // Showing the window again is a fresh entry into the control.
    entered_ = false;
    selectAllOnClick_ = false;
    QLineEdit::hideEvent(event);
}

void TNumEdit::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    if (selectAllOnClick_) {
        selectAllOnClick_ = false;
        selectAll();
    }
}

bool TNumEdit::CheckRange() {
    if (FMinValue == 0 && FMaxValue == 0) return true;
    const Extended value = Value();
    if (FMinValue <= value && value <= FMaxValue) return true;
    if (OnOutOfRange) OnOutOfRange(this);
    else alvor::forms::MessageService::instance().beep();
    selectAll();
    setFocus(Qt::OtherFocusReason);
    return false;
}

// ---- typed characters --------------------------------------------------------

bool TNumEdit::event(QEvent* event) {
    // The window's shortcuts come before the control's own key handling
    // (the edit box would otherwise claim Ctrl+Z and the like).
    if (event->type() == QEvent::ShortcutOverride) {
        event->ignore();
        return true;
    }
    return QLineEdit::event(event);
}

void TNumEdit::keyPressEvent(QKeyEvent* event) {
    QChar key = typedCharacter(event);
    if (key.isNull() || isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    for (auto step :
         {&TNumEdit::FilterKey, &TNumEdit::ToggleSign, &TNumEdit::HandleDecimalSeparator, &TNumEdit::LimitDecimals}) {
        (this->*step)(key);
        if (key.isNull()) return;
    }
    if (key.unicode() < 0x20) QLineEdit::keyPressEvent(event);  // Backspace and the clipboard keys
    else insert(QString(key));                                  // '.' may have become the decimal separator
}

void TNumEdit::refuse(QChar& key) {
    alvor::forms::MessageService::instance().beep();
    key = QChar();
}

void TNumEdit::FilterKey(QChar& key) {
    const QChar separator = decimalSeparator();
    if (key == ',' || key == '.') key = separator;
    const bool allowed = key == kCtrlC || key == kBackspace || key == kCtrlV || key == kCtrlX || key == ',' ||
                         key == '-' || key == '.' || key == separator || isAsciiDigit(key);
    if (!allowed) return refuse(key);
    // Nothing may be typed in front of the minus sign.
    if (Value() < 0 && cursorPosition() == 0 && !hasSelectedText() && key != '-') return refuse(key);
    if (key == separator && FDecimals == 0) return refuse(key);
}

void TNumEdit::ToggleSign(QChar& key) {
    if (key != '-' || wholeTextSelected()) return;
    key = QChar();
    const QString oldText = text();
    const int oldCaret = cursorPosition();
    const Extended value = Value();
    QString newText = oldText;
    if (value > 0) newText.prepend('-');
    else if (value < 0) newText.remove(0, 1);
    else return;
    setText(newText);
    // The caret keeps its distance from the end of the text.
    setCursorPosition(std::max(0, oldCaret + int(newText.size() - oldText.size())));
}

void TNumEdit::HandleDecimalSeparator(QChar& key) {
    if (key != decimalSeparator() || wholeTextSelected()) return;
    const QString current = text();
    const qsizetype separatorAt = current.indexOf(decimalSeparator());
    if (separatorAt >= 0) {
        setCursorPosition(int(separatorAt + 1));
        key = QChar();
        return;
    }
    // At most `Decimals` digits may follow the new separator.
    const int caret = hasSelectedText() ? selectionStart() : cursorPosition();
    if (caret + FDecimals < current.size()) {
        setText(current.left(caret + FDecimals));
        setCursorPosition(caret);
    }
}

void TNumEdit::LimitDecimals(QChar& key) {
    if (!isAsciiDigit(key) || hasSelectedText()) return;
    const QString current = text();
    const qsizetype separatorAt = current.indexOf(decimalSeparator());
    const int caret = cursorPosition();
    if (separatorAt < 0 || caret <= separatorAt) return;
    if (current.size() - separatorAt - 1 < FDecimals) return;
    if (caret == current.size()) return refuse(key);
    // Typing inside a full decimal part pushes its last digit out.
    setText(current.left(current.size() - 1));
    setCursorPosition(caret);
}

// ---- painting ----------------------------------------------------------------

void TNumEdit::paintEvent(QPaintEvent* event) {
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);

    const QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
    constexpr int kTextMargin = 2;  // the edit box's own inner margin
    const QString display = DisplayText();
    const int textWidth = fontMetrics().horizontalAdvance(display);
    int x = area.left() + kTextMargin;
    if (FAlignment & Qt::AlignRight) x = area.left() + area.width() - textWidth - kTextMargin - 1;
    else if (FAlignment & Qt::AlignHCenter) x = area.left() + (area.width() - textWidth) / 2;

    painter.setClipRect(area);
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(QRect(x, area.top(), textWidth + 1, area.height()), Qt::AlignLeft | Qt::AlignVCenter, display);
}
