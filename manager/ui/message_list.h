// CMessageListDlg: the "Message Edit" page, one row per message of the current page (Sender,
// Recipients, Time, the hidden MsgID column, Content). Its context menu and double-click edit
// one message or delete the selected ones. CMyListCtrl keeps the id column at width 0.
// GUI thread only.
#pragma once

#include "manager/database/pane.h"
#include "manager/ui/long_text.h"

#include <QTreeWidget>
#include <QWidget>

#include <vector>

namespace parvox::ui {

class CMainFrame;

class CMyListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CMyListCtrl(QWidget* parent);
    // The selected rows' indices in row order.
    std::vector<int> SelectedRows() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The header section whose right divider is under x (viewport coordinates), or -1.
    int DividerAt(int x) const;
};

class CMessageListDlg : public QWidget {
    Q_OBJECT
public:
    CMessageListDlg(CMainFrame& frame, QWidget* parent);

    // The Content cell shows the start of what the conversation page shows of the text.
    void AddRow(const ListRow& row, const ShownText& content);
    void Clear();
    CMyListCtrl* List() const { return list_; }

    // Right click at a point of the list's viewport: the menu only over a row.
    void RightClickAt(const QPoint& viewportPos);
    void OnEditMessage();    // command 32785
    void OnDeleteMessage();  // command 32786

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CMainFrame& frame_;
    CMyListCtrl* list_;
};

}  // namespace parvox::ui
