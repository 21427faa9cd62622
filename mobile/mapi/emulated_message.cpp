/*
 * Reads and changes one message and its recipients in the phone's database. While id_ is 0 the
 * message lives only in memory: SetProps and ModifyRecipients collect what it will carry, and
 * SaveChanges inserts it all at once. With a nonzero id_, each change is written during the call,
 * between BeginChange and EndChange. Store and InsertRecipients do the writing but open no change
 * of their own, so their callers must do it.
 */
#include "mobile/mapi/emulated_objects.h"

#include <optional>
#include <sqlite3.h>

namespace parvox::mapi {
namespace {

// The message's stored columns; an absent optional is a property the message does not have.
struct MessageRow {
    // Load fills this struct by position, so the order of the members must match its braces.
    // Swapping two of the same type would still compile and mix up the columns.
    std::optional<int64_t> flags, mtime, dtime, size;
    std::optional<std::u16string> subject, msgClass, senderAddress, senderName;
};

// SQLite integers are signed, so tick counts are stored as int64_t; TimeOrError casts them back.
int64_t Ticks(const SPropValue& v) { return static_cast<int64_t>(v.ft.Ticks()); }

// Applies the values this store keeps; others are not kept.
void Apply(MessageRow& row, const SPropValueArray& values) {
    // Values apply in order, so the later of two with the same tag wins, and a property not named
    // keeps its value. No case empties an optional, so a property once set can be replaced but not
    // removed.
    for (const SPropValue& v : values) {
        switch (v.ulPropTag) {
            case PR_MESSAGE_FLAGS: row.flags = v.l; break;
            case PR_MESSAGE_SIZE: row.size = v.l; break;
            case PR_LAST_MODIFICATION_TIME: row.mtime = Ticks(v); break;
            case PR_MESSAGE_DELIVERY_TIME: row.dtime = Ticks(v); break;
            case PR_SUBJECT_W: row.subject = v.lpszW; break;
            case PR_MESSAGE_CLASS_W: row.msgClass = v.lpszW; break;
            case PR_SENDER_EMAIL_ADDRESS_W: row.senderAddress = v.lpszW; break;
            case PR_SENDER_NAME_W: row.senderName = v.lpszW; break;
            default: break;
        }
    }
}

class EmulatedMessage : public IMessage {
public:
    EmulatedMessage(PhoneDbPtr db, int64_t folderId, int64_t id)
        : db_(std::move(db)), folderId_(folderId), id_(id) {}

    // Pending values are not read here: until SaveChanges has stored the message, every asked tag
    // comes back error-typed.
    HRESULT GetProps(const SPropTagArray& tags, uint32_t, SPropValueArray& values) override {
        values.clear();
        if (HRESULT hr = db_->Faults().Enter("IMessage::GetProps")) return hr;
        SPropValueArray all;
        if (id_ != 0) {
            Query q(*db_, "SELECT " PARVOX_MESSAGE_COLUMNS " FROM messages WHERE id = ?1");
            q.Bind(1, id_);
            if (!q.Next()) return q.Failed() ? MAPI_E_CALL_FAILED : MAPI_E_NOT_FOUND;
            all = MessageProps(q, 0, id_);
        }
        values = Project(all, tags);
        return S_OK;
    }

    HRESULT SetProps(const SPropValueArray& values) override {
        if (HRESULT hr = db_->Faults().Enter("IMessage::SetProps")) return hr;
        if (id_ == 0) {  // kept until SaveChanges
            Apply(pending_, values);
            return S_OK;
        }
        if (!db_->BeginChange()) return MAPI_E_CALL_FAILED;
        MessageRow row;
        // Store writes all the columns, so the row is loaded first to keep those the caller did
        // not name. Both steps share one change, and when Load fails nothing is written.
        bool done = Load(row);
        if (done) {
            Apply(row, values);
            done = Store(row);
        }
        // Reached on failure too, since a change that was begun must be ended; `done` tells
        // EndChange whether to keep it.
        return db_->EndChange(done) ? S_OK : MAPI_E_CALL_FAILED;
    }

    HRESULT SaveChanges(uint32_t) override {
        if (HRESULT hr = db_->Faults().Enter("IMessage::SaveChanges")) return hr;
        if (id_ != 0) return S_OK;  // a stored message keeps each change at once
        // The message enters its folder with its properties and recipients in one commit, so
        // that no failure or kill leaves it in the folder without its recipients.
        if (!db_->BeginChange()) return MAPI_E_CALL_FAILED;
        // Store must run first, because it sets the id_ that InsertRecipients binds to each row.
        // If it fails, && skips the recipients.
        if (!db_->EndChange(Store(pending_) && InsertRecipients(pendingRecipients_))) {
            // Store may have set id_ to a row that was not kept. With 0 the message is new again
            // and still has its pending data, so SaveChanges can be repeated.
            id_ = 0;
            return MAPI_E_CALL_FAILED;
        }
        pending_ = MessageRow{};
        pendingRecipients_.clear();
        return S_OK;
    }

    // A new message passes id 0 and gets an empty table, even when recipients are pending.
    HRESULT GetRecipientTable(uint32_t, std::unique_ptr<IMAPITable>& table) override {
        table.reset();
        if (HRESULT hr = db_->Faults().Enter("IMessage::GetRecipientTable")) return hr;
        return MakeRecipientTable(db_, id_, table);
    }

    HRESULT ModifyRecipients(uint32_t flags, const ADRLIST& recipients) override {
        if (HRESULT hr = db_->Faults().Enter("IMessage::ModifyRecipients")) return hr;
        // The flags are compared as a whole, so MODRECIP_ADD combined with another flag is refused
        // too.
        if (flags != MODRECIP_ADD) return MAPI_E_NO_SUPPORT;
        if (id_ == 0) {  // kept until SaveChanges
            pendingRecipients_.insert(pendingRecipients_.end(), recipients.begin(),
                                      recipients.end());
            return S_OK;
        }
        if (recipients.empty()) return S_OK;
        if (!db_->BeginChange()) return MAPI_E_CALL_FAILED;
        return db_->EndChange(InsertRecipients(recipients)) ? S_OK : MAPI_E_CALL_FAILED;
    }

private:
    // Appends one row per entry without looking for duplicates. A property the entry lacks is
    // stored as NULL, which MakeRecipientTable later reads back as an error-typed value. On false,
    // rows already inserted are left for the caller's EndChange to deal with.
    bool InsertRecipients(const ADRLIST& recipients) {
        for (const auto& entry : recipients) {
            const SPropValue* name = FindProp(entry, PR_DISPLAY_NAME_W);
            const SPropValue* address = FindProp(entry, PR_EMAIL_ADDRESS_W);
            const SPropValue* type = FindProp(entry, PR_RECIPIENT_TYPE);
            Query q(*db_,
                    "INSERT INTO recipients(message, name, address, type) VALUES(?1, ?2, ?3, ?4)");
            q.Bind(1, id_);
            name ? q.Bind(2, name->lpszW) : q.BindNull(2);
            address ? q.Bind(3, address->lpszW) : q.BindNull(3);
            type ? q.Bind(4, int64_t{type->l}) : q.BindNull(4);
            if (!q.Run()) return false;
        }
        return true;
    }

    bool Load(MessageRow& row) {
        Query q(*db_, "SELECT " PARVOX_MESSAGE_COLUMNS " FROM messages WHERE id = ?1");
        q.Bind(1, id_);
        if (!q.Next()) return false;
        auto integer = [&](int c) { return q.IsNull(c) ? std::nullopt : std::optional(q.Int(c)); };
        auto text = [&](int c) { return q.IsNull(c) ? std::nullopt : std::optional(q.Text(c)); };
        // The numbers are positions in PARVOX_MESSAGE_COLUMNS, where size comes last, at 7; a
        // change to that list must be followed here.
        row = MessageRow{integer(0), integer(2), integer(3), integer(7),
                         text(1),    text(4),    text(5),    text(6)};
        return true;
    }

    // Writes the row; a new message is inserted into its folder and gets its id.
    bool Store(const MessageRow& row) {
        const bool insert = id_ == 0;
        // ?1 to ?8 mean the same columns in both statements, so one set of binds serves both. Only
        // ?9 differs: the folder for an insert, the message id for an update.
        Query q(*db_, insert ? "INSERT INTO messages(flags, subject, mtime, dtime, class,"
                               " sender_address, sender_name, size, folder)"
                               " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"
                             : "UPDATE messages SET flags = ?1, subject = ?2, mtime = ?3,"
                               " dtime = ?4, class = ?5, sender_address = ?6, sender_name = ?7,"
                               " size = ?8 WHERE id = ?9");
        q.BindOptional(1, row.flags).BindOptional(2, row.subject).BindOptional(3, row.mtime);
        q.BindOptional(4, row.dtime).BindOptional(5, row.msgClass);
        q.BindOptional(6, row.senderAddress).BindOptional(7, row.senderName);
        q.BindOptional(8, row.size).Bind(9, insert ? folderId_ : id_);
        if (!q.Run()) return false;
        if (insert) id_ = sqlite3_last_insert_rowid(db_->Handle());
        return true;
    }

    PhoneDbPtr db_;
    int64_t folderId_;
    int64_t id_;
    // What a new message carries until SaveChanges stores it.
    MessageRow pending_;
    ADRLIST pendingRecipients_;
};

}  // namespace

std::unique_ptr<IMessage> MakeMessage(PhoneDbPtr db, int64_t folderId, int64_t messageId) {
    return std::make_unique<EmulatedMessage>(std::move(db), folderId, messageId);
}

}  // namespace parvox::mapi
