/*
 * Copies result rows into records by column name, so the order of the columns in a query does not
 * matter.
 */
#include "manager/database/records.h"

#include "manager/database/time_text.h"

namespace parvox {

CSmsRec RecFromRow(const CSqliteRow& row) {
    CSmsRec rec;
    rec.MsgID = GetInt64(row, "MsgID");
    rec.Sender = GetText(row, "Sender");
    rec.SendAddress = GetText(row, "SendAddress");
    rec.Subject = GetText(row, "Subject");
    rec.MsgClass = GetText(row, "MsgClass");
    rec.Folder = GetText(row, "Folder");
    // The time text decides for all three fields: when it is NULL the two words are not read, even
    // if they hold values.
    if (!IsNull(row, "MTime")) {
        // The cast brings a word read as a negative number back to its unsigned value: -1 becomes
        // 4294967295.
        rec.LWMTime = static_cast<uint32_t>(GetInt(row, "LWMTime"));
        rec.HWMTime = static_cast<uint32_t>(GetInt(row, "HWMTime"));
        ParseTimeText(GetText(row, "MTime"), rec.MTime);
    }
    // Tested apart from MTime, so a message can have one time without the other.
    if (!IsNull(row, "DTime")) {
        rec.LWDTime = static_cast<uint32_t>(GetInt(row, "LWDTime"));
        rec.HWDTime = static_cast<uint32_t>(GetInt(row, "HWDTime"));
        ParseTimeText(GetText(row, "DTime"), rec.DTime);
    }
    rec.MsgFlag = GetInt(row, "MsgFlag");
    rec.MsgSize = GetInt(row, "MsgSize");
    return rec;
}

CSmsRecRecipient RecipientFromRow(const CSqliteRow& row) {
    CSmsRecRecipient r;
    r.MsgRecID = GetInt64(row, "MsgRecID");
    r.RecAddress = GetText(row, "RecAddress");
    r.RecName = GetText(row, "RecName");
    r.RecFlag = GetInt(row, "RecFlag");
    r.MsgID = GetInt64(row, "MsgID");
    return r;
}

}  // namespace parvox
