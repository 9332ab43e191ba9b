// Language dispatcher and translation components.
#include "language_dispatcher.h"

#include <QVariant>
#include <algorithm>

#include "qt_translations.h"

namespace alvor::forms {

LanguageDispatcher::LanguageDispatcher(QObject* parent) : QObject(parent) {}

// The destructor detaches each component that is still alive, so none keeps pointing at this
// dispatcher. Only a driving dispatcher installed a Qt translation, so only a driving one sends Qt
// back to its built-in English (0).
LanguageDispatcher::~LanguageDispatcher() {
    for (auto& component : components_)
        if (component) component->setDispatcher(nullptr);
    if (drivesMessageBoxes_) useQtLanguage(0);
}

QStringList LanguageDispatcher::languageNames() { return {"Portuguese", "Spanish", "English"}; }

bool LanguageDispatcher::isValidLanguage(int language) { return language >= 1 && language <= kLanguageCount; }

int LanguageDispatcher::activeLanguage() const { return active_; }

// setActiveLanguage only stores values in 1..3, so active_ - 1 always indexes the three names; for
// example, 3 gives "English".
QString LanguageDispatcher::activeLanguageName() const { return languageNames().at(active_ - 1); }

// The Qt translation switches first, so qtLanguage() already matches when message texts are
// recomputed. Components rewrite their properties next, the service gets the new language's
// message texts after that, and listeners hear languageChanged last, when everything is already
// consistent.
bool LanguageDispatcher::setActiveLanguage(int language) {
    if (!isValidLanguage(language)) return false;
    active_ = language;
    if (drivesMessageBoxes_) useQtLanguage(language);
    for (auto& component : components_)
        if (component) component->apply(language);
    applyMessageTexts();
    emit languageChanged(language);
    return true;
}

// Turning driving off resets Qt to English before the flag is cleared. Once the flag is off,
// applyMessageTexts does nothing, so the service keeps the texts it last received.
void LanguageDispatcher::setDrivesMessageBoxes(bool drives) {
    if (drivesMessageBoxes_ && !drives) useQtLanguage(0);
    drivesMessageBoxes_ = drives;
    if (drives) useQtLanguage(active_);
    applyMessageTexts();
}

bool LanguageDispatcher::drivesMessageBoxes() const { return drivesMessageBoxes_; }

// Dead entries are pruned and duplicates are skipped, so a component bound twice is listed once.
// The dispatcher() check stops the loop with setDispatcher, which calls bind back. Through
// setDispatcher the component also takes the active language.
void LanguageDispatcher::bind(TranslationComponent* component) {
    if (!component) return;
    std::erase_if(components_, [](const auto& c) { return c.isNull(); });
    if (std::find(components_.begin(), components_.end(), component) == components_.end())
        components_.emplace_back(component);
    if (component->dispatcher() != this) component->setDispatcher(this);
    applyMessageTexts();
}

// This does not clear the component's dispatcher_; setDispatcher and the component's destructor
// handle that. Texts are reapplied because the removed component may have been the one supplying
// them.
void LanguageDispatcher::unbind(TranslationComponent* component) {
    std::erase_if(components_, [component](const auto& c) { return c.isNull() || c == component; });
    applyMessageTexts();
}

int LanguageDispatcher::componentCount() const {
    return static_cast<int>(
        std::count_if(components_.begin(), components_.end(), [](const auto& c) { return !c.isNull(); }));
}

// Components are searched in bind order: if A has no message texts and B has some, B's texts for
// active_ are used. If none has any, the English defaults come back.
StandardMessageTexts LanguageDispatcher::standardMessageTexts() const {
    for (const auto& component : components_)
        if (component)
            if (auto texts = component->messageTexts(active_)) return *texts;
    return StandardMessageTexts{};
}

void LanguageDispatcher::applyMessageTexts() {
    if (drivesMessageBoxes_) MessageService::instance().setStandardTexts(standardMessageTexts());
}

TranslationComponent::TranslationComponent(QObject* parent) : QObject(parent) {}

TranslationComponent::~TranslationComponent() {
    if (dispatcher_) dispatcher_->unbind(this);
}

// The property is written right away in the component's current language, so an entry added after
// binding shows correctly without another apply. A null target is stored but never written.
void TranslationComponent::addTranslation(QObject* target, const char* property, const Texts3& texts) {
    entries_.push_back({target, QByteArray(property), texts});
    if (target) target->setProperty(property, texts[language_ - 1]);
}

void TranslationComponent::setMessageTexts(const std::array<StandardMessageTexts, kLanguageCount>& texts) {
    messageTexts_ = texts;
}

std::optional<StandardMessageTexts> TranslationComponent::messageTexts(int language) const {
    if (!messageTexts_ || !LanguageDispatcher::isValidLanguage(language)) return std::nullopt;
    return (*messageTexts_)[language - 1];
}

// dispatcher_ is set before bind is called, so bind finds dispatcher() == this and does not call
// back here.
void TranslationComponent::setDispatcher(LanguageDispatcher* dispatcher) {
    if (dispatcher_ == dispatcher) return;
    LanguageDispatcher* previous = dispatcher_;
    dispatcher_ = dispatcher;
    if (previous) previous->unbind(this);
    if (dispatcher) {
        dispatcher->bind(this);
        apply(dispatcher->activeLanguage());
    }
}

LanguageDispatcher* TranslationComponent::dispatcher() const { return dispatcher_; }

// An invalid language leaves both language_ and the properties unchanged. Entries whose target was
// destroyed are skipped through their QPointer.
void TranslationComponent::apply(int language) {
    if (!LanguageDispatcher::isValidLanguage(language)) return;
    language_ = language;
    for (const auto& entry : entries_)
        if (entry.target) entry.target->setProperty(entry.property.constData(), entry.texts[language - 1]);
}

int TranslationComponent::language() const { return language_; }

// Returns the first entry matching both target and property name; it returns an empty string when
// nothing matches or the language is outside 1..3.
QString TranslationComponent::text(const QObject* target, const char* property, int language) const {
    if (!LanguageDispatcher::isValidLanguage(language)) return {};
    for (const auto& entry : entries_)
        if (entry.target.data() == target && entry.property == property) return entry.texts[language - 1];
    return {};
}

}  // namespace alvor::forms
