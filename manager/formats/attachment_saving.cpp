/*
 * Carries out the attachment commands on top of WriteMmsPart and SaveMmsAttachmentIn. Each command
 * makes one ByteProgress and passes its counter down to the writer, which calls it after each
 * chunk; the counter adds up the bytes and reports them against the parts' stored sizes.
 */
#include "manager/formats/attachment_saving.h"

#include "manager/database/changes.h"
#include "manager/database/export.h"
#include "manager/database/export_target.h"
#include "platform/codepage.h"

#include <algorithm>

namespace parvox {
namespace {

// Counts the bytes written against the total and hands them on.
class ByteProgress {
public:
    // Holds a reference to the callback, and Counter captures this object, so both must outlive
    // the writing.
    ByteProgress(const ProgressFn& progress, uint64_t total) : progress_(progress), total_(total) {}
    ChunkWritten Counter() {
        return [this](size_t bytes) {
            done_ += bytes;
            // The total grows if more bytes arrive than the stored size told: 120 bytes against
            // 100 are reported as 120 of 120.
            if (progress_) progress_(done_, std::max(done_, total_));
        };
    }

private:
    const ProgressFn& progress_;
    uint64_t total_;
    uint64_t done_ = 0;
};

std::string Plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

Outcome SaveAttachmentAs(CSqliteDb& db, const MmsPart& part, const std::string& path,
                         const ProgressFn& progress) {
    // Tested before ExportReplacing, so a refused path is never opened for writing here.
    if (auto refused = RefuseDatabaseTarget(db, path)) return *refused;
    ByteProgress bytes(progress, part.size);
    return ExportReplacing(path, [&](File& out) -> Outcome {
        if (!WriteMmsPart(db, part, out, bytes.Counter())) return ErrorOccurred(db);
        return {Utf8ToAnsi("Saved '" + path + "'."), false};
    });
}

std::string SavedAllText(size_t saved, const std::string& folder) {
    return Utf8ToAnsi(Plural(saved, "attachment", "attachments") + " saved in '" + folder + "'.");
}

SavedAttachments SaveAttachmentsIn(CSqliteDb& db, const std::vector<MmsPart>& parts,
                                   const std::string& folder, const ProgressFn& progress) {
    uint64_t total = 0;
    for (const MmsPart& p : parts) total += p.size;
    // One counter serves the whole list: with parts of 100 and 300 bytes, the second file starts
    // at 100 of 400.
    ByteProgress bytes(progress, total);
    SavedAttachments result;
    for (const MmsPart& p : parts) {
        SavedAttachment saved = SaveMmsAttachmentIn(db, p, folder, 0666, bytes.Counter());
        if (saved.outcome.error) {
            result.outcome = saved.outcome;
            // After two saved files this adds " 2 attachments were saved before."; those files and
            // their names in the result stay.
            if (!result.names.empty())
                result.outcome.text += " " + Plural(result.names.size(), "attachment was",
                                                    "attachments were") +
                                       " saved before.";
            return result;
        }
        result.names.push_back(std::move(saved.name));
    }
    result.outcome = {SavedAllText(result.names.size(), folder), false};
    return result;
}

SavedAttachment CopyAttachmentPrivately(CSqliteDb& db, const MmsPart& part,
                                        const std::string& privateFolder,
                                        const ProgressFn& progress) {
    ByteProgress bytes(progress, part.size);
    // The mode is given at creation, so there is no moment at which the file has wider
    // permissions.
    return SaveMmsAttachmentIn(db, part, privateFolder, 0600, bytes.Counter());
}

}  // namespace parvox
