// Runs searches on a worker thread over a connection of its own, so that neither typing in the
// search box nor turning the results' pages waits for the database on the window's thread: a
// count reads the query (PrepareSearch), counts it and reads the first page (with its recipients
// and marks) together; a page turn reads another page of the results counted, with what the
// count gathered (search_run.h). Each new count interrupts the work under way, each new page turn
// the turn under way; only the newest one's answer comes back, on the receiver's thread.
#pragma once

#include "manager/database/pane.h"
#include "manager/database/search.h"

#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

struct sqlite3;

namespace parvox::ui {

struct SearchCount {
    uint64_t generation = 0;
    bool turn = false;    // the answer to a page turn (else to a count)
    bool ok = false;
    int32_t count = 0;
    bool stale = false;   // the count may be out of date (search_run.h: kSearchMayBeStale)
    std::string failure;  // the reason, in the code page, when not ok
    int32_t page = 1;     // the page that firstPage holds
    PageLoad firstPage;   // that page as the pane shows it
    // The search as the worker read it, for the pages that follow (read once, on the worker).
    std::shared_ptr<const PreparedSearch> prepared;
};

class SearchCounter {
public:
    // path: the database file; answers go to `done`, called on `receiver`'s thread (never after
    // the counter is destroyed).
    SearchCounter(std::string path, QObject* receiver, std::function<void(const SearchCount&)> done);
    ~SearchCounter();
    SearchCounter(const SearchCounter&) = delete;
    SearchCounter& operator=(const SearchCounter&) = delete;

    // Counts this request instead of any before it; returns its generation.
    uint64_t Count(const SearchRequest& request);
    // Reads page `page` of the results the pane shows (`results`: their search, reading and
    // count) instead of any turn before it; returns its generation.
    uint64_t Turn(const PaneSelection& results, int32_t page);

private:
    struct Job {
        SearchRequest request;
        std::shared_ptr<const PreparedSearch> prepared;  // a turn: the count's reading
        int32_t total = 0;
        int32_t page = 1;
        uint64_t generation = 0;
    };
    void Run();
    SearchCount Answer(CSqliteDb& db, const Job& job, bool turn);

    std::string path_;
    QObject* receiver_;
    std::function<void(const SearchCount&)> done_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Job> count_, turn_;  // waiting
    bool runningTurn_ = false;
    uint64_t generation_ = 0;
    bool stop_ = false;
    sqlite3* running_ = nullptr;  // the worker's connection while it works
    // The worker's own: the last count's selection, with what it gathered for the turns.
    std::optional<PaneSelection> counted_;
    std::thread worker_;
};

}  // namespace parvox::ui
