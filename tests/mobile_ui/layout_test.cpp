// The phone program's pure rules: scaling, the main form's and the progress dialog's layouts,
// the percentage, the command line and the file dialogs' filters.
#include "mobile/resources/menus.h"
#include "mobile/resources/resource.h"
#include "mobile/resources/strings.h"
#include "mobile/ui/form_layout.h"
#include "mobile/ui/mobile_options.h"
#include "mobile/ui/progress_layout.h"
#include "mobile/ui/prompter.h"

#include <gtest/gtest.h>

namespace parvox::mobile {
namespace {

// The rule is (value * dpi + 48) / 96 in integer arithmetic. Adding half the divisor before the
// division rounds to the nearest pixel, with exact halves going up, and the division itself drops
// the rest.
TEST(Scaling, RoundsHalfUpAndTruncates) {
    EXPECT_EQ(ScaleWithDpi(64, 96), 64);
    EXPECT_EQ(ScaleWithDpi(72, 192), 144);
    EXPECT_EQ(ScaleWithDpi(1, 131), 1);    // (131 + 48) / 96
    EXPECT_EQ(ScaleWithDpi(64, 131), 87);  // 8432 / 96 = 87.8 -> 87
    EXPECT_EQ(ScaleWithDpi(5, 144), 8);    // 7.5 rounds up
}

// At 96 dpi one layout unit is one pixel, so these rectangles show the design measures directly.
// The 200-wide column is centred, which puts its left edge at (240 - 200) / 2 = 20, and going
// down, each element starts from the bottom of the one above.
TEST(MainFormLayout, SmallScreenAt96Dpi) {
    const auto layout = LayoutMainForm(240, 320, {96, 96});
    EXPECT_EQ(FindPlaced(layout, IDC_BRAND), (Rect{85, 0, 155, 12}));
    EXPECT_EQ(FindPlaced(layout, IDC_TITLE), (Rect{45, 12, 195, 34}));
    EXPECT_EQ(FindPlaced(layout, IDC_LINE1), (Rect{20, 37, 220, 38}));
    EXPECT_EQ(FindPlaced(layout, IDC_BACKUP), (Rect{20, 43, 84, 107}));
    // The caption starts 5 to the right of the picture (84 + 5) and 5 below its top (43 + 5).
    EXPECT_EQ(FindPlaced(layout, IDC_BACKUP_CAPTION), (Rect{89, 48, 209, 68}));
    EXPECT_EQ(FindPlaced(layout, IDC_BACKUP_TEXT), (Rect{89, 71, 229, 95}));
    EXPECT_EQ(FindPlaced(layout, IDC_LINE2), (Rect{20, 108, 220, 109}));
    EXPECT_EQ(FindPlaced(layout, IDC_RESTORE), (Rect{20, 114, 84, 178}));
    EXPECT_EQ(FindPlaced(layout, IDC_RESTORE_CAPTION).left, 89);
    EXPECT_EQ(FindPlaced(layout, IDC_LINE3), (Rect{20, 179, 220, 180}));
    EXPECT_EQ(FindPlaced(layout, IDC_EXIT), (Rect{20, 185, 84, 249}));
    // The exit caption sits 20 below the button's top and is 100 wide.
    EXPECT_EQ(FindPlaced(layout, IDC_EXIT_CAPTION), (Rect{89, 205, 189, 225}));
    EXPECT_EQ(FindPlaced(layout, IDC_LINE4), (Rect{20, 250, 220, 251}));
    // On this screen the footer touches the last separator: both meet at 251.
    EXPECT_EQ(FindPlaced(layout, IDC_FOOTER), (Rect{40, 251, 200, 263}));
    // The count catches a control that is added or dropped without a rectangle being checked here;
    // the restore description, for one, is covered only by this line.
    EXPECT_EQ(layout.size(), 15u);
}

TEST(MainFormLayout, BigScreenAt192Dpi) {
    const auto layout = LayoutMainForm(480, 800, {192, 192});
    // Twice the dpi doubles the measures: the 70-wide brand becomes 140 and is centred at (480 -
    // 140) / 2 = 170, and its top offset of 18 becomes 36.
    EXPECT_EQ(FindPlaced(layout, IDC_BRAND), (Rect{170, 36, 310, 60}));
    const Rect backup = FindPlaced(layout, IDC_BACKUP);
    EXPECT_EQ(backup.left, 40);  // (480 - 400) / 2
    // The 72-pixel picture is chosen by the screen height first and scaled by the dpi afterwards:
    // 72 * 192 / 96 = 144.
    EXPECT_EQ(backup.Width(), 144);
    EXPECT_EQ(backup.Height(), 144);
    EXPECT_EQ(FindPlaced(layout, IDC_BACKUP_CAPTION).left, 194);
    const Rect line4 = FindPlaced(layout, IDC_LINE4);
    // Here the footer keeps a gap below the last separator, 20 units scaled to 40 pixels.
    EXPECT_EQ(FindPlaced(layout, IDC_FOOTER).top, line4.bottom + 40);
    // Each separator follows the button above it, whatever the description's height.
    EXPECT_EQ(FindPlaced(layout, IDC_LINE2).top, backup.bottom + 2);
}

// The threshold compares raw screen pixels. Both layouts use 96 dpi, so one row of height alone
// moves the brand from 0 to 18.
TEST(MainFormLayout, BigMeansAtLeast800PixelsHigh) {
    EXPECT_EQ(PictureSide(799), 64);
    EXPECT_EQ(PictureSide(800), 72);
    EXPECT_EQ(FindPlaced(LayoutMainForm(480, 799, {96, 96}), IDC_BRAND).top, 0);
    EXPECT_EQ(FindPlaced(LayoutMainForm(480, 800, {96, 96}), IDC_BRAND).top, 18);
    // Odd widths halve toward zero.
    EXPECT_EQ(FindPlaced(LayoutMainForm(241, 320, {96, 96}), IDC_BACKUP).left, 20);
}

// Rounding down keeps 100 for a finished job: 0.999 still reads 99.
TEST(ProgressDialog, PercentTruncates) {
    const struct {
        double fraction;
        int percent;
    } cases[] = {{0.0, 0}, {0.25, 25}, {0.5, 50}, {0.999, 99}, {1.0, 100}};
    for (const auto& c : cases) EXPECT_EQ(ProgressPercent(c.fraction), c.percent) << c.fraction;
}

TEST(ProgressDialog, LayoutFollowsTheClientWidth) {
    const auto layout = LayoutProgressDialog(240, {96, 96});
    // The bar leaves a margin of 24 on both sides, so its right edge is 240 - 24 = 216 and its
    // width follows the client area.
    EXPECT_EQ(FindPlaced(layout, IDC_PROGRESS_BAR), (Rect{24, 50, 216, 70}));
    // The number (48 wide) and the percent sign (16 wide) are centred under the bar as one 64-wide
    // pair: 24 + (192 - 64) / 2 = 88. The sign begins exactly where the number ends.
    EXPECT_EQ(FindPlaced(layout, IDC_PERCENT), (Rect{88, 73, 136, 89}));
    EXPECT_EQ(FindPlaced(layout, IDC_PERCENT_SIGN), (Rect{136, 73, 152, 89}));
    // Title and address start at the bar's margin but run on to the client's right edge, leaving
    // room for longer text.
    EXPECT_EQ(FindPlaced(layout, IDC_TITLE), (Rect{24, 24, 240, 40}));
    EXPECT_EQ(FindPlaced(layout, IDC_ADDRESS), (Rect{24, 98, 240, 114}));
    const auto big = LayoutProgressDialog(480, {192, 192});
    EXPECT_EQ(FindPlaced(big, IDC_PROGRESS_BAR), (Rect{48, 100, 432, 140}));
    // The same pair at double scale: 128 wide inside a 384-wide bar, which gives 176.
    EXPECT_EQ(FindPlaced(big, IDC_PERCENT).left, 48 + (384 - 128) / 2);
}

TEST(MobileOptions, ParsesTheDeviceAndRefusesNonsense) {
    std::string error;
    // A value may follow its option as the next argument or be joined to it with an equals sign;
    // the list mixes both forms.
    auto o = ParseMobileOptions({"--store", "p.smsstore", "--screen", "480x800", "--dpi=192",
                                 "--codepage", "windows-1252"},
                                error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->storePath, "p.smsstore");
    EXPECT_EQ(o->screenWidth, 480);
    EXPECT_EQ(o->screenHeight, 800);
    EXPECT_EQ(o->dpi, 192);
    EXPECT_EQ(o->codepage, "windows-1252");
    // With no arguments the parser succeeds and yields the default device.
    auto d = ParseMobileOptions({}, error);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->screenWidth, 240);
    EXPECT_EQ(d->screenHeight, 320);
    EXPECT_EQ(d->dpi, 96);
    // The refused forms are a size without its second number, a zero dpi, digits followed by
    // letters, a missing or empty value, and an unknown option.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--screen", "480"}, {"--screen", "480x"}, {"--dpi", "0"},
          {"--dpi", "96dpi"}, {"--store"}, {"--store="}, {"--colour", "red"}}) {
        // Cleared before each call, so that a message left by the previous case cannot satisfy the
        // check below.
        error.clear();
        EXPECT_FALSE(ParseMobileOptions(bad, error)) << bad[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(FileDialogs, PlatformFiltersBecomeNameFilters) {
    // Qt takes the pattern from the parentheses of each entry. The lists are compared in order, so
    // rearranging a filter fails here too.
    EXPECT_EQ(NameFiltersFromPlatform(kBackupFilter),
              (QStringList{"Parvox File(*.bak)", "Text File(*.txt)"}));
    // Restore: the phone's backups, then the PC's exports, then every file; each pattern once.
    EXPECT_EQ(NameFiltersFromPlatform(kRestoreFilter),
              (QStringList{"Parvox File(*.bak)", "PC Export(*.pvx)", "All Files(*)"}));
}

TEST(Resources, MenuBarNamesTheSoftKeysAndTheMenu) {
    const MenuBarTemplate* bar = LoadMenuBarTemplate(IDR_MAINFRAME);
    ASSERT_NE(bar, nullptr);
    // Fatal on purpose, like the null check above: the lines below index both keys.
    ASSERT_EQ(bar->keys.size(), 2u);
    // Commands and string ids are written as plain numbers, so renumbering a resource fails here
    // even when the code using it still compiles.
    EXPECT_EQ(bar->keys[0].command, 32785);
    EXPECT_EQ(LoadResourceString(bar->keys[0].labelString), "Exit");
    EXPECT_EQ(bar->keys[1].command, 402);
    EXPECT_EQ(LoadResourceString(bar->keys[1].labelString), "Menu");
    // Two separate ids hold the program's title, and a change of name has to reach both.
    EXPECT_EQ(LoadResourceString(128), "Tessaly Parvox");
    EXPECT_EQ(LoadResourceString(57344), "Tessaly Parvox");
    EXPECT_EQ(LoadResourceString(133), "Select Save Path.");
    EXPECT_EQ(LoadResourceString(134), "Select File Path.");
    // The address in the string table and the constant in the code must stay equal; editing one
    // alone breaks this.
    EXPECT_EQ(LoadResourceString(140), kDefaultProductAddress);
}

}  // namespace
}  // namespace parvox::mobile
