#include "mobile/store/backup_task.h"

#include "mobile/store/ansi_text.h"
#include "mobile/store/folder_walk.h"
#include "mobile/store/sms_folder.h"
#include "mobile/store/sms_message.h"
#include "mobile/store/phone_task.h"
#include "mobile/store/store_batch.h"
#include "platform/codepage.h"
#include "platform/file_name.h"
#include "platform/replace_file.h"
#include "platform/trim.h"
#include "transfer/address.h"
#include "transfer/line_names.h"
#include "transfer/text_listing.h"
#include "transfer/writer.h"

#include <algorithm>

namespace parvox {

namespace {

std::string Ansi(std::u16string_view text) { return ToAnsi(text, /*precompose=*/true); }

}  // namespace

int BackupModeForPath(const std::string& path) {
    return HasExtension(path, ".txt") ? CBackupTask::kTextListing : CBackupTask::kTransferFile;
}

CBackupTask::CBackupTask(mapi::IMessagingSystem& system, int mode, std::string path,
                         std::array<int, kStandardFolderCount> folders)
    : system_(system),
      path_(std::move(path)),
      folders_(folders),
      mode_(mode),
      store_(system, kSmsStoreName) {}

uint32_t CBackupTask::CountMessages(CSmsFolder* folder) {
    if (!folder) return 0;
    CSmsMessageList* list = folder->GetMessageList();
    uint32_t count = list ? list->GetRowCount() : 0;
    if (const CSmsFolder::Subfolders* subfolders = folder->GetSubfolders())
        for (const auto& sub : *subfolders) count += CountMessages(sub.get());
    return count;
}

void CBackupTask::Advance() {
    ++written_;
    // More messages than counted (some arrived meanwhile) must not push the bar past its end.
    const double fraction =
        total_ == 0 ? 1.0 : static_cast<double>(written_) / static_cast<double>(total_);
    progress_.SetFraction(fraction);
}

bool CBackupTask::Walk(File& file, CSmsFolder* folder) {
    if (!folder) return false;
    CSmsMessageList* list = folder->GetMessageList();
    if (!list || !list->Reset()) return false;
    const std::string folderLine = mode_ == kTextListing ? std::string() : FolderLine(*folder);
    while (list->Next()) {
        // Written without its recipients, the message would be another one.
        if (!list->Current()->GetRecipients()) {
            NoteUnreadableRecipients(*folder);
            return false;
        }
        if (mode_ == kTextListing)
            WriteListingEntry(file, *list->Current());
        else
            WriteRecord(file, folderLine, *list->Current());
        Advance();
    }
    // A message or batch that could not be read fails the backup instead of being skipped.
    if (list->Failed()) return false;
    const CSmsFolder::Subfolders* subfolders = folder->GetSubfolders();
    // Subfolders missed by a failed read would be missing from the backup.
    if (!subfolders || folder->SubfoldersCutShort()) return false;
    for (const auto& sub : *subfolders)
        if (!Walk(file, sub.get())) return false;
    return true;
}

std::string CBackupTask::FolderLine(const CSmsFolder& folder) {
    std::vector<const CSmsFolder*> chain;
    for (const CSmsFolder* f = &folder; f; f = f->Parent()) chain.push_back(f);
    // The standard folder's key, then each subfolder's name from the top down.
    std::string line = Ansi(chain.back()->Name());
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it)
        line += '\\' + names_.CarriedFromWide((*it)->Name(), LineField::FolderName);
    return line;
}

std::string CBackupTask::RecipientLine(const CSmsMessage::Recipients* recipients) {
    if (!recipients) return {};
    std::vector<AddressEntry> entries;
    entries.reserve(recipients->size());
    for (const CSmsRecipient& r : *recipients)
        entries.push_back({names_.CarriedFromWide(r.name, LineField::RecipientName),
                           names_.CarriedFromWide(r.address, LineField::RecipientAddress),
                           r.type});
    return FormatRecipientList(entries);
}

void CBackupTask::WriteRecord(File& file, const std::string& folderLine, CSmsMessage& message) {
    TransferRecordFields fields;
    fields.msgClass = Ansi(message.MessageClass());
    fields.folder = folderLine;  // the folder's path, the same for all its messages
    fields.mtime = message.LastModificationTime();
    fields.dtime = message.DeliveryTime();
    fields.flags = message.Flags();
    fields.size = message.Size();
    fields.recipients = RecipientLine(message.GetRecipients());
    fields.sender =
        FormatSenderText(names_.CarriedFromWide(message.SenderName(), LineField::SenderName),
                         names_.CarriedFromWide(message.SenderAddress(), LineField::SenderAddress));
    fields.text = Ansi(message.Text());
    // Buffered: the file takes the target's place only when complete, so a record on disk
    // early saves nothing.
    WriteMobileTransferRecord(file, std::move(fields));
}

void CBackupTask::WriteListingEntry(File& file, CSmsMessage& message) {
    MobileListingEntry entry;
    entry.senderName = message.SenderName();
    entry.senderAddress = message.SenderAddress();
    if (const CSmsMessage::Recipients* recipients = message.GetRecipients())
        for (const CSmsRecipient& r : *recipients) entry.recipients.push_back({r.name, r.address});
    entry.deliveryTime = message.DeliveryTime();
    entry.text = message.Text();
    file.Write(Ansi(FormatMobileListingBlock(entry)));
}

bool CBackupTask::WriteTransferFile(File& file) {
    names_ = LineNames();
    WriteTransferPlaceholder(file);
    file.WriteU32(total_);
    for (size_t i = 0; i < kStandardFolderCount; ++i)
        if (folders_[i] && !Walk(file, store_.GetStandardFolder(i))) return false;
    // The header announces the records actually written, even when the folders changed
    // after counting.
    if (written_ != total_) RewriteTransferCount(file, written_);
    FinishTransferFile(file);
    return true;
}

bool CBackupTask::WriteFolderListing(File& file, CSmsFolder* folder) { return Walk(file, folder); }

std::optional<TaskOutcome> CBackupTask::Prepare() {
    path_ = Trim(path_);
    if (path_.empty()) return TaskOutcome{TaskOutcome::Kind::Notice, kTextSelectSavePath, false};
    if (std::none_of(folders_.begin(), folders_.end(), [](int f) { return f != 0; }))
        return TaskOutcome{TaskOutcome::Kind::Notice, kTextSelectBackupFolder, false};
    if (!reservation_) reservation_ = system_.ReserveForRun();
    if (!reservation_) return TaskOutcome{TaskOutcome::Kind::Error, kTextStoreBusy, false};
    uint32_t total = 0;
    for (size_t i = 0; i < kStandardFolderCount; ++i)
        if (folders_[i]) total += CountMessages(store_.GetStandardFolder(i));
    total_ = total;
    progress_.Reset();
    written_ = 0;
    return std::nullopt;
}

TaskOutcome CBackupTask::Work() {
    // The store is held for the run and let go when it ends, however it ends.
    const std::unique_ptr<mapi::IRunReservation> held = std::move(reservation_);
    try {
        ReplaceFile output(Trim(path_));
        // One read of the store for the whole backup: the messages as they stood when it began.
        const StoreBatch oneRead(store_.Store());
        bool ok = true;
        if (mode_ == kTextListing) {
            for (size_t i = 0; ok && i < kStandardFolderCount; ++i)
                if (folders_[i]) ok = WriteFolderListing(output.Output(), store_.GetStandardFolder(i));
        } else {
            ok = WriteTransferFile(output.Output());
        }
        // Messages that no folder walk reaches would be missing without a word.
        if (ok && std::all_of(folders_.begin(), folders_.end(), [](int f) { return f != 0; }))
            ok = ReachedEveryMessage(store_, written_);
        if (!ok) {
            // A damaged store is named under the usual failure text.
            std::string text = kTextBackupFailed;
            if (!store_.WalkFault().empty()) text += "\n" + WideToUtf8(store_.WalkFault());
            return TaskOutcome{TaskOutcome::Kind::Error, text, false};
        }
        output.Commit();
        // A transfer file says which names it holds with look-alikes; a listing is for people,
        // is never read back, and keeps them as they are.
        std::string text = kTextBackupSucceeded;
        if (mode_ != kTextListing) text += AnsiToUtf8(names_.Note());
        return TaskOutcome{TaskOutcome::Kind::Success, text, false};
    } catch (const FileException& e) {
        return TaskOutcome{TaskOutcome::Kind::Error, e.what(), true};
    }
}

void CBackupTask::Run(PhoneTaskHost& host) { RunTaskOnWorker(*this, host); }

TaskOutcome RunBackup(CBackupTask& task) { return RunTaskSynchronously(task); }

}  // namespace parvox
