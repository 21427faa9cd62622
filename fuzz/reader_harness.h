// Runs one input through the transfer-file readers, the way the fuzzer and the corpus replay
// test both do. Returns the number of records a reader gets from it: those read completely
// from a file that passes validation.
#pragma once

#include <cstddef>
#include <cstdint>

namespace parvox::fuzz {

int ReadTransferInput(const uint8_t* data, size_t size);

}  // namespace parvox::fuzz
