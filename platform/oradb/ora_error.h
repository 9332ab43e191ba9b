// Errors raised by the embedded ERP database, worded as Oracle words them:
// "ORA-00942: table or view does not exist". Translation errors add where the
// statement failed: "ORA-00904: \"X\".\"Y\": invalid identifier (line 3, column 12)".
#pragma once

#include <QString>

#include "../data/errors.h"

namespace alvor::oradb {

class OraError : public alvor::data::DataError {
public:
    OraError(int code, const QString& text)
        : alvor::data::DataError(QString("ORA-%1: %2").arg(code, 5, 10, QChar('0')).arg(text)),
          code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

}  // namespace alvor::oradb
