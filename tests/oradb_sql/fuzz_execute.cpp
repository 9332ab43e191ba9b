// libFuzzer target of the translator and its runtime functions together:
// what the translator accepts runs on a small database (LIKE, REGEXP_*,
// format models, exact sums and arithmetic, the hierarchical walk and its
// loop checks, the column checks of INSERT and UPDATE), limited in engine
// steps and rows read, in a transaction rolled back after each input. An
// ORA error is an answer; a crash, a sanitizer report, a hang or a leak is a
// finding.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    executeOnce(QString::fromUtf8(reinterpret_cast<const char*>(data), int(size)));
    return 0;
}
