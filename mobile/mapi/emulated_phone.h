// The emulated phone: a message store kept in an SQLite file (*.smsstore) or in memory, offered
// through the messaging-API interfaces. A new phone has the stores named in its setup, each with
// the five standard folders (Drafts, Inbox, Outbox, Sent Items, Deleted Items) reachable through
// the store's entry-id properties. Every change is committed to the file before the call that
// makes it returns. A new message keeps what SetProps and ModifyRecipients give it until
// SaveChanges, which stores it with its recipients in one commit; one released before that, or
// whose SaveChanges fails, leaves nothing behind. A stored message without recipients answers
// GetRecipientTable with MAPI_E_NO_RECIPIENTS; a new one offers an empty table.
#pragma once

#include "mobile/mapi/fault_injector.h"
#include "mobile/mapi/mapi.h"

#include <memory>
#include <string>
#include <vector>

namespace parvox::mapi {

class PhoneDb;

struct PhoneSetup {
    // The stores of a new phone, in stores-table order.
    std::vector<std::u16string> storeNames{u"ActiveSync", u"SMS"};
};

class EmulatedPhone : public IMessagingSystem {
public:
    // Opens the store file; a missing or empty file becomes a new phone (a file made here is
    // private to its owner, mode 0600). A file that cannot be opened or is no phone store gives
    // a phone whose logon fails, and is left unchanged; one that cannot be written is opened
    // for reading only.
    static std::unique_ptr<EmulatedPhone> OpenFile(const std::string& path,
                                                   const PhoneSetup& setup = {});
    static std::unique_ptr<EmulatedPhone> InMemory(const PhoneSetup& setup = {});

    ~EmulatedPhone() override;

    HRESULT MAPILogonEx(uintptr_t uiParam, const char16_t* profileName, const char16_t* password,
                        uint32_t flags, std::unique_ptr<IMAPISession>& session) override;

    // An exclusive lock on the store file (an in-memory phone: within the process) for as long
    // as the reservation lives.
    std::unique_ptr<IRunReservation> ReserveForRun() override;

    bool IsUsable() const;
    // Whether the file could only be opened for reading (then every change fails).
    bool IsReadOnly() const;
    // Why the phone is not usable (the system's or SQLite's text), or empty.
    std::string Error() const;
    // The same naming the store file: "Failed to open phone store file 'PATH': REASON." or
    // "'PATH' is not a phone message store."; empty when the phone is usable.
    std::string LogonFailure() const override;
    FaultInjector& Faults();

private:
    explicit EmulatedPhone(std::shared_ptr<PhoneDb> db);
    std::shared_ptr<PhoneDb> db_;
};

}  // namespace parvox::mapi
