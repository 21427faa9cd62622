/*
 * Maps string ids to fixed message and title texts through one switch. The texts of ids 101 to 110
 * come from constants in the strings namespace, the others are written here. A text with %1 is
 * returned with the mark still in place, so filling it in is left to the caller.
 */
#include "manager/resources/string_table.h"

#include "manager/database/strings.h"
#include "manager/resources/resource.h"

namespace parvox::res {

// Pass only string ids, because the numbers of other resource kinds overlap: IDD_ABOUTBOX and
// IDP_OLE_INIT_FAILED are both 100, so the dialog's id would fetch the OLE text.
const char* LoadStringRes(int id) {
    switch (id) {
        case IDP_OLE_INIT_FAILED:
            return "OLE initialization failed.  Make sure that the OLE libraries are the correct "
                   "version.";
        case IDS_SMS_IMPORT_FAILED: return strings::kIds101SmsImportFailed;
        case IDS_FILE_VALIDATION_FAILED: return strings::kIds102FileValidationFailed;
        case IDS_IMPORT_SUCCEEDED: return strings::kIds103ImportSucceeded;
        case IDS_CONTACTS_IMPORT_ERROR: return strings::kIds104ContactsImportError;
        case IDS_OPEN_DB_FAILED: return strings::kIds105OpenDatabaseFailed;
        case IDS_CONTACTS_FAILED: return strings::kIds106ContactsFailedToLoad;
        case IDS_EXPORT_ERROR: return strings::kIds107ExportError;
        case IDS_EXPORT_SUCCEEDED: return strings::kIds108ExportSucceeded;
        case IDS_CONFIRM_DELETE_CONTACT: return strings::kIds109ConfirmDeleteContact;
        case IDS_CONFIRM_DELETE_MESSAGES: return strings::kIds110ConfirmDeleteMessages;
        // After the shown start of a text too long for a page; %1 is the count.
        case IDS_MORE_CHARACTERS:
            return "... [%1 more characters; double-click the message on the Message Edit tab "
                   "to see the whole text]";
        case IDS_MESSAGE_GONE:
            return "This message no longer exists: another program deleted it. The text was not "
                   "saved.";
        case IDS_CHANGED_ELSEWHERE:
            return "Another program has changed the messages. The window now shows them as they "
                   "are; please choose again.";
        // %1: the page's path (or address).
        case IDS_GUIDE_NOT_OPENED: return "The user guide could not be opened: %1";
        // %1: the attachment's name.
        case IDS_ATTACHMENT_NOT_OPENED:
            return "No program on this computer opened the attachment %1. Save it with \"Save "
                   "Attachment As...\" and open it from there.";
        // Two ids, 128 and 57344, share the title; 128 is also the id of the application icon.
        case IDR_MAINFRAME:
        case IDS_APP_TITLE: return "Korvane Parvox Manager";
        case IDS_IDLE_MESSAGE: return "Ready";
        // A null pointer, unlike an empty text, tells the caller that the id is unknown; it must
        // be checked before the text is used.
        default: return nullptr;
    }
}

}  // namespace parvox::res
