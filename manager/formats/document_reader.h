// What a printed or saved document holds, and the reading of its messages: a contact's
// conversation, a folder with its subfolders, the results of a search, or every message of
// the database, each optionally
// limited to a range of delivery days, oldest first. The keys of the messages are found once
// (8 bytes a message); the messages themselves, with their recipients and MMS pictures' part
// lists, are read a page at a time, so a document of any length holds one page in memory.
//
// Engine code: no Qt, never prints. Used by the thread that owns the connection; the caller
// holds one read transaction (ReadScope) around Open and every Next, so that a document made
// in two passes reads the same messages twice.
#pragma once

#include "manager/database/mms_parts.h"
#include "manager/database/sqlite_db.h"
#include "transfer/record.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace parvox {

enum class DocumentKind { Conversation, Folder, Search, All };

struct DocumentSelection {
    DocumentKind kind = DocumentKind::Conversation;
    // Conversation: the contact's address (code page bytes). Search: only messages from or to
    // it, when not empty.
    std::string contactAddress;
    // Folder: "Draft", "Inbox", "Outbox", "Sentedbox", "Wastebox", with its subfolders.
    // Search: only that folder, when not empty.
    std::string folderKey;
    std::string searchWords;  // Search: the words as the search box takes them (code page)
    std::string from, to;     // delivery days "YYYY-MM-DD", both included; empty: open
};

// Why the selection cannot be read (a day that is no day, a range that ends before it begins,
// an unknown folder key, no address or words), or nothing.
std::optional<std::string> SelectionProblem(const DocumentSelection& selection);

// The names the messages give an address (other than the address itself), sorted, at most
// ten; nothing on a failure (reason in last error).
std::optional<std::vector<std::string>> ContactNamesOf(CSqliteDb& db, const std::string& address);

// The first and last delivery day ("YYYY-MM-DD") of a conversation, a folder or all messages,
// without the selection's own days; both empty for a search (its results are not read here)
// or when no message has a delivery time. False on a failure (reason in last error).
bool SelectionDaySpan(CSqliteDb& db, const DocumentSelection& selection, std::string& first,
                      std::string& last);

struct DocumentMessage {
    CSmsRec rec;
    CSmsRecRecipients recipients;
    bool sent = false;            // the phone owner's own message (by folder, or sender address)
    std::vector<MmsPart> parts;   // an MMS's attachments (pictures and others), in file order
};

class DocumentReader {
public:
    explicit DocumentReader(CSqliteDb& db) : db_(db) {}

    // Finds the selection's messages. False with the reason in the connection's last error
    // (a text meant for the user).
    bool Open(const DocumentSelection& selection);

    uint64_t Count() const { return keys_.size(); }
    // The first and last delivery day of the messages found ("YYYY-MM-DD"), empty without one.
    const std::string& FirstDay() const { return firstDay_; }
    const std::string& LastDay() const { return lastDay_; }
    // A conversation's contact: the names the messages give the address, sorted, at most ten.
    const std::vector<std::string>& ContactNames() const { return names_; }

    // Back to the first message, for a second pass.
    void Rewind() { next_ = 0; }
    bool AtEnd() const { return next_ >= keys_.size(); }
    uint64_t Done() const { return next_; }
    // The next messages, at most `limit`, into `out` (emptied first), in document order. A
    // message deleted since Open is left out. False on a failure (reason in last error).
    bool Next(std::vector<DocumentMessage>& out, size_t limit);

private:
    bool FindKeys(const DocumentSelection& selection);
    bool FindSearchKeys(const DocumentSelection& selection);
    bool FindNames(const std::string& address);
    void NoteDay(const std::string& timeText);

    CSqliteDb& db_;
    std::vector<int64_t> keys_;
    size_t next_ = 0;
    std::string firstDay_, lastDay_;
    std::vector<std::string> names_;
    std::set<std::string> own_;
};

}  // namespace parvox
