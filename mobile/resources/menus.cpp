/*
 * Keeps the main menu and its menu-bar template as static data. Both lookups know only
 * IDR_MAINFRAME and return references or pointers that stay valid while the program runs.
 */
#include "mobile/resources/menus.h"

#include "mobile/resources/resource.h"

namespace parvox::mobile {

const std::vector<PopupData>& LoadMenuData(int id) {
    static const std::vector<PopupData> kMainMenu = {
        {"Buttons", {{"&Exit", ID_MENU_EXIT}}},
        {"Menu",
         {{"&Backup Messages", ID_BACKUP_MESSAGES},
          {"&Restore Messages", ID_RESTORE_MESSAGES},
          {"About", ID_APP_ABOUT}}},
    };
    static const std::vector<PopupData> kNone;
    return id == IDR_MAINFRAME ? kMainMenu : kNone;
}

const MenuBarTemplate* LoadMenuBarTemplate(int id) {
    // The last number indexes kMainMenu: 1 is its "Menu" pop-up, so reordering the pop-ups means
    // changing it.
    static const MenuBarTemplate kMainBar = {
        IDR_MAINFRAME,
        {{ID_MENU_EXIT, IDS_EXIT_KEY, false, -1}, {ID_MENU_KEY, IDS_MENU_KEY, true, 1}},
    };
    return id == IDR_MAINFRAME ? &kMainBar : nullptr;
}

}  // namespace parvox::mobile
