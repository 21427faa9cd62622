// Results, property tags, property values, row sets and address lists of the phone's messaging
// API. Buffers that the API would allocate (property arrays, row sets, address lists) are
// standard containers here: they are freed when they go out of scope, which stands for
// MAPIFreeBuffer and FreeProws.
#pragma once

#include "platform/filetime.h"

#include <cstdint>
#include <string>
#include <vector>

namespace parvox::mapi {

// 0 is success; everything else, warnings included, is taken as failure by the callers.
using HRESULT = int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT MAPI_E_CALL_FAILED = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT MAPI_E_NOT_ENOUGH_MEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT MAPI_E_INVALID_PARAMETER = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT MAPI_E_NO_SUPPORT = static_cast<HRESULT>(0x80040102u);
inline constexpr HRESULT MAPI_E_INVALID_ENTRYID = static_cast<HRESULT>(0x80040107u);
inline constexpr HRESULT MAPI_E_NOT_FOUND = static_cast<HRESULT>(0x8004010Fu);
inline constexpr HRESULT MAPI_E_LOGON_FAILED = static_cast<HRESULT>(0x80040111u);
inline constexpr HRESULT MAPI_E_COLLISION = static_cast<HRESULT>(0x80040604u);
inline constexpr HRESULT MAPI_E_NO_RECIPIENTS = static_cast<HRESULT>(0x80040607u);
inline constexpr HRESULT MAPI_W_ERRORS_RETURNED = static_cast<HRESULT>(0x00040380u);

// Flags.
inline constexpr uint32_t MAPI_BEST_ACCESS = 0x00000010;
inline constexpr uint32_t MAPI_UNICODE = 0x80000000;
inline constexpr uint32_t OPEN_IF_EXISTS = 0x00000001;
inline constexpr uint32_t MODRECIP_ADD = 0x00000002;
inline constexpr uint32_t BOOKMARK_BEGINNING = 0;
inline constexpr uint32_t BOOKMARK_CURRENT = 1;
// Relational operators of a property restriction.
inline constexpr uint32_t RELOP_EQ = 4;

// Property types and tags: the high 16 bits are the id, the low 16 bits the type.
inline constexpr uint16_t PT_LONG = 0x0003;
inline constexpr uint16_t PT_ERROR = 0x000A;
inline constexpr uint16_t PT_UNICODE = 0x001F;
inline constexpr uint16_t PT_SYSTIME = 0x0040;
inline constexpr uint16_t PT_BINARY = 0x0102;

constexpr uint32_t PROP_TAG(uint16_t type, uint16_t id) { return (uint32_t{id} << 16) | type; }
constexpr uint16_t PROP_TYPE(uint32_t tag) { return static_cast<uint16_t>(tag & 0xFFFF); }
constexpr uint16_t PROP_ID(uint32_t tag) { return static_cast<uint16_t>(tag >> 16); }

inline constexpr uint32_t PR_ENTRYID = 0x0FFF0102;
inline constexpr uint32_t PR_DISPLAY_NAME_W = 0x3001001F;
inline constexpr uint32_t PR_EMAIL_ADDRESS_W = 0x3003001F;
inline constexpr uint32_t PR_RECIPIENT_TYPE = 0x0C150003;
inline constexpr uint32_t PR_MESSAGE_FLAGS = 0x0E070003;
inline constexpr uint32_t PR_SUBJECT_W = 0x0037001F;
inline constexpr uint32_t PR_LAST_MODIFICATION_TIME = 0x30080040;
inline constexpr uint32_t PR_MESSAGE_DELIVERY_TIME = 0x0E060040;
inline constexpr uint32_t PR_SENDER_EMAIL_ADDRESS_W = 0x0C1F001F;
inline constexpr uint32_t PR_SENDER_NAME_W = 0x0C1A001F;
inline constexpr uint32_t PR_MESSAGE_SIZE = 0x0E080003;
inline constexpr uint32_t PR_MESSAGE_CLASS_W = 0x001A001F;

// The store properties holding the standard folders' entry ids.
inline constexpr uint32_t PR_CE_IPM_DRAFTS_ENTRYID = 0x81040102;
inline constexpr uint32_t PR_CE_IPM_INBOX_ENTRYID = 0x81060102;
inline constexpr uint32_t PR_IPM_OUTBOX_ENTRYID = 0x35E20102;
inline constexpr uint32_t PR_IPM_SENTMAIL_ENTRYID = 0x35E40102;
inline constexpr uint32_t PR_IPM_WASTEBASKET_ENTRYID = 0x35E30102;

// The store's counts of the messages it holds, so that a reader can tell whether its walk of
// the folders met them all: PR_CONTENT_COUNT, on the store, the messages in the store's folders
// whether or not a standard folder leads to them; PR_UNFILED_CONTENT_COUNT (a property of this
// store provider) the messages whose folder is gone, which belong to no folder of any store.
inline constexpr uint32_t PR_CONTENT_COUNT = 0x36020003;
inline constexpr uint32_t PR_UNFILED_CONTENT_COUNT = 0x67000003;

// The store's capabilities; STORE_READONLY is set when nothing in it can be changed.
inline constexpr uint32_t PR_STORE_SUPPORT_MASK = 0x340D0003;
inline constexpr int32_t STORE_READONLY = 0x00000002;

inline constexpr int32_t MAPI_TO = 1;

using EntryId = std::vector<uint8_t>;

// One property value. Only the member that the tag's type names is meaningful; an error-typed
// value (PT_ERROR) carries its error code in `l` and the asked property's id in its tag.
struct SPropValue {
    uint32_t ulPropTag = 0;
    int32_t l = 0;
    FileTime ft;
    std::u16string lpszW;
    std::vector<uint8_t> bin;

    static SPropValue Long(uint32_t tag, int32_t value);
    static SPropValue Time(uint32_t tag, FileTime value);
    static SPropValue Text(uint32_t tag, std::u16string value);
    static SPropValue Binary(uint32_t tag, std::vector<uint8_t> value);
    // The value that stands for a property the object does not have.
    static SPropValue Error(uint32_t askedTag, HRESULT error = MAPI_E_NOT_FOUND);

    bool IsError() const { return PROP_TYPE(ulPropTag) == PT_ERROR; }
};

using SPropTagArray = std::vector<uint32_t>;
using SPropValueArray = std::vector<SPropValue>;
using SRow = std::vector<SPropValue>;
using SRowSet = std::vector<SRow>;
// One entry per recipient, each a set of property values.
using ADRLIST = std::vector<std::vector<SPropValue>>;

// A property restriction: the rows whose value of ulPropTag compares to `value` by `relop`.
struct SRestriction {
    uint32_t relop = RELOP_EQ;
    uint32_t ulPropTag = 0;
    SPropValue value;
};

// Whether two values of the same tag are equal (by the tag's type).
bool SameValue(const SPropValue& a, const SPropValue& b);

// The value with that exact tag in a row, or nullptr.
const SPropValue* FindProp(const std::vector<SPropValue>& values, uint32_t tag);

}  // namespace parvox::mapi
