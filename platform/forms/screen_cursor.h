// The screen cursor: an hourglass (or any shape) for the lifetime of a
// guard, restored on every path out of the scope, exceptions included.
#pragma once

#include <Qt>

#include "forms_export.h"

namespace alvor::forms {

class ALVOR_FORMS_EXPORT ScreenCursor {
public:
    explicit ScreenCursor(Qt::CursorShape shape = Qt::WaitCursor);
    ~ScreenCursor();
    ScreenCursor(const ScreenCursor&) = delete;
    ScreenCursor& operator=(const ScreenCursor&) = delete;

    // The shape currently forced on the whole application (Qt::ArrowCursor
    // when no guard is alive).
    static Qt::CursorShape current();
};

}  // namespace alvor::forms
