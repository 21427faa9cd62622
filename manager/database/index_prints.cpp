#include "manager/database/index_prints.h"

#include <sqlite3.h>

#include <charconv>
#include <string_view>

namespace parvox {
namespace {

// A statement read row by row with the values as SQLite holds them (the entry keys take all
// 64 bits). Records the error in the connection when it fails.
class Rows {
public:
    Rows(CSqliteDb& db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db.connection, sql, -1, &stmt_, nullptr) != SQLITE_OK) Fail();
    }
    ~Rows() { sqlite3_finalize(stmt_); }
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;

    bool Next() {
        if (!stmt_ || failed_) return false;
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) Fail();
        return false;
    }
    bool Failed() const { return failed_; }
    int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
    std::string_view Text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return text ? std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
                    : std::string_view();
    }

private:
    void Fail() {
        db_.lastError = sqlite3_errmsg(db_.connection);
        failed_ = true;
    }
    CSqliteDb& db_;
    sqlite3_stmt* stmt_ = nullptr;
    bool failed_ = false;
};

uint64_t Fnv(std::string_view bytes, uint64_t hash = 14695981039346656037ULL) {
    for (char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

// Spreads every bit over the whole word, so that sums of prints do not cancel by accident.
uint64_t Mix(uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ULL;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// One word at one place: its column, the word (or the person it stands for) and its position.
// An entry's print is the sum of its words' prints, whatever order the index lists them in.
uint64_t WordPrint(std::string_view column, uint64_t word, int64_t position) {
    return Mix(Fnv(column) ^ Mix(word + 0x9E3779B97F4A7C15ULL * static_cast<uint64_t>(position)));
}

std::string PersonName(const std::string& name, const std::string& address) {
    return (name.empty() ? "" : name + " ") + "<" + address + ">";
}

struct Person {
    uint64_t print = 0;
    std::string name;  // "NAME <ADDRESS>"
};

// Everyone in the person table, by key: the print of the name and address.
bool ReadPeople(CSqliteDb& db, std::unordered_map<int64_t, Person>& people) {
    Rows rows(db, "select Id, Name, Address from pvx_search_person");
    while (rows.Next()) {
        const std::string name(rows.Text(1)), address(rows.Text(2));
        people[rows.Int(0)] = {Mix(Fnv(address, Fnv(std::string_view(name.c_str(), name.size() + 1)))),
                               PersonName(name, address)};
    }
    return !rows.Failed();
}

// A person's key that the person table does not hold: a print of its own.
uint64_t UnknownPerson(int64_t key) { return Mix(Fnv("unknown person") ^ static_cast<uint64_t>(key)); }

// Reads every word of an FTS5 table of the main database through a vocabulary table made for
// the read; visit gets the word, the entry key, the column and the position.
template <typename Visit>
bool ReadWords(CSqliteDb& db, const char* table, Visit visit) {
    const std::string vocab = "temp.pvx_check_vocab";
    if (!SqliteExec(db, "DROP TABLE IF EXISTS " + vocab) ||
        !SqliteExec(db, "CREATE VIRTUAL TABLE " + vocab + " USING fts5vocab(main, " + table +
                            ", instance)"))
        return false;
    bool read = false;
    {
        Rows rows(db, "select term, doc, col, offset from temp.pvx_check_vocab");
        while (rows.Next()) visit(rows.Text(0), rows.Int(1), rows.Text(2), rows.Int(3));
        read = !rows.Failed();
    }
    const std::string error = db.lastError;
    SqliteExec(db, "DROP TABLE IF EXISTS " + vocab);
    db.lastError = error;
    return read;
}

// "p" and digits: a person's word of the People column, and the person's key.
bool PersonKey(std::string_view word, int64_t& key) {
    if (word.size() < 2 || word[0] != 'p') return false;
    const char* end = word.data() + word.size();
    const auto [at, error] = std::from_chars(word.data() + 1, end, key);
    return error == std::errc() && at == end && word[1] != '-' && word[1] != '+';
}

}  // namespace

bool ReadMessageIndexPrints(CSqliteDb& db, IndexPrints& out) {
    std::unordered_map<int64_t, Person> people;
    if (!ReadPeople(db, people)) return false;
    return ReadWords(db, "pvx_search",
                     [&](std::string_view word, int64_t key, std::string_view column, int64_t at) {
                         uint64_t print = Fnv(word);
                         int64_t person = 0;
                         if (column == "People" && PersonKey(word, person)) {
                             const auto it = people.find(person);
                             print = it != people.end() ? it->second.print : UnknownPerson(person);
                         }
                         out.entries[key] += WordPrint(column, print, at);
                     });
}

bool ReadPeopleIndexPrints(CSqliteDb& db, IndexPrints& out) {
    std::unordered_map<int64_t, Person> people;
    if (!ReadPeople(db, people)) return false;
    return ReadWords(db, "pvx_search_people",
                     [&](std::string_view word, int64_t key, std::string_view column, int64_t at) {
                         const auto it = people.find(key);
                         const auto person = static_cast<int64_t>(
                             it != people.end() ? it->second.print : UnknownPerson(key));
                         if (!out.names.count(person))
                             out.names[person] = it != people.end()
                                                     ? it->second.name
                                                     : "person " + std::to_string(key);
                         out.entries[person] += WordPrint(column, Fnv(word), at);
                     });
}

}  // namespace parvox
