// libFuzzer target of the translator's front end: any text through the
// tokenizer, parser, binder, rewrites and generator must end in a
// translation or an OraError, and through the format-model conversions in a
// result or an OraError: never a crash, a hang or a leak.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    translateOnce(text);
    convertOnce(text);
    return 0;
}
