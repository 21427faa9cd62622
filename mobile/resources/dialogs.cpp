/*
 * Holds the phone program's dialog templates as a constant table keyed by dialog id and hands out
 * entries by lookup. The texts come partly from literals here and partly from the constants in
 * strings.h, and the control ids from resource.h. An entry carries its dialog id twice, as map key
 * and as its own first field, and the two have to agree because lookup uses only the key.
 */
#include "mobile/resources/dialogs.h"

#include "mobile/resources/resource.h"
#include "mobile/resources/strings.h"

#include <map>

namespace parvox::mobile {

namespace {

// The table is a function-local static, so it is built on the first call and then shared. Entries
// that leave out the last fields get the defaults of DialogItem: left-aligned and, for statics,
// wrapping.
const std::map<int, DialogTemplate>& Templates() {
    using K = ItemKind;
    using A = ItemAlign;
    static const std::map<int, DialogTemplate> kTemplates = {
        // The main form: the size handler places every control, so positions here are nominal.
        {IDD_QUENDRA_FORM,
         {IDD_QUENDRA_FORM, "", 160, 200, 8,
          {{IDC_BRAND, K::Static, "Tessaly", 0, 0, 50, 8, A::Left, true},
           {IDC_TITLE, K::Static, "Parvox", 0, 8, 100, 14, A::Centre, true},
           {IDC_LINE1, K::Bitmap, "150", 0, 22, 140, 1},
           {IDC_BACKUP_CAPTION, K::Static, "Backup SMS", 0, 30, 80, 12, A::Left, true},
           {IDC_BACKUP_TEXT, K::Static, "Backup mobile phone SMS and transfer to pc", 0, 42, 90,
            16, A::Left},
           {IDC_LINE2, K::Bitmap, "150", 0, 60, 140, 1},
           {IDC_RESTORE_CAPTION, K::Static, "Restore SMS", 0, 62, 80, 12, A::Left, true},
           {IDC_RESTORE_TEXT, K::Static, "Restore SMS from bak file to mobile phone  ", 0, 74, 90,
            16, A::Left},
           {IDC_LINE3, K::Bitmap, "150", 0, 92, 140, 1},
           {IDC_EXIT_CAPTION, K::Static, "EXIT", 0, 94, 60, 12, A::Left, true},
           {IDC_LINE4, K::Bitmap, "150", 0, 120, 140, 1},
           {IDC_FOOTER, K::Static, "NONE", 0, 124, 100, 8, A::Centre}}}},
        // About, portrait.
        {IDD_ABOUTBOX,
         {IDD_ABOUTBOX, kAboutCaption, 153, 159, 8,
          {{IDC_ABOUT_ICON, K::Icon, "128", 66, 12, 21, 20},
           {IDC_ABOUT_NAME, K::Static, kAboutNameLines, 10, 40, 133, 20, A::Centre},
           {IDC_ABOUT_NOTICE, K::Static, kAboutNotice, 10, 70, 133, 30, A::Centre}}}},
        // About, landscape.
        {IDD_ABOUTBOX_WIDE,
         {IDD_ABOUTBOX_WIDE, kAboutCaption, 217, 141, 8,
          {{IDC_ABOUT_ICON, K::Icon, "128", 12, 12, 21, 20},
           {IDC_ABOUT_NAME, K::Static, kAboutNameLines, 44, 12, 160, 20, A::Left},
           {IDC_ABOUT_NOTICE, K::Static, kAboutNotice, 44, 42, 160, 30, A::Left}}}},
        // The progress dialog: the size handler places every control.
        {IDD_PROGRESS,
         {IDD_PROGRESS, "Dialog", 136, 86, 8,
          {{IDC_PROGRESS_BAR, K::ProgressBar, "", 14, 30, 108, 10},
           {IDC_PERCENT, K::Static, "0", 50, 42, 24, 8, A::Right, true},
           {IDC_PERCENT_SIGN, K::Static, "%", 74, 42, 8, 8, A::Left, true},
           {IDC_TITLE, K::Static, "Static", 14, 16, 108, 8, A::Left, true},
           {IDC_ADDRESS, K::Static, "Static", 14, 56, 108, 8, A::Left, true}}}},
    };
    return kTemplates;
}

}  // namespace

// The returned pointer refers into the static table, which is never changed after it is built, so
// it stays valid while the program runs and the caller must not free it. An unknown id gives null,
// to be checked before use.
const DialogTemplate* LoadDialogTemplate(int id) {
    const auto& all = Templates();
    const auto it = all.find(id);
    return it == all.end() ? nullptr : &it->second;
}

}  // namespace parvox::mobile
