// Finds the named parameters of a statement. A colon starts a parameter only
// in plain statement text: string literals ('it''s'), quoted identifiers,
// line and block comments are skipped, and "::" and ":=" are operators.
#include "platform/data/query.h"
#include "platform/data/sql_text.h"

namespace alvor::data {

namespace {

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '$' || c == '#'; }

// Index just past the end of a quoted run starting at `start` (the opening
// quote); a doubled quote inside stays in the run.
int skipQuoted(const QString& sql, int start) {
    const QChar quote = sql[start];
    int i = start + 1;
    while (i < sql.size()) {
        if (sql[i] == quote) {
            if (i + 1 < sql.size() && sql[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return i;
}

int skipLineComment(const QString& sql, int start) {
    const int end = sql.indexOf('\n', start);
    return end < 0 ? sql.size() : end + 1;
}

int skipBlockComment(const QString& sql, int start) {
    const int end = sql.indexOf(QLatin1String("*/"), start + 2);
    return end < 0 ? sql.size() : end + 2;
}

}  // namespace

std::vector<ParamOccurrence> scanParams(const QString& sql) {
    std::vector<ParamOccurrence> found;
    int i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        const QChar next = i + 1 < sql.size() ? sql[i + 1] : QChar();
        if (c == '\'' || c == '"') {
            i = skipQuoted(sql, i);
        } else if (c == '-' && next == '-') {
            i = skipLineComment(sql, i);
        } else if (c == '/' && next == '*') {
            i = skipBlockComment(sql, i);
        } else if (c == ':' && (next == ':' || next == '=')) {
            i += 2;
        } else if (c == ':' && isNameChar(next)) {
            int end = i + 1;
            while (end < sql.size() && isNameChar(sql[end])) ++end;
            found.push_back({sql.mid(i + 1, end - i - 1).toUpper(), i, end - i});
            i = end;
        } else {
            ++i;
        }
    }
    return found;
}

QString withoutComments(const QString& sql) {
    QString result;
    result.reserve(sql.size());
    int i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        const QChar next = i + 1 < sql.size() ? sql[i + 1] : QChar();
        int end = i + 1;
        if (c == '\'' || c == '"') {
            end = skipQuoted(sql, i);
        } else if (c == '-' && next == '-') {
            end = skipLineComment(sql, i);
            result += sql.at(end - 1) == '\n' ? QChar('\n') : QChar(' ');
            i = end;
            continue;
        } else if (c == '/' && next == '*' && !(i + 2 < sql.size() && sql[i + 2] == '+')) {
            i = skipBlockComment(sql, i);
            result += ' ';
            continue;
        } else if (c == '/' && next == '*') {
            end = skipBlockComment(sql, i);
        }
        result += QStringView(sql).mid(i, end - i);
        i = end;
    }
    return result;
}

}  // namespace alvor::data
