// Message boxes and the system's simple dialogs (save file, printer setup)
// go through this process-wide service. Normally it shows real Qt dialogs;
// in scripted mode (tests) it shows nothing: it records every request (text,
// icon, buttons, title) and answers from a queue the test fills, or with the
// request's default answer when the queue is empty.
#pragma once

#include <QFlags>
#include <QString>
#include <deque>
#include <vector>

#include "forms_export.h"

class QPrinter;
class QWidget;

namespace alvor::forms {

enum class MessageIcon { None, Information, Warning, Error, Confirmation };

enum class MessageButton : unsigned {
    NoButton = 0,
    Yes = 1 << 0,
    No = 1 << 1,
    Ok = 1 << 2,
    Cancel = 1 << 3,
    Abort = 1 << 4,
    Retry = 1 << 5,
    Ignore = 1 << 6,
    All = 1 << 7,
    NoToAll = 1 << 8,
    YesToAll = 1 << 9,
    Help = 1 << 10,
};
Q_DECLARE_FLAGS(MessageButtons, MessageButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MessageButtons)

// Texts of the standard message boxes: the titles by icon and the button
// captions. The language dispatcher supplies them for the active language;
// English until then.
struct ALVOR_FORMS_EXPORT StandardMessageTexts {
    QString warning = "Warning", error = "Error", information = "Information", confirm = "Confirm";
    QString yes = "&Yes", no = "&No", ok = "OK", cancel = "Cancel", abort = "&Abort", retry = "&Retry",
            ignore = "&Ignore", all = "&All", noToAll = "N&o to All", yesToAll = "Yes to &All", help = "&Help";

    QString title(MessageIcon icon) const;  // empty for MessageIcon::None
    QString button(MessageButton button) const;
    bool operator==(const StandardMessageTexts&) const = default;
};

// One request the service received (in scripted mode nothing was shown).
struct RecordedMessage {
    enum class Kind { MessageBox, SaveFile, PrintSetup };
    Kind kind = Kind::MessageBox;
    QString text;  // message text, or the save dialog's caption
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons;
    QString title;          // the message box's title
    QString defaultSuffix;  // the save dialog's default extension
};

class ALVOR_FORMS_EXPORT MessageService {
public:
    static MessageService& instance();

    // Shows a message box and returns the button pressed (NoButton when the
    // box was closed without one). `defaultButton` NoButton means the first
    // of `buttons` in the order of the enumeration.
    MessageButton showMessage(const QString& text, MessageIcon icon, MessageButtons buttons = MessageButton::Ok,
                              MessageButton defaultButton = MessageButton::NoButton, QWidget* parent = nullptr);
    // The same with a title of its own in place of the icon's standard title.
    MessageButton showTitledMessage(const QString& title, const QString& text, MessageIcon icon,
                                    MessageButtons buttons = MessageButton::Ok,
                                    MessageButton defaultButton = MessageButton::NoButton, QWidget* parent = nullptr);
    // The simple text-only box of the platform: information icon-less, OK.
    void showText(const QString& text, QWidget* parent = nullptr);
    void beep();

    // The system's save dialog: the chosen path, or empty when cancelled. A
    // default suffix (without the dot) is added to a name typed without one.
    QString getSaveFileName(QWidget* parent, const QString& caption, const QString& directory, const QString& filter,
                            const QString& defaultSuffix = {});
    // The system's printer dialog: true when the user confirmed.
    bool printSetup(QPrinter& printer, QWidget* parent = nullptr);

    void setStandardTexts(const StandardMessageTexts& texts);
    const StandardMessageTexts& standardTexts() const;
    // What a message box shows: the standard texts, or, where they are still
    // Qt's English defaults, Qt's translation in the language it speaks.
    StandardMessageTexts shownTexts() const;

    // ---- scripted mode (tests) -------------------------------------------
    void setScripted(bool scripted);  // entering or leaving clears record and queues
    bool scripted() const;
    void queueAnswer(MessageButton answer);   // next message box answers this
    void queueFileName(const QString& path);  // next save dialog answers this ("" = cancel),
                                              // with its default suffix added as the dialog would
    void queuePrintSetup(bool accepted);      // next printer dialog answers this
    const std::vector<RecordedMessage>& recorded() const;
    int beepCount() const;
    void clearRecord();

private:
    MessageService() = default;
    MessageButton defaultAnswer(MessageButtons buttons, MessageButton defaultButton) const;

    StandardMessageTexts texts_;
    bool scripted_ = false;
    std::deque<MessageButton> answers_;
    std::deque<QString> fileNames_;
    std::deque<bool> printAnswers_;
    std::vector<RecordedMessage> recorded_;
    int beeps_ = 0;
};

// Puts the service in scripted mode for the guard's lifetime (tests).
class ALVOR_FORMS_EXPORT ScriptedMessages {
public:
    ScriptedMessages();
    ~ScriptedMessages();
    ScriptedMessages(const ScriptedMessages&) = delete;
    ScriptedMessages& operator=(const ScriptedMessages&) = delete;
    MessageService& service() { return MessageService::instance(); }
};

}  // namespace alvor::forms
