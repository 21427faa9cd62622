/*
 * Imports the sms elements of an Android backup into the message database. ImportAndroidXml runs
 * ReadAndroidXml inside one ImportInTransaction call; for each element the visitor maps it with
 * RecordFromAndroidSms and stores it with ImportRecord. The counts gathered on the way become the
 * success text, and failures come back as an Outcome with its error flag set.
 */
#include "manager/database/android_xml_import.h"

#include "manager/database/android_sms_map.h"
#include "manager/database/import.h"
#include "manager/database/strings.h"
#include "platform/codepage.h"

#include <filesystem>
#include <limits>

namespace parvox {
namespace {

// Tallies of one import, kept outside the transaction's lambda so that Summary can read them
// afterwards.
struct ImportCounts {
    uint64_t added = 0;
    uint64_t stored = 0;
    uint64_t unknownType = 0;
    size_t substituted = 0;
};

std::string Plural(uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// With 1 added, 2 stored, 3 mms and 4 of unknown type, the middle reads "1 message added, 2
// already stored. Skipped: 3 mms, 4 sms of unknown type." Parts whose count is zero are left out,
// except for the added and stored ones.
std::string Summary(const ImportCounts& c, const AndroidXmlCounts& x) {
    std::string s = std::string(strings::kIds103ImportSucceeded) + " " +
                    Plural(c.added, "message", "messages") + " added, " +
                    std::to_string(c.stored) + " already stored.";
    if (x.mms || c.unknownType) {
        s += " Skipped:";
        if (x.mms) s += " " + std::to_string(x.mms) + " mms";
        if (x.mms && c.unknownType) s += ",";
        if (c.unknownType) s += " " + std::to_string(c.unknownType) + " sms of unknown type";
        s += ".";
    }
    if (c.substituted)
        s += " " + Plural(c.substituted, "character", "characters") +
             " the code page cannot hold became its substitute.";
    if (x.repairedReferences)
        s += " " + Plural(x.repairedReferences, "unusable character reference", "unusable character references") +
             " became U+FFFD.";
    return s;
}

}  // namespace

bool IsAndroidXmlName(const std::string& path) {
    const std::string ext = std::filesystem::path(path).extension().string();
    // Setting bit 0x20 lowers ASCII capitals, so ".XML" matches too. A file named just ".xml" does
    // not, since std::filesystem gives it no extension.
    return ext.size() == 4 && ext[0] == '.' && (ext[1] | 0x20) == 'x' && (ext[2] | 0x20) == 'm' &&
           (ext[3] | 0x20) == 'l';
}

bool RecordFromAndroidSms(const AndroidSms& sms, const std::string& owner, CSmsRec& rec,
                          CSmsRecRecipients& recipients, size_t& substituted) {
    // A type without a folder is refused before rec and recipients are touched.
    const char* folder = FolderKeyForSmsType(sms.type);
    if (!folder) return false;
    // The caller reuses both objects for each message, so nothing of the previous one may remain.
    rec = CSmsRec{};
    recipients.clear();
    rec.MsgClass = "IPM.SMStext";
    rec.Folder = folder;
    rec.Subject = Utf8ToAnsi(sms.body, substituted);
    const std::string address = Utf8ToAnsi(sms.address, substituted);
    const std::string name = Utf8ToAnsi(ContactNameFromXml(sms.contactName), substituted);
    // An outgoing message has the owner as sender and the element's address as its recipient; for
    // an incoming one the address is the sender and the recipient list stays empty.
    if (IsOutgoingSmsType(sms.type)) {
        rec.SendAddress = owner;
        recipients.push_back(CSmsRecRecipient{0, address, name, 1, 0});
    } else {
        rec.SendAddress = address;
        rec.Sender = name;
    }
    // A missing date leaves both time stamps zero and skips the calendar times below.
    const FileTime when = sms.date ? FileTimeFromUnixMs(*sms.date) : FileTime{};
    rec.LWDTime = rec.LWMTime = when.low;
    rec.HWDTime = rec.HWMTime = when.high;
    if (!when.IsZero() && FileTimeToCalendarTime(when, rec.DTime)) rec.MTime = rec.DTime;
    rec.MsgFlag = FlagsForRead(sms.read);
    // Counts bytes after the code page conversion, not the UTF-8 length, and is capped to fit the
    // 32-bit field.
    rec.MsgSize = static_cast<int32_t>(
        std::min<size_t>(rec.Subject.size(), std::numeric_limits<int32_t>::max()));
    return true;
}

Outcome ImportAndroidXml(CSqliteDb& db, const std::string& path,
                         const AndroidXmlImportOptions& options, const ProgressFn& progress) {
    try {
        File file(path, File::Mode::Read);
        ImportCounts counts;
        AndroidXmlCounts xml;
        const auto failure = ImportInTransaction(db, [&]() -> std::optional<Outcome> {
            CSmsRec rec;
            CSmsRecRecipients recipients;
            std::optional<Outcome> recordFailure;
            const auto parseFailure = ReadAndroidXml(
                file,
                [&](const AndroidSms& sms) {
                    if (!RecordFromAndroidSms(sms, options.owner, rec, recipients,
                                              counts.substituted)) {
                        ++counts.unknownType;
                        // Returning true reads on: an unknown type is counted, not treated as a
                        // failure.
                        return true;
                    }
                    // The reader numbers the sms elements from 1, skipped ones included, so the
                    // number gives the element's place in the file.
                    const int number = static_cast<int>(
                        std::min<uint64_t>(sms.number, std::numeric_limits<int>::max()));
                    Outcome o = ImportRecord(db, number, rec, recipients);
                    if (o.error) {
                        // Kept aside because returning false makes ReadAndroidXml stop without
                        // reporting a failure; without the check after the parse, the import would
                        // pass for a success.
                        recordFailure = std::move(o);
                        return false;
                    }
                    // After ImportRecord a nonzero MsgID counts as newly added, zero as already
                    // stored.
                    ++(rec.MsgID != 0 ? counts.added : counts.stored);
                    return true;
                },
                xml, progress);
            if (recordFailure) return recordFailure;
            if (parseFailure)
                return Outcome{std::string(strings::kIds101SmsImportFailed) + ", " +
                                   Utf8ToAnsi(*parseFailure),
                               true};
            return std::nullopt;
        });
        if (failure) return *failure;
        return {Summary(counts, xml), false};
    } catch (const FileException& e) {
        // Just file errors turn into an Outcome here; other exceptions, such as std::bad_alloc
        // from the parser's creation, go on to the caller.
        return {Utf8ToAnsi(e.what()), true};
    }
}

}  // namespace parvox
