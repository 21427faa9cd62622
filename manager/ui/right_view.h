// CRightView: the message pane. Two tab pages ("Message View", the conversation; "Message
// Edit", the list) show one page of 50 messages of the selected folder or contact; the paging
// bar below moves between pages. GUI thread only; every query runs inside the event that asks.
#pragma once

#include "manager/database/page_mms.h"
#include "manager/database/pane.h"
#include "manager/database/paging.h"
#include "manager/ui/messages_changed.h"
#include "manager/ui/pane_layout.h"

#include <QWidget>

#include <array>
#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QTabBar;
class QToolButton;

namespace parvox::ui {

class CMainFrame;
class CMessageView;
class CMessageListDlg;

class CRightView : public QWidget {
    Q_OBJECT
public:
    explicit CRightView(CMainFrame& frame);

    // Tabs, the two pages (conversation shown), not-usable icons.
    void OnInitialUpdate();

    // The tree's selection: its first page, and the focus to the page of the selected tab
    // unless the user walks the tree by keyboard (the focus then stays in the tree).
    void ShowSelection(const PaneSelection& selection, bool byKeyboard);
    // A search's results from their first page, with the count and that page already read
    // (and the search as read then, for the later pages).
    void ShowSearchResults(const SearchRequest& request, int32_t count, const PageLoad& firstPage,
                           std::shared_ptr<const PreparedSearch> prepared = {});
    // Where a turn of search results' pages goes: the search worker reads the page
    // (search_counter.h) and ShowSearchPage shows it. Without one, the pane reads it itself.
    void SetSearchTurner(std::function<void(const PaneSelection&, int32_t page)> turn) {
        searchTurner_ = std::move(turn);
    }
    // A page of the search results shown, read by the search worker.
    void ShowSearchPage(int32_t page, const PageLoad& load);
    // After an edit, reloads the page; the other changes rebuild the tree, which then says
    // what to show (FollowTree); search results are counted and shown again.
    void OnMessagesChanged(MessagesChange change);
    // The tree's selection after its rebuild: the same folder or contact keeps its page number
    // within the new count; another one shows from page 1; none empties the pane. The focus
    // stays where it is.
    void FollowTree(const PaneSelection& selection);

    // The selection's parts; ShowFirstPage then shows it.
    void SetContactAddress(std::string address) { sel_.contactAddress = std::move(address); }
    void SetFolderPattern(std::string pattern) { sel_.folderPattern = std::move(pattern); }
    void SetViewMode(ViewMode mode) { sel_.mode = mode; }
    const PaneSelection& Selection() const { return sel_; }
    const PageState& State() const { return state_; }

    void ShowFirstPage();
    // Shows that page of the selection, or its last page when it has fewer; nothing without
    // pages or with that page already shown.
    void TurnToPage(int32_t page);
    void RefreshPage();
    void ClearPane();
    void LoadPage();
    void UpdatePagingBar();
    // mms: the message's parts and group (nullptr when they could not be read).
    void AppendMessage(const PageMessage& message, const PageMms* mms = nullptr);

    // The page chosen in the page list, and the four buttons.
    void OnPageChosen(int index);
    void OnMove(PagingMove move);

    CMessageView* ConversationPage() const { return view_; }
    CMessageListDlg* ListPage() const { return list_; }
    QTabBar* Tabs() const { return tabs_; }
    QWidget* TabControl() const { return tabCtrl_; }
    QToolButton* Button(PagingMove move) const { return buttons_[static_cast<size_t>(move)]; }
    // Whether a button shows its usable icon.
    bool ButtonUsable(PagingMove move) const { return usable_[static_cast<size_t>(move)]; }
    QComboBox* PageList() const { return pageList_; }
    QLabel* Label(PagingLabel which) const { return labels_[which]; }
    // Gives the focus to the page of the selected tab.
    void FocusCurrentPage();
    // The other tab (Ctrl+Tab, Ctrl+PageDown, and back), with the focus on its page.
    void SwitchTab();
    // Places every control for the pane's size (ComputePaneLayout).
    void Relayout();
    // Narrow enough for the tree to keep room, wide enough for the whole paging row.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // A click on "First Page", "Prev Page", "Next Page" or "Last Page" acts as its button.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowTab(int index);
    // Goes to a page of the selection.
    void GoToPage(int32_t page);
    // The page field and its drop-down list sized for the largest page number.
    void FitPageField();
    std::array<QSize, 6> LabelExtents() const;
    // Fills both tab pages and the paging bar with a page read.
    void ShowPage(const PageLoad& load);
    void SetButtons(const std::array<bool, 4>& usable);
    void Report(const Outcome& failure);

    CMainFrame& frame_;
    std::function<void(const PaneSelection&, int32_t)> searchTurner_;
    PaneSelection sel_;
    PageState state_;
    QWidget* tabCtrl_ = nullptr;
    QTabBar* tabs_ = nullptr;
    CMessageView* view_ = nullptr;
    CMessageListDlg* list_ = nullptr;
    std::array<QToolButton*, 4> buttons_{};
    std::array<bool, 4> usable_{};
    std::array<QLabel*, 6> labels_{};
    QComboBox* pageList_ = nullptr;
    int pageListWidth_ = kPageListMinWidth;
    bool focusAfterSwitch_ = false;  // a click on a tab: the focus goes to its page
};

}  // namespace parvox::ui
