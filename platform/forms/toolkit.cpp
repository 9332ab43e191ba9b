// The toolkit's deferred init/finalisation counter and its localizer.
#include "toolkit.h"

#include <QFile>
#include <QMap>
#include <algorithm>

namespace alvor::forms {

namespace {
// Count of initialisations not yet matched by a finalisation. It never goes below zero, because
// toolkitFinalize throws before it decrements.
int g_initCount = 0;
// The localizer that translate() consults. setActive(true) sets it. Either setActive(false) or the
// destructor of that same object clears it, so destroying the active localizer leaves it null.
ToolkitLocalizer* g_activeLocalizer = nullptr;

QString unescape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const QChar next = text[i + 1];
            if (next == 'n') {
                out += '\n';
                ++i;
                continue;
            }
            if (next == '\\') {
                out += '\\';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

[[noreturn]] void fail(const QString& source, int line, const QString& what) {
    const QString where = line > 0 ? QString("%1, linha %2").arg(source).arg(line) : source;
    throw LocalizerError(QString("Arquivo de tradução %1: %2").arg(where, what).toStdString());
}
}  // namespace

void toolkitInitialize() { ++g_initCount; }

void toolkitFinalize() {
    // The check comes before the decrement, so an unmatched finalisation leaves the count at zero.
    if (g_initCount <= 0)
        throw ToolkitError("Finalização da biblioteca de componentes sem a inicialização correspondente.");
    --g_initCount;
}

int toolkitInitCount() { return g_initCount; }

ToolkitLocalizer::~ToolkitLocalizer() {
    if (g_activeLocalizer == this) g_activeLocalizer = nullptr;
}

void ToolkitLocalizer::loadFromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) fail(path, 0, "não foi possível ler o arquivo (" + file.errorString() + ")");
    // The whole file is decoded as UTF-8 and then parsed with the path as the source name.
    loadFromText(QString::fromUtf8(file.readAll()), path);
}

void ToolkitLocalizer::loadFromText(const QString& text, const QString& sourceName) {
    // A QMap keeps its keys sorted, so values() later comes out in index order.
    QMap<int, QString> listed;                         // index -> language name
    QHash<QString, QHash<QString, QString>> sections;  // language name -> texts
    QString section;
    int lineNumber = 0;
    // Trimming each line also drops the carriage return of CRLF files.
    for (const QString& raw : text.split('\n')) {
        ++lineNumber;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
        if (line.startsWith('[')) {
            // "[]" fails the size check. "[ ]" passes it but gives an empty section name, so each
            // later name=value line fails as lying outside any section.
            if (!line.endsWith(']') || line.size() < 3) fail(sourceName, lineNumber, "seção mal formada");
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        // -1 (no '=') and 0 (a line starting with '=') are both rejected.
        if (eq <= 0) fail(sourceName, lineNumber, "esperado NOME=texto");
        const QString name = line.left(eq).trimmed();
        const QString value = unescape(line.mid(eq + 1).trimmed());
        if (section.isEmpty()) fail(sourceName, lineNumber, "texto fora de qualquer seção");
        // Only [Languages] is matched case-insensitively. Language sections are later looked up by
        // exact name.
        if (section.compare("Languages", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const int index = name.toInt(&ok);
            // Non-numeric, negative and repeated indexes and empty language names are all
            // rejected.
            if (!ok || index < 0 || listed.contains(index) || value.isEmpty())
                fail(sourceName, lineNumber, "entrada inválida na lista de idiomas");
            listed.insert(index, value);
        } else {
            // A repeated name within a section replaces the earlier text, so the last one wins.
            sections[section].insert(name, value);
        }
    }
    if (listed.isEmpty()) fail(sourceName, 0, "nenhum idioma na seção [Languages]");
    // The keys are unique and non-negative, so the largest equals size-1 only for exactly 0..N-1.
    // For example, keys {0, 2} give lastKey 2 against 1 and are rejected.
    if (listed.lastKey() != listed.size() - 1)
        fail(sourceName, 0, "os idiomas devem ser numerados 0, 1, 2, ... sem lacunas");

    // Members change only after the whole text has parsed, so a failing load keeps the previous
    // languages and texts.
    languages_ = listed.values();
    texts_.clear();
    // A listed language without a section gets an empty table. Sections not in the list are
    // dropped.
    for (const QString& language : languages_) texts_.push_back(sections.value(language));
    // Each successful load selects the first language.
    index_ = 0;
}

QStringList ToolkitLocalizer::languages() const { return languages_; }

void ToolkitLocalizer::setLanguageIndex(int index) {
    if (languages_.isEmpty()) {
        index_ = -1;
        return;
    }
    // With two languages, 5 gives 1 and -3 gives 0.
    index_ = std::clamp(index, 0, static_cast<int>(languages_.size()) - 1);
}

int ToolkitLocalizer::languageIndex() const { return index_; }

void ToolkitLocalizer::setActive(bool active) {
    active_ = active;
    // Another localizer taking over keeps its own active_ flag, but translate() no longer reaches
    // it.
    if (active) g_activeLocalizer = this;
    else if (g_activeLocalizer == this) g_activeLocalizer = nullptr;
}

bool ToolkitLocalizer::active() const { return active_; }

ToolkitLocalizer* ToolkitLocalizer::activeLocalizer() { return g_activeLocalizer; }

QString ToolkitLocalizer::text(const QString& resourceName, const QString& builtIn) const {
    // Before any load index_ is -1, so even an active localizer returns the built-in text.
    if (!active_ || index_ < 0) return builtIn;
    return texts_[index_].value(resourceName, builtIn);
}

QString ToolkitLocalizer::translate(const QString& resourceName, const QString& builtIn) {
    return g_activeLocalizer ? g_activeLocalizer->text(resourceName, builtIn) : builtIn;
}

}  // namespace alvor::forms
