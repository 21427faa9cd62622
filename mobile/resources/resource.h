// The phone program's resource ids: templates, dialogs, bitmaps, controls, commands and strings.
// The numbers are the program's own; windows, menus and tests refer to controls by them.
#pragma once

namespace parvox::mobile {

// Document template, menu, menu-bar template and program icon.
inline constexpr int IDR_MAINFRAME = 128;

// Dialog templates.
inline constexpr int IDD_ABOUTBOX = 100;       // About, portrait
inline constexpr int IDD_ABOUTBOX_WIDE = 200;  // About, landscape
inline constexpr int IDD_QUENDRA_FORM = 101;   // the main form
inline constexpr int IDD_PROGRESS = 138;

// Bitmaps: strips of two images (normal, pressed), 64x64 and 72x72; the separator line.
inline constexpr int IDB_BACKUP = 145;
inline constexpr int IDB_RESTORE = 133;
inline constexpr int IDB_EXIT = 147;
inline constexpr int IDB_BACKUP_BIG = 146;
inline constexpr int IDB_RESTORE_BIG = 144;
inline constexpr int IDB_EXIT_BIG = 148;
inline constexpr int IDB_LINE = 150;

// Controls of the progress dialog.
inline constexpr int IDC_PROGRESS_BAR = 1012;
inline constexpr int IDC_PERCENT = 1013;
inline constexpr int IDC_TITLE = 1014;  // also the main form's title
inline constexpr int IDC_ADDRESS = 1015;
inline constexpr int IDC_PERCENT_SIGN = 1016;

// Controls of the main form.
inline constexpr int IDC_BACKUP = 1027;
inline constexpr int IDC_RESTORE = 1030;
inline constexpr int IDC_EXIT = 1031;
inline constexpr int IDC_FOOTER = 1032;
inline constexpr int IDC_BRAND = 1041;
inline constexpr int IDC_LINE1 = 1042;
inline constexpr int IDC_LINE2 = 1043;
inline constexpr int IDC_LINE3 = 1044;
inline constexpr int IDC_LINE4 = 1045;
inline constexpr int IDC_BACKUP_CAPTION = 1049;
inline constexpr int IDC_BACKUP_TEXT = 1050;
inline constexpr int IDC_RESTORE_CAPTION = 1051;
inline constexpr int IDC_RESTORE_TEXT = 1052;
inline constexpr int IDC_EXIT_CAPTION = 1053;

// Controls of the About dialog.
inline constexpr int IDC_ABOUT_ICON = 1060;
inline constexpr int IDC_ABOUT_NAME = 1061;
inline constexpr int IDC_ABOUT_NOTICE = 1062;

// Commands.
inline constexpr int ID_MENU_EXIT = 32785;
inline constexpr int ID_BACKUP_MESSAGES = 32786;
inline constexpr int ID_RESTORE_MESSAGES = 32787;
inline constexpr int ID_MENU_KEY = 402;  // the "Menu" soft key; opens pop-up 1
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_COMMAND_BAR = 59392;  // control-bar id of the menu bar

// Strings.
inline constexpr int IDS_APP_TITLE = 128;
inline constexpr int IDS_SELECT_SAVE_PATH = 129;
inline constexpr int IDS_SELECT_BACKUP_FOLDER = 130;
inline constexpr int IDS_BACKUP_FAILED = 131;
inline constexpr int IDS_BACKUP_SUCCEEDED = 132;
inline constexpr int IDS_SAVE_DIALOG_TITLE = 133;
inline constexpr int IDS_OPEN_DIALOG_TITLE = 134;
inline constexpr int IDS_SELECT_FILE_PATH = 135;
inline constexpr int IDS_RESTORE_SUCCEEDED = 136;
inline constexpr int IDS_ACCOUNT_FAILED = 137;
inline constexpr int IDS_VALIDATION_FAILED = 138;
inline constexpr int IDS_PROGRESS_TITLE = 139;
inline constexpr int IDS_PRODUCT_ADDRESS = 140;
inline constexpr int IDS_EXIT_KEY = 142;
inline constexpr int IDS_MENU_KEY = 302;
inline constexpr int AFX_IDS_APP_TITLE = 57344;

}  // namespace parvox::mobile
