// The state one embedded ERP connection keeps for its session, as Oracle keeps
// package variables and session settings per session: what the runtime
// functions read (NLS settings, user, clock offset), the current company set
// through ALVOR.PKG_ALVOR.SET_EMPRESA and the roles enabled by SET ROLE.
#pragma once

#include <QStringList>
#include <optional>

#include "sql/session_settings.h"

namespace alvor::oradb {

struct SessionState {
    RuntimeContext runtime;
    std::optional<double> currentCompany;  // unset until SET_EMPRESA runs
    QStringList enabledRoles;              // upper case
};

}  // namespace alvor::oradb
