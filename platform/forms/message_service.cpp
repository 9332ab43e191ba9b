// The message-box service: real Qt dialogs, or a scripted stand-in that
// records and answers without showing anything.
#include "message_service.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <array>
#include <utility>

#include "qt_translations.h"

namespace alvor::forms {

namespace {

// Follows the enumeration's bit order. It sets the order in which buttons are added to a real box,
// and the order in which defaultAnswer looks for a present button.
constexpr std::array<MessageButton, 11> kButtonOrder = {
    MessageButton::Yes,     MessageButton::No,       MessageButton::Ok,     MessageButton::Cancel,
    MessageButton::Abort,   MessageButton::Retry,    MessageButton::Ignore, MessageButton::All,
    MessageButton::NoToAll, MessageButton::YesToAll, MessageButton::Help};

// Roles let QMessageBox handle the custom buttons. Retry and Ignore have no case of their own and
// fall through to ActionRole.
QMessageBox::ButtonRole roleOf(MessageButton button) {
    switch (button) {
    case MessageButton::Yes:
    case MessageButton::YesToAll: return QMessageBox::YesRole;
    case MessageButton::No:
    case MessageButton::NoToAll: return QMessageBox::NoRole;
    case MessageButton::Ok:
    case MessageButton::All: return QMessageBox::AcceptRole;
    case MessageButton::Cancel:
    case MessageButton::Abort: return QMessageBox::RejectRole;
    case MessageButton::Help: return QMessageBox::HelpRole;
    default: return QMessageBox::ActionRole;
    }
}

QMessageBox::Icon qtIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Confirmation: return QMessageBox::Question;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

QString StandardMessageTexts::title(MessageIcon icon) const {
    switch (icon) {
    case MessageIcon::Information: return information;
    case MessageIcon::Warning: return warning;
    case MessageIcon::Error: return error;
    case MessageIcon::Confirmation: return confirm;
    case MessageIcon::None: break;
    }
    return {};
}

QString StandardMessageTexts::button(MessageButton b) const {
    switch (b) {
    case MessageButton::Yes: return yes;
    case MessageButton::No: return no;
    case MessageButton::Ok: return ok;
    case MessageButton::Cancel: return cancel;
    case MessageButton::Abort: return abort;
    case MessageButton::Retry: return retry;
    case MessageButton::Ignore: return ignore;
    case MessageButton::All: return all;
    case MessageButton::NoToAll: return noToAll;
    case MessageButton::YesToAll: return yesToAll;
    case MessageButton::Help: return help;
    case MessageButton::NoButton: break;
    }
    return {};
}

// Comparing with a default-constructed struct detects texts still at their English defaults; any
// other texts are shown exactly as set. Only in the default case are the captions replaced, each
// by Qt's "QPlatformTheme" translation when translate returns something other than its source
// string. All has no lookup and keeps its English caption.
StandardMessageTexts MessageService::shownTexts() const {
    static const StandardMessageTexts english;
    if (texts_ != english) return texts_;  // the component carries this language's own texts
    StandardMessageTexts shown = texts_;
    // Qt's translation of its standard buttons, where it has one.
    auto qt = [](QString& text, const char* qtSource) {
        const QString translated = QCoreApplication::translate("QPlatformTheme", qtSource);
        if (translated != QLatin1String(qtSource)) text = translated;
    };
    qt(shown.yes, "&Yes");
    qt(shown.no, "&No");
    qt(shown.ok, "OK");
    qt(shown.cancel, "Cancel");
    qt(shown.abort, "Abort");
    qt(shown.retry, "Retry");
    qt(shown.ignore, "Ignore");
    qt(shown.yesToAll, "Yes to &All");
    qt(shown.noToAll, "N&o to All");
    qt(shown.help, "Help");
    // Only Portuguese gets its own titles; in Spanish the English titles stay.
    if (qtLanguage() == 1) {  // Qt has no titles of its own for these
        shown.warning = "Aviso";
        shown.error = "Erro";
        shown.information = QString::fromUtf8("Informação");
        shown.confirm = QString::fromUtf8("Confirmação");
    }
    return shown;
}

MessageService& MessageService::instance() {
    static MessageService service;
    return service;
}

// With Yes|No and a default of Cancel, Cancel is not among the buttons, so the first present one
// in kButtonOrder, Yes, is returned. An empty set gives NoButton.
MessageButton MessageService::defaultAnswer(MessageButtons buttons, MessageButton defaultButton) const {
    if (defaultButton != MessageButton::NoButton && buttons.testFlag(defaultButton)) return defaultButton;
    for (MessageButton b : kButtonOrder)
        if (buttons.testFlag(b)) return b;
    return MessageButton::NoButton;
}

MessageButton MessageService::showMessage(const QString& text, MessageIcon icon, MessageButtons buttons,
                                          MessageButton defaultButton, QWidget* parent) {
    return showTitledMessage({}, text, icon, buttons, defaultButton, parent);
}

// An empty button set becomes OK. The title is the caller's own title if given; otherwise an
// icon-less box takes the application display name, and any other box takes the icon's standard
// title. Scripted mode records the resolved title and answers from the front of the queue, or with
// the default answer when the queue is empty.
MessageButton MessageService::showTitledMessage(const QString& ownTitle, const QString& text, MessageIcon icon,
                                                MessageButtons buttons, MessageButton defaultButton, QWidget* parent) {
    if (!buttons) buttons = MessageButton::Ok;
    const StandardMessageTexts shown = shownTexts();
    const QString title = !ownTitle.isEmpty()         ? ownTitle
                          : icon == MessageIcon::None ? QApplication::applicationDisplayName()
                                                      : shown.title(icon);
    if (scripted_) {
        recorded_.push_back({RecordedMessage::Kind::MessageBox, text, icon, buttons, title});
        if (answers_.empty()) return defaultAnswer(buttons, defaultButton);
        const MessageButton answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    // Buttons are added as custom buttons carrying the service's captions, so the pressed one is
    // mapped back through `made`. A clicked button found in none of the pairs yields NoButton.
    QMessageBox box(qtIcon(icon), title, text, QMessageBox::NoButton, parent);
    std::vector<std::pair<QAbstractButton*, MessageButton>> made;
    const MessageButton preferred = defaultAnswer(buttons, defaultButton);
    for (MessageButton b : kButtonOrder) {
        if (!buttons.testFlag(b)) continue;
        QPushButton* push = box.addButton(shown.button(b), roleOf(b));
        made.emplace_back(push, b);
        if (b == preferred) box.setDefaultButton(push);
    }
    box.exec();
    for (const auto& [widget, b] : made)
        if (box.clickedButton() == widget) return b;
    return MessageButton::NoButton;
}

// The icon is None, so the title is the application display name.
void MessageService::showText(const QString& text, QWidget* parent) {
    showMessage(text, MessageIcon::None, MessageButton::Ok, MessageButton::Ok, parent);
}

// The count goes up in both modes, so beepCount also reflects real beeps.
void MessageService::beep() {
    ++beeps_;
    if (!scripted_) QApplication::beep();
}

// Scripted mode records the caption as both text and title. An empty queue, or a queued "", means
// cancel. The suffix is added only to a non-empty name that has none: with "pdf", "report" becomes
// "report.pdf", while "report.txt" stays as it is.
QString MessageService::getSaveFileName(QWidget* parent, const QString& caption, const QString& directory,
                                        const QString& filter, const QString& defaultSuffix) {
    if (scripted_) {
        recorded_.push_back({RecordedMessage::Kind::SaveFile, caption, MessageIcon::None, {}, caption, defaultSuffix});
        if (fileNames_.empty()) return {};
        QString path = fileNames_.front();
        fileNames_.pop_front();
        if (!path.isEmpty() && !defaultSuffix.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += '.' + defaultSuffix;
        return path;
    }
    QFileDialog dialog(parent, caption, directory, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

// An empty queue answers false, as a cancelled dialog would. The real dialog edits `printer` in
// place.
bool MessageService::printSetup(QPrinter& printer, QWidget* parent) {
    if (scripted_) {
        recorded_.push_back({RecordedMessage::Kind::PrintSetup, {}, MessageIcon::None, {}, {}});
        if (printAnswers_.empty()) return false;
        const bool accepted = printAnswers_.front();
        printAnswers_.pop_front();
        return accepted;
    }
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void MessageService::setStandardTexts(const StandardMessageTexts& texts) { texts_ = texts; }
const StandardMessageTexts& MessageService::standardTexts() const { return texts_; }

// Both entering and leaving clear everything, so queued answers cannot carry over into later use.
void MessageService::setScripted(bool scripted) {
    scripted_ = scripted;
    clearRecord();
    answers_.clear();
    fileNames_.clear();
    printAnswers_.clear();
}

bool MessageService::scripted() const { return scripted_; }
void MessageService::queueAnswer(MessageButton answer) { answers_.push_back(answer); }
void MessageService::queueFileName(const QString& path) { fileNames_.push_back(path); }
void MessageService::queuePrintSetup(bool accepted) { printAnswers_.push_back(accepted); }
const std::vector<RecordedMessage>& MessageService::recorded() const { return recorded_; }
int MessageService::beepCount() const { return beeps_; }

// The queues are left alone; only the record and the beep count are reset.
void MessageService::clearRecord() {
    recorded_.clear();
    beeps_ = 0;
}

// The guard turns scripted mode on for its lifetime, and leaving it clears the record and the
// queues.
ScriptedMessages::ScriptedMessages() { MessageService::instance().setScripted(true); }
ScriptedMessages::~ScriptedMessages() { MessageService::instance().setScripted(false); }

}  // namespace alvor::forms
