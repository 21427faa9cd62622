#include "manager/database/export.h"

#include "manager/database/export_target.h"
#include "manager/database/listing.h"
#include "manager/database/mms_parts.h"
#include "manager/database/mms_schema.h"
#include "manager/database/records.h"
#include "manager/database/strings.h"
#include "platform/codepage.h"
#include "platform/file_name.h"
#include "platform/replace_file.h"
#include "transfer/line_names.h"
#include "transfer/writer.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace parvox {
namespace {

std::string WholeFailure(const std::string& error) {
    return std::string(strings::kIds107ExportError) + ", " + error;
}

std::string RecordFailure(size_t number, const std::string& error) {
    return "No." + std::to_string(number) + ", " + strings::kIds107ExportError + ", " + error;
}

std::unique_ptr<CSqliteList> QueryRecipients(CSqliteDb& db, int64_t msgId) {
    return SqliteQuery(db, kRecipientsSql, {CSqliteParam::Int64(msgId)});
}

CSmsRecRecipients ToRecipients(const CSqliteList& rows) {
    CSmsRecRecipients out;
    out.reserve(rows.size());
    for (const CSqliteRow& row : rows) out.push_back(RecipientFromRow(row));
    return out;
}

}  // namespace

std::optional<Outcome> ForEachMessage(
    CSqliteDb& db, const ProgressFn& progress, uint64_t total,
    const std::function<void(const CSmsRec&, const CSmsRecRecipients&)>& write,
    size_t& written) {
    std::optional<Outcome> failure;
    written = 0;
    const int ok = SqliteForEachRow(db, kAllMessagesSql, {}, [&](const CSqliteRow& row) {
        const CSmsRec rec = RecFromRow(row);
        const auto recipients = QueryRecipients(db, rec.MsgID);
        if (!recipients) {
            failure = Outcome{RecordFailure(written + 1, db.lastError), true};
            return false;
        }
        write(rec, ToRecipients(*recipients));
        ++written;
        if (progress) progress(written, std::max<uint64_t>(total, written));
        return true;
    });
    if (!ok) return Outcome{WholeFailure(db.lastError), true};
    return failure;
}

std::string ExportFailure(const std::string& error) { return WholeFailure(error); }

Outcome ExportReplacing(const std::string& path, const std::function<Outcome(File&)>& write) {
    try {
        ReplaceFile out(path);
        Outcome outcome = write(out.Output());
        if (outcome.error) return outcome;  // the temporary file goes, the target stays as it was
        out.Commit();
        return outcome;
    } catch (const FileException& e) {
        // Outcome texts are in the code page like every other message; the file error's text
        // names the file as the file system spells it.
        return {Utf8ToAnsi(e.what()), true};
    }
}

namespace {

// The attachments of the messages written to a form that has no room for them: each MMS goes
// out as its text, and the summary says what stayed behind.
class AttachmentsLeft {
public:
    explicit AttachmentsLeft(CSqliteDb& db) : db_(db) {}
    void Count(const CSmsRec& rec, size_t number) {
        if (failure_ || rec.MsgClass != kMmsClass) return;
        if (const auto n = CountMmsAttachments(db_, rec.MsgID)) n_ += *n;
        else failure_ = Outcome{RecordFailure(number, db_.lastError), true};
    }
    const std::optional<Outcome>& Failure() const { return failure_; }
    // " N attachments not carried by the <form>.", or nothing.
    std::string Note(const char* form) const {
        if (n_ == 0) return {};
        return " " + std::to_string(n_) + (n_ == 1 ? " attachment" : " attachments") +
               " not carried by the " + form + ".";
    }

private:
    CSqliteDb& db_;
    uint64_t n_ = 0;
    std::optional<Outcome> failure_;
};

std::optional<Outcome> WriteTransfer(CSqliteDb& db, File& file, const ProgressFn& progress,
                                     LineNames& names, AttachmentsLeft& left) {
    WriteTransferPlaceholder(file);
    file.Flush();
    int32_t count = 0;
    if (SqliteQueryInt(db, kCountMessagesSql, count) == -1)
        return Outcome{WholeFailure(db.lastError), true};
    file.WriteU32(static_cast<uint32_t>(count));
    size_t written = 0;
    if (auto failure = ForEachMessage(
            db, progress, static_cast<uint64_t>(count),
            [&](const CSmsRec& rec, const CSmsRecRecipients& recipients) {
                WriteTransferRecord(file, rec, recipients, names);
                left.Count(rec, written + 1);
            },
            written))
        return failure;
    if (left.Failure()) return left.Failure();
    if (written != static_cast<size_t>(count)) {
        // The count and the rows were read apart; the file must hold what its count says.
        RewriteTransferCount(file, static_cast<uint32_t>(written));
    }
    FinishTransferFile(file);
    return std::nullopt;
}

std::optional<Outcome> WriteText(CSqliteDb& db, File& file, const ProgressFn& progress,
                                 AttachmentsLeft& left) {
    int32_t count = 0;
    if (progress && SqliteQueryInt(db, kCountMessagesSql, count) == -1)
        return Outcome{WholeFailure(db.lastError), true};
    size_t written = 0;
    if (auto failure = ForEachMessage(
            db, progress, static_cast<uint64_t>(count),
            [&](const CSmsRec& rec, const CSmsRecRecipients& recipients) {
                file.Write(ManagerSenderLine(rec));
                file.Write(ManagerRecipientLine(recipients));
                file.Write(ManagerTimeLine(rec));
                file.Write(ManagerContentLine(rec));
                left.Count(rec, written + 1);
            },
            written))
        return failure;
    if (left.Failure()) return left.Failure();
    file.Flush();
    return std::nullopt;
}

}  // namespace

ExportForm ExportFormFor(const std::string& path) {
    return HasExtension(path, ".txt") ? ExportForm::Text : ExportForm::Transfer;
}

Outcome ExportDatabase(CSqliteDb& db, const std::string& path, const ProgressFn& progress) {
    return ExportDatabase(db, path, ExportFormFor(path), progress);
}

Outcome ExportDatabase(CSqliteDb& db, const std::string& path, ExportForm form,
                       const ProgressFn& progress) {
    if (auto refused = RefuseDatabaseTarget(db, path)) return *refused;
    return ExportReplacing(path, [&](File& file) -> Outcome {
        // The names a transfer file's lines could not carry are said after the success; a
        // listing is for people and is never read back, so it keeps them as they are.
        AttachmentsLeft left(db);
        LineNames names;
        const bool text = form == ExportForm::Text;
        const auto failure = text ? WriteText(db, file, progress, left)
                                  : WriteTransfer(db, file, progress, names, left);
        if (failure) return *failure;
        return {strings::kIds108ExportSucceeded + names.Note() +
                    left.Note(text ? "text listing" : "transfer file"),
                false};
    });
}

}  // namespace parvox
