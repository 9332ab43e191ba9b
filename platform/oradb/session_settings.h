// Session settings of an embedded ERP connection that change how statements
// are translated or how values convert (Oracle's NLS parameters and friends).
// The translation cache is keyed by the statement text and these settings.
#pragma once

#include <QString>

namespace alvor::oradb {

struct NlsSettings {
    QString dateFormat = "DD/MM/YYYY";  // NLS_DATE_FORMAT
    QChar decimalChar = ',';            // NLS_NUMERIC_CHARACTERS, first
    QChar groupChar = '.';              // NLS_NUMERIC_CHARACTERS, second

    QString key() const { return dateFormat + '|' + decimalChar + groupChar; }
    bool operator==(const NlsSettings&) const = default;
};

}  // namespace alvor::oradb
