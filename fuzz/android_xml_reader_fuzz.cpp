#include "fuzz/xml_reader_harness.h"
#include "platform/codepage.h"

// A single-byte code page that cannot hold every character, so that the conversion's
// substitutions are exercised too.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    parvox::SetCodePage("windows-1252");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    parvox::fuzz::ReadAndroidXmlInput(data, size);
    return 0;
}
