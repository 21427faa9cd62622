// Makes chosen calls of the emulated store fail, for tests of the engine's failure paths, and
// counts every call by operation name ("IMAPITable::QueryRows", "IMAPIFolder::OpenEntry",
// "MAPILogonEx", ...).
#pragma once

#include "mobile/mapi/mapi_types.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace parvox::mapi {

class FaultInjector {
public:
    // The n-th call of the operation from now on (n = 1 is the next call) returns `result`
    // instead of doing anything. A later FailNth for the same operation replaces this one.
    void FailNth(std::string_view operation, int n, HRESULT result = MAPI_E_CALL_FAILED);
    // The n-th call of the operation from now on does its work and then returns `result` (a
    // warning) instead of S_OK. Honoured by IMAPITable::QueryRows.
    void WarnNth(std::string_view operation, int n, HRESULT result = MAPI_W_ERRORS_RETURNED);

    // Called by the store at the start of every operation: counts the call and returns the
    // injected result, or S_OK.
    HRESULT Enter(std::string_view operation);
    // Called by an operation that honours WarnNth when its work succeeded: the warning set for
    // this call, or S_OK.
    HRESULT Leave(std::string_view operation);

    // Calls of the operation since the phone was made.
    int Calls(std::string_view operation) const;

    // Called with the operation's name at the start of every call (tests watch the engine's
    // state between calls with it).
    void SetObserver(std::function<void(std::string_view)> observer) {
        observer_ = std::move(observer);
    }

private:
    struct Fault {
        int atCall = 0;
        HRESULT result = S_OK;
        bool afterWork = false;
    };
    std::map<std::string, int, std::less<>> calls_;
    std::map<std::string, Fault, std::less<>> faults_;
    std::map<std::string, HRESULT, std::less<>> warnings_;  // due at the call's Leave
    std::function<void(std::string_view)> observer_;
};

}  // namespace parvox::mapi
