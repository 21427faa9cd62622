// CMessageListDlg: the "Message Edit" page, one row per message of the current page (Sender,
// Recipients, Time, the hidden MsgID column, Content), held by a MessageTableModel and shown by
// a CMessageListView, which keeps the id column at width 0. Its context menu and double-click
// edit one message or delete the selected ones. GUI thread only.
#pragma once

#include "manager/database/pane.h"
#include "manager/ui/long_text.h"
#include "manager/ui/message_table.h"
#include "manager/ui/pane_layout.h"

#include <QTreeView>
#include <QWidget>

#include <array>
#include <vector>

namespace parvox::ui {

class CMainFrame;

class CMessageListView : public QTreeView {
    Q_OBJECT
public:
    CMessageListView(MessageTableModel* model, QWidget* parent);
    // The selected rows' indices in row order.
    std::vector<int> SelectedRows() const;
    // Sizes Sender, Recipients and Time to the page's texts (FitListColumns); a column the
    // user sized keeps that width. Called when a page has been filled in.
    void FitColumnsToContent();

signals:
    // Delete on the rows, and Return on a row.
    void DeleteRequested();
    void EditRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The header section whose right divider is under x (viewport coordinates), or -1.
    int DividerAt(int x) const;
    // Content, the last column, takes the width the others leave (ContentColumnWidth).
    void FitContentColumn();
    // The columns for the viewport's width from the page's needs.
    void FitColumns();

    ColumnNeeds needs_;
    bool measured_ = false;        // needs_ hold a page's texts
    bool fitting_ = false;         // the columns are being sized here, not by the user
    std::array<bool, 3> userSized_{};  // Sender, Recipients, Time
};

class CMessageListDlg : public QWidget {
    Q_OBJECT
public:
    CMessageListDlg(CMainFrame& frame, QWidget* parent);

    // The Content cell shows the start of what the conversation page shows of the text, after
    // a paper clip and the count of an MMS's attachments.
    void AddRow(const PageMessage& message, const ListRow& row, const ShownText& content,
                size_t attachments = 0);
    void Clear();
    // After the rows of a page: the columns fit them.
    void EndPage();
    // The current row (-1 for none), and making a row current and selected again after a
    // reload (the last one when the page has fewer rows now).
    int CurrentRow() const;
    void SetCurrentRow(int row);
    CMessageListView* List() const { return list_; }
    const MessageTableModel& Rows() const { return rows_; }

    // Right click at a point of the list's viewport: the menu only over a row.
    void RightClickAt(const QPoint& viewportPos);
    void OnEditMessage();    // Edit Message: the first selected row
    void OnDeleteMessage();  // Delete Message: every selected row

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CMainFrame& frame_;
    MessageTableModel rows_;
    CMessageListView* list_;
};

}  // namespace parvox::ui
