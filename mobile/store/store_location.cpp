/*
 * Feeds the phone store's file name and override variable to the data-file path lookup.
 */
#include "mobile/store/store_location.h"

#include "platform/data_location.h"

namespace parvox {

std::string DefaultPhoneStorePath() {
    return DefaultDataFilePath(kPhoneStoreFileName, kPhoneStoreVariable);
}

}  // namespace parvox
