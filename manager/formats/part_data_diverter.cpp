/*
 * Copies XML from input to output and cuts out the value of every data attribute of a part
 * element, leaving a running number in its place. Feed is a state machine over at_: text, quoted
 * values and data values are skipped through with memchr, the remaining markup goes byte by byte.
 * Inside a data value, StartData, DataBytes and EndData drive the decoder and the sink. All state
 * lives in members, so a piece may end anywhere, and Finish closes a value the input left open. A
 * refusal by the sink or a first failure stops everything that follows.
 */
#include "manager/formats/part_data_diverter.h"

#include <algorithm>
#include <cstring>

namespace parvox {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Names are compared with "part" and "data" only, so a few bytes of them are enough.
constexpr size_t kNameBytes = 5;

// The fifth byte is what tells a longer name apart: "partner" is kept as "partn", which is not
// "part", while a name of any length costs five bytes at most.
void AppendName(std::string& name, char c) {
    if (name.size() < kNameBytes) name += c;
}

// The character a reference inside a data value stands for, or nothing for a reference the
// parser would refuse (an undefined entity, a malformed number).
std::optional<uint32_t> ResolveReference(const std::string& ref) {  // "&...;"
    const std::string body = ref.substr(1, ref.size() - 2);
    if (body == "amp") return '&';
    if (body == "lt") return '<';
    if (body == "gt") return '>';
    if (body == "quot") return '"';
    if (body == "apos") return '\'';
    if (body.size() < 2 || body[0] != '#') return std::nullopt;
    // Only a small x marks hexadecimal. "&#X41;" is read as decimal and refused at its "X".
    const bool hex = body[1] == 'x';
    const std::string digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) return std::nullopt;
    uint32_t v = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return std::nullopt;
        // The range check after each digit also keeps v from overflowing: it is at most 0x10FFFF
        // before the next multiplication, however many digits follow.
        v = v * (hex ? 16 : 10) + static_cast<uint32_t>(d);
        if (v > 0x10FFFF) return std::nullopt;
    }
    return v;
}

// The longest reference worth reading: "&#x10FFFF;" and "&quot;" fit.
constexpr size_t kMaxReferenceBytes = 12;

}  // namespace

PartDataDiverter::PartDataDiverter(PartDataSink& sink, uint64_t maxBytes)
    : sink_(sink), maxBytes_(maxBytes) {}

void PartDataDiverter::CountLines(std::string_view bytes, uint64_t& into) {
    // As the parser counts: CR LF, CR and LF each end one line. Each CR counts, and each LF that
    // no CR stands before. A part's data seldom holds either: memchr passes over it fast.
    if (bytes.empty()) return;
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    uint64_t n = 0;
    // For an LF that is the first byte, the byte before it lies in an earlier call, and lastCr_
    // stands in for it. With "a\r" and then "\nb", the CR counts in the first call and the LF is
    // passed over in the second, so the pair is one line.
    for (const char* q = begin; (q = static_cast<const char*>(
                                     std::memchr(q, '\n', static_cast<size_t>(end - q))));
         ++q)
        if (!(q == begin ? lastCr_ : q[-1] == '\r')) ++n;
    for (const char* q = begin; (q = static_cast<const char*>(
                                     std::memchr(q, '\r', static_cast<size_t>(end - q))));
         ++q)
        ++n;
    // Carried to the next call. Code that consumes a byte without calling this method has to clear
    // lastCr_ itself, or a later LF could be taken for the second half of a CR LF.
    lastCr_ = end[-1] == '\r';
    into += n;
}

// Only the first failure is kept, with the line reached at that moment. Setting it also makes
// Stopped() true, which ends the loop in Feed.
void PartDataDiverter::Fail(const std::string& what) {
    if (!failure_) failure_ = "line " + std::to_string(lines_) + ": " + what;
}

// The sink gets the same number that Feed has just written into the output. next_ moves on only in
// EndData, so it names the open value all the while. The decoder is replaced so that nothing of
// the previous value carries over.
void PartDataDiverter::StartData() {
    decoder_ = Base64Decoder();
    valueBytes_ = 0;
    valueLines_ = 0;
    if (!sink_.Begin(next_)) stopped_ = true;
}

void PartDataDiverter::DataBytes(std::string_view text) {
    if (text.empty()) return;
    // CountLines adds to lines_, so the difference is what this stretch contributed to the open
    // value.
    const uint64_t before = lines_;
    CountLines(text, lines_);
    valueLines_ += lines_ - before;
    // Tested after the counting on purpose: a value with unreadable base64 is still followed to
    // its closing quote, and its line breaks must go on counting.
    if (decoder_.Broken()) return;
    decoded_.clear();
    decoder_.Feed(text, decoded_);
    if (decoded_.empty()) return;
    valueBytes_ += decoded_.size();
    // Checked before the bytes are handed over, so the sink never receives more than maxBytes_ of
    // one value. The message gives whole MiB: 104857600 >> 20 is 100.
    if (valueBytes_ > maxBytes_) {
        Fail("an attachment larger than " + std::to_string(maxBytes_ >> 20) + " MiB");
        return;
    }
    if (!sink_.Bytes(decoded_)) stopped_ = true;
}

// Ends the open value. If the file broke off, the decoder is not asked for its last bytes and the
// sink is told the value is broken. Otherwise the decoder's Finish may still yield bytes, which
// pass the same size check as the others. When that check fails or the sink refuses those bytes,
// End is not called and the value is not counted.
void PartDataDiverter::EndData(bool brokenByFile) {
    decoded_.clear();
    const bool ok = !brokenByFile && decoder_.Finish(decoded_);
    if (!decoded_.empty()) {
        valueBytes_ += decoded_.size();
        if (valueBytes_ > maxBytes_) {
            Fail("an attachment larger than " + std::to_string(maxBytes_ >> 20) + " MiB");
            return;
        }
        if (!sink_.Bytes(decoded_)) {
            stopped_ = true;
            return;
        }
    }
    if (!sink_.End(!ok)) stopped_ = true;
    // One entry for each ended value, zeros included. LineBreaksIn finds entries by position, so
    // skipping one would shift all later answers.
    lineBreaks_.push_back(valueLines_);
    ++next_;
}

// Drops the entries of values before the token, then takes the token's own. With values 0 to 2
// ended, asking for 2 discards two entries and returns the third; asking for 1 afterwards gives 0,
// as does asking for a value that has not ended yet.
uint64_t PartDataDiverter::LineBreaksIn(uint64_t token) {
    while (!lineBreaks_.empty() && firstAsked_ < token) {
        lineBreaks_.pop_front();
        ++firstAsked_;
    }
    if (lineBreaks_.empty() || firstAsked_ != token) return 0;
    const uint64_t n = lineBreaks_.front();
    lineBreaks_.pop_front();
    ++firstAsked_;
    return n;
}

void PartDataDiverter::Finish() {
    if (!Stopped() && (at_ == At::Data || at_ == At::DataReference)) EndData(true);
}

void PartDataDiverter::Feed(std::string_view piece, std::string& out) {
    if (Stopped()) return;
    const char* p = piece.data();
    const char* const end = p + piece.size();
    const char* run = p;  // the bytes from here on pass unchanged; nullptr inside a data value
    // A piece that begins inside a data value has nothing to pass on until the closing quote is
    // found.
    if (at_ == At::Data || at_ == At::DataReference) run = nullptr;

    // The first switch handles the states that can skip ahead or that belong to a data value;
    // these cases end in continue. Every other state falls through to the second switch with
    // exactly one byte.
    while (p < end && !Stopped()) {
        switch (at_) {
            case At::Text: {
                const void* lt = std::memchr(p, '<', static_cast<size_t>(end - p));
                const char* stop = lt ? static_cast<const char*>(lt) : end;
                CountLines(std::string_view(p, static_cast<size_t>(stop - p)), lines_);
                p = stop;
                if (lt) {
                    ++p;
                    // The "<" was consumed without CountLines. If the flag stayed set from a CR
                    // before it, an LF right after the "<" would go uncounted.
                    lastCr_ = false;
                    at_ = At::Lt;
                }
                continue;
            }
            // A quoted value other than a part's data. Only the quote that opened it ends it, so a
            // ">" or "<" inside does not disturb the tracking of the tag.
            case At::Value: {
                const void* q = std::memchr(p, quote_, static_cast<size_t>(end - p));
                const char* stop = q ? static_cast<const char*>(q) : end;
                CountLines(std::string_view(p, static_cast<size_t>(stop - p)), lines_);
                p = stop;
                if (q) {
                    ++p;
                    lastCr_ = false;
                    at_ = At::InTag;
                }
                continue;
            }
            // Takes everything up to the nearest of the closing quote, an "&", a "<" or the end of
            // the piece. The two special characters are looked for only before the quote, so those
            // of later markup are not mistaken for part of the value.
            case At::Data: {
                const auto left = static_cast<size_t>(end - p);
                const void* q = std::memchr(p, quote_, left);
                const char* stop = q ? static_cast<const char*>(q) : end;
                const auto span = static_cast<size_t>(stop - p);
                const void* amp = std::memchr(p, '&', span);
                const void* lt = std::memchr(p, '<', span);
                const char* special = nullptr;
                if (amp) special = static_cast<const char*>(amp);
                if (lt && (!special || static_cast<const char*>(lt) < special))
                    special = static_cast<const char*>(lt);
                if (special) stop = special;
                DataBytes(std::string_view(p, static_cast<size_t>(stop - p)));
                p = stop;
                // At the end of the piece the value is still open; at_ stays Data and the next
                // call resumes here.
                if (Stopped() || p == end) continue;
                if (special) {
                    if (*p == '<') {
                        // A raw "<" in an attribute value is no XML; the parser would say so.
                        Fail("not well-formed (invalid token)");
                        continue;
                    }
                    reference_ = "&";
                    at_ = At::DataReference;
                    ++p;
                    continue;
                }
                // The closing quote: the value ends, the quote passes on.
                EndData(false);
                lastCr_ = false;
                // Copying resumes at the closing quote itself, directly after the number already
                // written.
                run = p;
                ++p;
                at_ = At::InTag;
                continue;
            }
            case At::DataReference: {
                const char c = *p++;
                reference_ += c;
                if (c != ';') {
                    // The limit includes the ";": an eleven-byte start may still be completed by
                    // it, while a twelfth byte that is anything else fails.
                    if (reference_.size() >= kMaxReferenceBytes || c == quote_ || IsSpace(c) ||
                        c == '<' || c == '&')
                        Fail("not well-formed (invalid token)");
                    continue;
                }
                const auto code = ResolveReference(reference_);
                if (!code) {
                    Fail("undefined entity");
                    continue;
                }
                // Only the alphabet's characters and whitespace mean anything to base64; any
                // other character makes the value broken.
                const char ch = *code < 0x80 ? static_cast<char>(*code) : '\x80';
                DataBytes(std::string_view(&ch, 1));
                at_ = At::Data;
                continue;
            }
            default: break;
        }

        // The markup between: one byte at a time.
        const char c = *p++;
        if (c == '\n' || c == '\r') CountLines(std::string_view(&c, 1), lines_);
        else lastCr_ = false;
        switch (at_) {
            case At::Lt:
                if (c == '!') {
                    opener_.clear();
                    at_ = At::Bang;
                } else if (c == '?') {
                    run_ = 0;
                    at_ = At::Instruction;
                } else if (c == '/') {
                    at_ = At::EndTag;
                } else if (IsSpace(c) || c == '>') {
                    at_ = At::Text;  // no tag; the parser says what is wrong
                } else {
                    name_.assign(1, c);
                    at_ = At::TagName;
                }
                break;
            case At::Bang: {
                opener_ += c;
                static constexpr std::string_view kComment = "--", kCData = "[CDATA[";
                // The opener's own hyphens do not count towards the end, so "<!-->" leaves the
                // comment open.
                run_ = 0;
                if (opener_ == kComment) at_ = At::Comment;
                else if (opener_ == kCData) at_ = At::CData;
                else if (kComment.substr(0, opener_.size()) == opener_ ||
                         kCData.substr(0, opener_.size()) == opener_)
                    break;
                else at_ = c == '>' ? At::Text : At::Declaration;
                break;
            }
            case At::Comment:
                // Counts hyphens in a row. Two or more before ">" close the comment, so "--->"
                // does too.
                if (c == '-') ++run_;
                else {
                    if (c == '>' && run_ >= 2) at_ = At::Text;
                    run_ = 0;
                }
                break;
            case At::CData:
                if (c == ']') ++run_;
                else {
                    if (c == '>' && run_ >= 2) at_ = At::Text;
                    run_ = 0;
                }
                break;
            case At::Instruction:
                // run_ is tested before it is updated, so it tells whether the byte just before
                // this one was a "?".
                if (c == '>' && run_) at_ = At::Text;
                run_ = c == '?';
                break;
            case At::Declaration:
            case At::EndTag:
                if (c == '>') at_ = At::Text;
                break;
            case At::TagName:
                if (IsSpace(c) || c == '/' || c == '>') {
                    // Settled anew for each tag before its attributes are read. The comparison is
                    // exact, so neither "Part" nor a prefixed name matches.
                    partTag_ = name_ == "part";
                    at_ = c == '>' ? At::Text : At::InTag;
                } else {
                    AppendName(name_, c);
                }
                break;
            case At::InTag:
                // A "/" is skipped like whitespace; the ">" after it ends an empty element's tag.
                if (c == '>') at_ = At::Text;
                else if (!IsSpace(c) && c != '/') {
                    name_.assign(1, c);
                    at_ = At::AttrName;
                }
                break;
            case At::AttrName:
                if (c == '=') at_ = At::BeforeValue;
                else if (IsSpace(c)) at_ = At::AfterAttrName;
                else if (c == '>') at_ = At::Text;
                else AppendName(name_, c);
                break;
            case At::AfterAttrName:
                if (c == '=') at_ = At::BeforeValue;
                else if (c == '>') at_ = At::Text;
                else if (!IsSpace(c)) at_ = At::InTag;
                break;
            case At::BeforeValue:
                if (c == '"' || c == '\'') {
                    quote_ = c;
                    // Both names must match. With `<part data="QUJD"/>` as the first such value,
                    // the parser gets `<part data="0"/>` and the sink gets "ABC".
                    if (partTag_ && name_ == "data") {
                        // Everything up to the opening quote passes; the value's number
                        // stands in for it.
                        out.append(run, static_cast<size_t>(p - run));
                        out += std::to_string(next_);
                        // From here the value's bytes are no longer copied; the closing quote sets
                        // run again.
                        run = nullptr;
                        at_ = At::Data;
                        StartData();
                    } else {
                        at_ = At::Value;
                    }
                } else if (c == '>') {
                    at_ = At::Text;
                } else if (!IsSpace(c)) {
                    at_ = At::InTag;
                }
                break;
            default: break;
        }
    }
    // run points into this piece, so what is pending has to be copied before returning. After a
    // stop it is dropped instead.
    if (run && !Stopped()) out.append(run, static_cast<size_t>(p - run));
}

}  // namespace parvox
