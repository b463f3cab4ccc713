// libFuzzer entry point of the order-file reader.
#include "fuzz_lettore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dati, size_t n)
{
    FuzzFileOrdini(dati, n);
    return 0;
}
