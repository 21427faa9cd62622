// Writing the Android SMS backup XML as the apps write it: the declaration, a root "smses"
// whose count attribute is filled in at the end, one self-closed "sms" element per line, and
// "mms" elements with their parts and addresses. Streams: nothing but the current element is
// held, and a part's bytes pass through base64 a piece at a time. One writer per file and
// thread.
#pragma once

#include "manager/database/mms_attributes.h"
#include "manager/formats/android_sms.h"
#include "manager/formats/base64.h"
#include "platform/file.h"

#include <cstddef>
#include <cstdint>

namespace parvox {

class AndroidXmlWriter {
public:
    // Writes the declaration and the root's start tag; the file must be seekable.
    explicit AndroidXmlWriter(File& file);

    // One sms element (address, date, type, body, read, contact_name, readable_date in local
    // time; the other attributes as the apps write them for a plain text message). Returns the
    // characters XML cannot carry that were left out.
    size_t Write(const AndroidSms& sms);

    // An mms element in pieces, in this order: StartMms; for each part StartPart, then its
    // bytes as PartText (the text attribute) or PartData pieces between StartPartData and
    // EndPartData, then EndPart; StartAddrs; each Addr; EndMms. Attribute values are written as
    // given, in their order. Each returns the characters XML cannot carry that were left out.
    size_t StartMms(const MmsAttributes& attributes);
    size_t StartPart(const MmsAttributes& attributes);
    size_t PartText(std::string_view utf8);
    void StartPartData();
    void PartData(std::string_view bytes);
    void EndPartData();
    void EndPart();
    void StartAddrs();
    size_t Addr(const MmsAttributes& attributes);
    void EndMms();

    // Closes the root and writes the number of sms and mms elements into its count attribute.
    void Finish();

    uint64_t Count() const { return count_; }
    uint64_t MmsCount() const { return mmsCount_; }

private:
    size_t AppendAttributes(const MmsAttributes& attributes);

    File& file_;
    uint64_t countAt_ = 0;  // where the count's digits go
    uint64_t count_ = 0;
    uint64_t mmsCount_ = 0;
    std::string element_;
    Base64Encoder encoder_;
};

}  // namespace parvox
