/*
 * Arms one result per operation against its call count and fires it once. Enter counts the call
 * and either fails it at once or parks a warning for Leave to hand out.
 */
#include "mobile/mapi/fault_injector.h"

namespace parvox::mapi {

void FaultInjector::FailNth(std::string_view operation, int n, HRESULT result) {
    // An absolute call number: after 3 calls, n = 2 stores 5.
    faults_[std::string(operation)] = Fault{Calls(operation) + n, result, false};
}

void FaultInjector::WarnNth(std::string_view operation, int n, HRESULT result) {
    faults_[std::string(operation)] = Fault{Calls(operation) + n, result, true};
}

HRESULT FaultInjector::Enter(std::string_view operation) {
    // Runs before the count goes up, so a fault the observer arms with n = 1 hits this same call.
    if (observer_) observer_(operation);
    auto it = calls_.find(operation);
    if (it == calls_.end()) it = calls_.emplace(std::string(operation), 0).first;
    const int call = ++it->second;
    auto fault = faults_.find(operation);
    if (fault != faults_.end() && fault->second.atCall == call) {
        const Fault due = fault->second;
        faults_.erase(fault);
        if (!due.afterWork) return due.result;
        warnings_[std::string(operation)] = due.result;
    }
    return S_OK;
}

HRESULT FaultInjector::Leave(std::string_view operation) {
    auto it = warnings_.find(operation);
    if (it == warnings_.end()) return S_OK;
    const HRESULT result = it->second;
    warnings_.erase(it);
    return result;
}

int FaultInjector::Calls(std::string_view operation) const {
    auto it = calls_.find(operation);
    return it == calls_.end() ? 0 : it->second;
}

}  // namespace parvox::mapi
