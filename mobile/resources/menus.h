// Menu 128 and the menu-bar template 128 that puts it behind the two soft keys.
#pragma once

#include <vector>

namespace parvox::mobile {

struct MenuItemData {
    const char* text;
    int command;
};

struct PopupData {
    const char* title;
    std::vector<MenuItemData> items;
};

struct SoftKeyData {
    int command;
    int labelString;  // string id of the key's label
    bool dropDown;    // opens a pop-up of the menu
    int popup;        // index of that pop-up, -1 for none
};

struct MenuBarTemplate {
    int menu;
    std::vector<SoftKeyData> keys;  // left key first
};

// The pop-ups of menu `id`; empty for an unknown id.
const std::vector<PopupData>& LoadMenuData(int id);
// Menu-bar template `id`, or null.
const MenuBarTemplate* LoadMenuBarTemplate(int id);

}  // namespace parvox::mobile
