// Translation layer. A LanguageDispatcher holds the active language (1
// Portuguese, 2 Spanish, 3 English); TranslationComponents bound to it hold,
// for the objects of one window, the text of a property ("windowTitle",
// "text", "toolTip", ...) in each of the three languages and, optionally, the
// texts of the standard message boxes. Changing the dispatcher's language
// rewrites every bound component's properties at once; a component bound
// later takes the current language when it binds.
//
// A language number outside 1..3 is ignored: the active language stays what
// it was (setActiveLanguage returns false), so a bad setting never leaves a
// window without texts.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "forms_export.h"
#include "message_service.h"

namespace alvor::forms {

enum Language : int { Portuguese = 1, Spanish = 2, English = 3 };
constexpr int kLanguageCount = 3;

// Three texts, Portuguese, Spanish, English.
using Texts3 = std::array<QString, kLanguageCount>;

class TranslationComponent;

class ALVOR_FORMS_EXPORT LanguageDispatcher : public QObject {
    Q_OBJECT
public:
    explicit LanguageDispatcher(QObject* parent = nullptr);
    ~LanguageDispatcher() override;  // unbinds its components

    static QStringList languageNames();  // "Portuguese", "Spanish", "English"
    static bool isValidLanguage(int language);

    int activeLanguage() const;
    QString activeLanguageName() const;
    // Switches every bound component; outside 1..3 nothing changes and false
    // is returned.
    bool setActiveLanguage(int language);

    // When set, this is the application's dispatcher: the standard message-box
    // texts of the active language (from the first bound component that
    // carries them) feed the MessageService, and Qt's own texts (print and
    // save dialogs, standard buttons) follow the active language through
    // Qt's translations.
    void setDrivesMessageBoxes(bool drives);
    bool drivesMessageBoxes() const;

    void bind(TranslationComponent* component);
    void unbind(TranslationComponent* component);
    int componentCount() const;

    // The standard message-box texts for the active language: those of the
    // first bound component that has them, English defaults otherwise.
    StandardMessageTexts standardMessageTexts() const;

signals:
    void languageChanged(int language);

private:
    void applyMessageTexts();

    int active_ = Portuguese;
    bool drivesMessageBoxes_ = false;
    std::vector<QPointer<TranslationComponent>> components_;
};

class ALVOR_FORMS_EXPORT TranslationComponent : public QObject {
    Q_OBJECT
public:
    // Usually parented to the window it translates.
    explicit TranslationComponent(QObject* parent = nullptr);
    ~TranslationComponent() override;

    // `target`'s property `property` shows texts[language - 1].
    void addTranslation(QObject* target, const char* property, const Texts3& texts);
    // Standard message-box texts per language (Portuguese, Spanish, English).
    void setMessageTexts(const std::array<StandardMessageTexts, kLanguageCount>& texts);
    std::optional<StandardMessageTexts> messageTexts(int language) const;

    // Binding takes the dispatcher's current language immediately.
    void setDispatcher(LanguageDispatcher* dispatcher);
    LanguageDispatcher* dispatcher() const;

    // Writes the texts of `language` (1..3; anything else is ignored).
    void apply(int language);
    int language() const;  // the language last applied (1 before any)

    // The text this component holds for a target's property in a language.
    QString text(const QObject* target, const char* property, int language) const;

private:
    struct Entry {
        QPointer<QObject> target;
        QByteArray property;
        Texts3 texts;
    };
    std::vector<Entry> entries_;
    std::optional<std::array<StandardMessageTexts, kLanguageCount>> messageTexts_;
    QPointer<LanguageDispatcher> dispatcher_;
    int language_ = Portuguese;
};

}  // namespace alvor::forms
