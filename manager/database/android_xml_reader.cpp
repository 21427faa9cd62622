/*
 * Streams an Android backup through the Expat parser and hands each sms element under the root to
 * a visitor. Raw chunks pass through CharRefRepair before Expat sees them; OnStart and OnEnd track
 * the depth and the last element boundary. The handlers cannot return an error, so they record the
 * reason in ReadState and stop the parser, and the read loop looks there after each chunk.
 */
#include "manager/database/android_xml_reader.h"

#include "manager/database/android_sms_map.h"
#include "manager/database/xml_text.h"

#include <expat.h>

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

// Shared by the read loop and the handlers, which get it as Expat's user data; it must live as
// long as the parse.
struct ReadState {
    XML_Parser parser = nullptr;
    const std::function<bool(const AndroidSms&)>* visit = nullptr;
    AndroidXmlCounts* counts = nullptr;
    int depth = 0;
    bool stopped = false;                // visit asked to stop
    std::optional<std::string> failure;  // our own reason to stop (e.g. the root element)
    std::exception_ptr thrown;           // an exception from visit, rethrown after the parse
    uint64_t lastBoundary = 0;           // byte index of the last element boundary
    AndroidSms sms;                      // reused for every element
};

std::string LineText(XML_Parser p) {
    return "line " + std::to_string(XML_GetCurrentLineNumber(p));
}

// XML_FALSE makes the stop final. XML_Parse then reports an error, so the loop must look at the
// recorded reasons before the status.
void Stop(ReadState& s) { XML_StopParser(s.parser, XML_FALSE); }

int TypeOf(const char* value) {
    const auto n = ParseDecimal(value);
    // Text that is no number, or one outside 0 to 1000, becomes 0: "2" gives 2, "5000" gives 0.
    // The range check comes before the narrowing to int.
    return n && *n >= 0 && *n <= 1000 ? static_cast<int>(*n) : 0;
}

void FillSms(AndroidSms& sms, const XML_Char** atts) {
    // The object is reused, so an attribute missing from this element must not keep the previous
    // element's value.
    sms.address.clear();
    sms.contactName.clear();
    sms.body.clear();
    sms.date.reset();
    sms.type = 0;
    sms.read = false;
    // Expat passes names and values alternating, ended by a null pointer. They are valid just
    // during the handler, hence the copies into the strings.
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
    // The index counts the repaired bytes given to Expat, so it compares with fed, not with read.
    s.lastBoundary = static_cast<uint64_t>(XML_GetCurrentByteIndex(s.parser));
    ++s.depth;
    // The depth is already raised here: the root is 1 and its direct children are 2.
    if (s.depth == 1) {
        if (std::strcmp(name, "smses") != 0) {
            s.failure = LineText(s.parser) + ": the root element is '" + name + "', not 'smses'";
            Stop(s);
        }
        return;
    }
    if (s.depth != 2) return;  // the parts and addresses inside an mms element
    if (std::strcmp(name, "mms") == 0) {
        ++s.counts->mms;
        return;
    }
    if (std::strcmp(name, "sms") != 0) return;
    try {
        AndroidSms& sms = s.sms;
        // Numbers start at 1 and count sms elements alone, whether or not the visitor uses them.
        sms.number = ++s.counts->sms;
        sms.line = XML_GetCurrentLineNumber(s.parser);
        FillSms(sms, atts);
        if (!(*s.visit)(sms)) {
            s.stopped = true;
            Stop(s);
        }
    } catch (...) {
        // Nothing may be thrown through the parser's C frames.
        s.thrown = std::current_exception();
        Stop(s);
    }
}

void XMLCALL OnEnd(void* data, const XML_Char*) {
    auto& s = *static_cast<ReadState*>(data);
    s.lastBoundary = static_cast<uint64_t>(XML_GetCurrentByteIndex(s.parser));
    --s.depth;
}

}  // namespace

std::optional<std::string> ReadAndroidXml(
    File& file, const std::function<bool(const AndroidSms&)>& visit, AndroidXmlCounts& counts,
    const std::function<void(uint64_t, uint64_t)>& progress) {
    // The encoding comes from the file's declaration (UTF-8 when it has none).
    ParserPtr parser(XML_ParserCreate(nullptr));
    // Expat returns null here when it cannot get memory.
    if (!parser) throw std::bad_alloc();
    ReadState state;
    state.parser = parser.get();
    state.visit = &visit;
    state.counts = &counts;
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(parser.get(), OnStart, OnEnd);

    const uint64_t size = progress ? file.Length() : 0;
    uint64_t read = 0;
    uint64_t fed = 0;
    CharRefRepair repair;
    std::vector<char> raw(kChunkBytes);
    std::string repaired;
    bool last = false;
    while (!last) {
        const size_t n = file.Read(raw.data(), raw.size());
        read += n;
        // An empty read marks the end. One more XML_Parse call with last set follows, in which
        // Expat reports elements left open; Finish first hands over what the repair still held
        // back.
        last = n == 0;
        repaired.clear();
        if (last) repair.Finish(repaired);
        else repair.Feed(std::string_view(raw.data(), n), repaired);
        // Counted apart from read because replacing a reference can change the length.
        fed += repaired.size();
        const XML_Status status = XML_Parse(parser.get(), repaired.data(),
                                            static_cast<int>(repaired.size()), last);
        // The order decides the result: a visitor's exception is rethrown, a requested stop ends
        // the loop as no failure, and our own reason takes precedence over Expat's general error
        // for a stopped parse.
        if (state.thrown) std::rethrow_exception(state.thrown);
        if (state.stopped) break;
        if (state.failure) return state.failure;
        if (status != XML_STATUS_OK) {
            return LineText(parser.get()) + ": " +
                   XML_ErrorString(XML_GetErrorCode(parser.get()));
        }
        // Limits how much can pile up since the last start or end tag. The check runs after each
        // chunk, so the limit can be overrun a little before it is noticed.
        if (fed - state.lastBoundary > kMaxXmlElementBytes) {
            return LineText(parser.get()) + ": an element or text longer than " +
                   std::to_string(kMaxXmlElementBytes >> 20) + " MiB";
        }
        // The final empty read reports nothing. Taking the larger value keeps the total from
        // falling below read if the file grows meanwhile.
        if (progress && n) progress(read, std::max(size, read));
    }
    // Reached after a visitor's stop as well, but not on the failure returns above, which leave
    // this count unset.
    counts.repairedReferences = repair.Replaced();
    return std::nullopt;
}

}  // namespace parvox
