// Screen cursor guard over Qt's override cursor stack.
#include "screen_cursor.h"

#include <QApplication>
#include <QCursor>

namespace alvor::forms {

ScreenCursor::ScreenCursor(Qt::CursorShape shape) { QApplication::setOverrideCursor(QCursor(shape)); }

ScreenCursor::~ScreenCursor() { QApplication::restoreOverrideCursor(); }

Qt::CursorShape ScreenCursor::current() {
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::ArrowCursor;
}

}  // namespace alvor::forms
