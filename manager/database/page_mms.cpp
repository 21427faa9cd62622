/*
 * Gives each message of a page a slot at the same index and fills the slots of the MMS. The
 * addresses in the MMS tables decide whether a message is a group, while the members' text comes
 * from the message's own sender and recipient rows. A failed read gives up the whole result, so
 * the caller does not get a partly filled page.
 */
#include "manager/database/page_mms.h"

#include "manager/database/mms_schema.h"
#include "manager/database/own_statement.h"
#include "manager/database/read_scope.h"
#include "manager/database/records.h"
#include "manager/database/statements.h"

#include <algorithm>
#include <set>

namespace parvox {
namespace {

// The distinct addresses the file listed as from, to, cc or bcc.
constexpr const char* kMmsAddressCountSql =
    "SELECT count(DISTINCT Address) FROM pvx_mms_addr WHERE MsgID = ?1 AND Type IN "
    "(137, 151, 130, 129)";

std::optional<CSmsRecRecipients> RecipientsOf(CSqliteDb& db, int64_t msgId) {
    const auto rows = SqliteQuery(db, kRecipientsSql, {CSqliteParam::Int64(msgId)});
    if (!rows) return std::nullopt;
    CSmsRecRecipients recipients;
    for (const CSqliteRow& row : *rows) recipients.push_back(RecipientFromRow(row));
    return recipients;
}

}  // namespace

std::string GroupMembersText(const CSmsRec& rec, const CSmsRecRecipients& recipients) {
    std::string text;
    std::set<std::string> listed;
    // The insert both tests and remembers an address, so the first name seen with it wins. Sender
    // Ann at 1 and recipients Bo at 2, Al at 1 and a nameless 3 give "Ann<1>, Bo<2>, 3".
    auto add = [&](const std::string& name, const std::string& address) {
        if (address.empty() || !listed.insert(address).second) return;
        if (!text.empty()) text += ", ";
        text += name.empty() || name == address ? address : name + "<" + address + ">";
    };
    add(rec.Sender, rec.SendAddress);
    for (const CSmsRecRecipient& r : recipients) add(r.RecName, r.RecAddress);
    return text;
}

std::vector<MmsPart> AttachmentsOf(const std::vector<MmsPart>& parts) {
    std::vector<MmsPart> out;
    std::copy_if(parts.begin(), parts.end(), std::back_inserter(out), IsMmsAttachment);
    return out;
}

std::optional<std::vector<PageMms>> LoadPageMms(CSqliteDb& db,
                                                const std::vector<PageMessage>& messages) {
    ReadScope scope(db);
    std::vector<PageMms> out(messages.size());
    const bool any = std::any_of(messages.begin(), messages.end(),
                                 [](const PageMessage& m) { return m.rec.MsgClass == kMmsClass; });
    // A page without MMS ends here, before the tables are looked for.
    if (!any) return out;
    // A file without the tables holds no parts: its MMS show as messages.
    const std::optional<bool> tables = HasMmsTables(db);
    if (!tables) return std::nullopt;
    if (!*tables) return out;
    OwnStatement addresses(db, kMmsAddressCountSql);
    for (size_t i = 0; i < messages.size(); ++i) {
        const CSmsRec& rec = messages[i].rec;
        if (rec.MsgClass != kMmsClass) continue;
        auto parts = ListMmsParts(db, rec.MsgID);
        // This also catches an address statement that could not be prepared.
        if (!parts || !addresses) return std::nullopt;
        out[i].parts = std::move(*parts);
        addresses.Int64(1, rec.MsgID);
        // A count without GROUP BY returns one row even when nothing matches, so no row means a
        // failure.
        const bool counted = addresses.Row();
        const int64_t count = counted ? addresses.ColumnInt64(0) : 0;
        // The count has been copied out by now; the reset readies the statement for the next
        // message's key.
        addresses.Reset();
        if (!counted) return std::nullopt;
        // From A to B and C makes three addresses, a group; from A to B, with B listed again as
        // cc, makes two and keeps only its parts.
        if (count < kGroupAddressCount) continue;
        const auto recipients = RecipientsOf(db, rec.MsgID);
        if (!recipients) return std::nullopt;
        out[i].group = true;
        out[i].members = GroupMembersText(rec, *recipients);
    }
    return out;
}

}  // namespace parvox
