/*
 * Passes each fuzzer input to ReadTransferInput, ignoring the record count.
 */
#include "fuzz/reader_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    parvox::fuzz::ReadTransferInput(data, size);
    return 0;
}
