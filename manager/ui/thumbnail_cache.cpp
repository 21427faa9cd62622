#include "manager/ui/thumbnail_cache.h"

#include <algorithm>

namespace parvox::ui {

ThumbnailCache::ThumbnailCache(qsizetype maxBytes) : cache_(maxBytes) {}

std::optional<QPixmap> ThumbnailCache::Find(const QString& key) const {
    if (const QPixmap* pixmap = cache_.object(key)) return *pixmap;
    return std::nullopt;
}

void ThumbnailCache::Insert(const QString& key, const QPixmap& pixmap) {
    // The cache owns what it is given (Qt's way), and deletes it when it drops the entry. A
    // failure costs little but not nothing, so that failures alone cannot grow without end.
    const qsizetype bytes = qsizetype(pixmap.width()) * pixmap.height() * 4;
    cache_.insert(key, new QPixmap(pixmap), std::max<qsizetype>(bytes, 64));
}

}  // namespace parvox::ui
