/*
 * Turns messages into XML text and sends it to the file piece by piece, building most pieces in
 * one reused buffer. The constructor leaves a fixed-width gap for the message count, and Finish
 * goes back to fill it once the total is known. The mms calls write fragments of tags that are
 * left open between calls, so only the caller's order of calls makes the result well formed.
 */
#include "manager/formats/android_xml_writer.h"

#include "manager/formats/android_sms_map.h"
#include "manager/formats/xml_text.h"

#include <string>

namespace parvox {
namespace {

// Room for the count's digits, its closing quote and spaces up to the tag's end: the count is
// known only at the end, and whitespace before '>' is allowed in a start tag.
constexpr size_t kCountField = 22;

// The quote follows the digits directly, so the padding falls outside the value: 12 gives 12, the
// quote and 19 spaces. The largest 64-bit count has 20 digits, 21 characters with its quote, so
// resize never cuts anything off.
std::string CountField(uint64_t count) {
    std::string field = std::to_string(count) + "\"";
    field.resize(kCountField, ' ');
    return field;
}

}  // namespace

AndroidXmlWriter::AndroidXmlWriter(File& file) : file_(file) {
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<smses count=\"";
    file_.Write(head);
    countAt_ = file_.Position();
    // The '>' stays outside the field, so overwriting the field later leaves the tag closed.
    file_.Write(CountField(0) + ">\n");
}

size_t AndroidXmlWriter::Write(const AndroidSms& sms) {
    std::string& e = element_;
    e.clear();
    size_t dropped = 0;
    // A missing date becomes 0, in date and readable_date alike.
    const int64_t date = sms.date.value_or(0);
    e += "  <sms protocol=\"0\" address=\"";
    dropped += AppendXmlAttribute(e, sms.address);
    e += "\" date=\"" + std::to_string(date) + "\" type=\"" + std::to_string(sms.type) +
         "\" subject=\"null\" body=\"";
    dropped += AppendXmlAttribute(e, sms.body);
    e += "\" toa=\"null\" sc_toa=\"null\" service_center=\"null\" read=\"";
    e += sms.read ? "1" : "0";
    e += "\" status=\"-1\" locked=\"0\" date_sent=\"0\" readable_date=\"";
    AppendXmlAttribute(e, ReadableDate(date));
    e += "\" contact_name=\"";
    dropped += AppendXmlAttribute(e, sms.contactName);
    e += "\" />\n";
    file_.Write(e);
    ++count_;
    return dropped;
}

// Appends to element_ without clearing it, so the caller puts the tag's opening there first. Only
// values are escaped; names must already be valid XML names.
size_t AndroidXmlWriter::AppendAttributes(const MmsAttributes& attributes) {
    size_t dropped = 0;
    for (const auto& [name, value] : attributes) {
        element_ += ' ';
        element_ += name;
        element_ += "=\"";
        dropped += AppendXmlAttribute(element_, value);
        element_ += '"';
    }
    return dropped;
}

size_t AndroidXmlWriter::StartMms(const MmsAttributes& attributes) {
    element_ = "  <mms";
    const size_t dropped = AppendAttributes(attributes);
    element_ += ">\n    <parts>\n";
    file_.Write(element_);
    return dropped;
}

// The tag stays open for a text or data attribute, so neither may also be among these attributes:
// XML forbids repeating one.
size_t AndroidXmlWriter::StartPart(const MmsAttributes& attributes) {
    element_ = "      <part";
    const size_t dropped = AppendAttributes(attributes);
    file_.Write(element_);
    return dropped;
}

size_t AndroidXmlWriter::PartText(std::string_view utf8) {
    element_ = " text=\"";
    const size_t dropped = AppendXmlAttribute(element_, utf8);
    element_ += '"';
    file_.Write(element_);
    return dropped;
}

void AndroidXmlWriter::StartPartData() {
    // A fresh encoder keeps leftovers of an earlier part out of this one.
    encoder_ = Base64Encoder();
    file_.Write(std::string(" data=\""));
}

void AndroidXmlWriter::PartData(std::string_view bytes) {
    element_.clear();
    encoder_.Feed(bytes, element_);
    file_.Write(element_);
}

void AndroidXmlWriter::EndPartData() {
    element_.clear();
    // Base64 works on groups of three bytes, so the last one or two may still be due before the
    // closing quote.
    encoder_.Finish(element_);
    element_ += '"';
    file_.Write(element_);
}

void AndroidXmlWriter::EndPart() { file_.Write(std::string(" />\n")); }

void AndroidXmlWriter::StartAddrs() { file_.Write(std::string("    </parts>\n    <addrs>\n")); }

size_t AndroidXmlWriter::Addr(const MmsAttributes& attributes) {
    element_ = "      <addr";
    const size_t dropped = AppendAttributes(attributes);
    element_ += " />\n";
    file_.Write(element_);
    return dropped;
}

void AndroidXmlWriter::EndMms() {
    file_.Write(std::string("    </addrs>\n  </mms>\n"));
    ++count_;
    ++mmsCount_;
}

void AndroidXmlWriter::Finish() {
    file_.Write(std::string("</smses>\n"));
    file_.Flush();
    const uint64_t end = file_.Position();
    file_.Seek(countAt_);
    // Has the same 22 bytes as the placeholder, so nothing behind it moves.
    file_.Write(CountField(count_));
    file_.Seek(end);
    file_.Flush();
}

}  // namespace parvox
