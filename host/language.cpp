// The run's language from the locale settings (see language.h).
#include "language.h"

namespace alvor::host {

Language languageOfLocale(const QString& locale) {
    return locale.startsWith("en", Qt::CaseInsensitive) ? Language::English : Language::Portuguese;
}

Language runLanguage() {
    static const Language language = [] {
        // The first of these that is set decides, as for the C library's messages.
        for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const QString value = qEnvironmentVariable(variable);
            if (!value.isEmpty()) return languageOfLocale(value);
        }
        return Language::Portuguese;
    }();
    return language;
}

}  // namespace alvor::host
