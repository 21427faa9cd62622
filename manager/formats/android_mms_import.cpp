/*
 * Turns the parser's events for mms elements into database rows. A part's data come through Begin,
 * Bytes and End and wait under their token until Part claims them; Start opens a message, Part and
 * Addr collect it, and Finish builds the record and stores it or finds it already there. Part rows
 * are written before the message has an id, so they stay pending until Store attaches or drops
 * them. The first failure is kept, and a step that fails returns false. Close comes last and
 * removes what is left over.
 */
#include "manager/formats/android_mms_import.h"

#include "manager/database/import.h"
#include "manager/database/mms_parts.h"
#include "manager/database/mms_schema.h"
#include "manager/database/schema.h"
#include "manager/database/strings.h"
#include "manager/formats/android_mms_map.h"
#include "manager/formats/android_sms_map.h"
#include "manager/formats/android_xml_import.h"
#include "platform/codepage.h"
#include "transfer/address.h"
#include "transfer/reader.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace parvox {
namespace {

// Beyond this many parts' data read ahead of their elements, the oldest are given up: only
// data of part elements outside any mms element stay unclaimed that long.
constexpr size_t kMaxDataAhead = 65536;

// The SHA-256 of no input, computed once. It stands for the content of a part without readable
// bytes, so that such a part still counts in the message's parts digest.
Sha256 EmptyDigest() {
    static const Sha256 empty = Sha256Stream().Finish();
    return empty;
}

bool IsKnownAddrType(int64_t type) {
    return type == kMmsAddrFrom || RecipientTypeForAddr(type) != 0;
}

// A missing or non-decimal type becomes 0.
int64_t AddrType(const AndroidMmsAddr& addr) {
    return ParseDecimal(MmsValue(addr.attributes, "type")).value_or(0);
}

// The shift turns bytes into whole MiB, so 1048576 gives 1; a fraction is cut off.
std::string LimitText(const char* what, size_t limit) {
    return std::string(what) + " longer than " + std::to_string(limit >> 20) + " MiB";
}

}  // namespace

MmsImport::MmsImport(CSqliteDb& db, std::string owner, MmsImportCounts& counts, uint64_t& noDate,
                     uint64_t& lineBreaks, size_t& substituted)
    : db_(db),
      owner_(std::move(owner)),
      counts_(counts),
      noDate_(noDate),
      lineBreaks_(lineBreaks),
      substituted_(substituted) {}

// Creates the writer on first use, so a file without mms elements or part data leaves the tables
// alone. firstPartId_ is fixed here once, since part ids are computed from it for the whole
// import. If the id can't be read, the writer is reset so that a later call does not find one
// without a valid base id.
MmsWriter* MmsImport::Writer() {
    if (writer_) return &*writer_;
    // A file opened before the tables existed (read-only when it was opened) gets them now,
    // inside the import's transaction.
    if (!EnsureMmsTables(db_)) return nullptr;
    writer_.emplace(db_);
    const auto first = writer_->FirstFreePartId();
    if (!first) {
        writer_.reset();
        return nullptr;
    }
    firstPartId_ = *first;
    return &*writer_;
}

// Keeps the first failure, as later ones tend to follow from it. The constant false lets callers
// write "return call || DatabaseFailed()".
bool MmsImport::Failed(Outcome o) {
    if (!failure_) failure_ = std::move(o);
    return false;
}

bool MmsImport::DatabaseFailed() {
    return Failed({std::string(strings::kIds101SmsImportFailed) + ", " +
                       (IsBusy(db_) ? std::string(strings::kDatabaseBusy) : db_.lastError),
                   true});
}

bool MmsImport::LineFailed(uint64_t line, const std::string& what) {
    return Failed(AndroidXmlLineFailure(line, what));
}

// An unknown token is no error. The entry and its stored bytes go together, the latter found by
// the id computed from the token.
bool MmsImport::DropData(uint64_t token) {
    auto it = data_.find(token);
    if (it == data_.end()) return true;
    data_.erase(it);
    return writer_->DropBytes(PartIdOfData(token)) || DatabaseFailed();
}

bool MmsImport::Begin(uint64_t token) {
    if (!Writer()) return DatabaseFailed();
    if (!narrowed_) {
        NarrowCacheForParts(db_);
        narrowed_ = true;
    }
    // The map is ordered by token, so its first entry is the lowest one. Room is made before the
    // new entry goes in, which keeps the map at kMaxDataAhead entries or fewer.
    while (data_.size() >= kMaxDataAhead)
        if (!DropData(data_.begin()->first)) return false;
    Data& d = data_[token];
    d.bytes.emplace(writer_->StartBytes(PartIdOfData(token)));
    // Bytes and End carry no token; they work on this one until the next Begin.
    openToken_ = token;
    return true;
}

bool MmsImport::Bytes(std::string_view bytes) {
    Data& d = data_[openToken_];
    return (d.bytes && d.bytes->Add(bytes)) || DatabaseFailed();
}

bool MmsImport::End(bool broken) {
    Data& d = data_[openToken_];
    if (broken) {
        // Unreadable: stored empty, whatever part of it decoded.
        d.bytes.reset();
        d.broken = true;
        d.stored = MmsBytes{0, EmptyDigest()};
        return writer_->DropBytes(PartIdOfData(openToken_)) || DatabaseFailed();
    }
    if (d.bytes) d.stored = d.bytes->End();
    d.bytes.reset();
    return d.stored.has_value() || DatabaseFailed();
}

// Resets what belongs to a single message. data_ stays, as it may hold data not yet claimed, and
// texts_ keeps counting so that text part ids stay unique over the whole import. The writer is
// needed even for a message without parts, because Store uses it for the header.
bool MmsImport::Start(const AndroidMmsElement& mms) {
    if (!Writer()) return DatabaseFailed();
    if (PackMmsAttributes(mms.attributes).size() > kMaxLineBytes)
        return LineFailed(mms.line, LimitText("mms attributes", kMaxLineBytes));
    active_ = true;
    number_ = mms.number;
    line_ = mms.line;
    attributes_ = mms.attributes;
    addrs_.clear();
    addrBytes_ = 0;
    textPieces_.clear();
    textBytes_ = 0;
    parts_ = 0;
    attachments_ = 0;
    unreadable_ = 0;
    bytes_ = 0;
    digest_ = MmsPartsDigest();
    return true;
}

bool MmsImport::Part(const AndroidMmsPart& part) {
    if (!active_) return true;
    // Counted before the check, so part 1001 is the first to fail. Below, parts_ - 1 is the part's
    // position from 0.
    if (static_cast<uint64_t>(++parts_) > kMaxMmsParts)
        return LineFailed(part.line,
                          "an mms with more than " + std::to_string(kMaxMmsParts) + " parts");
    MmsPartFields f;
    f.attributes = part.attributes;
    f.seq = ParseDecimal(MmsValue(part.attributes, "seq")).value_or(0);
    f.contentType = MmsValue(part.attributes, "ct");
    f.name = MmsValue(part.attributes, "name");
    f.fileName = MmsValue(part.attributes, "fn");
    f.charset = MmsValue(part.attributes, "chset");
    f.contentId = MmsValue(part.attributes, "cid");
    f.contentLocation = MmsValue(part.attributes, "cl");

    int64_t partId = 0;
    MmsBytes bytes{0, EmptyDigest()};
    const std::string* text = FindMmsAttribute(part.attributes, "text");
    // The backup writes an absent value as the word "null".
    const bool hasText = text && *text != "null";
    std::string textCopy;
    // Data win over a text attribute when a part has both; the text then stays among the
    // attributes.
    if (part.dataToken) {
        const uint64_t token = *part.dataToken;
        // Data read before this one's and never claimed belonged to no mms element.
        while (!data_.empty() && data_.begin()->first < token)
            if (!DropData(data_.begin()->first)) return false;
        auto it = data_.find(token);
        partId = PartIdOfData(token);
        // No entry, or one without a result, means that the data were given up or never completed.
        // The part is kept all the same, with size 0 and the empty digest.
        if (it == data_.end() || !it->second.stored) {
            f.unreadable = true;
        } else {
            bytes = *it->second.stored;
            f.unreadable = it->second.broken;
        }
        // Only the bookkeeping goes; the bytes stay in the database under partId.
        if (it != data_.end()) data_.erase(it);
    } else if (hasText) {
        // Data parts take even offsets from firstPartId_ and text parts odd ones, so the two
        // counters can't collide: with a first id of 100, token 3 gives 106 and text 3 gives 107.
        partId = PartIdOfText(texts_++);
        f.fromText = true;
        // The bytes carry the text; the attribute would only repeat it.
        textCopy = *text;
        f.attributes.erase(std::find_if(f.attributes.begin(), f.attributes.end(),
                                        [](const auto& a) { return a.first == "text"; }));
        MmsWriter::Bytes stream = writer_->StartBytes(partId);
        if (!stream.Add(textCopy)) return DatabaseFailed();
        auto stored = stream.End();
        if (!stored) return DatabaseFailed();
        bytes = *stored;
    } else {
        partId = PartIdOfText(texts_++);
        f.unreadable = true;  // neither data nor text
    }
    if (f.unreadable) ++unreadable_;
    if (IsMmsAttachmentType(f.contentType)) ++attachments_;
    bytes_ += bytes.size;
    // Goes in for each part in file order, unreadable ones included, because FindStored recognizes
    // a message by the finished digest.
    digest_.AddPart(f.contentType, bytes.digest);

    if (!f.unreadable && BareContentType(f.contentType) == "text/plain") {
        // The total over the message's plain text parts is checked before the text is read back,
        // so an oversized one is never loaded into memory.
        textBytes_ += bytes.size;
        if (textBytes_ > kMaxTextBytes)
            return LineFailed(part.line, RecordReadText(RecordRead::TextTooLong));
        MmsTextPiece piece{f.seq, {}};
        if (f.fromText) {
            piece.text = std::move(textCopy);
        } else if (!ReadMmsPart(db_, partId, [&](std::string_view chunk) {
                       piece.text.append(chunk);
                       return true;
                   })) {
            return DatabaseFailed();
        }
        textPieces_.push_back(std::move(piece));
    }
    return writer_->AddPart(partId, parts_ - 1, f, bytes) || DatabaseFailed();
}

bool MmsImport::Addr(const AndroidMmsAddr& addr) {
    if (!active_) return true;
    // Sums the packed size over all addresses of the message, so many small ones can reach the
    // limit as well as one large one.
    addrBytes_ += PackMmsAttributes(addr.attributes).size();
    if (addrBytes_ > kMaxLineBytes) return LineFailed(addr.line, LimitText("mms addresses", kMaxLineBytes));
    addrs_.push_back(addr);
    return true;
}

bool MmsImport::Finish(const std::function<std::optional<Outcome>()>& recordDone) {
    if (!active_) return true;
    active_ = false;
    auto clean = [this](const std::string& utf8) {
        return StoredMmsText(utf8, lineBreaks_, substituted_);
    };
    const std::map<std::string, std::string> names = NamesByAddress(
        MmsValue(attributes_, "address"), MmsValue(attributes_, "contact_name"));
    // Names are keyed by the address as the file has it, so the lookup takes the raw UTF-8 and
    // only the name found is converted.
    auto nameOf = [&](const std::string& utf8) {
        auto it = names.find(utf8);
        return it == names.end() ? std::string() : clean(it->second);
    };

    const AndroidMmsAddr* from = nullptr;
    uint64_t unknownTypes = 0;
    for (const AndroidMmsAddr& a : addrs_) {
        const int64_t type = AddrType(a);
        // The first sender address counts; further ones are ignored here but still stored with the
        // addresses.
        if (type == kMmsAddrFrom && !from) from = &a;
        if (!IsKnownAddrType(type)) ++unknownTypes;
    }
    const std::string fromUtf8 = from ? MmsValue(from->attributes, "address") : std::string();
    const bool fromOwner = fromUtf8 == kOwnerAddressToken;
    const std::string fromAddress = fromOwner ? owner_ : clean(fromUtf8);
    // Outgoing if the sender is the owner token or equals the owner's number. An empty owner_ is
    // ruled out, as it would match a message without a sender.
    const bool outgoing = fromOwner || (!owner_.empty() && fromAddress == owner_);

    CSmsRec rec;
    rec.MsgClass = kMmsClass;
    const int64_t box = ParseDecimal(MmsValue(attributes_, "msg_box")).value_or(0);
    const char* folder = FolderKeyForMmsBox(box);
    const bool otherBox = folder == nullptr;
    // A msg_box without a folder of its own is filed by direction.
    if (otherBox) folder = FolderKeyForOtherMmsBox(outgoing);
    rec.Folder = folder;
    if (TopFolderOf(rec.Folder) == TopFolder::Inbox) {
        rec.SendAddress = fromAddress;
        if (!fromOwner) rec.Sender = nameOf(fromUtf8);
    } else {
        // Outside the inbox a missing sender, like the token, means the owner.
        rec.SendAddress = from && !fromOwner ? fromAddress : owner_;
    }

    CSmsRecRecipients recipients;
    std::unordered_set<std::string> seen;
    size_t lineBytes = 0;
    for (const AndroidMmsAddr& a : addrs_) {
        const int flag = RecipientTypeForAddr(AddrType(a));
        if (flag == 0) continue;
        const std::string utf8 = MmsValue(a.attributes, "address");
        const bool token = utf8 == kOwnerAddressToken;
        std::string address = token ? owner_ : clean(utf8);
        // Duplicates are judged after conversion, since that is the form stored. The first
        // occurrence keeps its type: an address listed as To and later as Cc stays To.
        if (address.empty() || !seen.insert(address).second) continue;
        CSmsRecRecipient r{0, std::move(address), token ? std::string() : nameOf(utf8), flag, 0};
        // Adds up the length of the joined recipient list, with one byte between entries: 10 and
        // 12 bytes make 23.
        lineBytes += FormatRecipientList({{r.RecName, r.RecAddress, r.RecFlag}}).size() +
                     (recipients.empty() ? 0 : 1);
        if (lineBytes > kMaxLineBytes) return LineFailed(a.line, LimitText("recipients", kMaxLineBytes));
        recipients.push_back(std::move(r));
    }

    rec.Subject = Utf8ToAnsi(ComposeMmsText(MmsValue(attributes_, "sub"), std::move(textPieces_)),
                             substituted_);
    // A moved-from vector has no guaranteed content, so it is cleared explicitly.
    textPieces_.clear();
    if (rec.Subject.size() > kMaxTextBytes)
        return LineFailed(line_, RecordReadText(RecordRead::TextTooLong));
    if (FormatSenderText(rec.Sender, rec.SendAddress).size() > kMaxLineBytes)
        return LineFailed(line_, LimitText("address and name", kMaxLineBytes));
    const auto date = ParseDecimal(MmsValue(attributes_, "date"));
    SetRecordTimes(rec, date ? std::optional<int64_t>(MmsDateToUnixMs(*date)) : std::nullopt);
    rec.MsgFlag = FlagsForRead(MmsValue(attributes_, "read") == "1");
    // The size column is a signed 32-bit number; larger totals are stored as 2147483647.
    rec.MsgSize = static_cast<int32_t>(
        std::min<uint64_t>(bytes_, std::numeric_limits<int32_t>::max()));

    if (!Store(rec, recipients)) return false;
    // An id still 0 after Store means that the message was already in the database. Such a message
    // adds to no other tally of counts_, but recordDone runs for it too.
    if (rec.MsgID == 0) {
        ++counts_.stored;
    } else {
        ++counts_.added;
        counts_.attachments += attachments_;
        counts_.unreadable += unreadable_;
        counts_.unknownAddrTypes += unknownTypes;
        if (otherBox) ++counts_.otherBox;
        if (parts_ == 0) ++counts_.withoutParts;
        if (rec.LWDTime == 0 && rec.HWDTime == 0) ++noDate_;
    }
    if (auto failed = recordDone()) return Failed(std::move(*failed));
    return true;
}

bool MmsImport::Store(CSmsRec& rec, CSmsRecRecipients& recipients) {
    const Sha256 digest = digest_.Finish();
    const std::string digestHex = Sha256Hex(digest);
    const int number =
        static_cast<int>(std::min<uint64_t>(number_, std::numeric_limits<int>::max()));
    Outcome o = ImportRecord(db_, number, rec, recipients,
                             [&](const CSqliteParams& key, int32_t& found) {
                                 // The digest goes first because its placeholder precedes those of
                                 // the duplicate key in FindStored's query.
                                 CSqliteParams params = {CSqliteParam::Text(digestHex)};
                                 params.insert(params.end(), key.begin(), key.end());
                                 return FindStored(params, recipients, found);
                             });
    if (o.error) return Failed(std::move(o));
    if (rec.MsgID == 0) return writer_->DropPendingParts() || DatabaseFailed();
    if (!writer_->AddHeader(rec.MsgID, attributes_, digest)) return DatabaseFailed();
    // Every address is stored, also those of unknown type that are no recipients, since the export
    // writes the addr elements from these rows.
    for (size_t i = 0; i < addrs_.size(); ++i) {
        const MmsAttributes& a = addrs_[i].attributes;
        if (!writer_->AddAddress(rec.MsgID, static_cast<int32_t>(i), MmsValue(a, "address"),
                                 AddrType(addrs_[i]), a))
            return DatabaseFailed();
    }
    return writer_->AttachParts(rec.MsgID) || DatabaseFailed();
}

// Gives 0 with the id in found, 1 when no stored message matches, or -1 on a database failure.
// Digest and key narrow the candidates; the recipients are then compared as sets of addresses, so
// order, names and types don't matter.
int MmsImport::FindStored(const CSqliteParams& params, const CSmsRecRecipients& recipients,
                          int32_t& found) {
    // From the parts digest's index: only messages with these very parts are looked at.
    static const std::string kSql =
        std::string("select m.MsgID as MsgID from pvx_mms h cross join SMSMsg m on "
                    "m.MsgID = h.MsgID where h.PartsDigest = ? and ") +
        kDuplicateKeySql;
    std::unordered_set<std::string> addresses;
    for (const CSmsRecRecipient& r : recipients)
        if (!r.RecAddress.empty()) addresses.insert(r.RecAddress);
    int result = 1;
    const int ok = SqliteForEachRow(db_, kSql, params, [&](const CSqliteRow& row) {
        const int32_t id = GetInt(row, "MsgID");
        std::unordered_set<std::string> stored;
        if (!SqliteForEachRow(db_, "select RecAddress from MsgRec where MsgID = ?",
                              {CSqliteParam::Int(id)}, [&](const CSqliteRow& r) {
                                  std::string a = GetText(r, "RecAddress");
                                  if (!a.empty()) stored.insert(std::move(a));
                                  // Stops once there are more distinct addresses than wanted: with
                                  // two expected, the third already proves the sets different.
                                  return stored.size() <= addresses.size();
                              })) {
            result = -1;
            return false;
        }
        // Another message may share parts and key but have other recipients, so the search goes
        // on.
        if (stored != addresses) return true;
        found = id;
        result = 0;
        return false;
    });
    return ok ? result : -1;
}

bool MmsImport::Close() {
    data_.clear();
    // Without a writer nothing was written, so there is nothing to remove.
    if (!writer_) return true;
    return writer_->DropUnclaimed(firstPartId_) || DatabaseFailed();
}

}  // namespace parvox
