// Pictures of MMS made into thumbnails away from the window's thread: worker threads, each with
// a read-only connection of its own, read a picture's bytes and decode it scaled down, and hand
// the thumbnail to the window's thread. A new page's pictures replace the ones still waiting
// (those of the page shown before); a picture under way finishes and is handed over too, for
// the cache. Load is called on the window's thread; the answers come on the receiver's thread,
// never after the loader is destroyed.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QObject;
struct sqlite3;

namespace parvox {
class CSqliteDb;
}

namespace parvox::ui {

// Decoding one picture may allocate at most this many megabytes (a picture that claims a
// gigapixel is refused, not decoded).
inline constexpr int kThumbnailDecodeLimitMb = 128;

// The picture in `bytes` scaled down so that its long side is at most longSide (ThumbnailSize),
// turned upright as its orientation tag says; a null image when it cannot be decoded. JPEG is
// decoded at the smaller size directly.
QImage DecodeThumbnail(const QByteArray& bytes, int longSide);

struct ThumbnailJob {
    int64_t partId = 0;
    QString key;  // ThumbnailResourceName
};

struct Thumbnail {
    QString key;
    QImage image;         // null: the picture could not be read or decoded
    bool unread = false;  // the database could not be read (busy, gone): worth another try
};

class ThumbnailLoader {
public:
    // path: the database file. threads: how many pictures are decoded at once.
    ThumbnailLoader(std::string path, QObject* receiver, std::function<void(const Thumbnail&)> done,
                    int threads = DefaultThreads());
    ~ThumbnailLoader();
    ThumbnailLoader(const ThumbnailLoader&) = delete;
    ThumbnailLoader& operator=(const ThumbnailLoader&) = delete;

    // Decodes these, in order, instead of any still waiting.
    void Load(std::vector<ThumbnailJob> jobs);

    // As many as the machine has processors, at least one and at most four.
    static int DefaultThreads();

private:
    void Run();
    Thumbnail Make(CSqliteDb& db, const ThumbnailJob& job);

    std::string path_;
    QObject* receiver_;
    std::function<void(const Thumbnail&)> done_;
    int threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<ThumbnailJob> waiting_;
    std::vector<sqlite3*> running_;  // the workers' connections while they read
    bool stop_ = false;
    std::vector<std::thread> workers_;  // started at the first Load
};

}  // namespace parvox::ui
