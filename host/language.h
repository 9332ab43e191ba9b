// The one language of a run. Everything `alvor` prints itself (help, usage
// errors, progress, summaries) follows the user's locale: English when the
// locale that names the language of messages (LC_ALL, else LC_MESSAGES, else
// LANG) is English, Portuguese otherwise, including when none is set.
//
//   print(say("arquivo gravado", "file written"));
#pragma once

#include <QString>

namespace alvor::host {

enum class Language { Portuguese, English };

// Decided once from the environment, on first use.
Language runLanguage();
inline bool inEnglish() { return runLanguage() == Language::English; }

// The text in the run's language (both given as UTF-8).
inline QString say(const char* portuguese, const char* english) {
    return QString::fromUtf8(inEnglish() ? english : portuguese);
}

// The language a locale name gives (exposed for its tests).
Language languageOfLocale(const QString& locale);

}  // namespace alvor::host
