// One phone message with its recipients, loaded from and saved to the store, and the folder's
// message list read in batches.
#pragma once

#include "mobile/mapi/mapi.h"
#include "platform/filetime.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parvox {

class CSmsFolder;

inline constexpr std::u16string_view kSmsMessageClass = u"IPM.SMStext";

struct CSmsRecipient {
    std::u16string address;
    std::u16string name;
    int32_t type = mapi::MAPI_TO;
};

class CSmsMessage {
public:
    using Recipients = std::vector<CSmsRecipient>;

    // The properties a message is loaded with, in this order (also the columns of a folder's
    // message list).
    inline static const mapi::SPropTagArray kLoadTags = {
        mapi::PR_ENTRYID,         mapi::PR_MESSAGE_FLAGS,          mapi::PR_SUBJECT_W,
        mapi::PR_LAST_MODIFICATION_TIME, mapi::PR_MESSAGE_DELIVERY_TIME,
        mapi::PR_SENDER_EMAIL_ADDRESS_W, mapi::PR_SENDER_NAME_W, mapi::PR_MESSAGE_SIZE};

    // Takes the message interface and loads the message's properties.
    CSmsMessage(CSmsFolder* folder, std::unique_ptr<mapi::IMessage> message);
    // Takes the values of the message's contents-table row (columns kLoadTags); when the row
    // lacks one that the message may have (a table gives an error value for a property too
    // long for it), loads them from the message instead.
    CSmsMessage(CSmsFolder* folder, std::unique_ptr<mapi::IMessage> message, mapi::SRow row);

    // Read on first request and kept; none (and nothing kept) when the recipient table cannot
    // be had or read to its end.
    Recipients* GetRecipients();
    // Parses a sender text `"name" <address>`; false (fields unchanged) when it does not match.
    bool ParseSender(std::u16string_view text);
    std::u16string FormatSender() const;
    // Writes the properties, then the recipients when the list was asked for.
    bool Save();
    // One recipient entry `"name" <address> type`; none when it does not match.
    static std::optional<CSmsRecipient> ParseRecipient(std::u16string_view entry);

    const std::u16string& Text() const { return text_; }
    uint32_t Flags() const { return flags_; }
    FileTime LastModificationTime() const { return mtime_; }
    FileTime DeliveryTime() const { return dtime_; }
    const mapi::EntryId& EntryId() const { return entryId_; }
    const std::u16string& MessageClass() const { return class_; }
    CSmsFolder* Folder() const { return folder_; }
    const std::u16string& SenderName() const { return senderName_; }
    const std::u16string& SenderAddress() const { return senderAddress_; }
    uint32_t Size() const { return size_; }

    void SetText(std::u16string text) { text_ = std::move(text); }
    void SetFlags(uint32_t flags) { flags_ = flags; }
    void SetLastModificationTime(FileTime t) { mtime_ = t; }
    void SetDeliveryTime(FileTime t) { dtime_ = t; }
    void SetSize(uint32_t size) { size_ = size; }
    void SetSender(std::u16string name, std::u16string address) {
        senderName_ = std::move(name);
        senderAddress_ = std::move(address);
    }

private:
    void Load();
    void Take(mapi::SPropValueArray values);

    std::unique_ptr<mapi::IMessage> message_;
    std::u16string text_;
    uint32_t flags_ = 0;
    FileTime mtime_;
    FileTime dtime_;
    std::optional<Recipients> recipients_;
    mapi::EntryId entryId_;
    std::u16string class_{kSmsMessageClass};
    CSmsFolder* folder_;
    std::u16string senderName_;
    std::u16string senderAddress_;
    uint32_t size_ = 0;
};

// The messages of one folder in contents-table order, at most one batch in memory.
class CSmsMessageList {
public:
    static constexpr uint32_t kDefaultBatchSize = 10;

    CSmsMessageList(CSmsFolder* folder, std::unique_ptr<mapi::IMAPITable> table,
                    uint32_t batchSize = kDefaultBatchSize);

    // Back to the first message; false (nothing changed) when the table cannot be rewound.
    bool Reset();
    // The next message becomes Current(); false at the end or when reading failed.
    bool Next();
    CSmsMessage* Current() const { return current_; }
    // Whether the last Next() ended on a failure (a batch or a message that could not be
    // read) rather than at the end of the table.
    bool Failed() const { return failed_; }
    uint32_t GetRowCount();

private:
    std::unique_ptr<mapi::IMAPITable> table_;
    CSmsFolder* folder_;
    uint32_t batchSize_;
    std::vector<std::unique_ptr<CSmsMessage>> batch_;
    uint32_t rowCount_ = 0;
    size_t position_ = 0;
    CSmsMessage* current_ = nullptr;
    bool failed_ = false;
};

}  // namespace parvox
