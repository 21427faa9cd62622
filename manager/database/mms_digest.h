// The digests that tell two MMS apart without comparing their bytes: SHA-256 of each part's
// bytes, fed in pieces as they stream past, and of a message's parts together. The import's
// duplicate test compares a message's parts digest; the consistency check recomputes both from
// the stored bytes. One object per thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace parvox {

using Sha256 = std::array<uint8_t, 32>;

// SHA-256 of bytes fed in any number of pieces.
class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(Sha256Stream&&) noexcept;
    Sha256Stream& operator=(Sha256Stream&&) noexcept;

    void Feed(std::string_view bytes);
    // The digest of everything fed since construction or the last Finish; starts afresh.
    Sha256 Finish();

private:
    struct Context;
    std::unique_ptr<Context> ctx_;
};

// A message's parts digest: for each part, in the order the message keeps them (the order of
// the file), its content type and the digest of its bytes. Two messages whose parts carry the
// same bytes under the same types in the same order have the same digest.
class MmsPartsDigest {
public:
    void AddPart(std::string_view contentType, const Sha256& bytesDigest);
    Sha256 Finish() { return stream_.Finish(); }

private:
    Sha256Stream stream_;
};

// 64 lowercase hexadecimal digits (tests, messages).
std::string Sha256Hex(const Sha256& digest);

}  // namespace parvox
