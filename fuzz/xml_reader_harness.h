// Runs one input through the Android SMS backup XML reader with every handler it offers (sms
// elements, mms elements with their parts, addresses and decoded part data) and each sms element
// through the mapping to a record, the way the fuzzer and the corpus replay test both do. Traps
// when the reader breaks a promise of its interface. Returns the number of sms and mms elements
// the reader handed over, or -1 when it refused the file (malformed XML, a limit, a wrong
// root). The code page is the caller's.
#pragma once

#include <cstddef>
#include <cstdint>

namespace parvox::fuzz {

int ReadAndroidXmlInput(const uint8_t* data, size_t size);

}  // namespace parvox::fuzz
