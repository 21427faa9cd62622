// The list page's data: one row per message of the current page, behind a table model. A row
// keeps the message itself (its id and stored text bytes) beside what its cells show, so the
// commands on a row need nothing parsed back out of the view. GUI thread only.
#pragma once

#include "manager/database/pane.h"
#include "manager/ui/long_text.h"

#include <QAbstractTableModel>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace parvox::ui {

// One message of the list page.
struct ListedMessage {
    int64_t id = 0;
    QString sender, recipients, time;
    QString cell;         // the Content cell: one line, the start of a long text
    std::string content;  // the stored bytes, so that saving an unchanged text writes them back
    size_t attachments = 0;  // an MMS's: a paper clip and their count before the text
};

// The columns: Sender, Recipients, Time, the message id (kept zero wide by the view), Content.
class MessageTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // A row for a page message: `content` is what the conversation page shows of its text;
    // `attachments`, an MMS's count of them.
    void Append(const PageMessage& message, const ListRow& row, const ShownText& content,
                size_t attachments = 0);
    void Clear();
    const ListedMessage& Message(int row) const { return rows_.at(static_cast<size_t>(row)); }

private:
    std::vector<ListedMessage> rows_;
};

}  // namespace parvox::ui
