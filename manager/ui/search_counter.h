// Runs searches on a worker thread over a connection of its own, so that typing in the search
// box never waits for the database: the query read (PrepareSearch), the count and the first page
// (with its recipients and marks), together; the window's later pages use the same reading. Each new request interrupts the one under way, and only the newest
// one's answer comes back, on the receiver's thread.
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
    bool ok = false;
    int32_t count = 0;
    bool stale = false;   // the count may be out of date (search_run.h: kSearchMayBeStale)
    std::string failure;  // the reason, in the code page, when not ok
    PageLoad firstPage;   // the results' first page as the pane shows it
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

private:
    void Run();

    std::string path_;
    QObject* receiver_;
    std::function<void(const SearchCount&)> done_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<SearchRequest> pending_;
    uint64_t generation_ = 0;
    bool stop_ = false;
    sqlite3* running_ = nullptr;  // the worker's connection while a count runs
    std::thread worker_;
};

}  // namespace parvox::ui
