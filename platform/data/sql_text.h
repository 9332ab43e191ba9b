// Lexical helpers over statement text shared inside the data layer.
#pragma once

#include <QString>

namespace alvor::data {

// The statement without its comments ("--" to the end of the line, "/* */"),
// leaving literals and quoted identifiers untouched; optimizer hints
// ("/*+ ... */") stay. A line comment keeps its line break, a block comment
// becomes one blank, so tokens never join.
QString withoutComments(const QString& sql);

}  // namespace alvor::data
