// The silent abort: an action that has already told the user what is wrong
// (a message box) ends with it, and the application's exception dispatch
// drops it without showing anything else.
#pragma once

#include <exception>

#include "forms_export.h"

namespace alvor::forms {

class ALVOR_FORMS_EXPORT Abort : public std::exception {
public:
    Abort() = default;
    ~Abort() override;
    const char* what() const noexcept override;  // "Operation aborted"
};

// Ends the current action silently: throws Abort.
[[noreturn]] ALVOR_FORMS_EXPORT void abortSilently();

}  // namespace alvor::forms
