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
    count_ = Job{request, {}, 0, 1, ++generation_};
    turn_.reset();  // a turn of the results before is of no use any more, nor the work under way
    if (running_) sqlite3_interrupt(running_);
    wake_.notify_all();
    return generation_;
}

uint64_t SearchCounter::Turn(const PaneSelection& results, int32_t page) {
    std::lock_guard lock(mutex_);
    turn_ = Job{results.search, results.prepared, results.searchTotal, page, ++generation_};
    if (running_ && runningTurn_) sqlite3_interrupt(running_);
    wake_.notify_all();
    return generation_;
}

SearchCount SearchCounter::Answer(CSqliteDb& db, const Job& job, bool turn) {
    SearchCount answer;
    answer.generation = job.generation;
    answer.turn = turn;
    ReadScope scope(db);  // the count and the page see the same messages
    if (!turn) {
        counted_.emplace(job.request);
        int32_t count = 0;
        answer.ok = CountSelection(db, *counted_, count) == 0;
        answer.count = count;
        answer.stale = counted_->searchStale;
        answer.prepared = counted_->prepared;
        if (answer.ok) answer.firstPage = LoadPage(db, *counted_, FirstPageState(count));
    } else {
        // The count's selection keeps what it gathered; other results start afresh.
        if (!counted_ || counted_->prepared != job.prepared) {
            counted_.emplace(job.request);
            counted_->prepared = job.prepared;
        }
        counted_->searchTotal = job.total;
        answer.ok = true;
        answer.count = job.total;
        answer.page = job.page;
        answer.firstPage = LoadPage(db, *counted_, {PageCountFor(job.total), job.page});
    }
    if (answer.ok && answer.firstPage.failure) {
        answer.ok = false;
        db.lastError = answer.firstPage.failure->text;
    }
    if (!answer.ok) answer.failure = db.lastError;
    return answer;
}

void SearchCounter::Run() {
    CSqliteDb db;
    bool opened = false;
    for (;;) {
        Job job;
        bool turn = false;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || count_ || turn_; });
            if (stop_) return;
            // A count first: the turns that follow are of its results.
            turn = !count_;
            job = std::move(turn ? *turn_ : *count_);
            (turn ? turn_ : count_).reset();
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
            runningTurn_ = turn;
        }
        SearchCount answer = Answer(db, job, turn);
        {
            std::lock_guard lock(mutex_);
            running_ = nullptr;
            // A newer request of the same kind (or a new count) is waiting: this one is stale.
            if (stop_ || count_ || (turn && turn_)) continue;
        }
        QMetaObject::invokeMethod(
            receiver_, [done = done_, answer = std::move(answer)] { done(answer); },
            Qt::QueuedConnection);
    }
}

}  // namespace parvox::ui
