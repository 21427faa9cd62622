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
    const AndroidXmlHandlers* handlers = nullptr;
    AndroidXmlCounts* counts = nullptr;
    PartDataDiverter* diverter = nullptr;  // when mms elements are read
    int depth = 0;
    bool inMms = false;                  // inside an mms element that is being read
    uint64_t extraLines = 0;             // line breaks of part data the parser never saw
    bool stopped = false;                // a handler asked to stop
    std::optional<std::string> failure;  // our own reason to stop (e.g. the root element)
    std::exception_ptr thrown;           // an exception from a handler, rethrown after the parse
    uint64_t boundaryEnd = 0;            // byte index just past the last complete tag
    AndroidSms sms;                      // reused for every element
};

uint64_t LineOf(const ReadState& s) {
    return XML_GetCurrentLineNumber(s.parser) + s.extraLines;
}

std::string LineText(const ReadState& s) { return "line " + std::to_string(LineOf(s)); }

std::string TooLongText(const ReadState& s) {
    return LineText(s) + ": an element or text longer than " +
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
        Fail(s, TooLongText(s));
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

MmsAttributes AttributesOf(const XML_Char** atts) {
    MmsAttributes out;
    for (size_t i = 0; atts[i] && atts[i + 1]; i += 2) out.emplace_back(atts[i], atts[i + 1]);
    return out;
}

// Runs a handler; a false or a throw stops the parser (nothing may be thrown through its C
// frames: the exception is rethrown after the parse).
template <typename F>
void Hand(ReadState& s, F&& handler) {
    try {
        if (!handler()) {
            s.stopped = true;
            XML_StopParser(s.parser, XML_FALSE);
        }
    } catch (...) {
        s.thrown = std::current_exception();
        XML_StopParser(s.parser, XML_FALSE);
    }
}

// A part or addr element inside an mms element being read.
void OnMmsChild(ReadState& s, const XML_Char* name, const XML_Char** atts) {
    const AndroidXmlHandlers& h = *s.handlers;
    if (std::strcmp(name, "part") == 0) {
        AndroidMmsPart part;
        part.line = LineOf(s);
        for (size_t i = 0; atts[i] && atts[i + 1]; i += 2) {
            if (std::strcmp(atts[i], "data") == 0) {
                const auto token = ParseDecimal(atts[i + 1]);
                part.dataToken = token ? std::optional<uint64_t>(static_cast<uint64_t>(*token))
                                       : std::nullopt;
            } else {
                part.attributes.emplace_back(atts[i], atts[i + 1]);
            }
        }
        // The data's line breaks lie behind the parser's count from here on.
        if (part.dataToken) s.extraLines += s.diverter->LineBreaksIn(*part.dataToken);
        if (h.mmsPart) Hand(s, [&] { return h.mmsPart(part); });
    } else if (std::strcmp(name, "addr") == 0) {
        AndroidMmsAddr addr{LineOf(s), AttributesOf(atts)};
        if (h.mmsAddr) Hand(s, [&] { return h.mmsAddr(addr); });
    }
}

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** atts) {
    auto& s = *static_cast<ReadState*>(data);
    if (!PassBoundary(s)) return;
    if (++s.depth > kMaxXmlDepth) {
        Fail(s, LineText(s) + ": elements nested more than " + std::to_string(kMaxXmlDepth) +
                    " levels deep");
        return;
    }
    if (s.depth == 1) {
        if (std::strcmp(name, "smses") != 0)
            Fail(s, LineText(s) + ": the root element is '" + name + "', not 'smses'");
        return;
    }
    const bool isSms = std::strcmp(name, "sms") == 0;
    if (s.depth != 2) {  // the parts and addresses inside an mms element, or stray elements
        if (isSms) ++s.counts->misplacedSms;
        else if (s.inMms) OnMmsChild(s, name, atts);
        return;
    }
    const AndroidXmlHandlers& h = *s.handlers;
    if (std::strcmp(name, "mms") == 0) {
        // Message elements are numbered together, in file order.
        const uint64_t number = ++s.counts->mms + s.counts->sms;
        if (!h.mmsStart) return;
        s.inMms = true;
        AndroidMmsElement mms{number, LineOf(s), AttributesOf(atts)};
        Hand(s, [&] { return h.mmsStart(mms); });
        return;
    }
    if (!isSms) return;
    AndroidSms& sms = s.sms;
    sms.number = ++s.counts->sms + s.counts->mms;
    sms.line = LineOf(s);
    FillSms(sms, atts);
    if (h.sms) Hand(s, [&] { return h.sms(sms); });
}

void XMLCALL OnEnd(void* data, const XML_Char*) {
    auto& s = *static_cast<ReadState*>(data);
    if (!PassBoundary(s)) return;
    if (--s.depth == 1 && s.inMms) {
        s.inMms = false;
        if (s.handlers->mmsEnd) Hand(s, [&] { return s.handlers->mmsEnd(); });
    }
}

// The apps never write one; it alone could define entities that grow far beyond the file.
void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto& s = *static_cast<ReadState*>(data);
    Fail(s, LineText(s) + ": a document type declaration, which SMS backups never have");
}

// The file's bytes on their way to the parser: UTF-16 becomes UTF-8, the parts' data are taken
// out (when a diverter is given), then the references are repaired.
class ParserInput {
public:
    explicit ParserInput(PartDataDiverter* diverter) : diverter_(diverter) {}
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
        if (utf16_) {
            decoded_.clear();
            utf16_->Feed(raw, decoded_);
            raw = decoded_;
        }
        Repair(raw, out);
    }
    void Finish(std::string& out) {
        if (utf16_) {
            decoded_.clear();
            utf16_->Finish(decoded_);
            Repair(decoded_, out);
        }
        if (diverter_) diverter_->Finish();
        repair_.Finish(out);
    }
    uint64_t Replaced() const { return repair_.Replaced(); }

private:
    void Repair(std::string_view utf8, std::string& out) {
        if (!diverter_) return repair_.Feed(utf8, out);
        diverted_.clear();
        diverter_->Feed(utf8, diverted_);
        repair_.Feed(diverted_, out);
    }

    PartDataDiverter* diverter_;
    std::string diverted_;
    std::optional<Utf16ToUtf8> utf16_;
    size_t skip_ = 0;
    std::string decoded_;
    CharRefRepair repair_;
};

}  // namespace

std::optional<std::string> ReadAndroidXml(
    File& file, const std::function<bool(const AndroidSms&)>& visit, AndroidXmlCounts& counts,
    const std::function<void(uint64_t, uint64_t)>& progress) {
    AndroidXmlHandlers handlers;
    handlers.sms = visit;
    return ReadAndroidXml(file, handlers, counts, progress);
}

std::optional<std::string> ReadAndroidXml(
    File& file, const AndroidXmlHandlers& handlers, AndroidXmlCounts& counts,
    const std::function<void(uint64_t, uint64_t)>& progress) {
    const uint64_t size = progress ? file.Length() : 0;
    std::vector<char> raw(kChunkBytes);
    size_t n = file.Read(raw.data(), raw.size());
    uint64_t read = n;
    // Without a sink the parts' data would have nowhere to go.
    std::optional<PartDataDiverter> diverter;
    if (handlers.mmsStart && handlers.partData)
        diverter.emplace(*handlers.partData, handlers.maxPartBytes);
    ParserInput input(diverter ? &*diverter : nullptr);
    // The encoding comes from the file's declaration (UTF-8 when it has none), except for
    // UTF-16, which reaches the parser as UTF-8.
    const bool utf16 = input.Start(std::string_view(raw.data(), n));
    ParserPtr parser(XML_ParserCreate(utf16 ? "UTF-8" : nullptr));
    if (!parser) throw std::bad_alloc();
    ReadState state;
    state.parser = parser.get();
    state.handlers = &handlers;
    state.counts = &counts;
    state.diverter = diverter ? &*diverter : nullptr;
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
        if (diverter && diverter->Stopped()) {
            if (diverter->Failure()) return diverter->Failure();
            break;  // the sink stopped the read
        }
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
                return LineText(state) + ": " + XML_ErrorString(XML_GetErrorCode(parser.get()));
            }
            if (fed - std::min(fed, state.boundaryEnd) > kMaxXmlElementBytes)
                return TooLongText(state);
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
