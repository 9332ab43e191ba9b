// Tokenizer of the Oracle dialect: identifiers (plain and double-quoted),
// string and number literals, bind parameters (:NAME, :1), operators, with
// the line and column of each token. Comments and optimizer hints vanish.
#pragma once

#include <QString>
#include <vector>

#include "ora_error.h"

namespace alvor::oradb::sql {

enum class TokenKind { End, Word, QuotedWord, String, Number, Param, Symbol };

struct Token {
    TokenKind kind = TokenKind::End;
    QString text;  // Word: upper-cased; QuotedWord/String: content as written; Param: name upper-cased
    SourcePos pos;
    int offset = 0;  // in the statement text
    int length = 0;

    bool isWord(const char* upperWord) const { return kind == TokenKind::Word && text == QLatin1String(upperWord); }
    bool isSymbol(const char* symbol) const { return kind == TokenKind::Symbol && text == QLatin1String(symbol); }
};

// Throws OraError (unterminated literal, character outside the dialect).
std::vector<Token> tokenize(const QString& sql);

}  // namespace alvor::oradb::sql
