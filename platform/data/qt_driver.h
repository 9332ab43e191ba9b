// The Qt pass-through driver: statements go unchanged to a QSqlDatabase
// (QSQLITE, QOCI, QODBC...), with the layer's named parameters bound by
// position. Registered in the driver table as "QT".
//
// Parameter lines it reads: "QT DRIVER" (the Qt driver name, required),
// "DATABASE NAME" (or, when absent, "SERVER NAME"), "HOST", "PORT",
// "USER NAME", "PASSWORD", "QT OPTIONS" (Qt connect options).
#pragma once

#include <memory>

#include "platform/data/driver.h"

namespace alvor::data {

std::unique_ptr<Connection> openQtConnection(const QStringList& params);

// Conversions between the layer's values and Qt's, shared with drivers that
// sit on QtSql too.
Variant fromQVariant(const QVariant& value);
QVariant toQVariant(const BoundValue& bound);
FieldType fieldTypeOf(QMetaType type);

}  // namespace alvor::data
