#include "mobile/mapi/fault_injector.h"

namespace parvox::mapi {

void FaultInjector::FailNth(std::string_view operation, int n, HRESULT result) {
    faults_[std::string(operation)] = Fault{Calls(operation) + n, result};
}

HRESULT FaultInjector::Enter(std::string_view operation) {
    if (observer_) observer_(operation);
    auto it = calls_.find(operation);
    if (it == calls_.end()) it = calls_.emplace(std::string(operation), 0).first;
    const int call = ++it->second;
    auto fault = faults_.find(operation);
    if (fault != faults_.end() && fault->second.atCall == call) {
        const HRESULT result = fault->second.result;
        faults_.erase(fault);
        return result;
    }
    return S_OK;
}

int FaultInjector::Calls(std::string_view operation) const {
    auto it = calls_.find(operation);
    return it == calls_.end() ? 0 : it->second;
}

}  // namespace parvox::mapi
