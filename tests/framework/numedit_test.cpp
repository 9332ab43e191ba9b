// TNumEdit driven by real key presses and mouse clicks: the typed-character
// filter, focus entry and leaving with a range, pasted text, unfocused painting.
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "framework/NumEdit.h"
#include "platform/data/format_settings.h"
#include "platform/forms/message_service.h"

namespace {

// A shown, active window holding the number box and a plain edit to move the
// focus to; beeps are counted by the scripted message service.
class NumEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        edit = new TNumEdit(window.get());
        other = new QLineEdit(window.get());
        layout->addWidget(edit);
        layout->addWidget(other);
        window->resize(200, 80);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        other->setFocus();
        messages.service().clearRecord();
    }

    // The box focused with `text` and the caret at `caret` (-1: whole text selected).
    void editing(const QString& text, int caret) {
        edit->setFocus();
        edit->setText(text);
        if (caret < 0) edit->selectAll();
        else edit->setCursorPosition(caret);
    }

    // '\r' is Enter, '\b' Backspace; every other character is typed as itself.
    void press(char key) {
        if (key == '\r') QTest::keyClick(edit, Qt::Key_Return);
        else if (key == '\b') QTest::keyClick(edit, Qt::Key_Backspace);
        else QTest::keyClick(edit, key);
    }

    int beeps() { return messages.service().beepCount(); }

    alvor::forms::ScriptedMessages messages;
    std::unique_ptr<QWidget> window;
    TNumEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};

struct KeyCase {
    const char* name;
    int decimals;
    const char* text;
    int caret;  // -1: whole text selected
    char key;
    const char* expectedText;
    int expectedCaret;
    int expectedBeeps;
};

const KeyCase kKeyCases[] = {
    {"minus makes a positive number negative", 2, "12,50", 2, '-', "-12,50", 3, 0},
    {"minus makes a negative number positive", 2, "-12,50", 3, '-', "12,50", 2, 0},
    {"minus leaves zero alone", 2, "0,00", 1, '-', "0,00", 1, 0},
    {"minus replaces a whole selection", 2, "12,50", -1, '-', "-", 1, 0},
    {"minus toggles with the caret before the sign", 2, "-5,00", 0, '-', "5,00", 0, 0},
    {"no separator without decimals", 0, "123", 3, ',', "123", 3, 1},
    {"separator cuts to the decimals it may keep", 2, "12345", 1, ',', "1,23", 2, 0},
    {"dot types the decimal separator", 2, "12", 2, '.', "12,", 3, 0},
    {"separator jumps behind the existing one", 2, "12,34", 0, ',', "12,34", 3, 0},
    {"dot jumps behind the existing separator", 2, "12,34", 5, '.', "12,34", 3, 0},
    {"digit in a full decimal part pushes the last out", 2, "12,34", 4, '9', "12,39", 5, 0},
    {"digit after a full decimal part refused", 2, "12,34", 5, '9', "12,34", 5, 1},
    {"digit in the integer part", 2, "12,34", 1, '7', "172,34", 2, 0},
    {"nothing typed in front of the minus sign", 2, "-5,00", 0, '7', "-5,00", 0, 1},
    {"letter refused", 2, "12", 2, 'a', "12", 2, 1},
    {"space refused", 2, "12", 2, ' ', "12", 2, 1},
    {"Enter refused", 2, "12", 2, '\r', "12", 2, 1},
    {"Backspace after a full decimal part", 2, "12,34", 5, '\b', "12,3", 4, 0},
};

TEST_F(NumEditTest, TypedCharactersAreFilteredInOrder) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.name);
        edit->setDecimals(std::uint8_t(c.decimals));
        editing(c.text, c.caret);
        messages.service().clearRecord();
        press(c.key);
        EXPECT_EQ(edit->text(), QString(c.expectedText));
        EXPECT_EQ(edit->cursorPosition(), c.expectedCaret);
        EXPECT_EQ(beeps(), c.expectedBeeps);
    }
}

TEST(NumEditText, TextToValueKeepsDigitsAndTheFirstSeparator) {
    const std::pair<const char*, TNumEdit::Extended> cases[] = {
        {"", 0}, {"1.234,5", 1234.5L}, {"-5", -5}, {"5-", 5}, {"1,2,3", 1.23L}, {"abc", 0}, {"-0,00", 0}, {" 12 ", 12},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TNumEdit::TextToValue(text), value);
    }
}

TEST(NumEditText, FormatsPlainAndGroupedRoundingHalfAwayFromZero) {
    EXPECT_EQ(TNumEdit::FormatValue(1234.5L, 2, false), "1234,50");
    EXPECT_EQ(TNumEdit::FormatValue(1234.5L, 2, true), "1.234,50");
    EXPECT_EQ(TNumEdit::FormatValue(-1234567, 0, true), "-1.234.567");
    EXPECT_EQ(TNumEdit::FormatValue(12.5L, 0, false), "13");
    EXPECT_EQ(TNumEdit::FormatValue(-0.001L, 2, false), "0,00");
    EXPECT_EQ(TNumEdit::FormatValue(0.1L, 3, false), "0,100");
    EXPECT_EQ(TNumEdit::FormatValue(999.995L, 2, true), "1.000,00");
}

// A value that comes from a double (a field, a sum of fields) shows the
// figure the rest of the system shows for it, not its binary expansion.
TEST(NumEditText, ValuesFromDoublesRoundAsTheDataLayerRoundsThem) {
    const struct {
        double value;
        int decimals;
        const char* format;
        const char* expected;
    } cases[] = {
        {2.675, 2, "0.00", "2,68"},  // 2.67499999999999982236... when widened
        {-1.005, 2, "0.00", "-1,01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(TNumEdit::FormatValue(c.value, c.decimals, false).toStdString(), c.expected);
        EXPECT_EQ(alvor::data::formatFloat(c.format, c.value).toStdString(), c.expected);
    }
    // The box keeps its wider precision: every digit a double holds, so a
    // long whole number typed in comes back as typed.
    EXPECT_EQ(TNumEdit::FormatValue(1234567890123456.0, 0, false), "1234567890123456");
}

TEST_F(NumEditTest, PastedTextIsReadByItsDigits) {
    const std::pair<const char*, TNumEdit::Extended> cases[] = {{"1.234,5", 1234.5L}, {"-5", -5}, {"5-", 5}};
    for (const auto& [pasted, value] : cases) {
        SCOPED_TRACE(pasted);
        editing("", -1);
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit->text(), QString(pasted));
        EXPECT_EQ(edit->Value(), value);
    }
    EXPECT_EQ(beeps(), 0);
}

TEST_F(NumEditTest, FocusEntryShowsThePlainNumberAllSelected) {
    edit->setText("1.234,5");
    edit->setFocus();
    EXPECT_EQ(edit->text(), "1234,50");
    EXPECT_EQ(edit->selectedText(), "1234,50");

    other->setFocus();
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, edit->height() / 2));
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), "1234,50");

    // A click inside the already focused box only moves the caret.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, edit->height() / 2));
    EXPECT_FALSE(edit->hasSelectedText());
}

TEST_F(NumEditTest, LeavingOutOfRangeKeepsTheFocus) {
    int outOfRange = 0, exits = 0;
    edit->OnExit = [&](TNumEdit*) { ++exits; };
    edit->setMinValue(1);
    edit->setMaxValue(10);
    editing("11", 2);

    QTest::keyClick(edit, Qt::Key_Tab);  // no handler: a beep
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(edit->selectedText(), "11");

    edit->OnOutOfRange = [&](TNumEdit* sender) {
        EXPECT_EQ(sender, edit);
        ++outOfRange;
    };
    other->setFocus();  // any way of leaving is checked
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(outOfRange, 1);
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(exits, 0);

    QTest::keyClicks(edit, "5");  // replaces the selection
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), other);
    EXPECT_EQ(exits, 1);
}

TEST_F(NumEditTest, WithoutBoundsAnyValueMayLeave) {
    editing("-123456", 0);
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), other);
    EXPECT_EQ(beeps(), 0);
}

TEST_F(NumEditTest, WritingValueAndDecimalsRewritesTheText) {
    edit->setValue(12.5L);
    EXPECT_EQ(edit->text(), "12,50");
    edit->setDecimals(0);
    EXPECT_EQ(edit->text(), "13");
    edit->setFocus();
    edit->setValue(7);
    EXPECT_EQ(edit->selectedText(), "7");
}

// What the box paints unfocused, compared with what it paints for a text
// whose formatted display is known.
QImage painted(TNumEdit& box) { return box.grab().toImage(); }

TEST_F(NumEditTest, UnfocusedBoxPaintsTheFormattedValue) {
    auto* reference = new TNumEdit(window.get());
    window->layout()->addWidget(reference);
    reference->resize(edit->size());
    edit->resize(edit->size());
    QApplication::processEvents();

    edit->setText("");
    EXPECT_EQ(edit->DisplayText(), "0,00");
    reference->setText("0,00");
    EXPECT_EQ(painted(*edit), painted(*reference));

    edit->setText("1234");
    reference->setText("1.234,00");
    EXPECT_EQ(edit->DisplayText(), "1.234,00");
    EXPECT_EQ(painted(*edit), painted(*reference));

    edit->setShowSeparator(false);
    EXPECT_EQ(edit->DisplayText(), "1234,00");
    EXPECT_NE(painted(*edit), painted(*reference));

    // The typed text itself stays as typed while unfocused.
    EXPECT_EQ(edit->text(), "1234");
}

TEST_F(NumEditTest, WindowShortcutsComeBeforeTheBox) {
    int fired = 0;
    auto* shortcut = new QShortcut(QKeySequence("Ctrl+Z"), window.get());
    QObject::connect(shortcut, &QShortcut::activated, [&] { ++fired; });
    editing("12", 2);
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(beeps(), 0);
}

}  // namespace
