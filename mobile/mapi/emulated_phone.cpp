/*
 * Holds the one PhoneDb of an emulated phone and shares it with its sessions and run reservations,
 * so the database object lasts as long as any of them.
 */
#include "mobile/mapi/emulated_phone.h"

#include "mobile/mapi/emulated_objects.h"

namespace parvox::mapi {

EmulatedPhone::EmulatedPhone(std::shared_ptr<PhoneDb> db) : db_(std::move(db)) {}
EmulatedPhone::~EmulatedPhone() = default;

std::unique_ptr<EmulatedPhone> EmulatedPhone::OpenFile(const std::string& path,
                                                       const PhoneSetup& setup) {
    // The constructor is private, so make_unique could not call it.
    return std::unique_ptr<EmulatedPhone>(
        new EmulatedPhone(std::make_shared<PhoneDb>(path, setup.storeNames)));
}

std::unique_ptr<EmulatedPhone> EmulatedPhone::InMemory(const PhoneSetup& setup) {
    return OpenFile(":memory:", setup);
}

HRESULT EmulatedPhone::MAPILogonEx(uintptr_t, const char16_t*, const char16_t*, uint32_t,
                                   std::unique_ptr<IMAPISession>& session) {
    session.reset();
    if (HRESULT hr = db_->Faults().Enter("MAPILogonEx")) return hr;
    // OpenFile returns a phone even when the store cannot be used; the failure shows here, at
    // logon.
    if (!db_->Usable()) return MAPI_E_LOGON_FAILED;
    session = MakeSession(db_);
    return S_OK;
}

namespace {

class FileRunReservation : public IRunReservation {
public:
    explicit FileRunReservation(std::shared_ptr<PhoneDb> db) : db_(std::move(db)) {}
    // The reservation's own share keeps the PhoneDb alive until it is unlocked, even if the phone
    // has gone.
    ~FileRunReservation() override { db_->UnlockAfterRun(); }

private:
    std::shared_ptr<PhoneDb> db_;
};

}  // namespace

std::unique_ptr<IRunReservation> EmulatedPhone::ReserveForRun() {
    // Null means the lock was not obtained.
    if (!db_->TryLockForRun()) return nullptr;
    return std::make_unique<FileRunReservation>(db_);
}

bool EmulatedPhone::IsUsable() const { return db_->Usable(); }
bool EmulatedPhone::IsReadOnly() const { return db_->ReadOnly(); }
std::string EmulatedPhone::Error() const { return db_->Usable() ? std::string() : db_->Error(); }
std::string EmulatedPhone::LogonFailure() const { return db_->OpenFailure(); }
FaultInjector& EmulatedPhone::Faults() { return db_->Faults(); }

}  // namespace parvox::mapi
