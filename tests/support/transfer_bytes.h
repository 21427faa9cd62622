// Transfer files assembled byte by byte in the tests, independently of the project's writers,
// so that a symmetric fault in a reader and a writer cannot hide.
#pragma once

#include "transfer/digest.h"
#include "transfer/md5.h"

#include <cstdint>
#include <string>

namespace parvox::test {

class TransferBytes {
public:
    TransferBytes& Line(const std::string& text) {
        body_ += text;
        body_ += '\n';
        return *this;
    }
    TransferBytes& Raw(const std::string& bytes) {
        body_ += bytes;
        return *this;
    }
    TransferBytes& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) body_ += static_cast<char>((v >> (8 * i)) & 0xff);
        return *this;
    }
    TransferBytes& Text(const std::string& text) {
        U32(static_cast<uint32_t>(text.size()));
        body_ += text;
        return *this;
    }
    // One whole record; times are (low, high) words.
    TransferBytes& Record(const std::string& msgClass, const std::string& folder,
                          uint32_t mlow, uint32_t mhigh, uint32_t dlow, uint32_t dhigh,
                          uint32_t flags, uint32_t size, const std::string& recipients,
                          const std::string& sender, const std::string& text) {
        Line(msgClass).Line(folder).U32(mlow).U32(mhigh).U32(dlow).U32(dhigh).U32(flags).U32(size);
        Line(recipients).Line(sender).Text(text);
        return *this;
    }

    // Header digest over the final length, then the count, then the body.
    std::string File(uint32_t count) const {
        std::string countBytes;
        for (int i = 0; i < 4; ++i) countBytes += static_cast<char>((count >> (8 * i)) & 0xff);
        const uint64_t length = 16 + 4 + body_.size();
        const std::string text =
            std::to_string(static_cast<int32_t>(static_cast<uint32_t>(length))) +
            std::string(kValidationSuffix);
        const Md5::Digest d = Md5::Of(text);
        return std::string(reinterpret_cast<const char*>(d.data()), d.size()) + countBytes + body_;
    }
    // The same with a header that does not match.
    std::string FileWithBadDigest(uint32_t count) const {
        std::string f = File(count);
        f[0] = static_cast<char>(f[0] ^ 0x55);
        return f;
    }
    const std::string& Body() const { return body_; }

private:
    std::string body_;
};

// FILETIME words of a calendar time (seconds since 1970 UTC).
inline uint64_t FileTimeTicksOf(int64_t unixSeconds) {
    return static_cast<uint64_t>(unixSeconds + 11644473600LL) * 10000000ULL;
}
inline uint32_t LowWordOf(int64_t unixSeconds) {
    return static_cast<uint32_t>(FileTimeTicksOf(unixSeconds));
}
inline uint32_t HighWordOf(int64_t unixSeconds) {
    return static_cast<uint32_t>(FileTimeTicksOf(unixSeconds) >> 32);
}

}  // namespace parvox::test
