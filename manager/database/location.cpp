/*
 * Applies the general data-file lookup to the database, supplying its file name and variable.
 */
#include "manager/database/location.h"

namespace parvox {

std::string ChooseDatabasePath(const LocationInputs& in) {
    return ChooseDataFilePath(in, kDatabaseFileName);
}

std::string DefaultDatabasePath() {
    return DefaultDataFilePath(kDatabaseFileName, kDatabaseVariable);
}

}  // namespace parvox
