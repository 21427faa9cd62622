/*
 * Moves messages between the store and memory: a message takes its values from a table row or from
 * its own properties, and Save writes them back together with any recipients asked for. The list
 * class walks a folder's contents table in batches, opens the message of each row and passes the
 * row along, so that a complete row spares a second property read. Messages belong to their batch
 * and die when the next one is read, so a Current() pointer must not be used after the following
 * Next().
 */
#include "mobile/store/sms_message.h"

#include "mobile/store/ansi_text.h"
#include "mobile/store/sms_folder.h"
#include "transfer/address.h"

namespace parvox {

using namespace mapi;

namespace {

// Recipients asked for in one query each; a message has a handful.
constexpr int32_t kRecipientRows = 64;

// Whether the row holds every loaded value, or knows that the message lacks it.
bool RowIsComplete(const SRow& row) {
    if (row.size() != CSmsMessage::kLoadTags.size()) return false;
    for (size_t i = 0; i < row.size(); ++i) {
        const uint32_t tag = CSmsMessage::kLoadTags[i];
        const SPropValue& v = row[i];
        // MAPI reports a failed column under the property's ID with an error type, so the IDs are
        // compared instead of the full tags. Only MAPI_E_NOT_FOUND proves that the value is
        // absent; with another error the value may exist, and the row constructor then loads from
        // the message.
        const bool missing =
            v.IsError() && PROP_ID(v.ulPropTag) == PROP_ID(tag) && v.l == MAPI_E_NOT_FOUND;
        if (v.ulPropTag != tag && !missing) return false;
    }
    return true;
}

}  // namespace

CSmsMessage::CSmsMessage(CSmsFolder* folder, std::unique_ptr<IMessage> message)
    : message_(std::move(message)), folder_(folder) {
    Load();
}

CSmsMessage::CSmsMessage(CSmsFolder* folder, std::unique_ptr<IMessage> message, SRow row)
    : message_(std::move(message)), folder_(folder) {
    if (RowIsComplete(row))
        Take(std::move(row));
    else
        Load();
}

void CSmsMessage::Load() {
    SPropValueArray values;
    // Anything but exactly 0, warnings included, takes nothing.
    if (!message_ || message_->GetProps(kLoadTags, MAPI_UNICODE, values) != S_OK) return;
    Take(std::move(values));
}

// The order of kLoadTags matters: the sender's address text comes before the sender name, so the
// separate name fills in only when that text gave none.
void CSmsMessage::Take(SPropValueArray values) {
    for (SPropValue& v : values) {
        switch (v.ulPropTag) {
            case PR_ENTRYID: entryId_ = std::move(v.bin); break;
            case PR_MESSAGE_FLAGS: flags_ = static_cast<uint32_t>(v.l); break;
            case PR_SUBJECT_W: text_ = std::move(v.lpszW); break;
            case PR_LAST_MODIFICATION_TIME: mtime_ = v.ft; break;
            case PR_MESSAGE_DELIVERY_TIME: dtime_ = v.ft; break;
            case PR_SENDER_EMAIL_ADDRESS_W:
                // A text that does not match the sender format is kept whole as both name and
                // address, so nothing of it is lost.
                if (!ParseSender(v.lpszW)) senderName_ = senderAddress_ = v.lpszW;
                break;
            case PR_SENDER_NAME_W:
                if (senderName_.empty()) senderName_ = v.lpszW;
                break;
            case PR_MESSAGE_SIZE: size_ = static_cast<uint32_t>(v.l); break;
            default: break;  // error-typed values match no tag
        }
    }
}

// Null means the recipients could not be read, an empty list that there are none. The pointer
// leads to the kept list, so entries a caller adds are what Save writes.
CSmsMessage::Recipients* CSmsMessage::GetRecipients() {
    if (recipients_) return &*recipients_;
    if (!message_) return nullptr;
    std::unique_ptr<IMAPITable> table;
    const HRESULT hr = message_->GetRecipientTable(0, table);
    if (hr == MAPI_E_NO_RECIPIENTS) {
        recipients_.emplace();
        return &*recipients_;
    }
    if (hr != S_OK || !table) return nullptr;
    Recipients list;
    // An empty result marks the end, not a short one: 70 recipients delivered as 64 and 6 take a
    // third query to finish.
    for (;;) {
        SRowSet rows;
        const HRESULT read = table->QueryRows(kRecipientRows, 0, rows);
        // A list cut short by a failed read would pass for the whole one; the next request
        // reads the table again. A warning still delivers its rows.
        if (read < 0) return nullptr;
        if (rows.empty()) break;
        for (const SRow& row : rows) {
            CSmsRecipient r;
            if (const SPropValue* v = FindProp(row, PR_DISPLAY_NAME_W)) r.name = v->lpszW;
            if (const SPropValue* v = FindProp(row, PR_EMAIL_ADDRESS_W)) r.address = v->lpszW;
            if (const SPropValue* v = FindProp(row, PR_RECIPIENT_TYPE)) r.type = v->l;
            list.push_back(std::move(r));
        }
    }
    recipients_ = std::move(list);
    return &*recipients_;
}

bool CSmsMessage::ParseSender(std::u16string_view text) {
    // Parsed into locals first, so a text that does not match leaves the sender fields as they
    // were.
    std::string name, address;
    if (!ParseSenderText(ToAnsi(text, false), name, address)) return false;
    senderName_ = FromAnsi(name);
    senderAddress_ = FromAnsi(address);
    return true;
}

std::u16string CSmsMessage::FormatSender() const {
    return FormatSenderText(senderName_, senderAddress_);
}

std::optional<CSmsRecipient> CSmsMessage::ParseRecipient(std::u16string_view entry) {
    AddressEntry parsed;
    if (!ParseRecipientEntry(ToAnsi(entry, false), parsed)) return std::nullopt;
    return CSmsRecipient{FromAnsi(parsed.address), FromAnsi(parsed.name), parsed.type};
}

bool CSmsMessage::Save() {
    if (!message_) return false;
    // The sender's name is not written as a property of its own; it travels inside the formatted
    // address text, from which Take parses it back.
    const SPropValueArray values = {
        SPropValue::Long(PR_MESSAGE_FLAGS, static_cast<int32_t>(flags_)),
        SPropValue::Text(PR_SUBJECT_W, text_),
        SPropValue::Time(PR_LAST_MODIFICATION_TIME, mtime_),
        SPropValue::Time(PR_MESSAGE_DELIVERY_TIME, dtime_),
        SPropValue::Text(PR_MESSAGE_CLASS_W, class_),
        SPropValue::Text(PR_SENDER_EMAIL_ADDRESS_W, FormatSender()),
        SPropValue::Long(PR_MESSAGE_SIZE, static_cast<int32_t>(size_))};
    if (message_->SetProps(values) != S_OK) return false;
    // Without an earlier GetRecipients that succeeded, the stored recipients are left alone.
    if (recipients_) {
        ADRLIST list;
        list.reserve(recipients_->size());
        for (const CSmsRecipient& r : *recipients_)
            list.push_back({SPropValue::Text(PR_EMAIL_ADDRESS_W, r.address),
                            SPropValue::Long(PR_RECIPIENT_TYPE, r.type),
                            SPropValue::Text(PR_DISPLAY_NAME_W, r.name)});
        if (message_->ModifyRecipients(MODRECIP_ADD, list) != S_OK) return false;
    }
    // Properties and recipients reach the folder together or not at all.
    return message_->SaveChanges(0) == S_OK;
}

CSmsMessageList::CSmsMessageList(CSmsFolder* folder, std::unique_ptr<IMAPITable> table,
                                 uint32_t batchSize)
    : table_(std::move(table)),
      folder_(folder),
      batchSize_(batchSize == 0 ? kDefaultBatchSize : batchSize) {}

// The table is rewound before any field changes, which is what keeps the current message usable on
// failure. With current_ null, the next Next() reads a fresh batch.
bool CSmsMessageList::Reset() {
    if (table_->SeekRow(BOOKMARK_BEGINNING, 0, nullptr) != S_OK) return false;
    batch_.clear();
    position_ = 0;
    current_ = nullptr;
    failed_ = false;
    return true;
}

// Steps through the batch in memory and queries the table only when it is used up. With a batch
// size of 10 and 25 messages, the queries give 10, 10, 5 and then no rows, which ends the list
// with failed_ still false.
bool CSmsMessageList::Next() {
    failed_ = false;
    if (current_ && position_ + 1 < batch_.size()) {
        current_ = batch_[++position_].get();
        return true;
    }
    batch_.clear();
    position_ = 0;
    current_ = nullptr;
    SRowSet rows;
    if (table_->QueryRows(static_cast<int32_t>(batchSize_), 0, rows) != S_OK) {
        failed_ = true;
        return false;
    }
    for (SRow& row : rows) {
        const SPropValue* entry = FindProp(row, PR_ENTRYID);
        std::unique_ptr<IMessage> message;
        if (!entry || folder_->Interface()->OpenEntry(entry->bin, 0, message) != S_OK || !message) {
            // The table has already moved past these rows. If message 13 of a folder read in tens
            // cannot be opened, messages 11 to 20 are all passed over, and a further Next() goes
            // on at 21.
            batch_.clear();  // the rest of this batch is dropped
            failed_ = true;
            return false;
        }
        // `entry` points into the row, so the row may be moved away only after the message has
        // been opened.
        batch_.push_back(
            std::make_unique<CSmsMessage>(folder_, std::move(message), std::move(row)));
    }
    if (batch_.empty()) return false;
    current_ = batch_[0].get();
    return true;
}

uint32_t CSmsMessageList::GetRowCount() {
    // Zero doubles as "not known yet", so an empty folder or a failed count asks the table again,
    // while any other count is kept.
    if (rowCount_ == 0) {
        uint32_t count = 0;
        if (table_->GetRowCount(0, count) == S_OK) rowCount_ = count;
    }
    return rowCount_;
}

}  // namespace parvox
