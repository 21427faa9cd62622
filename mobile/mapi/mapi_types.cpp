/*
 * Builds tagged property values, finds them by tag and compares them. Each builder fills the tag
 * and one member and leaves the rest at their defaults, so the caller must pass a tag whose type
 * names that member.
 */
#include "mobile/mapi/mapi_types.h"

namespace parvox::mapi {

SPropValue SPropValue::Long(uint32_t tag, int32_t value) {
    SPropValue v;
    v.ulPropTag = tag;
    v.l = value;
    return v;
}

SPropValue SPropValue::Time(uint32_t tag, FileTime value) {
    SPropValue v;
    v.ulPropTag = tag;
    v.ft = value;
    return v;
}

SPropValue SPropValue::Text(uint32_t tag, std::u16string value) {
    SPropValue v;
    v.ulPropTag = tag;
    v.lpszW = std::move(value);
    return v;
}

SPropValue SPropValue::Binary(uint32_t tag, std::vector<uint8_t> value) {
    SPropValue v;
    v.ulPropTag = tag;
    v.bin = std::move(value);
    return v;
}

SPropValue SPropValue::Error(uint32_t askedTag, HRESULT error) {
    SPropValue v;
    // Keeps the id and swaps the type: asked 0x0037001F becomes 0x0037000A, so FindProp with the
    // asked tag does not find it.
    v.ulPropTag = PROP_TAG(PT_ERROR, PROP_ID(askedTag));
    v.l = error;
    return v;
}

const SPropValue* FindProp(const std::vector<SPropValue>& values, uint32_t tag) {
    for (const SPropValue& v : values)
        if (v.ulPropTag == tag) return &v;
    return nullptr;
}

bool SameValue(const SPropValue& a, const SPropValue& b) {
    if (a.ulPropTag != b.ulPropTag) return false;
    switch (PROP_TYPE(a.ulPropTag)) {
        case PT_LONG:
        case PT_ERROR: return a.l == b.l;
        case PT_SYSTIME: return a.ft == b.ft;
        case PT_UNICODE: return a.lpszW == b.lpszW;
        case PT_BINARY: return a.bin == b.bin;
        // A type without a case above compares unequal, even to itself.
        default: return false;
    }
}

}  // namespace parvox::mapi
