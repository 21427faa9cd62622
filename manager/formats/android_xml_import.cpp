#include "manager/formats/android_xml_import.h"

#include "manager/database/import.h"
#include "manager/database/strings.h"
#include "manager/formats/android_mms_import.h"
#include "manager/formats/android_sms_map.h"
#include "manager/formats/summary.h"
#include "platform/codepage.h"
#include "platform/file_name.h"
#include "transfer/address.h"
#include "transfer/reader.h"

#include <limits>
#include <unordered_set>
#include <vector>

namespace parvox {
namespace {

struct ImportCounts {
    uint64_t added = 0;
    uint64_t stored = 0;
    uint64_t unknownType = 0;
    uint64_t noDate = 0;  // sms and mms
    uint64_t lineBreaks = 0;
    size_t substituted = 0;
};

std::string Summary(const ImportCounts& c, const MmsImportCounts& m, const AndroidXmlCounts& x) {
    std::vector<std::string> skipped;
    if (c.unknownType) skipped.push_back(std::to_string(c.unknownType) + " sms of unknown type");
    if (x.misplacedSms)
        skipped.push_back(std::to_string(x.misplacedSms) + " sms not directly under smses");
    std::string s = ImportSucceededSummary(c.added + m.added, c.stored + m.stored) +
                    MmsAddedNote(m.added, m.attachments) + ListNote("Skipped", skipped);
    s += CountNote(m.unreadable, "attachment", "attachments", "unreadable, stored empty.");
    s += CountNote(m.withoutParts, "mms", "mms", "without any part, stored with no text.");
    s += CountNote(m.otherBox, "mms", "mms",
                   "of an unknown msg_box stored by direction (Inbox or Sent Items).");
    s += CountNote(m.unknownAddrTypes, "mms address", "mms addresses",
                   "of unknown type kept for the export, not among the recipients.");
    if (c.noDate)
        s += " " + std::to_string(c.noDate) + " without a readable date, stored without a time.";
    s += CountNote(c.lineBreaks, "line break", "line breaks",
                   "in addresses and names became spaces.");
    s += CountNote(c.substituted, "character", "characters",
                   "the code page cannot hold became its substitute.");
    s += CountNote(x.repairedReferences, "unusable character reference",
                   "unusable character references", "became U+FFFD.");
    return s;
}

// Addresses and names become lines of a transfer file on export, where a line break would end
// the line early and make the file unreadable: each becomes a space. Returns how many.
size_t LineBreaksToSpaces(std::string& text) {
    size_t n = 0;
    for (char& c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
            ++n;
        }
    }
    return n;
}

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

Outcome LineFailure(uint64_t line, const std::string& what) {
    return AndroidXmlLineFailure(line, what);
}

std::string LineLimitText(const char* what) {
    return std::string(what) + " longer than " + std::to_string(kMaxLineBytes >> 20) + " MiB";
}

// One message on its way into the database. The apps write a message sent to several people as
// one sms element per recipient, next to each other, with the same date, type and body; those
// elements are gathered here into one message with all their recipients. Only neighbours are
// gathered, so that a single message is held however large the file (its recipients bounded by
// the transfer format's line limit); elements of one message that some program wrote apart
// become several messages, each with its share of the recipients, and nothing is lost.
class Gathering {
public:
    bool Active() const { return active_; }

    // Whether the element is one more recipient of the message being gathered.
    bool Joins(const AndroidSms& sms) const {
        return active_ && IsOutgoingSmsType(type_) && sms.type == type_ && date_ &&
               sms.date == date_ && sms.body == body_;
    }

    // Starts a message with the element; false (nothing started) for a type of no folder, else
    // the failure when its recipient passes the line limit.
    bool Start(const AndroidSms& sms, const std::string& owner, size_t& substituted,
               std::optional<Outcome>& failure) {
        active_ = false;
        CSmsRecRecipients first;
        if (!RecordFromAndroidSms(sms, owner, rec_, first, substituted)) return false;
        active_ = true;
        number_ = sms.number;
        line_ = sms.line;
        type_ = sms.type;
        date_ = sms.date;
        body_ = IsOutgoingSmsType(sms.type) ? sms.body : std::string();
        recipients_.clear();
        addresses_.clear();
        lineBytes_ = 0;
        for (CSmsRecRecipient& r : first) failure = Admit(std::move(r), sms.line);
        return true;
    }

    // Adds a joining element's address and name as one more recipient; the failure when the
    // recipients pass the line limit.
    std::optional<Outcome> AddRecipient(const AndroidSms& sms, size_t& substituted) {
        std::string address = Utf8ToAnsi(sms.address, substituted);
        if (address.empty() || addresses_.count(address)) return std::nullopt;
        return Admit({0, std::move(address),
                      Utf8ToAnsi(ContactNameFromXml(sms.contactName), substituted), 1, 0},
                     sms.line);
    }

    // Stores the message unless already stored; the failure otherwise.
    std::optional<Outcome> Store(CSqliteDb& db, ImportCounts& counts) {
        active_ = false;
        if (rec_.Subject.size() > kMaxTextBytes)
            return LineFailure(line_, RecordReadText(RecordRead::TextTooLong));
        if (FormatSenderText(rec_.Sender, rec_.SendAddress).size() > kMaxLineBytes)
            return LineFailure(line_, LineLimitText("address and name"));
        const int number = static_cast<int>(
            std::min<uint64_t>(number_, std::numeric_limits<int>::max()));
        // Stored already only with the same recipients too: a message to Ann is not one to Bo.
        Outcome o = ImportRecord(db, number, rec_, recipients_,
                                 [&](const CSqliteParams& key, int32_t& found) {
                                     return FindStored(db, key, found);
                                 });
        if (o.error) return o;
        if (rec_.MsgID == 0) {
            ++counts.stored;
        } else {
            ++counts.added;
            if (rec_.LWDTime == 0 && rec_.HWDTime == 0) ++counts.noDate;
        }
        return std::nullopt;
    }

private:
    // An address already there adds nothing.
    std::optional<Outcome> Admit(CSmsRecRecipient r, uint64_t line) {
        if (!addresses_.insert(r.RecAddress).second) return std::nullopt;
        const size_t entry = FormatRecipientList({{r.RecName, r.RecAddress, r.RecFlag}}).size();
        lineBytes_ += entry + (recipients_.empty() ? 0 : 1);  // entries are joined by ";"
        if (lineBytes_ > kMaxLineBytes) return LineFailure(line, LineLimitText("recipients"));
        recipients_.push_back(std::move(r));
        return std::nullopt;
    }

    // A stored message with the duplicate key and this message's recipient addresses (empty
    // ones aside, in any order), as FindStoredMessage says. Messages of one key are normally
    // one or two, and their recipients are compared one message at a time; when there are many
    // (drafts of one text without a date, each to someone else), the messages to this one's
    // first recipient are compared instead, so that no import slows down with their number.
    int FindStored(CSqliteDb& db, const CSqliteParams& key, int32_t& found) const {
        static const std::string kWithoutRecipientsSql =
            std::string("select MsgID from SMSMsg where ") + kDuplicateKeySql +
            " and not exists (select 1 from MsgRec r where r.MsgID = SMSMsg.MsgID and "
            "ifnull(r.RecAddress, '') <> '') limit 1";
        static const std::string kByKeySql =
            std::string("select MsgID from SMSMsg where ") + kDuplicateKeySql;
        // CROSS JOIN keeps MsgRec the outer table: the look-up starts from the address index.
        static const std::string kByAddressSql =
            std::string("select m.MsgID as MsgID from MsgRec r cross join SMSMsg m on "
                        "m.MsgID = r.MsgID where r.RecAddress = ? and ") +
            kDuplicateKeySql;
        if (recipients_.empty()) return SqliteQueryInt(db, kWithoutRecipientsSql, found, key);
        int result = 1;
        int compared = 0;
        bool limited = true;
        const auto compare = [&](const CSqliteRow& row) {
            if (limited && ++compared > kManyByKey) return false;
            const int32_t id = GetInt(row, "MsgID");
            const int same = SameRecipients(db, id);
            if (same > 0) found = id;
            if (same != 0) result = same > 0 ? 0 : -1;
            return same == 0;
        };
        if (!SqliteForEachRow(db, kByKeySql, key, compare)) return -1;
        if (compared <= kManyByKey) return result;
        CSqliteParams params = {CSqliteParam::Text(recipients_[0].RecAddress)};
        params.insert(params.end(), key.begin(), key.end());
        limited = false;
        return SqliteForEachRow(db, kByAddressSql, params, compare) ? result : -1;
    }

    // 1 when the stored message's recipient addresses are this message's (empty ones aside),
    // 0 when not, -1 on failure.
    int SameRecipients(CSqliteDb& db, int32_t id) const {
        std::unordered_set<std::string> stored;
        const int ok = SqliteForEachRow(db, kRecipientAddressesSql, {CSqliteParam::Int(id)},
                                        [&](const CSqliteRow& row) {
                                            std::string a = GetText(row, "RecAddress");
                                            if (!a.empty()) stored.insert(std::move(a));
                                            return stored.size() <= addresses_.size();
                                        });
        if (!ok) return -1;
        return stored == addresses_ ? 1 : 0;
    }

    static constexpr const char* kRecipientAddressesSql =
        "select RecAddress from MsgRec where MsgID = ?";
    static constexpr int kManyByKey = 16;

    bool active_ = false;
    uint64_t number_ = 0;
    uint64_t line_ = 0;
    int type_ = 0;
    std::optional<int64_t> date_;
    std::string body_;  // UTF-8, as an element that joins must carry it
    CSmsRec rec_;
    CSmsRecRecipients recipients_;
    std::unordered_set<std::string> addresses_;  // code page bytes
    size_t lineBytes_ = 0;                       // of the recipient line they make
};

}  // namespace

Outcome AndroidXmlLineFailure(uint64_t line, const std::string& what) {
    return {std::string(strings::kIds101SmsImportFailed) + ", line " + std::to_string(line) +
                ": " + what,
            true};
}

void SetRecordTimes(CSmsRec& rec, std::optional<int64_t> unixMs) {
    const FileTime when = unixMs ? FileTimeFromUnixMs(*unixMs) : FileTime{};
    if (!when.IsZero() && FileTimeToCalendarTime(when, rec.DTime)) {
        rec.MTime = rec.DTime;
        rec.LWDTime = rec.LWMTime = when.low;
        rec.HWDTime = rec.HWMTime = when.high;
    }
}

bool IsAndroidXmlName(const std::string& path) {
    return HasExtension(path, ".xml", LetterCase::Ignored);
}

bool RecordFromAndroidSms(const AndroidSms& sms, const std::string& owner, CSmsRec& rec,
                          CSmsRecRecipients& recipients, size_t& substituted) {
    const char* folder = FolderKeyForSmsType(sms.type);
    if (!folder) return false;
    rec = CSmsRec{};
    recipients.clear();
    rec.MsgClass = "IPM.SMStext";
    rec.Folder = folder;
    rec.Subject = Utf8ToAnsi(sms.body, substituted);
    std::string address = Utf8ToAnsi(sms.address, substituted);
    std::string name = Utf8ToAnsi(ContactNameFromXml(sms.contactName), substituted);
    if (IsOutgoingSmsType(sms.type)) {
        rec.SendAddress = owner;
        // A draft to nobody is written with an empty address.
        if (!address.empty())
            recipients.push_back(CSmsRecRecipient{0, std::move(address), std::move(name), 1, 0});
    } else {
        rec.SendAddress = std::move(address);
        rec.Sender = std::move(name);
    }
    // A date with no calendar time (e.g. past the year 9999) is no time at all.
    SetRecordTimes(rec, sms.date);
    rec.MsgFlag = FlagsForRead(sms.read);
    rec.MsgSize = static_cast<int32_t>(
        std::min<size_t>(rec.Subject.size(), std::numeric_limits<int32_t>::max()));
    return true;
}

Outcome ImportAndroidXml(CSqliteDb& db, const std::string& path,
                         const AndroidXmlImportOptions& options, const ProgressFn& progress) {
    try {
        File file(path, File::Mode::Read);
        ImportCounts counts;
        MmsImportCounts mmsCounts;
        AndroidXmlCounts xml;
        const auto failure = ImportInTransaction(db, [&](const RecordDone& recordDone)
                                                         -> std::optional<Outcome> {
            Gathering message;
            std::optional<Outcome> recordFailure;
            // Ends the sms being gathered before the next message element.
            auto storeGathered = [&] {
                if (!message.Active()) return true;
                recordFailure = message.Store(db, counts);
                if (!recordFailure) recordFailure = recordDone();
                return !recordFailure;
            };
            MmsImport mms(db, options.owner, mmsCounts, counts.noDate, counts.lineBreaks,
                          counts.substituted);
            AndroidXmlHandlers handlers;
            handlers.sms = [&](const AndroidSms& element) {
                const AndroidSms* read = &element;
                AndroidSms cleaned;
                if (HasLineBreak(element.address) || HasLineBreak(element.contactName)) {
                    cleaned = element;
                    counts.lineBreaks += LineBreaksToSpaces(cleaned.address) +
                                         LineBreaksToSpaces(cleaned.contactName);
                    read = &cleaned;
                }
                const AndroidSms& sms = *read;
                if (message.Joins(sms)) {
                    recordFailure = message.AddRecipient(sms, counts.substituted);
                } else if (storeGathered() &&
                           !message.Start(sms, options.owner, counts.substituted, recordFailure)) {
                    ++counts.unknownType;
                }
                return !recordFailure;
            };
            handlers.mmsStart = [&](const AndroidMmsElement& e) {
                return storeGathered() && mms.Start(e);
            };
            handlers.mmsPart = [&](const AndroidMmsPart& p) { return mms.Part(p); };
            handlers.mmsAddr = [&](const AndroidMmsAddr& a) { return mms.Addr(a); };
            handlers.mmsEnd = [&] { return mms.Finish(recordDone); };
            handlers.partData = &mms;
            handlers.maxPartBytes = options.maxPartBytes;
            const auto parseFailure = ReadAndroidXml(file, handlers, xml, progress);
            if (recordFailure) return recordFailure;
            if (mms.Failure()) return mms.Failure();
            if (parseFailure)
                return Outcome{std::string(strings::kIds101SmsImportFailed) + ", " +
                                   Utf8ToAnsi(*parseFailure),
                               true};
            if (!mms.Close()) return mms.Failure();
            if (message.Active()) return message.Store(db, counts);
            return std::nullopt;
        }, 0, false, options.catchUpEvery);
        if (failure) return *failure;
        return {Summary(counts, mmsCounts, xml), false};
    } catch (const FileException& e) {
        return {Utf8ToAnsi(e.what()), true};
    }
}

}  // namespace parvox
