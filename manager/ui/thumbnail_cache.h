// The thumbnails the conversation page has shown, kept by their name (ThumbnailResourceName,
// the bytes' digest) so that a page seen again shows its pictures at once, without reading or
// decoding them. Pictures that could not be decoded are kept as such, so they are not tried
// on every visit. Bounded by the bytes of the images; the least recently used go first.
// GUI thread only.
#pragma once

#include <QCache>
#include <QPixmap>
#include <QString>

#include <optional>

namespace parvox::ui {

// About seven pages of 50 pictures at 240 x 180.
inline constexpr qsizetype kThumbnailCacheBytes = 64ll << 20;

class ThumbnailCache {
public:
    explicit ThumbnailCache(qsizetype maxBytes = kThumbnailCacheBytes);

    // The thumbnail (a null pixmap: it cannot be decoded), or nothing when it is not known.
    std::optional<QPixmap> Find(const QString& key) const;
    void Insert(const QString& key, const QPixmap& pixmap);
    qsizetype Count() const { return cache_.count(); }

private:
    QCache<QString, QPixmap> cache_;  // costs in bytes
};

}  // namespace parvox::ui
