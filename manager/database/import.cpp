#include "manager/database/import.h"

#include "manager/database/added_keys.h"
#include "manager/database/bulk_indexes.h"
#include "manager/database/schema.h"
#include "manager/database/search_index.h"
#include "manager/database/strings.h"
#include "manager/database/tallies.h"
#include "manager/database/time_text.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "transfer/reader.h"

#include <algorithm>

namespace parvox {
namespace {

std::string WholeFailure(const std::string& error) {
    return std::string(strings::kIds101SmsImportFailed) + ", " + error;
}

// A full disk fails the whole file, whichever statement meets it first, and inside the import's
// transaction nothing of the file stays: the message says both, in place of SQLite's words.
bool DiskFullInTransaction(const CSqliteDb& db) {
    return IsDiskFull(db) && db.transactionDepth > 0;
}

// The failure of the file as a whole, with the program's own words where it has them.
std::string WholeFailureOf(const CSqliteDb& db) {
    if (IsBusy(db)) return WholeFailure(strings::kDatabaseBusy);
    if (DiskFullInTransaction(db)) return WholeFailure(strings::kDatabaseDiskFull);
    return WholeFailure(db.lastError);
}

// A database still busy after the timeout, or a full disk, is no fault of the record being
// imported.
std::string RecordFailure(CSqliteDb& db, int number, const char* what, const std::string& error) {
    if (IsBusy(db) || DiskFullInTransaction(db)) return WholeFailureOf(db);
    return "No." + std::to_string(number) + " " + what + ", " + error;
}

std::string TimeTextOrEmpty(int64_t t) { return t == 0 ? std::string() : FormatTimeText(t); }

// No record is shorter (six words and four line ends): a count in the header beyond the file's
// length over this is not believed.
constexpr uint64_t kSmallestRecordBytes = 28;

}  // namespace

Outcome ImportRecord(CSqliteDb& db, int number, CSmsRec& rec, CSmsRecRecipients& recipients,
                     const FindStoredMessage& findStored) {
    const CSqliteParams key = {
        CSqliteParam::TextOrNull(rec.SendAddress), CSqliteParam::TextOrNull(rec.Sender),
        CSqliteParam::TextOrNull(rec.Subject),     CSqliteParam::TextOrNull(rec.MsgClass),
        CSqliteParam::TextOrNull(rec.Folder),      CSqliteParam::Word(rec.LWDTime),
        CSqliteParam::Word(rec.HWDTime),           CSqliteParam::IntOrNull(rec.MsgFlag)};
    int64_t found = 0;
    const int dup =
        findStored ? findStored(key, found) : SqliteQueryInt64(db, kDuplicateSql, found, key);
    if (dup == -1) {
        const std::string failure =
            RecordFailure(db, number, strings::kIds101SmsImportFailed, db.lastError);
        RollbackTransaction(db);
        return {failure, true};
    }
    if (dup == 0) return {};  // already stored

    const std::string mtime = TimeTextOrEmpty(rec.MTime);
    const std::string dtime = TimeTextOrEmpty(rec.DTime);
    const CSqliteParams insert = {
        CSqliteParam::TextOrNull(rec.SendAddress), CSqliteParam::TextOrNull(rec.Sender),
        CSqliteParam::TextOrNull(rec.Subject),     CSqliteParam::TextOrNull(rec.MsgClass),
        CSqliteParam::TextOrNull(rec.Folder),      CSqliteParam::TextOrNull(mtime),
        CSqliteParam::TextOrNull(dtime),           CSqliteParam::IntOrNull(rec.MsgFlag),
        CSqliteParam::Word(rec.LWMTime),           CSqliteParam::Word(rec.HWMTime),
        CSqliteParam::Word(rec.LWDTime),           CSqliteParam::Word(rec.HWDTime),
        CSqliteParam::Word(static_cast<uint32_t>(rec.MsgSize))};
    int64_t newKey = 0;
    if (!SqliteExec(db, kInsertMessageSql, insert) ||
        SqliteQueryInt64(db, kNewKeySql, newKey) != 0) {
        const std::string failure =
            RecordFailure(db, number, strings::kIds101SmsImportFailed, db.lastError);
        RollbackTransaction(db);
        return {failure, true};
    }
    rec.MsgID = newKey;
    for (CSmsRecRecipient& r : recipients) {
        r.MsgID = newKey;
        const CSqliteParams params = {
            CSqliteParam::TextOrNull(r.RecAddress), CSqliteParam::TextOrNull(r.RecName),
            CSqliteParam::IntOrNull(r.RecFlag), CSqliteParam::Int64(r.MsgID)};
        if (!SqliteExec(db, kInsertRecipientSql, params)) {
            const std::string failure =
                RecordFailure(db, number, strings::kIds104ContactsImportError, db.lastError);
            RollbackTransaction(db);
            return {failure, true};
        }
    }
    return {};
}

std::optional<Outcome> ImportInTransaction(
    CSqliteDb& db, const std::function<std::optional<Outcome>(const RecordDone&)>& body,
    uint64_t expected, bool duplicatesInMemory, uint64_t catchUpEvery) {
    WidenCacheForImport(db);
    struct CacheBack {
        CSqliteDb& db;
        ~CacheBack() { RestoreCache(db); }
    } cacheBack{db};
    const int32_t depthBefore = db.transactionDepth;
    BeginTransaction(db);
    // Without a transaction the records would go in one by one; a busy database would refuse
    // every one of them, and so would one that failed to open (closed, it keeps the reason in
    // last error), so say so now.
    if (db.transactionDepth == depthBefore && (IsBusy(db) || !db.connection))
        return Outcome{WholeFailure(IsBusy(db) ? strings::kDatabaseBusy : db.lastError), true};
    std::optional<Outcome> failure;
    try {
        // The tallies and the search index follow the added rows in a few statements every
        // catchUpEvery records and at the end instead of a trigger run per row, which would cost
        // more than the rows themselves.
        const bool added = AddWithoutSearchTriggers(db, [&](const CatchUpFn& searchCatchUp) {
            return AddWithoutRowTriggers(db, [&](const CatchUpFn& talliesCatchUp) {
                IndexesSetAside aside(db, expected, duplicatesInMemory);
                uint64_t sinceCatchUp = 0;
                const RecordDone recordDone = [&]() -> std::optional<Outcome> {
                    if (++sinceCatchUp < catchUpEvery) return std::nullopt;
                    sinceCatchUp = 0;
                    if (talliesCatchUp() && searchCatchUp()) return std::nullopt;
                    return Outcome{WholeFailureOf(db), true};
                };
                failure = body(recordDone);
                // A failed record has rolled everything back, the dropped indexes with it.
                if (!failure && !aside.PutBack()) failure = Outcome{WholeFailureOf(db), true};
                return !failure;
            });
        });
        if (!added && !failure) failure = Outcome{WholeFailureOf(db), true};
    } catch (...) {
        if (db.transactionDepth > depthBefore) RollbackTransaction(db);
        throw;
    }
    if (failure) {
        if (db.transactionDepth > depthBefore) RollbackTransaction(db);
        return failure;
    }
    CommitTransaction(db);
    if (db.transactionDepth > depthBefore) {
        // The commit failed: nothing of the file is stored, so this is no success.
        const std::string text = WholeFailureOf(db);
        RollbackTransaction(db);
        return Outcome{text, true};
    }
    return std::nullopt;
}

std::string UnreadPiecesNote(const ImportTally& tally) {
    std::string note;
    auto first = [](uint32_t record) {
        return " (the first in No." + std::to_string(record) + ").";
    };
    if (tally.unreadRecipients > 0) {
        const bool one = tally.unreadRecipients == 1;
        note += " " + std::to_string(tally.unreadRecipients) + " " +
                (one ? strings::kUnreadRecipientOne : strings::kUnreadRecipientMany) +
                first(tally.firstUnreadRecipients);
    }
    if (tally.unreadSenders > 0) {
        const bool one = tally.unreadSenders == 1;
        note += " " + std::to_string(tally.unreadSenders) + " " +
                (one ? strings::kUnreadSenderOne : strings::kUnreadSenderMany) +
                first(tally.firstUnreadSender);
    }
    return note;
}

Outcome ImportTransferFile(CSqliteDb& db, const std::string& path, const ProgressFn& progress,
                           ImportTally* tally, uint64_t catchUpEvery) {
    try {
        File file(path, File::Mode::Read);
        uint32_t count = 0;
        if (ReadTransferHeader(file, count) != HeaderCheck::Valid)
            return {strings::kIds102FileValidationFailed, true};

        ImportTally counted;
        const auto failure = ImportInTransaction(db, [&](const RecordDone& recordDone)
                                                         -> std::optional<Outcome> {
            CSmsRec rec;
            CSmsRecRecipients recipients;
            // Into an empty database the duplicates can only be this file's own records.
            AddedKeys added(db, count);
            const FindStoredMessage inMemory = [&added](const CSqliteParams& key, int64_t& found) {
                return added.Find(key, found);
            };
            for (uint32_t i = 1; i <= count; ++i) {
                const int number = static_cast<int>(i);
                RecordLeftOut leftOut;
                const RecordRead read =
                    ReadTransferRecord(file, rec, recipients, nullptr, &leftOut);
                if (read != RecordRead::Ok) {
                    // A record cut short by the end of the file, or beyond the size limits,
                    // fails like any other record.
                    return Outcome{"No." + std::to_string(number) + " " +
                                       strings::kIds101SmsImportFailed + ", " +
                                       RecordReadText(read),
                                   true};
                }
                rec.MsgID = 0;  // set by ImportRecord only when it adds the message
                Outcome o = ImportRecord(db, number, rec, recipients,
                                         added.Active() ? inMemory : FindStoredMessage{});
                if (o.error) return o;
                ++(rec.MsgID != 0 ? counted.added : counted.stored);
                // A message already stored loses nothing here; one added without a piece of
                // its file is reported. Empty pieces and an empty sender line hold nothing.
                if (rec.MsgID != 0 && leftOut.recipientEntries > 0) {
                    if (counted.unreadRecipients == 0) counted.firstUnreadRecipients = i;
                    counted.unreadRecipients += leftOut.recipientEntries;
                }
                if (rec.MsgID != 0 && leftOut.senderLine && counted.unreadSenders++ == 0)
                    counted.firstUnreadSender = i;
                if (added.Active() && rec.MsgID != 0) added.Remember(rec.MsgID);
                if (auto failed = recordDone()) return failed;
                if (progress) progress(i, count);
            }
            return std::nullopt;
        }, std::min<uint64_t>(count, file.Length() / kSmallestRecordBytes), true, catchUpEvery);
        if (failure) return *failure;
        if (tally) *tally = counted;
        return {strings::kIds103ImportSucceeded + UnreadPiecesNote(counted), false};
    } catch (const FileException& e) {
        // Outcome texts are in the code page like every other message; the file error's text
        // names the file as the file system spells it.
        return {Utf8ToAnsi(e.what()), true};
    }
}

}  // namespace parvox
