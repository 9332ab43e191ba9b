// Tokenizer of the Oracle dialect (see lexer.h).
#include "lexer.h"

namespace alvor::oradb::sql {
namespace {

// Symbols longest first, so "<=" wins over "<".
const char* const kSymbols[] = {"||", "<=", ">=", "<>", "!=", "^=", ":=", "(", ")", ",",
                                ".",  "+",  "-",  "*",  "/",  "=",  "<",  ">", ";"};

// A word may start only with a letter or underscore, so "$X", "#X" and "1X" never begin a Word
// token.
bool isWordStart(QChar c) { return c.isLetter() || c == '_'; }
// After the first character, digits, "$" and "#" also belong to the word, so "ROW#1" and "V$X" are
// single words.
bool isWordPart(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '$' || c == '#'; }

// Makes a single left-to-right pass: i_ indexes s_, and pos_ tracks the line and column of i_.
// Every move of the cursor goes through advance(), which keeps the two in step.
class Lexer {
public:
    // Keeps only a reference to the text, so a Lexer must not outlive the string it was given.
    explicit Lexer(const QString& sql) : s_(sql) {}

    // Always ends the list with one End token at the position after the last blank or comment, so
    // empty input yields exactly one End token.
    std::vector<Token> run() {
        std::vector<Token> tokens;
        for (;;) {
            skipBlanksAndComments();
            Token t;
            t.pos = pos_;
            t.offset = i_;
            if (i_ >= s_.size()) {
                tokens.push_back(t);
                return tokens;
            }
            readToken(t);
            // The length counts source characters, quotes included: 'it''s' gives the text it's
            // but a length of 7.
            t.length = i_ - t.offset;
            tokens.push_back(std::move(t));
        }
    }

private:
    // Past the end it returns a null QChar, which fails every isDigit, isLetter and character
    // test, so lookaheads need no bounds checks of their own.
    QChar peek(int ahead = 0) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : QChar(); }

    void advance(int n = 1) {
        // Stops at the end of the text, so advance(2) on the last character moves only one place.
        for (int k = 0; k < n && i_ < s_.size(); ++k, ++i_) {
            if (s_[i_] == '\n') {
                ++pos_.line;
                pos_.column = 1;
            } else {
                ++pos_.column;
            }
        }
    }

    void skipBlanksAndComments() {
        for (;;) {
            if (i_ < s_.size() && s_[i_].isSpace()) {
                advance();
            } else if (peek() == '-' && peek(1) == '-') {
                while (i_ < s_.size() && s_[i_] != '\n') advance();
            } else if (peek() == '/' && peek(1) == '*') {
                const SourcePos start = pos_;
                advance(2);
                while (i_ < s_.size() && !(peek() == '*' && peek(1) == '/')) advance();
                if (i_ >= s_.size()) raise(Ora::CommentNotTerminated, start);
                advance(2);
            } else {
                return;
            }
        }
    }

    void readToken(Token& t) {
        const QChar c = peek();
        // Tested before words, so q'...' becomes a string; a "q" not followed by a quote falls
        // through and is read as a word.
        if ((c == 'q' || c == 'Q') && peek(1) == '\'') {
            readAlternativeQuoted(t);
        } else if (isWordStart(c)) {
            while (isWordPart(peek())) advance();
            t.kind = TokenKind::Word;
            t.text = s_.mid(t.offset, i_ - t.offset).toUpper();
        } else if (c == '"') {
            readQuoted(t, '"', TokenKind::QuotedWord);
            if (t.text.isEmpty()) raise(Ora::ZeroLengthIdentifier, t.pos);
        } else if (c == '\'') {
            readQuoted(t, '\'', TokenKind::String);
        } else if (c.isDigit() || (c == '.' && peek(1).isDigit())) {
            readNumber(t);
        } else if (c == ':' && (isWordStart(peek(1)) || peek(1).isDigit())) {
            advance();
            const int start = i_;
            while (isWordPart(peek())) advance();
            t.kind = TokenKind::Param;
            t.text = s_.mid(start, i_ - start).toUpper();
        } else {
            readSymbol(t);
        }
    }

    // A quote inside is written twice.
    void readQuoted(Token& t, QChar quote, TokenKind kind) {
        advance();
        QString text;
        for (;;) {
            if (i_ >= s_.size()) {
                // raise() never returns, so the next line runs only for a double-quoted
                // identifier, reporting the text read so far inside quotes.
                if (kind == TokenKind::String) raise(Ora::UnterminatedString, t.pos);
                raise(Ora::InvalidIdentifier, t.pos, '"' + text + '"');
            }
            if (peek() == quote) {
                // A doubled quote stands for one quote and does not end the literal: 'it''s' reads
                // as it's.
                if (peek(1) == quote) {
                    text += quote;
                    advance(2);
                    continue;
                }
                advance();
                break;
            }
            text += peek();
            advance();
        }
        t.kind = kind;
        t.text = text;
    }

    // q'<text>': the text runs to the delimiter after the first quote, or
    // its closing bracket for [ { < (, followed by a quote; quotes inside
    // stand for themselves.
    void readAlternativeQuoted(Token& t) {
        advance(2);
        const QChar open = peek();
        // Input that ends right after q' has no delimiter and is reported as unterminated.
        if (i_ >= s_.size()) raise(Ora::UnterminatedString, t.pos);
        if (open.isSpace()) raise(Ora::InvalidCharacter, pos_);
        const QString pairs = "[]{}<>()";
        const int k = pairs.indexOf(open);
        // Only an opening bracket (an even index in pairs) maps to its partner. Any other
        // character, including a closing bracket, closes itself, so q'[it's]' reads as it's, while
        // q'#a#' reads as a.
        const QChar close = k >= 0 && k % 2 == 0 ? pairs[k + 1] : open;
        advance();
        const int start = i_;
        while (i_ < s_.size() && !(peek() == close && peek(1) == '\'')) advance();
        if (i_ >= s_.size()) raise(Ora::UnterminatedString, t.pos);
        t.kind = TokenKind::String;
        t.text = s_.mid(start, i_ - start);
        advance(2);
    }

    void readNumber(Token& t) {
        while (peek().isDigit()) advance();
        // The dot is taken only if another dot does not follow, so in "1..2" the number stops at
        // 1.
        if (peek() == '.' && peek(1) != '.') {
            advance();
            while (peek().isDigit()) advance();
        }
        // An exponent is read only when a digit follows the E, optionally after a sign: "2E+3" is
        // one number, but in "2E" the E is left to be read as a word.
        if ((peek() == 'e' || peek() == 'E') &&
            (peek(1).isDigit() || ((peek(1) == '+' || peek(1) == '-') && peek(2).isDigit()))) {
            advance(2);
            while (peek().isDigit()) advance();
        }
        t.kind = TokenKind::Number;
        // The text is kept exactly as written and is not converted to a value.
        t.text = s_.mid(t.offset, i_ - t.offset);
    }

    void readSymbol(Token& t) {
        // Tries the symbols in table order and takes the first that fits, so "<>" is read before
        // "<" can match.
        for (const char* sym : kSymbols) {
            const QLatin1String symbol(sym);
            if (QStringView(s_).mid(i_).startsWith(symbol)) {
                advance(symbol.size());
                t.kind = TokenKind::Symbol;
                t.text = symbol;
                return;
            }
        }
        // Any character in no symbol, such as "@", fails at its own line and column.
        raise(Ora::InvalidCharacter, pos_);
    }

    const QString& s_;
    int i_ = 0;
    SourcePos pos_;
};

}  // namespace

// Each call builds a fresh Lexer, so no state carries from one statement to the next.
std::vector<Token> tokenize(const QString& sql) { return Lexer(sql).run(); }

}  // namespace alvor::oradb::sql
