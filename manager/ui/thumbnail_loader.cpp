/*
 * Decodes pictures on a few worker threads and posts each result to the receiver's thread. Load
 * fills the queue waiting_ and wakes the workers; each one runs Run, which takes a job, lets Make
 * read and decode it, and queues the call of done_. One mutex guards the queue, the stop flag and
 * the list of connections in use.
 */
#include "manager/ui/thumbnail_loader.h"

#include "manager/database/mms_parts.h"
#include "manager/database/sqlite_db.h"
#include "manager/ui/attachment_rules.h"

#include <QBuffer>
#include <QImageReader>
#include <QMetaObject>
#include <QObject>

#include <sqlite3.h>

#include <algorithm>

namespace parvox::ui {

QImage DecodeThumbnail(const QByteArray& bytes, int longSide) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // This setter is static in Qt: the limit holds for every QImageReader in the process, not just
    // this one.
    reader.setAllocationLimit(kThumbnailDecodeLimitMb);
    const QSize size = reader.size();
    // The scaled size is the stored picture's (before turning it upright): its long side is
    // the same either way.
    const QSize scaled = ThumbnailSize(size, longSide);
    if (scaled.isValid() && scaled != size) reader.setScaledSize(scaled);
    QImage image = reader.read();
    if (image.isNull()) return {};
    // A format that does not say its size up front (or ignores the scaled size) is scaled here.
    if (std::max(image.width(), image.height()) > longSide) {
        const QSize fit = ThumbnailSize(image.size(), longSide);
        // Only the longer side is given and Qt derives the other from the proportions. For a fit
        // of 240 x 120 the width is set to 240 and the height follows.
        image = fit.width() >= fit.height()
                    ? image.scaledToWidth(fit.width(), Qt::SmoothTransformation)
                    : image.scaledToHeight(fit.height(), Qt::SmoothTransformation);
    }
    // The form the screen draws fastest.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

ThumbnailLoader::ThumbnailLoader(std::string path, QObject* receiver,
                                 std::function<void(const Thumbnail&)> done, int threads)
    : path_(std::move(path)), receiver_(receiver), done_(std::move(done)),
      threads_(std::max(1, threads)) {}

ThumbnailLoader::~ThumbnailLoader() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        waiting_.clear();
        // Interrupting makes a long read return early, so that the join below does not wait for it
        // to finish.
        for (sqlite3* c : running_) sqlite3_interrupt(c);
    }
    wake_.notify_all();
    // Joined with the mutex released, since each worker needs it to see stop_ and leave.
    for (std::thread& t : workers_) t.join();
}

int ThumbnailLoader::DefaultThreads() {
    // hardware_concurrency may return 0 when the number is unknown; the clamp turns that into 1.
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
}

void ThumbnailLoader::Load(std::vector<ThumbnailJob> jobs) {
    {
        std::lock_guard lock(mutex_);
        // Assigning drops what was still queued, so an empty list just clears the queue. Jobs
        // already taken by a worker are not affected.
        waiting_.assign(std::make_move_iterator(jobs.begin()), std::make_move_iterator(jobs.end()));
        // The threads start with the first pictures: a window that shows none has none.
        while (!waiting_.empty() && static_cast<int>(workers_.size()) < threads_)
            workers_.emplace_back([this] { Run(); });
    }
    wake_.notify_all();
}

Thumbnail ThumbnailLoader::Make(CSqliteDb& db, const ThumbnailJob& job) {
    Thumbnail out{job.key, {}, false};
    QByteArray bytes;
    bool tooLarge = false;
    const bool read = ReadMmsPart(db, job.partId, [&](std::string_view chunk) {
        // Checked before the append, so bytes never grows past the limit however large the stored
        // part is.
        if (static_cast<uint64_t>(bytes.size()) + chunk.size() > kMaxInlinePictureBytes) {
            tooLarge = true;
            return false;
        }
        bytes.append(chunk.data(), static_cast<qsizetype>(chunk.size()));
        return true;
    });
    if (!read) out.unread = true;
    else if (!tooLarge) out.image = DecodeThumbnail(bytes, kThumbnailLongSide);
    return out;
}

void ThumbnailLoader::Run() {
    CSqliteDb db;
    bool opened = false;
    for (;;) {
        ThumbnailJob job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
            if (stop_) return;
            job = std::move(waiting_.front());
            waiting_.pop_front();
        }
        // Opened at the first picture; it only reads.
        if (!opened) {
            OpenDatabase(db, path_);
            if (!db.openFailed) SqliteExec(db, "PRAGMA query_only = 1");
            opened = true;
        }
        {
            // stop_ is checked under the same lock that lists the connection. The destructor
            // therefore either finds it in running_ and interrupts it, or has set stop_ already
            // and the worker leaves here.
            std::lock_guard lock(mutex_);
            if (stop_) return;
            if (db.connection) running_.push_back(db.connection);
        }
        Thumbnail made = db.openFailed ? Thumbnail{job.key, {}, true} : Make(db, job);
        {
            std::lock_guard lock(mutex_);
            // Taken off the list before Run can return and db goes out of scope, so the destructor
            // never interrupts a connection that has gone. A null connection was never listed and
            // erases nothing.
            std::erase(running_, db.connection);
            if (stop_) return;
        }
        QMetaObject::invokeMethod(
            receiver_, [done = done_, made = std::move(made)] { done(made); },
            Qt::QueuedConnection);
    }
}

}  // namespace parvox::ui
