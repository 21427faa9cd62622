// The fixed texts of the PC program's menus, dialogs and controls, as its resource script holds
// them (leading and inner spaces belong to the texts).
#pragma once

#include "manager/resources/resource.h"

#include <array>

namespace parvox::res {

struct MenuItemText {
    const char* menu;  // the top-level menu's text
    const char* text;  // nullptr for a separator
    int id;            // 0 for a separator
};

// Main menu 128, in order.
inline constexpr std::array<MenuItemText, 15> kMainMenu = {{
    {"&File", "Import(&I)", ID_FILE_IMPORT},
    {"&File", "Export(&O)", ID_FILE_EXPORT},
    {"&File", "Export to Android XML...", ID_FILE_EXPORT_ANDROID},
    {"&File", "Import Android XML...", ID_FILE_IMPORT_ANDROID},
    {"&File", nullptr, 0},
    {"&File", "Print...", ID_FILE_PRINT},
    {"&File", "Save as PDF...", ID_FILE_SAVE_PDF},
    {"&File", "Save as Web Page...", ID_FILE_SAVE_WEB_PAGE},
    {"&File", nullptr, 0},
    {"&File", "Exit", ID_APP_EXIT_NOW},
    {"Data", "Delete All Messages", ID_DELETE_ALL},
    {"Data", "Find Messages...", ID_FIND_MESSAGES},
    {"&Help", "How To &Use", ID_HELP_HOWTO},
    {"&Help", "FA&Q", ID_HELP_FAQ},
    {"&Help", "A&bout", ID_APP_ABOUT},
}};

// Context menus 168, 169 and 173.
inline constexpr const char* kDeleteContactItem = "&Delete sms of this contact";
inline constexpr const char* kCopyTextItem = "&Copy The Text     (Ctrl+C)";
inline constexpr const char* kSelectAllItem = "Select &All Text   (Ctrl+A)";
inline constexpr const char* kEditMessageItem = "Edit Message";
inline constexpr const char* kDeleteMessageItem = "Delete Message";

// Status bar indicators.
inline constexpr std::array<const char*, 3> kIndicators = {"CAP", "NUM", "SCRL"};

// Tree.
inline constexpr const char* kFoldersItem = "Folders";
inline constexpr const char* kContactsItem = "Contacts";

// Message pane, dialog 107.
inline constexpr const char* kTabMessageView = "Message View";
inline constexpr const char* kTabMessageEdit = "Message Edit";
inline constexpr const char* kFirstPageLabel = "First Page";
inline constexpr const char* kPrevPageLabel = "Prev Page";
inline constexpr const char* kNextPageLabel = "Next Page";
inline constexpr const char* kLastPageLabel = "Last Page";
inline constexpr const char* kPageLabel = "Page:";

// Entries of the conversation page.
inline constexpr const char* kSenderHeader = "Sender:";
inline constexpr const char* kRecipientsHeader = "Recipients:";
inline constexpr const char* kTimeHeader = "Time:";

// List page, dialog 172: header texts and widths in pixels.
struct ColumnText {
    const char* header;
    int width;
};
inline constexpr std::array<ColumnText, 5> kListColumns = {{
    {"Sender", 120}, {"Recipients", 120}, {"Time", 120}, {"", 0}, {"Content", 180}}};
inline constexpr int kIdColumn = 3;

// Edit dialog 174.
inline constexpr const char* kEditCaption = "Edit Message";
inline constexpr const char* kEditSenderLabel = "     Sender:";
inline constexpr const char* kEditRecipientsLabel = "Recipients:";
inline constexpr const char* kEditTimeLabel = "       Time:";
inline constexpr const char* kEditContentLabel = "Content:";
inline constexpr const char* kStaticPlaceholder = "Static";
inline constexpr const char* kSaveButton = "Save";
// The text box's tooltip: Return is the Save button's.
inline constexpr const char* kEditTextTip =
    "Ctrl+Return starts a new line; Return saves the message.";
inline constexpr const char* kCancelButton = "Cancel";

// Warning dialog 175.
inline constexpr const char* kWarningCaption = "Warning!";
inline constexpr const char* kOkButton = "OK";

// About dialog 100.
inline constexpr const char* kAboutCaption = "About";
inline constexpr const char* kProductName = "Parvox Manager";
inline constexpr const char* kProductVersion = "Version 2.1";
inline constexpr const char* kHomeUnderline = "___________________ ";

}  // namespace parvox::res
