// Android backup XML with MMS for tests and benchmarks, written attribute by attribute with a
// base64 encoder of its own (apart from the program's), so that a fault the reader and writer
// share cannot hide.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace parvox::test {

// Assembles backup XML by string concatenation, so a test can state each attribute exactly. Text
// values pass through XmlEscaped and binary part contents through Base64Of before they land in an
// attribute. MmsElement gathers part and addr elements in two separate buffers over chained calls,
// and its Str wraps both in one mms element. That string, like the one from SmsElement, can be
// joined with others and handed to BackupXml, which adds the declaration and the root.
inline std::string Base64Of(std::string_view bytes) {
    static constexpr const char* a =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size, since size() - 2 would wrap around for inputs shorter than two
    // bytes. One or two bytes may be left over for the padded cases below.
    for (; i + 2 < bytes.size(); i += 3) {
        // Each byte goes through uint8_t first: where char is signed, 0xFF would otherwise widen
        // to all ones and spoil the neighbouring bits.
        const uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                           uint8_t(bytes[i + 2]);
        out += {a[v >> 18], a[v >> 12 & 63], a[v >> 6 & 63], a[v & 63]};
    }
    // One byte left gives two digits and two pads: "M" is 0x4D, so v is 0x4D0000, the digits are
    // 19 and 16, and the result is "TQ==".
    if (bytes.size() - i == 1) {
        const uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        out += {a[v >> 18], a[v >> 12 & 63], '=', '='};
    } else if (bytes.size() - i == 2) {
        const uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += {a[v >> 18], a[v >> 12 & 63], a[v >> 6 & 63], '='};
    }
    return out;
}

inline std::string XmlEscaped(std::string_view v) {
    std::string out;
    for (char c : v) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            // Line breaks must be character references, because an XML parser turns a literal one
            // inside an attribute value into a space.
            case '\n': out += "&#10;"; break;
            case '\r': out += "&#13;"; break;
            default: out += c;
        }
    }
    return out;
}

// One mms element as the phone apps write it: box 1 received, 2 sent; `address` joins a
// group's numbers with "~"; `names` their names joined by ", " ("null" for none).
class MmsElement {
public:
    // The box also picks m_type: 132 for box 1, 128 for any other value.
    MmsElement(int64_t dateMs, int box, const std::string& address, const std::string& names) {
        head_ = "  <mms date=\"" + std::to_string(dateMs) +
                "\" ct_t=\"application/vnd.wap.multipart.related\" msg_box=\"" +
                std::to_string(box) + "\" address=\"" + XmlEscaped(address) +
                "\" sub=\"null\" read=\"1\" m_type=\"" + (box == 1 ? "132" : "128") +
                "\" contact_name=\"" + XmlEscaped(names) + "\">\n";
    }
    MmsElement& Text(int seq, const std::string& text) {
        parts_ += "      <part seq=\"" + std::to_string(seq) +
                  "\" ct=\"text/plain\" name=\"null\" chset=\"106\" cd=\"null\" fn=\"null\" "
                  "cid=\"&lt;text&gt;\" cl=\"text.txt\" text=\"" + XmlEscaped(text) + "\" />\n";
        return *this;
    }
    MmsElement& Data(int seq, const std::string& type, const std::string& name,
                     std::string_view bytes) {
        parts_ += "      <part seq=\"" + std::to_string(seq) + "\" ct=\"" + XmlEscaped(type) +
                  "\" name=\"" + XmlEscaped(name) + "\" chset=\"null\" cd=\"null\" fn=\"null\" "
                  "cid=\"&lt;" + XmlEscaped(name) + "&gt;\" cl=\"" + XmlEscaped(name) +
                  "\" text=\"null\" data=\"" + Base64Of(bytes) + "\" />\n";
        return *this;
    }
    // 137 from, 151 to.
    MmsElement& Addr(const std::string& address, int type) {
        addrs_ += "      <addr address=\"" + XmlEscaped(address) + "\" type=\"" +
                  std::to_string(type) + "\" charset=\"106\" />\n";
        return *this;
    }
    // Parts come before addrs whatever order the calls were made in. The buffers stay as they are,
    // so more can be added and Str called again.
    std::string Str() const {
        return head_ + "    <parts>\n" + parts_ + "    </parts>\n    <addrs>\n" + addrs_ +
               "    </addrs>\n  </mms>\n";
    }

private:
    std::string head_, parts_, addrs_;
};

// A received sms element.
inline std::string SmsElement(int64_t dateMs, const std::string& address, const std::string& name,
                              const std::string& body) {
    return "  <sms protocol=\"0\" address=\"" + XmlEscaped(address) + "\" date=\"" +
           std::to_string(dateMs) + "\" type=\"1\" subject=\"null\" body=\"" + XmlEscaped(body) +
           "\" read=\"1\" contact_name=\"" + XmlEscaped(name) + "\" />\n";
}

// A whole backup around the elements.
inline std::string BackupXml(const std::string& elements) {
    return "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n<smses count=\"1\">\n" +
           elements + "</smses>\n";
}

}  // namespace parvox::test
