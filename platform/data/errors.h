// Exceptions of the database-access layer.
#pragma once

#include <QString>
#include <stdexcept>

namespace alvor::data {

// A failure reported by the database or by this layer. what() is the message
// as UTF-8; for the embedded ERP database it reads "ORA-nnnnn: text".
class DataError : public std::runtime_error {
public:
    explicit DataError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

}  // namespace alvor::data
