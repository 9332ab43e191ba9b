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
    QString currency = "R$";            // NLS_CURRENCY (the L element)
    QString isoCurrency = "BRL";        // NLS_ISO_CURRENCY's code (C)
    QString dualCurrency = "R$";        // NLS_DUAL_CURRENCY (U)

    QString key() const {
        return dateFormat + '|' + decimalChar + groupChar + '|' + currency + '|' + isoCurrency + '|' + dualCurrency;
    }
    bool operator==(const NlsSettings&) const = default;
};

}  // namespace alvor::oradb

namespace alvor::oradb {

// What the runtime functions of one connection read while a statement runs:
// the NLS settings for text conversions, the session user for USER and the
// server clock offset for SYSDATE. Owned by the connection; the runtime
// functions hold a pointer to it.
struct RuntimeContext {
    NlsSettings nls;
    QString user = "ALVOR";
    double clockOffsetSeconds = 0.0;
};

}  // namespace alvor::oradb
