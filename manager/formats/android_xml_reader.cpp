#include "manager/formats/android_xml_reader.h"

#include "manager/formats/android_sms_map.h"
#include "manager/formats/xml_text.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

namespace parvox {
namespace {

constexpr size_t kChunkBytes = 64 * 1024;

struct ParserCloser {
    void operator()(XML_Parser p) const { XML_ParserFree(p); }
};
using ParserPtr = std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserCloser>;

struct ReadState {
    XML_Parser parser = nullptr;
    const std::function<bool(const AndroidSms&)>* visit = nullptr;
    AndroidXmlCounts* counts = nullptr;
    int depth = 0;
    bool stopped = false;                // visit asked to stop
    std::optional<std::string> failure;  // our own reason to stop (e.g. the root element)
    std::exception_ptr thrown;           // an exception from visit, rethrown after the parse
    uint64_t boundaryEnd = 0;            // byte index just past the last complete tag
    AndroidSms sms;                      // reused for every element
};

std::string LineText(XML_Parser p) {
    return "line " + std::to_string(XML_GetCurrentLineNumber(p));
}

std::string TooLongText(XML_Parser p) {
    return LineText(p) + ": an element or text longer than " +
           std::to_string(kMaxXmlElementBytes >> 20) + " MiB";
}

void Fail(ReadState& s, std::string text) {
    s.failure = std::move(text);
    XML_StopParser(s.parser, XML_FALSE);
}

// Notes the tag being reported as the last boundary; false (the read failed) when the tag, or
// the text before it, is longer than kMaxXmlElementBytes.
bool PassBoundary(ReadState& s) {
    const auto start = static_cast<uint64_t>(XML_GetCurrentByteIndex(s.parser));
    const auto length = static_cast<uint64_t>(std::max(XML_GetCurrentByteCount(s.parser), 0));
    if (length > kMaxXmlElementBytes ||
        (start > s.boundaryEnd && start - s.boundaryEnd > kMaxXmlElementBytes)) {
        Fail(s, TooLongText(s.parser));
        return false;
    }
    // The end of an empty element is reported with no bytes of its own, after its start.
    s.boundaryEnd = std::max(s.boundaryEnd, start + length);
    return true;
}

int TypeOf(const char* value) {
    const auto n = ParseDecimal(value);
    return n && *n >= 0 && *n <= 1000 ? static_cast<int>(*n) : 0;
}

void FillSms(AndroidSms& sms, const XML_Char** atts) {
    sms.address.clear();
    sms.contactName.clear();
    sms.body.clear();
    sms.date.reset();
    sms.type = 0;
    sms.read = false;
    for (size_t i = 0; atts[i] && atts[i + 1]; i += 2) {
        const char* name = atts[i];
        const char* value = atts[i + 1];
        if (std::strcmp(name, "address") == 0) sms.address = value;
        else if (std::strcmp(name, "contact_name") == 0) sms.contactName = value;
        else if (std::strcmp(name, "body") == 0) sms.body = value;
        else if (std::strcmp(name, "date") == 0) sms.date = ParseDecimal(value);
        else if (std::strcmp(name, "type") == 0) sms.type = TypeOf(value);
        else if (std::strcmp(name, "read") == 0) sms.read = std::strcmp(value, "1") == 0;
    }
}

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** atts) {
    auto& s = *static_cast<ReadState*>(data);
    if (!PassBoundary(s)) return;
    if (++s.depth > kMaxXmlDepth) {
        Fail(s, LineText(s.parser) + ": elements nested more than " +
                    std::to_string(kMaxXmlDepth) + " levels deep");
        return;
    }
    if (s.depth == 1) {
        if (std::strcmp(name, "smses") != 0)
            Fail(s, LineText(s.parser) + ": the root element is '" + name + "', not 'smses'");
        return;
    }
    const bool isSms = std::strcmp(name, "sms") == 0;
    if (s.depth != 2) {  // the parts and addresses inside an mms element, or stray elements
        if (isSms) ++s.counts->misplacedSms;
        return;
    }
    if (std::strcmp(name, "mms") == 0) {
        ++s.counts->mms;
        return;
    }
    if (!isSms) return;
    try {
        AndroidSms& sms = s.sms;
        sms.number = ++s.counts->sms;
        sms.line = XML_GetCurrentLineNumber(s.parser);
        FillSms(sms, atts);
        if (!(*s.visit)(sms)) {
            s.stopped = true;
            XML_StopParser(s.parser, XML_FALSE);
        }
    } catch (...) {
        // Nothing may be thrown through the parser's C frames.
        s.thrown = std::current_exception();
        XML_StopParser(s.parser, XML_FALSE);
    }
}

void XMLCALL OnEnd(void* data, const XML_Char*) {
    auto& s = *static_cast<ReadState*>(data);
    if (!PassBoundary(s)) return;
    --s.depth;
}

// The apps never write one; it alone could define entities that grow far beyond the file.
void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto& s = *static_cast<ReadState*>(data);
    Fail(s, LineText(s.parser) + ": a document type declaration, which SMS backups never have");
}

// The file's bytes on their way to the parser: UTF-16 becomes UTF-8, then the references are
// repaired.
class ParserInput {
public:
    // Looks at the file's first bytes; true when they are UTF-16, which the parser must then be
    // told is UTF-8.
    bool Start(std::string_view first) {
        size_t mark = 0;
        const Utf16Order order = DetectUtf16(first, mark);
        if (order != Utf16Order::None) utf16_.emplace(order == Utf16Order::Big);
        skip_ = mark;
        return utf16_.has_value();
    }
    void Feed(std::string_view raw, std::string& out) {
        const size_t skip = std::min(skip_, raw.size());
        raw.remove_prefix(skip);
        skip_ -= skip;
        if (!utf16_) return repair_.Feed(raw, out);
        decoded_.clear();
        utf16_->Feed(raw, decoded_);
        repair_.Feed(decoded_, out);
    }
    void Finish(std::string& out) {
        if (utf16_) {
            decoded_.clear();
            utf16_->Finish(decoded_);
            repair_.Feed(decoded_, out);
        }
        repair_.Finish(out);
    }
    uint64_t Replaced() const { return repair_.Replaced(); }

private:
    std::optional<Utf16ToUtf8> utf16_;
    size_t skip_ = 0;
    std::string decoded_;
    CharRefRepair repair_;
};

}  // namespace

std::optional<std::string> ReadAndroidXml(
    File& file, const std::function<bool(const AndroidSms&)>& visit, AndroidXmlCounts& counts,
    const std::function<void(uint64_t, uint64_t)>& progress) {
    const uint64_t size = progress ? file.Length() : 0;
    std::vector<char> raw(kChunkBytes);
    size_t n = file.Read(raw.data(), raw.size());
    uint64_t read = n;
    ParserInput input;
    // The encoding comes from the file's declaration (UTF-8 when it has none), except for
    // UTF-16, which reaches the parser as UTF-8.
    const bool utf16 = input.Start(std::string_view(raw.data(), n));
    ParserPtr parser(XML_ParserCreate(utf16 ? "UTF-8" : nullptr));
    if (!parser) throw std::bad_alloc();
    ReadState state;
    state.parser = parser.get();
    state.visit = &visit;
    state.counts = &counts;
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(parser.get(), OnStart, OnEnd);
    XML_SetStartDoctypeDeclHandler(parser.get(), OnDoctype);

    // The parser reads an unfinished tag again from its start whenever more bytes come, so
    // bytes are held back while inside one until they are as many as the parser already holds
    // of it: every byte is then read a bounded number of times, however long the tag. Short of
    // the element limit, so that a longer stretch is refused with at most one read past it.
    uint64_t fed = 0;
    std::string pending;
    bool last = false;
    for (;;) {
        last = n == 0;
        if (last) input.Finish(pending);
        else input.Feed(std::string_view(raw.data(), n), pending);
        const uint64_t unfinished = fed - std::min(fed, state.boundaryEnd);
        const bool hold = !last && pending.size() < std::max<uint64_t>(kChunkBytes, unfinished) &&
                          unfinished + pending.size() <= kMaxXmlElementBytes;
        if (!hold) {
            const XML_Status status = XML_Parse(parser.get(), pending.data(),
                                                static_cast<int>(pending.size()), last);
            fed += pending.size();
            pending.clear();
            if (state.thrown) std::rethrow_exception(state.thrown);
            if (state.stopped) break;
            if (state.failure) return state.failure;
            if (status != XML_STATUS_OK) {
                return LineText(parser.get()) + ": " +
                       XML_ErrorString(XML_GetErrorCode(parser.get()));
            }
            if (fed - std::min(fed, state.boundaryEnd) > kMaxXmlElementBytes)
                return TooLongText(parser.get());
        }
        if (progress && n) progress(read, std::max(size, read));
        if (last) break;
        n = file.Read(raw.data(), raw.size());
        read += n;
    }
    counts.repairedReferences = input.Replaced();
    return std::nullopt;
}

}  // namespace parvox
