// The phone's messaging API: the operations the message-store engine relies on, as interfaces.
// Every call returns an HRESULT (0 success). An interface is released when its owner destroys
// it; objects handed out through out-parameters belong to the caller.
#pragma once

#include "mobile/mapi/mapi_types.h"

#include <memory>
#include <string>

namespace parvox::mapi {

class IMAPITable {
public:
    virtual ~IMAPITable() = default;
    // Rows carry these columns in this order; a column a row lacks comes back error-typed.
    virtual HRESULT SetColumns(const SPropTagArray& columns, uint32_t flags) = 0;
    virtual HRESULT GetRowCount(uint32_t flags, uint32_t& count) = 0;
    virtual HRESULT SeekRow(uint32_t bookmark, int32_t rowCount, int32_t* rowsSought) = 0;
    // Up to rowCount rows from the current position; an empty set at the end.
    virtual HRESULT QueryRows(int32_t rowCount, uint32_t flags, SRowSet& rows) = 0;
    // Looks for the first row from the bookmark on that matches the restriction and makes it
    // the next row QueryRows gives; MAPI_E_NOT_FOUND (position unchanged) when none matches.
    virtual HRESULT FindRow(const SRestriction& restriction, uint32_t bookmark,
                            uint32_t flags) = 0;
};

class IMAPIProp {
public:
    virtual ~IMAPIProp() = default;
    // One value per asked tag, in tag order; a missing property comes back error-typed.
    virtual HRESULT GetProps(const SPropTagArray& tags, uint32_t flags, SPropValueArray& values) = 0;
    virtual HRESULT SetProps(const SPropValueArray& values) = 0;
};

class IMessage : public IMAPIProp {
public:
    virtual HRESULT GetRecipientTable(uint32_t flags, std::unique_ptr<IMAPITable>& table) = 0;
    virtual HRESULT ModifyRecipients(uint32_t flags, const ADRLIST& recipients) = 0;
    // Stores a new message with everything set on it so far, properties and recipients
    // together; a store that keeps each change at once answers S_OK.
    virtual HRESULT SaveChanges(uint32_t flags) = 0;
};

class IMAPIFolder : public IMAPIProp {
public:
    virtual HRESULT GetContentsTable(uint32_t flags, std::unique_ptr<IMAPITable>& table) = 0;
    virtual HRESULT GetHierarchyTable(uint32_t flags, std::unique_ptr<IMAPITable>& table) = 0;
    virtual HRESULT OpenEntry(const EntryId& entryId, uint32_t flags,
                              std::unique_ptr<IMessage>& message) = 0;
    virtual HRESULT CreateFolder(uint32_t folderType, const std::u16string& name,
                                 const std::u16string* comment, uint32_t flags,
                                 std::unique_ptr<IMAPIFolder>& folder) = 0;
    virtual HRESULT CreateMessage(uint32_t flags, std::unique_ptr<IMessage>& message) = 0;
};

class IMsgStore : public IMAPIProp {
public:
    virtual HRESULT OpenEntry(const EntryId& entryId, uint32_t flags,
                              std::unique_ptr<IMAPIFolder>& folder) = 0;

    // A batch groups the calls of a run that reads or saves many messages, up to CommitBatch.
    // Its reads see one state of the store (until its first change, from then on the store
    // with its own changes, which nobody else can change until CommitBatch). What it saves
    // becomes durable at CommitBatch, all together: a crash before then loses the batch's
    // messages, each one whole, and a save that fails leaves nothing of its message. A failed
    // CommitBatch loses the batch too. One batch at a time; CommitBatch without one does
    // nothing. A store that keeps every change at once answers S_OK and changes nothing.
    virtual HRESULT BeginBatch(uint32_t flags) = 0;
    virtual HRESULT CommitBatch(uint32_t flags) = 0;
};

class IMAPISession {
public:
    virtual ~IMAPISession() = default;
    virtual HRESULT GetMsgStoresTable(uint32_t flags, std::unique_ptr<IMAPITable>& table) = 0;
    virtual HRESULT OpenEntry(const EntryId& entryId, uint32_t flags,
                              std::unique_ptr<IMsgStore>& store) = 0;
    virtual HRESULT Logoff(uintptr_t uiParam, uint32_t flags, uint32_t reserved) = 0;
};

// Holds a whole store for one backup or restore run until it is destroyed.
class IRunReservation {
public:
    virtual ~IRunReservation() = default;
};

// The entry point of the messaging system on one phone.
class IMessagingSystem {
public:
    virtual ~IMessagingSystem() = default;
    virtual HRESULT MAPILogonEx(uintptr_t uiParam, const char16_t* profileName,
                                const char16_t* password, uint32_t flags,
                                std::unique_ptr<IMAPISession>& session) = 0;
    // Reserves the store for one backup or restore run; none while another run, in this
    // process or another, holds it. A phone that runs one program at a time always grants it.
    virtual std::unique_ptr<IRunReservation> ReserveForRun() {
        return std::make_unique<IRunReservation>();
    }
    // Why MAPILogonEx fails on this phone, as a sentence for the user (UTF-8) naming what could
    // not be used and why; empty when logon can work or the system cannot tell.
    virtual std::string LogonFailure() const { return {}; }
};

}  // namespace parvox::mapi
