// Fields of the host's records that the library reads, at their byte offsets.
#pragma once

#include <cstdint>
#include <cstring>

namespace hx::host {

inline constexpr int kEntityOriginOffset = 2888;  // three floats
inline constexpr int kEntityCompareOffset = 700;  // int32 compared between two records
inline constexpr int kEventEntityOffset = 4;      // int32
inline constexpr int kEventOriginOffset = 8;      // three floats
inline constexpr int kEventIParam1Offset = 56;    // int32
inline constexpr int kConVarValueOffset = 12;     // float

template <class T>
inline T ReadField(const void* record, int offset) {
    T value;
    std::memcpy(&value, static_cast<const unsigned char*>(record) + offset, sizeof(T));
    return value;
}

struct Origin {
    float x, y, z;
};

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
