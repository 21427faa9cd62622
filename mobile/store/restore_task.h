// The restore engine: validates a transfer file and puts its records back into their folders,
// skipping messages already there.
#pragma once

#include "mobile/mapi/mapi.h"
#include "mobile/store/sms_store.h"
#include "mobile/store/phone_task.h"
#include "platform/file.h"

#include <optional>
#include <string>

namespace parvox {


class CRestoreTask : public PhoneTask {
public:
    // Makes the store "SMS" and logs on.
    CRestoreTask(mapi::IMessagingSystem& system, std::string path);

    bool IsReady() const { return store_.IsOpen(); }

    // Reads one record and restores it unless its folder already holds it. On false, `error`
    // holds the record's error text (UTF-8). File failures throw FileException.
    bool RestoreRecord(File& file, std::string& error);

    // What Run checks before the worker starts: an empty path is refused, and so is a store
    // that another run holds; otherwise the store is held until Work ends.
    std::optional<TaskOutcome> Prepare();
    // The worker's frame: opens and validates the file and restores record after record.
    // Does not set the done flag.
    TaskOutcome Work();
    // The window's run after the store check: Prepare's refusal, or Work on a worker thread
    // while the host waits on the progress (see tasks/task_runner.h). Calling thread only.
    void Run(PhoneTaskHost& host);

    // The store keeps the restored messages batch by batch: a commit after this many records
    // (or kBytesPerCommit bytes of the file), and at the end of the run however it ends.
    static constexpr uint32_t kRecordsPerCommit = 1000;
    static constexpr uint64_t kBytesPerCommit = 4u << 20;
    void SetRecordsPerCommit(uint32_t records) { recordsPerCommit_ = records == 0 ? 1 : records; }

    const std::string& Path() const { return path_; }
    CSmsStore& Store() { return store_; }

private:
    mapi::IMessagingSystem& system_;
    std::string path_;
    CSmsStore store_;
    std::unique_ptr<mapi::IRunReservation> reservation_;
    uint32_t recordsPerCommit_ = kRecordsPerCommit;
};

TaskOutcome RunRestore(CRestoreTask& task);

// Record error texts.
inline constexpr const char* kErrorReadFolderLine = "Read folder line error!";
inline constexpr const char* kErrorUnknownClass = "Unknow message class name!";
inline constexpr const char* kErrorCreateMessage = "Create message error!";
inline constexpr const char* kErrorParseRecipient = "Parse recipient error!";
inline constexpr const char* kErrorParseSender = "Parse sender info error!";
inline constexpr const char* kErrorSaveSms = "Save sms error!";
inline constexpr const char* kErrorUnexpectedEnd = "Unexpected end of file!";
// A text beyond the readers' limit (kMaxTextBytes); no phone holds such a message.
inline constexpr const char* kErrorTextTooLong = "Text longer than 16 MiB!";

}  // namespace parvox
