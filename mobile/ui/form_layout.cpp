/*
 * Computes the main form's geometry from screen size and DPI without touching a widget.
 * LayoutMainForm stacks the controls downward, taking each top from the bottom of an earlier
 * control. FormRows merges such a layout into three tap targets, which RowAt searches by point.
 * NextRowButton needs no layout, since it steps through the same fixed row table that FormRows
 * walks.
 */
#include "mobile/ui/form_layout.h"

#include "mobile/resources/resource.h"

#include <algorithm>
#include <array>

namespace parvox::mobile {

std::vector<PlacedControl> LayoutMainForm(int W, int H, Dpi dpi) {
    auto sx = [&](int v) { return ScaleWithDpi(v, dpi.x); };
    auto sy = [&](int v) { return ScaleWithDpi(v, dpi.y); };
    const bool big = IsBigScreen(H);
    const int side = PictureSide(H);
    // Centers a column of 200 scaled units: at a scale of one, W = 240 gives 20 to 220. A narrower
    // screen makes l0 negative.
    const int l0 = (W - sx(200)) / 2;
    const int r0 = l0 + sx(200);

    std::vector<PlacedControl> out;
    auto place = [&](int id, int left, int top, int right, int bottom) {
        out.push_back({id, Rect{left, top, right, bottom}});
        // Returned by value, so the caller's rectangle stays valid when a later push_back
        // reallocates the vector.
        return out.back().rect;
    };
    auto separator = [&](int id, int top) { return place(id, l0, top, r0, top + sy(1)); };
    auto button = [&](int id, int top) { return place(id, l0, top, l0 + sx(side), top + sy(side)); };
    // One row: picture button, caption beside it and, when given, the description below the
    // caption. The next separator follows the button, not the description.
    auto row = [&](int buttonId, int top, int captionId, int captionDown, int captionWidth,
                   int textId) {
        const Rect b = button(buttonId, top);
        const int captionLeft = b.right + sx(5);
        const int captionTop = b.top + sy(captionDown);
        const Rect c = place(captionId, captionLeft, captionTop, captionLeft + sx(captionWidth),
                             captionTop + sy(20));
        if (textId) {
            // At a scale of one the description ends 5 + 20 + 3 + 24 = 52 below the button's top,
            // inside even the 64 button, so the next separator stays clear of it.
            const int textTop = c.bottom + sy(3);
            place(textId, c.left, textTop, c.left + sx(140), textTop + sy(24));
        }
        return b;
    };

    // From here each top builds on a rectangle above it, so a changed height shifts everything
    // below. At a scale of one and H = 320, the title ends at 34, Backup spans 43 to 107, Restore
    // 114 to 178, Exit 185 to 249, and the footer starts at 251.
    const int brandLeft = (W - sx(70)) / 2;
    const int brandTop = big ? sy(18) : 0;
    const Rect brand = place(IDC_BRAND, brandLeft, brandTop, brandLeft + sx(70), brandTop + sy(12));
    const int titleLeft = (W - sx(150)) / 2;
    const Rect title =
        place(IDC_TITLE, titleLeft, brand.bottom, titleLeft + sx(150), brand.bottom + sy(22));
    const Rect line1 = separator(IDC_LINE1, title.bottom + sy(3));
    const Rect backup =
        row(IDC_BACKUP, line1.bottom + sy(5), IDC_BACKUP_CAPTION, 5, 120, IDC_BACKUP_TEXT);
    const Rect line2 = separator(IDC_LINE2, backup.bottom + sy(1));
    const Rect restore =
        row(IDC_RESTORE, line2.bottom + sy(5), IDC_RESTORE_CAPTION, 5, 120, IDC_RESTORE_TEXT);
    const Rect line3 = separator(IDC_LINE3, restore.bottom + sy(1));
    const Rect exit = row(IDC_EXIT, line3.bottom + sy(5), IDC_EXIT_CAPTION, 20, 100, 0);
    const Rect line4 = separator(IDC_LINE4, exit.bottom + sy(1));
    const int footerLeft = (W - sx(160)) / 2;
    const int footerTop = line4.bottom + (big ? sy(20) : 0);
    place(IDC_FOOTER, footerLeft, footerTop, footerLeft + sx(160), footerTop + sy(12));
    return out;
}

Rect FindPlaced(const std::vector<PlacedControl>& layout, int id) {
    for (const PlacedControl& p : layout)
        if (p.id == id) return p.rect;
    return {};
}

namespace {

struct RowIds {
    int button, caption, text;  // text 0: none
};
// The order here is the top-to-bottom order of FormRows and the stepping order of NextRowButton.
constexpr std::array<RowIds, 3> kRows = {{{IDC_BACKUP, IDC_BACKUP_CAPTION, IDC_BACKUP_TEXT},
                                          {IDC_RESTORE, IDC_RESTORE_CAPTION, IDC_RESTORE_TEXT},
                                          {IDC_EXIT, IDC_EXIT_CAPTION, 0}}};

// An empty rectangle gets no special treatment: one for an absent control would stretch the result
// to the origin.
Rect Union(const Rect& a, const Rect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

}  // namespace

std::vector<FormRow> FormRows(const std::vector<PlacedControl>& layout) {
    std::vector<FormRow> rows;
    for (const RowIds& ids : kRows) {
        Rect r = Union(FindPlaced(layout, ids.button), FindPlaced(layout, ids.caption));
        if (ids.text) r = Union(r, FindPlaced(layout, ids.text));
        rows.push_back({ids.button, r});
    }
    // One column of targets: every row as wide as the widest.
    int left = rows.front().rect.left, right = rows.front().rect.right;
    for (const FormRow& row : rows) {
        left = std::min(left, row.rect.left);
        right = std::max(right, row.rect.right);
    }
    for (FormRow& row : rows) {
        row.rect.left = left;
        row.rect.right = right;
    }
    return rows;
}

int RowAt(const std::vector<FormRow>& rows, int x, int y) {
    for (const FormRow& row : rows)
        if (x >= row.rect.left && x < row.rect.right && y >= row.rect.top && y < row.rect.bottom)
            return row.button;
    return 0;
}

int NextRowButton(int button, int step) {
    // A button not in the table counts as the first row, so a step of 1 from it leads to Restore.
    int at = 0;
    for (size_t i = 0; i < kRows.size(); ++i)
        if (kRows[i].button == button) at = static_cast<int>(i);
    // Clamping stops at the ends instead of wrapping: Exit plus 1 is index 3, which becomes 2,
    // Exit again.
    return kRows[static_cast<size_t>(std::clamp(at + step, 0, static_cast<int>(kRows.size()) - 1))]
        .button;
}

}  // namespace parvox::mobile
