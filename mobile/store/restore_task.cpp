#include "mobile/store/restore_task.h"

#include "mobile/store/sms_folder.h"
#include "mobile/store/sms_message.h"
#include "mobile/store/phone_task.h"
#include "mobile/store/store_batch.h"
#include "platform/codepage.h"
#include "platform/trim.h"
#include "transfer/address.h"
#include "transfer/reader.h"

namespace parvox {

namespace {

// The restore's batches: a commit after every `records` records or kBytesPerCommit bytes of
// the file, whichever comes first, so a kill loses at most one batch of whole messages.
class CommitPacer {
public:
    CommitPacer(mapi::IMsgStore* store, File& file, uint32_t records)
        : batch_(store), file_(file), records_(records), batchFrom_(file.Position()) {}

    // After record i has been restored: commits when the batch is full. False when that
    // commit failed.
    bool After(uint32_t i) {
        const bool full = i + 1 - first_ >= records_ ||
                          file_.Position() - batchFrom_ >= CRestoreTask::kBytesPerCommit;
        if (!full) return true;
        if (!batch_.CommitAndContinue()) return false;
        first_ = i + 1;
        batchFrom_ = file_.Position();
        return true;
    }
    bool Finish() { return batch_.Commit(); }
    // The first record of the batch not yet committed.
    uint32_t FirstPending() const { return first_; }

private:
    StoreBatch batch_;
    File& file_;
    uint32_t records_;
    uint32_t first_ = 1;
    uint64_t batchFrom_;
};

}  // namespace

CRestoreTask::CRestoreTask(mapi::IMessagingSystem& system, std::string path)
    : system_(system), path_(std::move(path)), store_(system, kSmsStoreName) {}

bool CRestoreTask::RestoreRecord(File& file, std::string& error) {
    auto fail = [&](std::string text) {
        error = std::move(text);
        return false;
    };
    auto readLine = [&] { return ReadTransferLine(file, LineVariant::Mobile); };

    const std::string classLine = readLine();
    const std::string folderLine = readLine();
    if (folderLine.empty()) return fail(kErrorReadFolderLine);
    const std::u16string folderPath = AnsiToWide(folderLine);
    FolderHandle target;
    if (!store_.OpenPath(folderPath, target))
        return fail("Create folder '" + WideToUtf8(folderPath) + "' error!");

    FileTime mtime, dtime;
    if (!file.ReadU32(mtime.low) || !file.ReadU32(mtime.high) || !file.ReadU32(dtime.low) ||
        !file.ReadU32(dtime.high))
        return fail(kErrorUnexpectedEnd);

    const bool duplicate = target.folder->HasMessageDeliveredAt(dtime);
    std::unique_ptr<CSmsMessage> message;
    if (!duplicate) {
        if (AnsiToWide(classLine) != kSmsMessageClass) return fail(kErrorUnknownClass);
        message = target.folder->CreateMessage();
        if (!message) return fail(kErrorCreateMessage);
        message->SetLastModificationTime(mtime);
        message->SetDeliveryTime(dtime);
    }

    uint32_t flags = 0, size = 0;
    if (!file.ReadU32(flags) || !file.ReadU32(size)) return fail(kErrorUnexpectedEnd);
    if (message) {
        message->SetFlags(flags);
        message->SetSize(size);
    }

    const std::string recipientLine = readLine();
    if (message && !recipientLine.empty()) {
        CSmsMessage::Recipients* recipients = message->GetRecipients();
        // Dropping the recipients silently would store a different message than the file's.
        if (!recipients) return fail(kErrorSaveSms);
        for (std::string_view segment : SplitRecipientLine(recipientLine)) {
            std::optional<CSmsRecipient> r = CSmsMessage::ParseRecipient(AnsiToWide(segment));
            if (!r) return fail(kErrorParseRecipient);
            recipients->push_back(std::move(*r));
        }
    }

    const std::string senderLine = readLine();
    if (message && !message->ParseSender(AnsiToWide(senderLine))) return fail(kErrorParseSender);

    uint32_t length = 0;
    std::string text;
    bool tooLong = false;
    if (!file.ReadU32(length)) return fail(kErrorUnexpectedEnd);
    if (!ReadTransferText(file, length, text, &tooLong))
        return fail(tooLong ? kErrorTextTooLong : kErrorUnexpectedEnd);
    if (message) {
        // The backup appended one line feed to the text; give back what was backed up.
        if (!text.empty() && text.back() == '\n') text.pop_back();
        message->SetText(AnsiToWide(text));
        if (!message->Save()) return fail(kErrorSaveSms);
    }
    return true;
}

std::optional<TaskOutcome> CRestoreTask::Prepare() {
    if (path_.empty()) return TaskOutcome{TaskOutcome::Kind::Notice, kTextSelectFilePath, false};
    // Two runs on one store would both miss each other's messages in the duplicate check.
    if (!reservation_) reservation_ = system_.ReserveForRun();
    if (!reservation_) return TaskOutcome{TaskOutcome::Kind::Error, kTextStoreBusy, false};
    return std::nullopt;
}

TaskOutcome CRestoreTask::Work() {
    // The store is held for the run and let go when it ends, however it ends.
    const std::unique_ptr<mapi::IRunReservation> held = std::move(reservation_);
    progress_.Reset();
    try {
        File file(Trim(path_), File::Mode::Read);
        uint32_t count = 0;
        if (ReadTransferHeader(file, count) != HeaderCheck::Valid)
            return TaskOutcome{TaskOutcome::Kind::Notice, kTextValidationFailed, true};
        // A commit that fails loses its batch's messages: the run stops at the batch's first
        // record, whatever came after it.
        CommitPacer commits(store_.Store(), file, recordsPerCommit_);
        auto recordFailed = [&](uint32_t i, const std::string& error) {
            return TaskOutcome{TaskOutcome::Kind::Error, "No." + std::to_string(i) + ", " + error,
                               false};
        };
        for (uint32_t i = 1; i <= count; ++i) {
            progress_.Report(i, count);
            std::string error;
            if (!RestoreRecord(file, error)) {
                // A store that cannot be written refuses every record: no fault of this one.
                if (store_.IsReadOnly())
                    return TaskOutcome{TaskOutcome::Kind::Error, kTextStoreReadOnly, false};
                if (!commits.Finish()) return recordFailed(commits.FirstPending(), kErrorSaveSms);
                return recordFailed(i, error);
            }
            if (!commits.After(i)) return recordFailed(commits.FirstPending(), kErrorSaveSms);
        }
        if (!commits.Finish()) return recordFailed(commits.FirstPending(), kErrorSaveSms);
        return TaskOutcome{TaskOutcome::Kind::Success, kTextRestoreSucceeded, false};
    } catch (const FileException& e) {
        return TaskOutcome{TaskOutcome::Kind::Error, e.what(), true};
    }
}

void CRestoreTask::Run(PhoneTaskHost& host) { RunTaskOnWorker(*this, host); }

TaskOutcome RunRestore(CRestoreTask& task) { return RunTaskSynchronously(task); }

}  // namespace parvox
