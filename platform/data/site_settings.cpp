// Reading site settings from the files and the environment.
#include "site_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace alvor::data {

namespace {

// A value as written after '=': blanks around it dropped, and double quotes
// around the whole of it (with \" and \\ inside) taken away.
QString unquoted(QString value) {
    value = value.trimmed();
    if (value.size() < 2 || !value.startsWith('"') || !value.endsWith('"')) return value;
    QString plain;
    for (qsizetype i = 1; i + 1 < value.size(); ++i) {
        if (value[i] == '\\' && i + 2 < value.size()) ++i;
        plain += value[i];
    }
    return plain;
}

// `key` ("Section/Name") from the INI file at `path`, or `current` when the
// file does not name it or cannot be read. A line whose first character (after blanks) is ';'
// or '#' is a comment; anywhere else ';' is part of the value, as a password
// may hold it.
QString fromIni(const QString& path, const QString& key, const QString& current) {
    if (path.isEmpty()) return current;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return current;
    const qsizetype slash = key.indexOf('/');
    const QString section = key.left(slash);
    const QString name = key.mid(slash + 1);
    QString value = current;
    bool inSection = false;
    for (const QString& rawLine : QString::fromUtf8(file.readAll()).split('\n')) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
        if (line.startsWith('[')) {
            inSection = line.endsWith(']') && line.mid(1, line.size() - 2).trimmed() == section;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (inSection && equals > 0 && line.left(equals).trimmed() == name) value = unquoted(line.mid(equals + 1));
    }
    return value;
}

QString besideProgram() {
    if (!QCoreApplication::instance()) return {};
    return QDir(QCoreApplication::applicationDirPath()).filePath("alvor.ini");
}

}  // namespace

QString siteSetting(const QString& key, const char* environmentVariable) {
    if (environmentVariable && qEnvironmentVariableIsSet(environmentVariable))
        return qEnvironmentVariable(environmentVariable);
    const QString value = fromIni(besideProgram(), key, {});
    return fromIni(qEnvironmentVariable("ALVOR_SETTINGS"), key, value);
}

QString unreadableSettingsNote() {
    QStringList unreadable;
    for (const QString& path : {besideProgram(), qEnvironmentVariable("ALVOR_SETTINGS")}) {
        QFile file(path);
        if (!path.isEmpty() && file.exists() && !file.open(QIODevice::ReadOnly))
            unreadable << "\"" + QDir::toNativeSeparators(path) + "\"";
    }
    if (unreadable.isEmpty()) return {};
    return QString(
               "%1 não pode ser lido por este usuário (peça acesso a quem administra a instalação ou informe "
               "as configurações pelas variáveis de ambiente).")
        .arg((unreadable.size() == 1 ? "o arquivo de configurações " : "os arquivos de configurações ") +
             unreadable.join(" e "));
}

}  // namespace alvor::data
