#include "manager/ui/message_table.h"

#include "manager/resources/window_texts.h"
#include "manager/ui/attachment_icons.h"
#include "manager/ui/attachment_rules.h"
#include "manager/ui/display_text.h"

namespace parvox::ui {
namespace {

constexpr int kContentColumn = static_cast<int>(res::kListColumns.size()) - 1;

}  // namespace

int MessageTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int MessageTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(res::kListColumns.size());
}

QVariant MessageTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const ListedMessage& m = rows_[static_cast<size_t>(index.row())];
    if (role == Qt::DecorationRole && index.column() == kContentColumn && m.attachments)
        return PaperClipIcon();
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case 0: return m.sender;
        case 1: return m.recipients;
        case 2: return m.time;
        case res::kIdColumn: return QString::number(m.id);
        case kContentColumn:
            return m.attachments ? ClipCountText(m.attachments) + m.cell : m.cell;
        default: return {};
    }
}

QVariant MessageTableModel::headerData(int section, Qt::Orientation orientation,
                                       int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount())
        return {};
    return QString::fromLatin1(res::kListColumns[static_cast<size_t>(section)].header);
}

void MessageTableModel::Append(const PageMessage& message, const ListRow& row,
                               const ShownText& content, size_t attachments) {
    const int at = rowCount();
    beginInsertRows({}, at, at);
    // One line per row: the text's own line breaks show as spaces here (the edit dialog shows
    // them as they are). A long text shows its start: the cell is cut at the column's edge
    // anyway, and the view would lay out all of it to find that edge.
    rows_.push_back(ListedMessage{message.rec.MsgID, DisplayText(row.sender),
                                  DisplayText(row.recipients), DisplayText(row.time),
                                  CellText(content), row.content, attachments});
    endInsertRows();
}

void MessageTableModel::Clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

}  // namespace parvox::ui
