// The user-interface toolkit's process-wide parts: its deferred unit
// initialisation and finalisation pair (a library must call both: init at
// start-up, finalisation as its last act before unloading), and its
// localizer, which replaces the toolkit's built-in texts (date edit buttons,
// grid menus, ...) with those of a translation file.
//
// Translation file format (ours; "traducaodevexpress.ini", UTF-8):
//
//   ; comment lines start with ';' or '#'; blank lines are ignored
//   [Languages]
//   0=Português (Brasil)       ; the language list: keys 0, 1, 2, ... in order
//   1=English
//
//   [Português (Brasil)]      ; one section per language, named as listed
//   DateEditToday=Hoje         ; ResourceName=text; "\n" in a text is a line
//   DateEditClear=Limpar       ; break, "\\" a backslash
//
// Names and texts are trimmed. A file that cannot be read, a line that is
// neither a section, a comment nor "name=value", a [Languages] list whose
// keys are not 0..N-1, or a file without languages raises LocalizerError
// naming the file and the line. A language without a section has no texts.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

#include "forms_export.h"

namespace alvor::forms {

// ---- deferred initialisation / finalisation --------------------------------

class ALVOR_FORMS_EXPORT ToolkitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Counts as a pair: every initialisation needs one finalisation. Finalising
// more often than initialising raises ToolkitError.
ALVOR_FORMS_EXPORT void toolkitInitialize();
ALVOR_FORMS_EXPORT void toolkitFinalize();
ALVOR_FORMS_EXPORT int toolkitInitCount();

// ---- localizer ---------------------------------------------------------------

class ALVOR_FORMS_EXPORT LocalizerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ALVOR_FORMS_EXPORT ToolkitLocalizer {
public:
    ToolkitLocalizer() = default;
    ~ToolkitLocalizer();  // stops being the active localizer

    // Replaces languages and texts with the file's; throws LocalizerError.
    void loadFromFile(const QString& path);
    void loadFromText(const QString& text, const QString& sourceName = "<texto>");

    QStringList languages() const;
    // Selects a language by 0-based index, clamped to the list (a file with
    // one language always selects it); -1 when no language is loaded.
    void setLanguageIndex(int index);
    int languageIndex() const;

    // Makes this the toolkit's active localizer (or stops it).
    void setActive(bool active);
    bool active() const;
    static ToolkitLocalizer* activeLocalizer();

    // The selected language's text for a resource, or `builtIn`.
    QString text(const QString& resourceName, const QString& builtIn) const;
    // The toolkit's text through the active localizer, or `builtIn` when none.
    static QString translate(const QString& resourceName, const QString& builtIn);

private:
    QStringList languages_;
    std::vector<QHash<QString, QString>> texts_;
    int index_ = -1;
    bool active_ = false;
};

}  // namespace alvor::forms
