#include "fuzz/reader_harness.h"

#include "platform/file.h"
#include "transfer/reader.h"

#include <sys/mman.h>
#include <unistd.h>

namespace parvox::fuzz {

int ReadTransferInput(const uint8_t* data, size_t size) {
    const int fd = memfd_create("parvox-fuzz", MFD_CLOEXEC);
    if (fd < 0) return 0;
    File file = File::FromDescriptor(fd, "fuzz-input");
    file.Write(data, size);
    file.Flush();

    // The header check first, as every reader does it.
    file.Seek(0);
    uint32_t count = 0;
    const bool valid = ReadTransferHeader(file, count) == HeaderCheck::Valid;

    // Then the records regardless of the digest, so that mutated bodies are exercised too.
    file.Seek(size >= 20 ? 16 : size);
    if (!valid && !file.ReadU32(count)) return 0;
    int read = 0;
    CSmsRec rec;
    CSmsRecRecipients recipients;
    for (uint32_t i = 0; i < count; ++i) {
        if (ReadTransferRecord(file, rec, recipients) != RecordRead::Ok) break;
        if (valid) ++read;  // a file that fails validation yields nothing to a real reader
    }

    // The phone reads lines its own way: CRs dropped, long lines cut.
    file.Seek(20 <= size ? 20 : 0);
    while (file.Remaining() > 0) {
        const std::string line = ReadTransferLine(file, LineVariant::Mobile);
        if (line.size() > kMobileLineLimit) __builtin_trap();
    }
    return read;
}

}  // namespace parvox::fuzz
