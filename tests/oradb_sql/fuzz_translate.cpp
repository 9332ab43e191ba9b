// libFuzzer target of the translator's front end: any text through the
// tokenizer, parser, binder, rewrites and generator must end in a
// translation or an OraError, never a crash, a hang or a leak.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    translateOnce(QString::fromUtf8(reinterpret_cast<const char*>(data), int(size)));
    return 0;
}
