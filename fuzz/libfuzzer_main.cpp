// The libFuzzer entry point of one target; the build names its harness in FUZZ_TARGET_FUNCTION.
#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return FUZZ_TARGET_FUNCTION(data, size);
}
