// Qt's own texts (the print and save dialogs, standard buttons, the edit
// context menus) in the module's language, from the translations that come
// with Qt (qtbase_<language>.qm in Qt's translations folder). The language
// dispatcher that drives the application's texts calls this when its
// language changes.
#pragma once

#include <QString>

#include "forms_export.h"

namespace alvor::forms {

// Qt's name of a module language: 1 "pt_BR", 2 "es", 3 "en"; empty outside 1..3.
ALVOR_FORMS_EXPORT QString qtLanguageName(int language);

// Makes Qt speak `language` (1..3); 0 goes back to Qt's built-in English.
// False when Qt's translation of that language is not installed (Qt then
// keeps its built-in English).
ALVOR_FORMS_EXPORT bool useQtLanguage(int language);

// The language Qt's texts are in now (0: Qt's built-in English).
ALVOR_FORMS_EXPORT int qtLanguage();

}  // namespace alvor::forms
