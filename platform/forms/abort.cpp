// The silent abort exception (out-of-line members give it one type identity
// shared by every library that throws or catches it).
#include "abort.h"

namespace alvor::forms {

Abort::~Abort() = default;

const char* Abort::what() const noexcept { return "Operation aborted"; }

void abortSilently() { throw Abort(); }

}  // namespace alvor::forms
