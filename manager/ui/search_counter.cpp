#include "manager/ui/search_counter.h"

#include "manager/database/read_scope.h"
#include "manager/database/sqlite_db.h"

#include <QMetaObject>

#include <sqlite3.h>

namespace parvox::ui {

SearchCounter::SearchCounter(std::string path, QObject* receiver,
                             std::function<void(const SearchCount&)> done)
    : path_(std::move(path)), receiver_(receiver), done_(std::move(done)),
      worker_([this] { Run(); }) {}

SearchCounter::~SearchCounter() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        if (running_) sqlite3_interrupt(running_);
    }
    wake_.notify_all();
    worker_.join();
}

uint64_t SearchCounter::Count(const SearchRequest& request) {
    std::lock_guard lock(mutex_);
    pending_ = request;
    // The count under way is of no use any more.
    if (running_) sqlite3_interrupt(running_);
    wake_.notify_all();
    return ++generation_;
}

void SearchCounter::Run() {
    CSqliteDb db;
    bool opened = false;
    for (;;) {
        SearchRequest request;
        SearchCount answer;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || pending_.has_value(); });
            if (stop_) return;
            request = std::move(*pending_);
            pending_.reset();
            answer.generation = generation_;
        }
        // Opened at the first search, so a window that never searches never touches the file.
        if (!opened) {
            OpenDatabase(db, path_);
            if (!db.openFailed) SqliteExec(db, "PRAGMA query_only = 1");
            opened = true;
        }
        {
            std::lock_guard lock(mutex_);
            if (stop_) return;
            running_ = db.connection;
        }
        {
            ReadScope scope(db);  // the count and the page see the same messages
            int32_t count = 0;
            const PaneSelection sel(request);
            answer.ok = CountSelection(db, sel, count) == 0;
            answer.count = count;
            answer.stale = sel.searchStale;
            answer.prepared = sel.prepared;
            if (answer.ok) {
                answer.firstPage = LoadPage(db, sel, FirstPageState(count));
                if (answer.firstPage.failure) {
                    answer.ok = false;
                    db.lastError = answer.firstPage.failure->text;
                }
            }
            if (!answer.ok) answer.failure = db.lastError;
        }
        {
            std::lock_guard lock(mutex_);
            running_ = nullptr;
            // A newer request is waiting: this answer is stale.
            if (stop_ || pending_) continue;
        }
        QMetaObject::invokeMethod(
            receiver_, [done = done_, answer] { done(answer); }, Qt::QueuedConnection);
    }
}

}  // namespace parvox::ui
