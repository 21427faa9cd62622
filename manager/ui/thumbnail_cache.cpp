/*
 * A list in order of use holds the pictures, and a hash of list iterators finds them by key; both
 * must change together.
 */
#include "manager/ui/thumbnail_cache.h"

#include <algorithm>

namespace parvox::ui {

qsizetype ThumbnailCache::CostOf(const QPixmap& pixmap) {
    return std::max<qsizetype>(qsizetype(pixmap.width()) * pixmap.height() * 4, 64);
}

std::optional<QPixmap> ThumbnailCache::Find(const QString& key) {
    const auto it = index_.find(key);
    if (it == index_.end()) return std::nullopt;
    // Splice moves the node without invalidating its iterator, so index_ needs no update.
    entries_.splice(entries_.begin(), entries_, it.value());
    return entries_.front().pixmap;
}

void ThumbnailCache::Insert(const QString& key, const QPixmap& pixmap) {
    if (const auto it = index_.find(key); it != index_.end()) {
        bytes_ -= it.value()->cost;
        entries_.erase(it.value());
        index_.erase(it);
    }
    const qsizetype cost = CostOf(pixmap);
    // Because a larger picture is turned away here, the eviction loop below stops before it
    // reaches the new entry.
    if (cost > maxBytes_) return;
    entries_.push_front({key, pixmap, cost});
    index_.insert(key, entries_.begin());
    bytes_ += cost;
    while (bytes_ > maxBytes_) {
        bytes_ -= entries_.back().cost;
        index_.remove(entries_.back().key);
        entries_.pop_back();
    }
}

}  // namespace parvox::ui
