// Dialog templates as data: each control's id, kind, text and rectangle in dialog units.
#pragma once

#include <vector>

namespace parvox::mobile {

enum class ItemKind { Static, Icon, Bitmap, ProgressBar, Button, ListBox, ComboBox };
enum class ItemAlign { Left, Centre, Right };

struct DialogItem {
    int id;
    ItemKind kind;
    const char* text;  // template text; for an icon or bitmap the image's resource id as text
    int x, y, cx, cy;  // dialog units
    ItemAlign align = ItemAlign::Left;
    bool singleLine = false;  // statics wrap their text unless single-line
};

struct DialogTemplate {
    int id;
    const char* caption;
    int cx, cy;  // dialog units
    int pointSize;
    std::vector<DialogItem> items;
};

// Template `id`, or null when there is none.
const DialogTemplate* LoadDialogTemplate(int id);

}  // namespace parvox::mobile
