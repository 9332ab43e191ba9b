// TNumEdit: a one-line box for a decimal number. While focused it shows the
// bare number with a fixed count of decimals and lets through only what can
// belong to a number; unfocused it paints the number formatted (thousands
// separators if wanted) with its alignment. It can keep the focus until the
// value lies between a minimum and a maximum. The preview window's go-to-page
// box is one.
#pragma once

#include <QLineEdit>
#include <cstdint>
#include <functional>

class TNumEdit : public QLineEdit {
    Q_OBJECT

public:
    using Extended = long double;  // the number's precision: 64-bit mantissa
    using TNotifyEvent = std::function<void(TNumEdit* sender)>;

    explicit TNumEdit(QWidget* parent = nullptr);

    Qt::Alignment Alignment() const { return FAlignment; }
    // Left, right or centre; the native edit box takes the same alignment.
    void setAlignment(Qt::Alignment alignment);
    std::uint8_t Decimals() const { return FDecimals; }
    void setDecimals(std::uint8_t decimals);
    Extended MaxValue() const { return FMaxValue; }
    void setMaxValue(Extended value) { FMaxValue = value; }
    Extended MinValue() const { return FMinValue; }
    void setMinValue(Extended value) { FMinValue = value; }
    bool ShowSeparator() const { return FShowSeparator; }
    void setShowSeparator(bool show);
    Extended Value() const { return TextToValue(text()); }
    void setValue(Extended value);

    // Called when the user tries to leave with a value out of the bounds;
    // without it the control beeps.
    TNotifyEvent OnOutOfRange;
    // The control's own entry and exit, after its processing: not called for
    // a window merely losing or regaining activation (a menu, another program).
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    // The number in a text: its digits and first decimal separator, negative
    // when the text starts with '-'; everything else is skipped.
    static Extended TextToValue(const QString& text);
    // The value fixed-point with `decimals` decimals, with or without
    // thousands separators, under the process format settings.
    static QString FormatValue(Extended value, int decimals, bool grouped);
    // What the control paints while it does not have the focus.
    QString DisplayText() const;

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr char16_t kCtrlC = 0x03, kBackspace = 0x08, kCtrlV = 0x16, kCtrlX = 0x18;

    bool wholeTextSelected() const;
    void selectAllIfFocused();
    bool CheckRange();  // true: the value may leave
    void refuse(QChar& key);

    // The typed-character filter, in the order the steps run; each clears
    // `key` (a null QChar) when the character is consumed or refused.
    void FilterKey(QChar& key);
    void ToggleSign(QChar& key);
    void HandleDecimalSeparator(QChar& key);
    void LimitDecimals(QChar& key);

    Qt::Alignment FAlignment = Qt::AlignRight;
    std::uint8_t FDecimals = 2;
    Extended FMaxValue = 0;
    Extended FMinValue = 0;
    bool FShowSeparator = true;

    bool entered_ = false;           // entry processing done, exit not yet
    bool selectAllOnClick_ = false;  // focus came with a mouse press
};
