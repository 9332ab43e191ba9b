// The process-wide driver table and the parameter-list helper. The Qt
// pass-through driver is built in; other engines add themselves by name.
#include "platform/data/driver.h"

#include "platform/data/qt_driver.h"

namespace alvor::data {

namespace {

std::map<QString, DriverFactory>& drivers() {
    static std::map<QString, DriverFactory> table{{QStringLiteral("QT"), &openQtConnection}};
    return table;
}

}  // namespace

void DriverRegistry::registerDriver(const QString& name, DriverFactory factory) {
    drivers()[name.trimmed().toUpper()] = std::move(factory);
}

DriverFactory DriverRegistry::find(const QString& name) {
    const auto it = drivers().find(name.trimmed().toUpper());
    return it == drivers().end() ? DriverFactory() : it->second;
}

QString paramValue(const QStringList& params, const QString& name, const QString& fallback) {
    for (const QString& line : params) {
        const int eq = line.indexOf('=');
        if (eq < 0) continue;
        if (line.left(eq).trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
    }
    return fallback;
}

}  // namespace alvor::data
