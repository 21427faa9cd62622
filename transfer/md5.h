// MD5 message digest (RFC 1321).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace parvox {

class Md5 {
public:
    using Digest = std::array<uint8_t, 16>;

    Md5();
    void Update(const void* data, size_t size);
    void Update(std::string_view text) { Update(text.data(), text.size()); }
    Digest Final();

    static Digest Of(std::string_view text);

private:
    void Transform(const uint8_t block[64]);

    uint32_t state_[4];
    // MD5's padding ends with the message length in bits, hence a count kept across Update calls.
    uint64_t bitCount_ = 0;
    // MD5 consumes 64-byte blocks; an incomplete one has to wait here.
    uint8_t buffer_[64];
    size_t buffered_ = 0;
};

}  // namespace parvox
