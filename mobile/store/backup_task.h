// The backup engine: counts the selected folders' messages and writes them, folder by folder
// with subfolders depth first, as a transfer file or a text listing, advancing the progress.
#pragma once

#include "mobile/mapi/mapi.h"
#include "mobile/store/sms_store.h"
#include "mobile/store/phone_task.h"
#include "mobile/store/sms_message.h"
#include "transfer/line_names.h"
#include "platform/file.h"

#include <array>
#include <optional>
#include <string>

namespace parvox {

class CSmsFolder;

class CBackupTask : public PhoneTask {
public:
    enum Mode { kTransferFile = 1, kTextListing = 2 };

    // Makes the store "SMS" and logs on. folders: one flag per key in key order.
    CBackupTask(mapi::IMessagingSystem& system, int mode, std::string path,
                std::array<int, kStandardFolderCount> folders);

    bool IsReady() const { return store_.IsOpen(); }

    // Messages of the folder and all its subfolders; 0 for an absent folder.
    uint32_t CountMessages(CSmsFolder* folder);
    // Mode 1: the whole transfer file into an empty output file.
    bool WriteTransferFile(File& file);
    // Mode 2: the listing of one folder and its subfolders.
    bool WriteFolderListing(File& file, CSmsFolder* folder);

    // What Run does before the worker starts: trims the path, checks the input, holds the
    // store (refused while another run holds it) until Work ends, counts and
    // resets the progress. Returns the refusal to show, or nothing.
    std::optional<TaskOutcome> Prepare();
    // The worker's frame: writes the output beside the target and puts it in place only when
    // complete, so a failure leaves an earlier file untouched. Nothing is left out without a
    // word: a message whose recipients cannot be read, or (with every folder selected) a store
    // holding messages that the walk of its folders does not reach, fails the backup with the
    // store's WalkFault under the failure text. Does not set the done flag. Success is
    // "Backup Succeeded.", for a transfer file followed by the names it holds with look-alikes
    // (LineNames::Note).
    TaskOutcome Work();
    // The window's run after the store check: Prepare's refusal, or Work on a worker thread
    // while the host waits on the progress (see tasks/task_runner.h). Calling thread only.
    void Run(PhoneTaskHost& host);

    const std::string& Path() const { return path_; }
    int Mode() const { return mode_; }
    CSmsStore& Store() { return store_; }
    uint32_t Total() const { return total_; }
    void SetTotal(uint32_t total) { total_ = total; }
    uint32_t Written() const { return written_; }

private:
    bool Walk(File& file, CSmsFolder* folder);
    // The folder's path line and a message's recipient line, with what a line cannot carry
    // written as look-alikes (see LineNames).
    std::string FolderLine(const CSmsFolder& folder);
    std::string RecipientLine(const CSmsMessage::Recipients* recipients);
    void WriteRecord(File& file, const std::string& folderLine, CSmsMessage& message);
    void WriteListingEntry(File& file, CSmsMessage& message);
    void Advance();

    mapi::IMessagingSystem& system_;
    std::string path_;
    std::array<int, kStandardFolderCount> folders_;
    int mode_;
    CSmsStore store_;
    std::unique_ptr<mapi::IRunReservation> reservation_;
    uint32_t total_ = 0;
    uint32_t written_ = 0;
    LineNames names_;  // the names this run's transfer file holds with look-alikes
};

// The whole run without a worker thread: refusal or work, then the done flag.
TaskOutcome RunBackup(CBackupTask& task);

// Mode 2 exactly when the path has the extension ".txt" (see FileExtension).
int BackupModeForPath(const std::string& path);

}  // namespace parvox
