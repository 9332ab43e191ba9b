// The report engine's error: a message a user can read (what went wrong and
// what to do), raised by generation and by the devices.
#pragma once

#include <QString>
#include <stdexcept>

namespace alvor::report {

class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

}  // namespace alvor::report
