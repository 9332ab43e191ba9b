// Qt's translations following the module's language (see qt_translations.h).
#include "qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace alvor::forms {

namespace {

// At most one translator is installed at a time, and it is owned here; a language of 0 means none
// is installed.
struct Installed {
    std::unique_ptr<QTranslator> translator;
    int language = 0;
};

Installed& installed() {
    static Installed current;
    return current;
}

}  // namespace

QString qtLanguageName(int language) {
    switch (language) {
    case 1: return "pt_BR";
    case 2: return "es";
    case 3: return "en";
    default: return {};
    }
}

// The previous translator is always removed first, so a failed load leaves Qt in its built-in
// English with qtLanguage() at 0. Language 0 returns true and any other unnamed number returns
// false. For 2, the file "qtbase_es" is looked up in Qt's translations folder.
bool useQtLanguage(int language) {
    Installed& current = installed();
    if (current.translator) {
        QCoreApplication::removeTranslator(current.translator.get());
        current.translator.reset();
    }
    current.language = 0;
    const QString name = qtLanguageName(language);
    if (name.isEmpty()) return language == 0;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load("qtbase_" + name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
    QCoreApplication::installTranslator(translator.get());
    current.translator = std::move(translator);
    current.language = language;
    return true;
}

int qtLanguage() { return installed().language; }

}  // namespace alvor::forms
