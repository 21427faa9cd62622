// A private in-memory index with the search index's tokenizer and one column: tells whether a
// term holds any word, where the terms match in a few texts (the marks), and which of a few
// entries a term matches (the changes a search reads beside the index). Nothing of the message
// database; one per use, on the thread that made it (which keeps a few for its next uses).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;

namespace parvox {

class ScratchIndex {
public:
    ScratchIndex();
    ~ScratchIndex();
    ScratchIndex(const ScratchIndex&) = delete;
    ScratchIndex& operator=(const ScratchIndex&) = delete;

    bool Ok() const { return db_ != nullptr; }

    // Replaces the rows by the texts (rowid = index + 1).
    bool Fill(const std::vector<std::string_view>& texts);
    // The rows a match expression finds, in rowid order; nothing on a failure.
    std::vector<int64_t> Matches(const std::string& match);
    // Each matching row's text with the matches between char(1) and char(2).
    std::vector<std::pair<int64_t, std::string>> Highlight(const std::string& match);

private:
    bool Exec(const std::string& sql);
    std::string codePage_;
    sqlite3* db_ = nullptr;
    size_t filled_ = 0;  // the bytes of text it has held
};

}  // namespace parvox
