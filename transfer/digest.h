// The validation digest at the head of every transfer file: MD5 over the decimal file length
// followed by the validation suffix.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace parvox {

// Both programs must be built with the same suffix, or they reject each other's files.
inline constexpr std::string_view kValidationSuffix = "ParvoxTransfer2010";

using ValidationDigest = std::array<uint8_t, 16>;

ValidationDigest MakeValidationDigest(uint64_t fileLength);

// 32 lowercase hexadecimal digits, each byte with a leading "0" when it has one digit.
std::string DigestToHex(const ValidationDigest& digest);

// The writers' conversion of the hexadecimal text to header bytes: '1'-'9' and 'a'-'f' give their
// values, every other character (including '0') gives 0.
ValidationDigest HexToHeaderBytes(std::string_view hex);

// The readers' check: the header's hexadecimal form equals that of the digest of the length.
bool HeaderMatchesLength(const ValidationDigest& header, uint64_t fileLength);

}  // namespace parvox
