#include "fuzz/xml_reader_harness.h"

#include "manager/formats/android_xml_import.h"
#include "manager/formats/android_xml_reader.h"
#include "platform/file.h"

#include <sys/mman.h>
#include <unistd.h>

namespace parvox::fuzz {
namespace {

// The most one part may decode to here: small, so that the limit's failure is reached too.
constexpr uint64_t kPartLimit = 4096;

// Checks that the values come one at a time, numbered in order, within the limit.
class CheckingSink : public PartDataSink {
public:
    bool Begin(uint64_t token) override {
        if (open_ || token != next_) __builtin_trap();
        open_ = true;
        ++next_;
        bytes_ = 0;
        return true;
    }
    bool Bytes(std::string_view bytes) override {
        if (!open_) __builtin_trap();
        bytes_ += bytes.size();
        if (bytes_ > kPartLimit) __builtin_trap();
        return true;
    }
    bool End(bool) override {
        if (!open_) __builtin_trap();
        open_ = false;
        return true;
    }
    uint64_t Values() const { return next_; }

private:
    bool open_ = false;
    uint64_t next_ = 0;
    uint64_t bytes_ = 0;
};

}  // namespace

int ReadAndroidXmlInput(const uint8_t* data, size_t size) {
    const int fd = memfd_create("parvox-fuzz-xml", MFD_CLOEXEC);
    if (fd < 0) return 0;
    File file = File::FromDescriptor(fd, "fuzz-input.xml");
    file.Write(data, size);
    file.Flush();
    file.Seek(0);

    int handed = 0;
    uint64_t lastNumber = 0;
    bool inMms = false;
    // Each element directly under the root gets the next number, in file order.
    const auto numbered = [&](uint64_t number) {
        if (number <= lastNumber) __builtin_trap();
        lastNumber = number;
        ++handed;
    };
    CheckingSink sink;
    AndroidXmlHandlers handlers;
    handlers.sms = [&](const AndroidSms& sms) {
        if (inMms) __builtin_trap();
        numbered(sms.number);
        // The import's mapping, with its code page conversion, on whatever was read.
        CSmsRec rec;
        CSmsRecRecipients recipients;
        size_t substituted = 0;
        if (RecordFromAndroidSms(sms, "+1", rec, recipients, substituted) &&
            rec.MsgClass != "IPM.SMStext")
            __builtin_trap();
        return true;
    };
    handlers.mmsStart = [&](const AndroidMmsElement& mms) {
        if (inMms) __builtin_trap();
        inMms = true;
        numbered(mms.number);
        return true;
    };
    handlers.mmsPart = [&](const AndroidMmsPart& part) {
        // A part's data token is one the sink has been given.
        if (!inMms || (part.dataToken && *part.dataToken >= sink.Values())) __builtin_trap();
        return true;
    };
    handlers.mmsAddr = [&](const AndroidMmsAddr&) {
        if (!inMms) __builtin_trap();
        return true;
    };
    handlers.mmsEnd = [&] {
        if (!inMms) __builtin_trap();
        inMms = false;
        return true;
    };
    handlers.partData = &sink;
    handlers.maxPartBytes = kPartLimit;

    AndroidXmlCounts counts;
    uint64_t lastRead = 0;
    const auto failure = ReadAndroidXml(file, handlers, counts, [&](uint64_t read, uint64_t total) {
        // Progress only grows and never passes the file's size.
        if (read < lastRead || read > total || total != size) __builtin_trap();
        lastRead = read;
    });
    if (counts.sms + counts.mms < static_cast<uint64_t>(handed)) __builtin_trap();
    if (!failure && inMms) __builtin_trap();  // a file read whole closed every mms element
    return failure ? -1 : handed;
}

}  // namespace parvox::fuzz
