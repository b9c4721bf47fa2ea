// Reading the fields of the host's records (layout: include/HostInterface.h). The
// records come from the host as plain addresses, so fields are copied out.
#pragma once

#include <cstdint>
#include <cstring>

#include "HostInterface.h"

namespace hx::host {

template <class T>
inline T ReadField(const void* record, int offset) {
    T value;
    std::memcpy(&value, static_cast<const unsigned char*>(record) + offset, sizeof(T));
    return value;
}

inline Origin EntityOrigin(const void* record) { return ReadField<Origin>(record, kEntityOriginOffset); }
inline std::int32_t EntityCompareValue(const void* record) {
    return ReadField<std::int32_t>(record, kEntityCompareOffset);
}
inline std::int32_t EventEntity(const void* record) { return ReadField<std::int32_t>(record, kEventEntityOffset); }
inline Origin EventOrigin(const void* record) { return ReadField<Origin>(record, kEventOriginOffset); }
inline std::int32_t EventIParam1(const void* record) {
    return ReadField<std::int32_t>(record, kEventIParam1Offset);
}
inline float ConVarValue(const void* record) { return ReadField<float>(record, kConVarValueOffset); }

}  // namespace hx::host
