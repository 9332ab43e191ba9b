// Reading site settings from the files and the environment.
#include "site_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace alvor::data {

namespace {

QString fromIni(const QString& path, const QString& key, const QString& current) {
    if (path.isEmpty() || !QFileInfo::exists(path)) return current;
    QSettings ini(path, QSettings::IniFormat);
    return ini.value(key, current).toString();
}

QString besideProgram() {
    if (!QCoreApplication::instance()) return {};
    return QDir(QCoreApplication::applicationDirPath()).filePath("alvor.ini");
}

}  // namespace

QString siteSetting(const QString& key, const char* environmentVariable) {
    QString value = fromIni(besideProgram(), key, {});
    value = fromIni(qEnvironmentVariable("ALVOR_SETTINGS"), key, value);
    if (environmentVariable && qEnvironmentVariableIsSet(environmentVariable))
        value = qEnvironmentVariable(environmentVariable);
    return value;
}

}  // namespace alvor::data
