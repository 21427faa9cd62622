/*
 * Writes the stored messages as sms and mms elements of an Android backup XML file.
 * ExportAndroidXml visits them through ForEachMessage and first sorts out those whose folder keeps
 * them from the file. An MMS with a stored header goes to WriteMmsElement; other messages become
 * sms elements through SmsElementsFor. Counts gathered during the visit end in Summary, which
 * builds the success text. A failed visit or a failed MMS returns before writer.Finish().
 */
#include "manager/formats/android_xml_export.h"

#include "manager/database/export.h"
#include "manager/database/export_target.h"
#include "manager/database/strings.h"
#include "manager/database/mms_schema.h"
#include "manager/formats/android_mms_export.h"
#include "manager/formats/android_xml_writer.h"
#include "manager/formats/summary.h"
#include "platform/codepage.h"

namespace parvox {
namespace {

// Tallies of one export for Summary. The first three count messages, dropped counts characters the
// writer left out, and invalid counts byte sequences that did not convert.
struct ExportCounts {
    uint64_t messages = 0;
    uint64_t deleted = 0;
    uint64_t noFolder = 0;
    size_t dropped = 0;
    size_t invalid = 0;
};

std::string Summary(const ExportCounts& c, const MmsExportCounts& m, uint64_t smsElements,
                    uint64_t mmsElements) {
    std::vector<std::string> leftOut;
    if (c.deleted) leftOut.push_back(std::to_string(c.deleted) + " in Deleted Items");
    if (c.noFolder) leftOut.push_back(std::to_string(c.noFolder) + " in no known folder");
    std::string written = Plural(smsElements, "sms element", "sms elements");
    if (mmsElements)
        written += " and " + Plural(mmsElements, "mms element", "mms elements") + " with " +
                   Plural(m.attachments, "attachment", "attachments");
    return std::string(strings::kIds108ExportSucceeded) + " " +
           Plural(c.messages, "message", "messages") + " written as " + written + "." +
           ListNote("Left out", leftOut) +
           CountNote(c.dropped + m.dropped, "character", "characters",
                     "that XML cannot carry left out.") +
           InvalidBytesNote(c.invalid + m.invalid);
}

int64_t DateOf(const CSmsRec& rec) {
    // The zero test has to come before the conversion, because UnixMsFromFileTime returns 0 both
    // for no time and for the start of 1970. A message with neither time gets date 0.
    const FileTime delivered{rec.LWDTime, rec.HWDTime};
    if (!delivered.IsZero()) return UnixMsFromFileTime(delivered);
    return UnixMsFromFileTime(FileTime{rec.LWMTime, rec.HWMTime});
}

}  // namespace

bool IsOutgoingMessage(TopFolder folder, const std::string& senderAddress,
                       const std::set<std::string>& own) {
    switch (folder) {
        case TopFolder::Inbox: return false;
        case TopFolder::Sent: case TopFolder::Draft: case TopFolder::Outbox: return true;
        case TopFolder::Deleted: case TopFolder::None: break;
    }
    // Reached for Deleted Items and unknown folders, where the folder tells no direction. With an
    // empty set of own addresses the answer is false, so the message counts as received.
    return IsOwnAddress(senderAddress, own);
}

std::vector<AndroidSms> SmsElementsFor(const CSmsRec& rec, const CSmsRecRecipients& recipients,
                                       int type, size_t* invalid) {
    size_t ignored = 0;
    size_t& bad = invalid ? *invalid : ignored;
    AndroidSms sms;
    sms.type = type;
    sms.date = DateOf(rec);
    sms.read = IsReadFlag(rec.MsgFlag);
    // The body is converted once, before the copies per recipient are made, so a bad byte in a
    // message to three people is counted once and not three times.
    sms.body = AnsiToUtf8(WithoutBackupLineFeed(rec.Subject), bad);
    std::vector<AndroidSms> out;
    if (!IsOutgoingSmsType(type)) {
        sms.address = AnsiToUtf8(rec.SendAddress, bad);
        sms.contactName = AnsiToUtf8(ContactNameForXml(rec.Sender), bad);
        out.push_back(std::move(sms));
        return out;
    }
    // Without this case a message with no recipients, such as a draft to nobody, would give no
    // element and vanish from the file.
    if (recipients.empty()) {
        sms.contactName = kUnknownContact;
        out.push_back(std::move(sms));
        return out;
    }
    for (const CSmsRecRecipient& r : recipients) {
        AndroidSms one = sms;
        one.address = AnsiToUtf8(r.RecAddress, bad);
        one.contactName = AnsiToUtf8(ContactNameForXml(r.RecName), bad);
        out.push_back(std::move(one));
    }
    return out;
}

Outcome ExportAndroidXml(CSqliteDb& db, const std::string& path,
                         const AndroidXmlExportOptions& options, const ProgressFn& progress) {
    if (auto refused = RefuseDatabaseTarget(db, path)) return *refused;
    std::set<std::string> own;
    // The set is needed for Deleted Items alone: the other known folders settle the direction
    // themselves, and messages of no known folder are skipped. Without the option it stays empty
    // and the query is saved.
    if (options.includeDeleted)
        if (auto failure = LoadOwnAddresses(db, own)) return *failure;
    int32_t total = 0;
    // The total serves the progress report, so it is counted only when there is one; otherwise 0
    // is passed on.
    if (progress && SqliteQueryInt(db, kCountMessagesSql, total) == -1)
        return {ExportFailure(db.lastError), true};
    return ExportReplacing(path, [&](File& file) -> Outcome {
        AndroidXmlWriter writer(file);
        ExportCounts counts;
        MmsExportCounts mms;
        std::optional<Outcome> mmsFailure;  // the rest of the rows then pass unwritten
        size_t visited = 0;
        const auto failure = ForEachMessage(
            db, progress, static_cast<uint64_t>(total),
            [&](const CSmsRec& rec, const CSmsRecRecipients& recipients) {
                if (mmsFailure) return;
                const TopFolder folder = TopFolderOf(rec.Folder);
                // This test comes before the MMS branch and the type look-up, so neither sees a
                // message of no known folder, and SmsTypeForFolder cannot return its 0 here.
                if (folder == TopFolder::None) {
                    ++counts.noFolder;
                    return;
                }
                if (folder == TopFolder::Deleted && !options.includeDeleted) {
                    ++counts.deleted;
                    return;
                }
                if (rec.MsgClass == kMmsClass) {
                    // An MMS of another program's (no header of ours) goes out as its text.
                    MmsHeader header;
                    const int found = ReadMmsHeader(db, rec.MsgID, header);
                    if (found == 0 && WriteMmsElement(db, writer, rec, recipients, header, mms)) {
                        ++counts.messages;
                        return;
                    }
                    // A result of 1 means no header, and the message falls through to the sms path
                    // below. Any other value here is a failed read, or a 0 whose WriteMmsElement
                    // failed. The failure is kept in mmsFailure because this callback returns
                    // nothing that could end the visit.
                    if (found != 1) {
                        mmsFailure = Outcome{"No." + std::to_string(visited + 1) + ", " +
                                                 ExportFailure(db.lastError),
                                             true};
                        return;
                    }
                }
                const int type =
                    SmsTypeForFolder(folder, IsOutgoingMessage(folder, rec.SendAddress, own));
                for (const AndroidSms& sms : SmsElementsFor(rec, recipients, type, &counts.invalid))
                    counts.dropped += writer.Write(sms);
                // Counts the message, not its elements: one sent to three recipients adds 1 here
                // and 3 to the writer's count, so the summary reads "1 message written as 3 sms
                // elements".
                ++counts.messages;
            },
            visited);
        if (failure) return *failure;
        if (mmsFailure) return *mmsFailure;
        writer.Finish();
        // The writer's Count() includes mms elements, so they are subtracted to get the sms
        // elements alone.
        return {Summary(counts, mms, writer.Count() - writer.MmsCount(), writer.MmsCount()),
                false};
    });
}

}  // namespace parvox
