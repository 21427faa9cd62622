/*
 * Computes SHA-256 through OpenSSL's EVP interface, for plain bytes and for a message's list of
 * parts. The constructor starts a digest, Feed extends it, and Finish returns it and starts the
 * next, so one object can serve many inputs in turn. MmsPartsDigest runs on the same stream.
 */
#include "manager/database/mms_digest.h"

#include <openssl/evp.h>

#include <new>

namespace parvox {

struct Sha256Stream::Context {
    struct Free {
        void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
    };
    std::unique_ptr<EVP_MD_CTX, Free> md{EVP_MD_CTX_new()};
    void Start() {
        if (!md || EVP_DigestInit_ex(md.get(), EVP_sha256(), nullptr) != 1) throw std::bad_alloc();
    }
};

Sha256Stream::Sha256Stream() : ctx_(std::make_unique<Context>()) { ctx_->Start(); }
// Defaulted here because unique_ptr needs the complete Context to destroy it. A moved-from stream
// has no context and must not be fed or finished.
Sha256Stream::~Sha256Stream() = default;
Sha256Stream::Sha256Stream(Sha256Stream&&) noexcept = default;
Sha256Stream& Sha256Stream::operator=(Sha256Stream&&) noexcept = default;

void Sha256Stream::Feed(std::string_view bytes) {
    if (!bytes.empty()) EVP_DigestUpdate(ctx_->md.get(), bytes.data(), bytes.size());
}

Sha256 Sha256Stream::Finish() {
    Sha256 out{};
    unsigned int n = 0;
    EVP_DigestFinal_ex(ctx_->md.get(), out.data(), &n);
    ctx_->Start();
    return out;
}

void MmsPartsDigest::AddPart(std::string_view contentType, const Sha256& bytesDigest) {
    // The type's length first, so that no two lists of parts feed the same bytes.
    uint8_t length[8];
    uint64_t n = contentType.size();
    // Eight bytes, lowest first, on any machine: a length of 300 gives 44, 1 and six zeros.
    // Another layout would no longer match the digests already stored.
    for (uint8_t& b : length) {
        b = static_cast<uint8_t>(n);
        n >>= 8;
    }
    stream_.Feed(std::string_view(reinterpret_cast<const char*>(length), sizeof length));
    stream_.Feed(contentType);
    stream_.Feed(std::string_view(reinterpret_cast<const char*>(bytesDigest.data()),
                                  bytesDigest.size()));
}

std::string Sha256Hex(const Sha256& digest) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : digest) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

}  // namespace parvox
