// How a backup or restore run ended: the text the user is shown and how it is shown.
#pragma once

#include <string>

namespace parvox {

struct TaskOutcome {
    enum class Kind {
        Success,  // information icon; the run did its work
        Notice,   // information icon; nothing was done (empty path, file validation failed)
        Error,    // exclamation icon
    };
    Kind kind = Kind::Error;
    std::string text;  // UTF-8
    // The worker sets the done flag before showing the text (file errors, validation failure)
    // rather than after it.
    bool doneBeforeMessage = false;

    bool Succeeded() const { return kind == Kind::Success; }
};

// The phone program's texts.
inline constexpr const char* kTextSelectSavePath = "Please Select Save Path.";          // 129
inline constexpr const char* kTextSelectBackupFolder = "Please Select Folder for Backup.";  // 130
inline constexpr const char* kTextBackupFailed = "Error occurred. Backup Failed.";      // 131
inline constexpr const char* kTextBackupSucceeded = "Backup Succeeded.";                // 132
// A transfer file's backup follows it with the names written with look-alikes, in the words
// both programs share (kTextNamesNotCarried, transfer/line_names.h).
inline constexpr const char* kTextSelectFilePath = "Please Select File Path.";          // 135
inline constexpr const char* kTextRestoreSucceeded = "Restore Succeeded.";              // 136
inline constexpr const char* kTextAccountFailed = "SMS Account Initialization Failed."; // 137
inline constexpr const char* kTextValidationFailed = "File Validation Failed.";         // 138
// Not in the string table: a second backup or restore on a store that one already holds.
inline constexpr const char* kTextStoreBusy =
    "The phone store is busy: another backup or restore is running on it.";
// Not in the string table: a restore that had to change a store opened for reading only.
inline constexpr const char* kTextStoreReadOnly =
    "The phone store is read-only: no message can be restored into it.";

}  // namespace parvox
