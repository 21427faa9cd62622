// The pure rules behind the window: the pane's layout, dialog units, filters, options, text
// lines and the text an edit stores.
#include "manager/ui/app_options.h"
#include "manager/ui/display_text.h"
#include "manager/ui/doc_commands.h"
#include "manager/ui/edit_dialog.h"
#include "manager/ui/message_view.h"
#include "manager/ui/pane_layout.h"
#include "platform/codepage.h"
#include "tests/support/temp_dir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace parvox::ui {
namespace {

TEST(PaneLayout, PlacesEveryControlToThePixel) {
    // Text extents: First Page 50x13, Prev Page 48x13, Next Page 49x13, Last Page 47x13,
    // Page: 28x13, "/3" 12x13 (labels become 2 wider and higher).
    const std::array<QSize, 6> ext = {QSize(50, 13), QSize(48, 13), QSize(49, 13),
                                      QSize(47, 13), QSize(28, 13), QSize(12, 13)};
    const PaneLayout l = ComputePaneLayout(700, 500, ext);
    EXPECT_EQ(l.tab, QRect(2, 2, 700, 475));
    EXPECT_EQ(l.pages, QRect(0, 20, 697, 452));  // cx - 3, cy - 48
    const int row = 479;                         // cy - 21
    EXPECT_EQ(l.first, QRect(50, row, 16, 16));
    // 15 high: half of the missing pixel rounds down.
    EXPECT_EQ(l.labels[kFirstLabel], QRect(71, row, 52, 15));
    EXPECT_EQ(l.prev, QRect(71 + 52 + 15, row, 16, 16));
    EXPECT_EQ(l.labels[kPrevLabel], QRect(138 + 16 + 5, row, 50, 15));
    EXPECT_EQ(l.next, QRect(159 + 50 + 15, row, 16, 16));
    EXPECT_EQ(l.labels[kNextLabel], QRect(224 + 16 + 5, row, 51, 15));
    EXPECT_EQ(l.last, QRect(245 + 51 + 5, row, 16, 16));
    EXPECT_EQ(l.labels[kLastLabel], QRect(301 + 16 + 5, row, 49, 15));
    EXPECT_EQ(l.labels[kPageLabel], QRect(322 + 49 + 10, row, 30, 15));
    EXPECT_EQ(l.pageList, QRect(381 + 30, row, 40, 16));
    EXPECT_EQ(l.labels[kCountLabel], QRect(411 + 40, row, 14, 15));
}

TEST(PaneLayout, LowLabelsAreCentredTallOnesStayAtTheRowTop) {
    std::array<QSize, 6> ext;
    ext.fill(QSize(10, 8));  // 10 high: moved down by 3
    PaneLayout l = ComputePaneLayout(400, 300, ext);
    EXPECT_EQ(l.labels[kPageLabel].top(), 279 + 3);
    ext.fill(QSize(10, 20));  // 22 high: at the row top
    l = ComputePaneLayout(400, 300, ext);
    EXPECT_EQ(l.labels[kPageLabel].top(), 279);
}

TEST(DialogUnits, ScaleByTheFontsAverageCharacter) {
    EXPECT_EQ(DialogUnitsToPixels(QSize(247, 114), 6, 13), QSize(371, 185));
    EXPECT_EQ(DialogUnitsToPixels(QSize(4, 8), 7, 16), QSize(7, 16));
}

TEST(FileFilters, EachDialogsEntriesShowEachPatternOnce) {
    struct Case {
        const char* filter;
        QStringList shown;
    };
    const Case cases[] = {
        {ui::kImportFilter, {"Parvox File(*.pvx)", "Phone Backup(*.bak)", "All Files(*)"}},
        {ui::kAndroidXmlImportFilter, {"Android SMS Backup(*.xml)", "All Files(*)"}},
        {ui::kExportFilter, {"Parvox File(*.pvx)", "Text File(*.txt)"}},
        {ui::kAndroidXmlFilter, {"Android SMS Backup(*.xml)"}},
        {"Listing|*.txt;*.text|", {"Listing (*.txt *.text)"}},
    };
    for (const Case& c : cases) EXPECT_EQ(QtFilters(c.filter), c.shown) << c.filter;
}

TEST(ManagerOptions, AsParvoxTakesThem) {
    ManagerOptions o = ParseManagerOptions({"--db", "/tmp/x.smsdb", "--codepage=windows-1252"});
    EXPECT_EQ(o.dbPath, "/tmp/x.smsdb");
    EXPECT_EQ(o.codepage, "windows-1252");
    EXPECT_TRUE(o.error.empty());
    o = ParseManagerOptions({"--db=/a", "--codepage", "UTF-8"});
    EXPECT_EQ(o.dbPath, "/a");
    EXPECT_EQ(o.codepage, "UTF-8");
    EXPECT_EQ(ParseManagerOptions({"--db"}).error, "--db needs a PATH");
    EXPECT_EQ(ParseManagerOptions({"--db="}).error, "--db needs a PATH");
    EXPECT_EQ(ParseManagerOptions({"--codepage"}).error, "--codepage needs a NAME");
    EXPECT_EQ(ParseManagerOptions({"-x"}).error, "unknown argument '-x'");
    EXPECT_TRUE(ParseManagerOptions({"--help"}).help);
    EXPECT_TRUE(ParseManagerOptions({"--version"}).version);
}

TEST(ManagerOptions, OneFileToImport) {
    ManagerOptions o = ParseManagerOptions({"--db", "d.smsdb", "BAK_20090501_1030.bak"});
    EXPECT_EQ(o.importPath, "BAK_20090501_1030.bak");
    EXPECT_TRUE(o.error.empty());
    EXPECT_EQ(ParseManagerOptions({"a.pvx", "b.pvx"}).error,
              "more than one FILE given ('a.pvx', 'b.pvx')");
}

// "--" ends the options, so that any file can be named; before it, a name that starts with "-"
// and is no option is the file it names when there is one.
TEST(ManagerOptions, AFileNameThatStartsWithADash) {
    const auto existing = [](const std::string& path) {
        return path == "-notes.pvx" || path == "--help" || path == "--db=x" || path == "-";
    };
    struct Case {
        std::vector<std::string> args;
        std::string importPath, dbPath, error;
        bool help;
    };
    const Case cases[] = {
        {{"--", "-notes.pvx"}, "-notes.pvx", "", "", false},
        {{"--", "--missing.pvx"}, "--missing.pvx", "", "", false},
        {{"--db", "d.smsdb", "--", "--db"}, "--db", "d.smsdb", "", false},
        {{"--", "--help"}, "--help", "", "", false},
        {{"--", "--"}, "--", "", "", false},
        {{"--"}, "", "", "", false},
        {{"-notes.pvx"}, "-notes.pvx", "", "", false},   // there is such a file
        {{"-"}, "-", "", "", false},
        {{"-other.pvx"}, "", "", "unknown argument '-other.pvx'", false},  // there is none
        {{"--help"}, "", "", "", true},                  // an option, file or not
        {{"--db=x"}, "", "x", "", false},
        {{"a.pvx", "--", "-b.pvx"}, "a.pvx", "", "more than one FILE given ('a.pvx', '-b.pvx')",
         false},
        {{"-notes.pvx", "b.pvx"}, "-notes.pvx", "",
         "more than one FILE given ('-notes.pvx', 'b.pvx')", false},
    };
    for (const Case& c : cases) {
        std::string call;
        for (const std::string& a : c.args) call += " " + a;
        SCOPED_TRACE(call);
        const ManagerOptions o = ParseManagerOptions(c.args, existing);
        EXPECT_EQ(o.importPath, c.importPath);
        EXPECT_EQ(o.dbPath, c.dbPath);
        EXPECT_EQ(o.error, c.error);
        EXPECT_EQ(o.help, c.help);
    }
    // The file system decides by default: a file in the working folder, as a shell names it.
    const std::string dashed = "-parvox-test-" + std::to_string(::getpid()) + ".pvx";
    EXPECT_EQ(ParseManagerOptions({dashed}).error, "unknown argument '" + dashed + "'");
    test::WriteAll(dashed, "");
    struct Remove {
        std::string path;
        ~Remove() { std::remove(path.c_str()); }
    } remove{dashed};
    EXPECT_EQ(ParseManagerOptions({"--db", "d", dashed}).importPath, dashed);
}

TEST(ManagerOptions, HelpPagesBesideTheProgramElseInTheInstalledDataFolder) {
    test::TempDir dir;
    const QString root = QString::fromStdString(dir.File("prefix"));
    const QString bin = root + QStringLiteral("/bin");
    const QString installed = root + QStringLiteral("/share/parvox/help");
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(QDir().mkpath(installed));
    // Installed: the pages are found from the program's folder, whatever the prefix.
    EXPECT_EQ(HelpFolderFor(bin), installed);
    // In the build tree the copy beside the program wins.
    ASSERT_TRUE(QDir().mkpath(bin + QStringLiteral("/help")));
    QFile page(bin + QStringLiteral("/help/index.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    EXPECT_EQ(HelpFolderFor(bin), bin + QStringLiteral("/help"));
}

TEST(MessageText, LinesAndIndent) {
    EXPECT_EQ(TextLines(QStringLiteral("a\r\nb\nc\rd")),
              QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(TextLines(QStringLiteral("phone text\n")), QStringList({"phone text", ""}));
    EXPECT_DOUBLE_EQ(TwipsToPixels(200, 96), 200.0 * 96 / 1440);
    EXPECT_DOUBLE_EQ(TwipsToPixels(1440, 120), 120.0);
}

TEST(MessageText, WhatTheBoxGivesTheEdit) {
    SetCodePage("UTF-8");
    // Unchanged: the stored bytes again, whatever their line ends.
    EXPECT_EQ(TypedBytes(QStringLiteral("hi\nthere\n"), "hi\nthere\n"), "hi\nthere\n");
    EXPECT_EQ(TypedBytes(QStringLiteral("a\nb"), "a\r\nb"), "a\r\nb");
    // Changed: the box's text in code-page bytes; the edit sets the line ends.
    EXPECT_EQ(TypedBytes(QStringLiteral("one\ntwo\nGrüße"), "one"), "one\ntwo\nGr\xc3\xbc\xc3\x9f" "e");
    EXPECT_EQ(TypedBytes(QString(), "old"), "");
}

}  // namespace
}  // namespace parvox::ui
