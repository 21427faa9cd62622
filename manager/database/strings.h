// The PC program's string table entries used by the database operations, keyed by id.
#pragma once

namespace parvox::strings {

inline constexpr const char* kIds101SmsImportFailed = "SMS Import Failed.";
inline constexpr const char* kIds102FileValidationFailed = "File Validation Failed.";
inline constexpr const char* kIds103ImportSucceeded = "Import Succeeded.";
inline constexpr const char* kIds104ContactsImportError =
    " An error occurred while importing contacts.";
inline constexpr const char* kIds105OpenDatabaseFailed = "Failed to open database file.";
inline constexpr const char* kIds106ContactsFailedToLoad = "Contacts failed to load.";
inline constexpr const char* kIds107ExportError = "Error occurred while exporting.";
inline constexpr const char* kIds108ExportSucceeded = "Export Succeeded.";
// A transfer file's export follows it with the names written with look-alikes, in the words
// both programs share (kTextNamesNotCarried, transfer/line_names.h).
inline constexpr const char* kIds109ConfirmDeleteContact =
    "Confirm to delete this contact and its SMS messages ?";
inline constexpr const char* kIds110ConfirmDeleteMessages =
    "Confirm to delete the selected messages ?";
inline constexpr const char* kDeleteAllWarning =
    "Are you sure to delete all folders' messages?                Click 'OK' and all messages "
    "will be lost!";

// Not in the string table: the reason shown when another program held the database past the
// busy timeout, in place of SQLite's "database is locked".
inline constexpr const char* kDatabaseBusy =
    "the database is busy: another program is using it; try again later";
// Not in the string table: the reason shown when the disk that holds the database has no room
// for a change, in place of SQLite's "database or disk is full", which named no record's fault
// and left open whether anything was stored.
inline constexpr const char* kDatabaseDiskFull =
    "the disk that holds the message database is full: nothing was imported, the database is "
    "as it was";

// Not in the string table: what a transfer file's import left out of the messages it added,
// after "N " (see UnreadPiecesNote).
inline constexpr const char* kUnreadRecipientOne =
    "recipient entry did not parse and was left out";
inline constexpr const char* kUnreadRecipientMany =
    "recipient entries did not parse and were left out";
inline constexpr const char* kUnreadSenderOne =
    "sender line did not parse; its message was stored without a sender";
inline constexpr const char* kUnreadSenderMany =
    "sender lines did not parse; those messages were stored without a sender";

}  // namespace parvox::strings
