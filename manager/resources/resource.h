// Numeric ids of the PC program's resources: menus, dialogs, controls, commands, icons and
// strings. The code reads against these names, so each number stays what it is.
#pragma once

namespace parvox::res {

// Application: menu, accelerators, icon and title string share one id.
inline constexpr int IDR_MAINFRAME = 128;
inline constexpr int IDR_DATABASE_TEMPLATE = 134;  // the empty database ("BIN")

// Dialogs.
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_RIGHTVIEW = 107;
inline constexpr int IDD_MESSAGE_VIEW = 171;
inline constexpr int IDD_MESSAGE_LIST = 172;
inline constexpr int IDD_EDIT_MESSAGE = 174;
inline constexpr int IDD_DELETE_ALL = 175;

// Menus.
inline constexpr int IDR_CONTACT_MENU = 168;
inline constexpr int IDR_RICHEDIT_MENU = 169;
inline constexpr int IDR_LIST_MENU = 173;

// Icons: tree (20 x 20) and paging buttons (16 x 16).
inline constexpr int IDI_FOLDER = 149;
inline constexpr int IDI_FOLDER_OPEN = 150;
inline constexpr int IDI_FOLDERS = 151;
inline constexpr int IDI_CONTACTS = 152;
inline constexpr int IDI_CONTACT_SELECTED = 153;
inline constexpr int IDI_CONTACT = 154;
inline constexpr int IDI_CONTACTS_ROOT = 155;
inline constexpr int IDI_PREV_OFF = 156;
inline constexpr int IDI_FIRST_ON = 157;
inline constexpr int IDI_FIRST_OFF = 158;
inline constexpr int IDI_LAST_ON = 159;
inline constexpr int IDI_LAST_OFF = 160;
inline constexpr int IDI_NEXT_ON = 161;
inline constexpr int IDI_NEXT_OFF = 162;
inline constexpr int IDI_PREV_ON = 165;

// Controls.
inline constexpr int IDC_FIRST = 1003;
inline constexpr int IDC_PREV = 1004;
inline constexpr int IDC_NEXT = 1005;
inline constexpr int IDC_LAST = 1006;
inline constexpr int IDC_PAGE_LABEL = 1007;
inline constexpr int IDC_PAGE_LIST = 1008;
inline constexpr int IDC_PAGE_COUNT = 1009;
inline constexpr int IDC_FIRST_LABEL = 1010;
inline constexpr int IDC_PREV_LABEL = 1011;
inline constexpr int IDC_NEXT_LABEL = 1012;
inline constexpr int IDC_LAST_LABEL = 1013;
inline constexpr int IDC_TAB = 1014;
inline constexpr int IDC_RICHEDIT = 1015;
inline constexpr int IDC_MESSAGE_LIST = 1016;
inline constexpr int IDC_EDIT_TEXT = 1017;
inline constexpr int IDC_EDIT_TIME = 1018;
inline constexpr int IDC_EDIT_RECIPIENTS = 1019;
inline constexpr int IDC_EDIT_SENDER = 1020;
inline constexpr int IDC_HOME_UNDERLINE = 1021;
inline constexpr int IDC_HOME_ADDRESS = 1022;
inline constexpr int IDC_WARNING_TEXT = 1023;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// Commands.
inline constexpr int ID_FILE_IMPORT = 32774;
inline constexpr int ID_FILE_EXPORT = 32775;
inline constexpr int ID_APP_EXIT_NOW = 32776;
inline constexpr int ID_DELETE_CONTACT = 32777;
inline constexpr int ID_COPY_TEXT = 32781;
inline constexpr int ID_SELECT_ALL = 32782;
inline constexpr int ID_EDIT_MESSAGE = 32785;
inline constexpr int ID_DELETE_MESSAGE = 32786;
inline constexpr int ID_HELP_FAQ = 32790;
inline constexpr int ID_HELP_HOWTO = 32791;
inline constexpr int ID_DELETE_ALL = 32792;
// File menu items of the Android SMS backup XML.
inline constexpr int ID_FILE_EXPORT_ANDROID = 32793;
inline constexpr int ID_FILE_IMPORT_ANDROID = 32794;
// Data menu: the search of the messages.
inline constexpr int ID_FIND_MESSAGES = 32795;
// File menu: documents for people. Print is the framework's stock command (Ctrl+P).
inline constexpr int ID_FILE_SAVE_PDF = 32800;
inline constexpr int ID_FILE_SAVE_WEB_PAGE = 32801;
inline constexpr int ID_FILE_PRINT = 57607;
inline constexpr int ID_APP_ABOUT = 57664;

// Strings.
inline constexpr int IDP_OLE_INIT_FAILED = 100;
inline constexpr int IDS_SMS_IMPORT_FAILED = 101;
inline constexpr int IDS_FILE_VALIDATION_FAILED = 102;
inline constexpr int IDS_IMPORT_SUCCEEDED = 103;
inline constexpr int IDS_CONTACTS_IMPORT_ERROR = 104;
inline constexpr int IDS_OPEN_DB_FAILED = 105;
inline constexpr int IDS_CONTACTS_FAILED = 106;
inline constexpr int IDS_EXPORT_ERROR = 107;
inline constexpr int IDS_EXPORT_SUCCEEDED = 108;
inline constexpr int IDS_CONFIRM_DELETE_CONTACT = 109;
inline constexpr int IDS_CONFIRM_DELETE_MESSAGES = 110;
inline constexpr int IDS_MORE_CHARACTERS = 140;
inline constexpr int IDS_MESSAGE_GONE = 141;
inline constexpr int IDS_CHANGED_ELSEWHERE = 142;
inline constexpr int IDS_GUIDE_NOT_OPENED = 147;
inline constexpr int IDS_APP_TITLE = 57344;
inline constexpr int IDS_IDLE_MESSAGE = 57345;

}  // namespace parvox::res
