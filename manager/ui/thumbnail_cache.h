// The thumbnails the conversation page has shown, kept by their name (ThumbnailResourceName,
// the bytes' digest) so that a page seen again shows its pictures at once, without reading or
// decoding them. Pictures that could not be decoded are kept as such (a null pixmap), so they
// are not tried on every visit. Bounded by the bytes of the images; the least recently used go
// first. GUI thread only.
#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>

#include <list>
#include <optional>

namespace parvox::ui {

// About seven pages of 50 pictures at 240 x 180.
inline constexpr qsizetype kThumbnailCacheBytes = 64ll << 20;

class ThumbnailCache {
public:
    explicit ThumbnailCache(qsizetype maxBytes = kThumbnailCacheBytes) : maxBytes_(maxBytes) {}

    // The thumbnail, or nothing when it is not known; a hit counts as the latest use.
    std::optional<QPixmap> Find(const QString& key);
    void Insert(const QString& key, const QPixmap& pixmap);
    qsizetype Count() const { return index_.size(); }

    // What an entry counts against the bound: its pixels, and a little for a failure, so that
    // failures alone cannot grow without end.
    static qsizetype CostOf(const QPixmap& pixmap);

private:
    struct Entry {
        QString key;
        QPixmap pixmap;
        qsizetype cost;
    };
    qsizetype maxBytes_;
    qsizetype bytes_ = 0;
    std::list<Entry> entries_;  // the latest use first
    QHash<QString, std::list<Entry>::iterator> index_;
};

}  // namespace parvox::ui
