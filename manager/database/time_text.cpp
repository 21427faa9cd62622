/*
 * Turns a calendar time into local-time text with strftime, and reads such text back through an
 * RE2 pattern whose six number groups fill a std::tm. Both directions leave the local time rules
 * to the platform's helpers.
 */
#include "manager/database/time_text.h"

#include "platform/filetime.h"

#include <re2/re2.h>

#include <cstdio>
#include <limits>

namespace parvox {
namespace {

const RE2& TimePattern() {
    static const RE2 re = [] {
        RE2::Options options;
        // Latin-1 makes RE2 match byte by byte, so the text around a time need not be valid UTF-8.
        options.set_encoding(RE2::Options::EncodingLatin1);
        options.set_log_errors(false);
        return RE2(R"re((\d{1,10})-(\d{1,2})-(\d{1,2}) (\d{1,2}):(\d{1,2}):(\d{1,2}))re", options);
    }();
    return re;
}

// atoi of up to ten digits, kept in range for std::tm.
int FieldValue(const re2::StringPiece& digits) {
    // Ten digits reach 9999999999, too big for int, so the sum is kept in 64 bits and clamped to
    // 2147483647.
    int64_t v = 0;
    for (char c : digits) v = v * 10 + (c - '0');
    return v > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                 : static_cast<int>(v);
}

}  // namespace

std::string FormatTimeText(int64_t calendarTime) {
    std::tm fields{};
    if (!LocalTimeFields(calendarTime, fields)) return {};
    char buffer[64];
    const size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &fields);
    return std::string(buffer, n);
}

bool ParseTimeText(std::string_view text, int64_t& out) {
    re2::StringPiece g[7];
    const re2::StringPiece input(text.data(), text.size());
    // Group 0 is the whole match, so the six fields need seven slots.
    if (!TimePattern().Match(input, 0, input.size(), RE2::UNANCHORED, g, 7)) return false;
    const int year = FieldValue(g[1]);
    // std::tm counts years from 1900 and months from 0: "2024-03" is stored as 124 and 2.
    if (year < 1900) return false;
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = FieldValue(g[2]) - 1;
    fields.tm_mday = FieldValue(g[3]);
    fields.tm_hour = FieldValue(g[4]);
    fields.tm_min = FieldValue(g[5]);
    fields.tm_sec = FieldValue(g[6]);
    int64_t t = 0;
    if (!LocalFieldsToCalendarTime(fields, t)) return false;
    out = t;
    return true;
}

}  // namespace parvox
