// The mms elements of an Android SMS backup XML on their way into the database, inside the
// XML import's transaction: each becomes an SMSMsg row (class kMmsClass, its text in Subject,
// sender and folder as for an sms) with its recipients in MsgRec, and its header, addresses and
// parts in the MMS tables (mms_schema.h). The parts' data arrive through PartDataSink while the
// parser is still inside their tags and go into chunks at once; nothing larger than a chunk is
// held. A message that is already stored (same key, recipients and parts digest) leaves
// nothing behind. One object per import, on the import's thread.
#pragma once

#include "manager/database/mms_writer.h"
#include "manager/database/outcome.h"
#include "manager/database/sqlite_db.h"
#include "manager/formats/android_mms.h"
#include "manager/formats/android_mms_map.h"
#include "manager/formats/part_data_diverter.h"
#include "transfer/record.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace parvox {

// At most this many parts in one mms element (a phone sends a handful); more fail the file, so
// that no message ever lists a million parts to the window.
inline constexpr uint64_t kMaxMmsParts = 1000;

struct MmsImportCounts {
    uint64_t added = 0;
    uint64_t stored = 0;            // already in the database
    uint64_t attachments = 0;       // of the messages added (parts but text and layout)
    uint64_t unreadable = 0;        // parts of the messages added with broken or no data
    uint64_t otherBox = 0;          // added from a msg_box of no folder, by direction
    uint64_t unknownAddrTypes = 0;  // addr elements of no known type, not among the recipients
    uint64_t withoutParts = 0;      // added without any part
};

class MmsImport : public PartDataSink {
public:
    // owner: the owner's number in the code page (kOwnerAddressToken stands for it).
    // noDate, lineBreaks and substituted are the import's own tallies, shared with its sms.
    MmsImport(CSqliteDb& db, std::string owner, MmsImportCounts& counts, uint64_t& noDate,
              uint64_t& lineBreaks, size_t& substituted);

    bool Begin(uint64_t token) override;
    bool Bytes(std::string_view bytes) override;
    bool End(bool broken) override;

    bool Start(const AndroidMmsElement& mms);
    bool Part(const AndroidMmsPart& part);
    bool Addr(const AndroidMmsAddr& addr);
    // Stores the message read since Start, or finds it stored; `recordDone` as ImportInTransaction
    // gives it, run after the message.
    bool Finish(const std::function<std::optional<Outcome>()>& recordDone);
    // After the file's last element: drops what no message claimed.
    bool Close();

    // Why a call returned false (the transaction is then rolled back or about to be).
    const std::optional<Outcome>& Failure() const { return failure_; }

private:
    struct Data {  // one part's data, from its Begin until its part element claims it
        std::optional<MmsWriter::Bytes> bytes;
        std::optional<MmsBytes> stored;
        bool broken = false;
    };

    MmsWriter* Writer();
    bool Failed(Outcome o);
    bool DatabaseFailed();
    bool LineFailed(uint64_t line, const std::string& what);
    int64_t PartIdOfData(uint64_t token) const { return firstPartId_ + 2 * static_cast<int64_t>(token); }
    int64_t PartIdOfText(uint64_t n) const { return firstPartId_ + 2 * static_cast<int64_t>(n) + 1; }
    bool DropData(uint64_t token);
    bool Store(CSmsRec& rec, CSmsRecRecipients& recipients);
    int FindStored(const CSqliteParams& key, const CSmsRecRecipients& recipients,
                   int32_t& found);

    CSqliteDb& db_;
    std::string owner_;
    MmsImportCounts& counts_;
    uint64_t& noDate_;
    uint64_t& lineBreaks_;
    size_t& substituted_;
    std::optional<MmsWriter> writer_;
    int64_t firstPartId_ = 0;
    bool narrowed_ = false;  // the page cache, once parts' bytes come
    std::optional<Outcome> failure_;

    std::map<uint64_t, Data> data_;  // by token
    uint64_t openToken_ = 0;
    uint64_t texts_ = 0;             // text parts so far, for their keys

    // The message being read.
    bool active_ = false;
    uint64_t number_ = 0;
    uint64_t line_ = 0;
    MmsAttributes attributes_;
    std::vector<AndroidMmsAddr> addrs_;
    size_t addrBytes_ = 0;
    std::vector<MmsTextPiece> textPieces_;
    size_t textBytes_ = 0;
    int32_t parts_ = 0;
    uint64_t attachments_ = 0;
    uint64_t unreadable_ = 0;
    uint64_t bytes_ = 0;
    MmsPartsDigest digest_;
};

}  // namespace parvox
