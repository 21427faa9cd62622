#include "manager/formats/android_xml_writer.h"

#include "manager/formats/android_sms_map.h"
#include "manager/formats/xml_text.h"

#include <string>

namespace parvox {
namespace {

// Room for the count's digits, its closing quote and spaces up to the tag's end: the count is
// known only at the end, and whitespace before '>' is allowed in a start tag.
constexpr size_t kCountField = 22;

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
    file_.Write(CountField(0) + ">\n");
}

size_t AndroidXmlWriter::Write(const AndroidSms& sms) {
    std::string& e = element_;
    e.clear();
    size_t dropped = 0;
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

void AndroidXmlWriter::Finish() {
    file_.Write(std::string("</smses>\n"));
    file_.Flush();
    const uint64_t end = file_.Position();
    file_.Seek(countAt_);
    file_.Write(CountField(count_));
    file_.Seek(end);
    file_.Flush();
}

}  // namespace parvox
