// Symbol visibility of the windows layer: its classes stay visible to the
// module library, which itself is compiled with hidden visibility.
#pragma once

#define ALVOR_FORMS_EXPORT __attribute__((visibility("default")))
