/*
 * Writes the stored messages as CSV rows. ExportCsv does its checks and loads the owner's
 * addresses first, then walks the messages inside ExportReplacing, building a row with CsvRow and
 * writing it before the next message is read. Stored texts are turned from the code page into
 * UTF-8 before CsvField quotes them, and the count of invalid bytes runs on over the rows into the
 * closing text.
 */
#include "manager/formats/csv_export.h"

#include "manager/database/export.h"
#include "manager/database/export_target.h"
#include "manager/database/mms_parts.h"
#include "manager/database/mms_schema.h"
#include "manager/database/strings.h"
#include "manager/database/tree.h"
#include "manager/formats/android_sms_map.h"
#include "manager/formats/android_xml_export.h"
#include "manager/formats/summary.h"
#include "platform/codepage.h"
#include "platform/file_name.h"

namespace parvox {

bool SpreadsheetWouldEvaluate(std::string_view text) {
    if (text.empty()) return false;
    switch (text[0]) {
        case '=': case '@': case '\t': case '\r': return true;
        case '+': case '-':
            // The search starts after the sign: "+1 (555) 010" stays as it is, while "+A1" counts
            // as a formula because of the "A".
            return text.find_first_not_of("0123456789 ()-/.", 1) != std::string_view::npos;
        default: return false;
    }
}

// The apostrophe is put on before the quoting, so it ends up inside the quotes: =A1,"x" becomes
// "'=A1,""x""".
std::string CsvField(std::string_view text) {
    std::string field = SpreadsheetWouldEvaluate(text) ? "'" : "";
    field += text;
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string out = "\"";
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string CsvFolder(const std::string& folderPath) {
    const TopFolder top = TopFolderOf(folderPath);
    if (top == TopFolder::None) return folderPath;
    const FolderEntry& entry = kFolders[static_cast<size_t>(top)];
    // The label takes the place of the key's length at the front, so the path must begin with the
    // key of the folder TopFolderOf found.
    return entry.label + folderPath.substr(std::string_view(entry.key).size());
}

std::string CsvRow(const CSmsRec& rec, const CSmsRecRecipients& recipients,
                   const std::set<std::string>& own, size_t* invalid,
                   const std::vector<std::string>& attachments) {
    size_t ignored = 0;
    // Gives the conversions below a counter to add to even when the caller wants none.
    size_t& bad = invalid ? *invalid : ignored;
    const TopFolder top = TopFolderOf(rec.Folder);
    std::string names;
    for (const CSmsRecRecipient& r : recipients) {
        if (!names.empty()) names += "; ";
        // A recipient named Ann at 123 is written as "Ann <123>".
        names += r.RecName.empty() ? r.RecAddress : r.RecName + " <" + r.RecAddress + ">";
    }
    const int64_t when = rec.DTime != 0 ? rec.DTime : rec.MTime;
    std::string row = CsvField(AnsiToUtf8(CsvFolder(rec.Folder), bad));
    row += ',';
    row += IsOutgoingMessage(top, rec.SendAddress, own) ? "sent" : "received";
    row += ',' + IsoLocalTime(when);
    row += ',' + CsvField(AnsiToUtf8(rec.SendAddress, bad));
    row += ',' + CsvField(AnsiToUtf8(rec.Sender, bad));
    row += ',' + CsvField(AnsiToUtf8(names, bad));
    row += ',' + CsvField(AnsiToUtf8(WithoutBackupLineFeed(rec.Subject), bad));
    std::string attached;
    for (const std::string& a : attachments) attached += (attached.empty() ? "" : "; ") + a;
    // These names are UTF-8 already, so they skip the conversion; they are joined before the
    // quoting to stay one field.
    row += ',' + CsvField(attached);
    row += "\r\n";
    return row;
}

bool IsCsvName(const std::string& path) { return HasExtension(path, ".csv", LetterCase::Ignored); }

Outcome ExportCsv(CSqliteDb& db, const std::string& path, const ProgressFn& progress) {
    if (auto refused = RefuseDatabaseTarget(db, path)) return *refused;
    std::set<std::string> own;
    if (auto failure = LoadOwnAddresses(db, own)) return *failure;
    int32_t total = 0;
    // The count serves the progress alone; without a callback the query is skipped and the total
    // stays 0.
    if (progress && SqliteQueryInt(db, kCountMessagesSql, total) == -1)
        return {ExportFailure(db.lastError), true};
    return ExportReplacing(path, [&](File& file) -> Outcome {
        file.Write(std::string("\xEF\xBB\xBF") + kCsvHeader);
        size_t written = 0;
        size_t invalid = 0;
        uint64_t named = 0;
        // The message callback returns nothing and so cannot stop the walk. The first failure to
        // list parts is kept here, later messages skip the lookup, and the failure is returned
        // after the walk.
        std::optional<Outcome> partsFailure;
        std::vector<std::string> names;
        const auto failure = ForEachMessage(
            db, progress, static_cast<uint64_t>(total),
            [&](const CSmsRec& rec, const CSmsRecRecipients& recipients) {
                // The vector is shared by the rows; without this, a message that is no MMS would
                // show the attachments of the one before.
                names.clear();
                if (rec.MsgClass == kMmsClass && !partsFailure) {
                    const auto parts = ListMmsParts(db, rec.MsgID);
                    if (!parts)
                        partsFailure = Outcome{"No." + std::to_string(written + 1) + ", " +
                                                   ExportFailure(db.lastError),
                                               true};
                    else
                        for (const MmsPart& p : *parts)
                            if (IsMmsAttachment(p)) names.push_back(MmsPartName(p));
                }
                named += names.size();
                file.Write(CsvRow(rec, recipients, own, &invalid, names));
            },
            written);
        // Both failures are returned from inside the ExportReplacing callback, before any success
        // text is made, so an incomplete file does not replace the target.
        if (failure) return *failure;
        if (partsFailure) return *partsFailure;
        // Pushes out what is still buffered before success is reported.
        file.Flush();
        return {std::string(strings::kIds108ExportSucceeded) + " " + std::to_string(written) +
                    (written == 1 ? " message" : " messages") + " written." +
                    CountNote(named, "attachment", "attachments",
                              "written by name only, without their bytes.") +
                    InvalidBytesNote(invalid),
                false};
    });
}

}  // namespace parvox
