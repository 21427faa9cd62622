#include "fuzz/xml_reader_harness.h"

#include "manager/formats/android_xml_import.h"
#include "manager/formats/android_xml_reader.h"
#include "platform/file.h"

#include <sys/mman.h>
#include <unistd.h>

namespace parvox::fuzz {

int ReadAndroidXmlInput(const uint8_t* data, size_t size) {
    const int fd = memfd_create("parvox-fuzz-xml", MFD_CLOEXEC);
    if (fd < 0) return 0;
    File file = File::FromDescriptor(fd, "fuzz-input.xml");
    file.Write(data, size);
    file.Flush();
    file.Seek(0);

    int handed = 0;
    AndroidXmlCounts counts;
    uint64_t lastRead = 0;
    const auto failure = ReadAndroidXml(
        file,
        [&](const AndroidSms& sms) {
            // The reader numbers the sms elements from 1, each once, in file order.
            if (sms.number != static_cast<uint64_t>(handed) + 1) __builtin_trap();
            ++handed;
            // The import's mapping, with its code page conversion, on whatever was read; what
            // it makes must fit the transfer format's limits or be refused by the import.
            CSmsRec rec;
            CSmsRecRecipients recipients;
            size_t substituted = 0;
            if (RecordFromAndroidSms(sms, "+1", rec, recipients, substituted) &&
                rec.MsgClass != "IPM.SMStext")
                __builtin_trap();
            return true;
        },
        counts,
        [&](uint64_t read, uint64_t total) {
            // Progress only grows and never passes the file's size.
            if (read < lastRead || read > total || total != size) __builtin_trap();
            lastRead = read;
        });
    if (counts.sms < static_cast<uint64_t>(handed)) __builtin_trap();
    return failure ? -1 : handed;
}

}  // namespace parvox::fuzz
