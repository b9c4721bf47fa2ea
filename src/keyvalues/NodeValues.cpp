// A node's value: the typed reads with their conversions, and the setters.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "keyvalues/KeyValues.h"
#include "keyvalues/KeyValuesSystem.h"

namespace hx {
namespace {

template <class T>
T ValueAs(const unsigned char* value) {
    T result;
    std::memcpy(&result, value, sizeof result);
    return result;
}

std::uint64_t UInt64Of(const char* block) {
    std::uint64_t value = 0;
    if (block) std::memcpy(&value, block, sizeof value);
    return value;
}

// Truncation toward zero; a value with no 32-bit form (NaN, out of range)
// gives INT_MIN, as the processor's truncating conversion does.
int TruncateToInt(float value) {
    if (!(value > -2147483904.0f && value < 2147483648.0f)) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

void KeyValues::FreeValue() {
    if (HoldsInlineValue()) {
        // The bytes were all zero before the value moved in.
        std::memset(m_Value, 0, sizeof m_Value);
    } else if (CKeyValuesSystem* system = g_KeyValuesSystem.Pointer()) {
        system->ReleaseValue(m_String, m_StringStorage);
    }
    m_String = nullptr;
    m_StringStorage = 0;
}

bool KeyValues::InlineRoomFree() const {
    if (HoldsInlineValue()) return true;
    // Only bytes that hold nothing: a key that held a number keeps those
    // bytes, which ReadInt reads once the key is a block.
    static constexpr unsigned char kZero[sizeof m_Value] = {};
    return std::memcmp(m_Value, kZero, sizeof m_Value) == 0;
}

void KeyValues::StoreInline(const void* bytes, std::size_t count) {
    unsigned char staged[sizeof m_Value] = {};  // bytes may lie in m_Value itself
    std::memcpy(staged, bytes, count);
    FreeValue();
    std::memcpy(m_Value, staged, sizeof m_Value);
    m_String = reinterpret_cast<char*>(m_Value);
    m_StringStorage = kInlineStorage;
}

bool KeyValues::StoreBlock(const void* bytes, std::size_t count, std::size_t blockSize) {
    CKeyValuesSystem* system = g_KeyValuesSystem.Pointer();
    std::uint8_t storage = 0;
    char* block = system ? system->AllocateValue(blockSize, storage) : nullptr;
    if (!block) return false;
    std::memcpy(block, bytes, count);  // before the old value goes: bytes may lie in it
    FreeValue();
    m_String = block;
    m_StringStorage = storage;
    return true;
}

bool KeyValues::StoreText(const char* text, std::size_t length) {
    if (length < sizeof m_Value && InlineRoomFree()) {
        StoreInline(text, length);  // the staging zeroes supply the terminator
    } else {
        if (!StoreBlock(text, length, length + 1)) return false;
        m_String[length] = '\0';
    }
    m_ValueType = ValueString;
    return true;
}

bool KeyValues::SetString(const char* text) {
    if (!text) text = "";
    return StoreText(text, std::strlen(text));
}

void KeyValues::SetInt(int value) {
    FreeValue();
    std::memcpy(m_Value, &value, sizeof value);
    m_ValueType = ValueInt;
}

void KeyValues::SetFloat(float value) {
    FreeValue();
    std::memcpy(m_Value, &value, sizeof value);
    m_ValueType = ValueFloat;
}

void KeyValues::SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    FreeValue();
    m_Value[0] = r;
    m_Value[1] = g;
    m_Value[2] = b;
    m_Value[3] = a;
    m_ValueType = ValueColor;
}

bool KeyValues::SetUInt64(std::uint64_t value) {
    if (InlineRoomFree())
        StoreInline(&value, sizeof value);
    else if (!StoreBlock(&value, sizeof value, sizeof value))
        return false;
    m_ValueType = ValueUInt64;
    return true;
}

void KeyValues::SetVector(float x, float y, float z) {
    FreeValue();
    float v[3] = {x, y, z};
    std::memcpy(m_Value, v, sizeof v);
    m_ValueType = ValueVector;
}

const char* KeyValues::ReadString(const char* path, const char* fallback) {
    KeyValues* key = LookupKey(path, false);
    if (!key) return fallback;
    char text[64];
    switch (key->m_ValueType) {
        case ValueString:
            return key->m_String;
        case ValueInt:
            FormatBounded(text, sizeof text, "%d", ValueAs<std::int32_t>(key->m_Value));
            break;
        case ValueFloat:
            FormatBounded(text, sizeof text, "%f", static_cast<double>(ValueAs<float>(key->m_Value)));
            break;
        case ValueColor:
            FormatBounded(text, sizeof text, "%d %d %d %d", key->m_Value[0], key->m_Value[1],
                          key->m_Value[2], key->m_Value[3]);
            break;
        case ValueUInt64:
            FormatBounded(text, sizeof text, "%lld",
                          static_cast<long long>(UInt64Of(key->m_String)));
            break;
        case ValueVector: {
            float v[3];
            std::memcpy(v, key->m_Value, sizeof v);
            FormatBounded(text, sizeof text, "%f %f %f", static_cast<double>(v[0]),
                          static_cast<double>(v[1]), static_cast<double>(v[2]));
            break;
        }
        default:
            return fallback;
    }
    // The key becomes text for good; when no copy can be made it keeps its
    // value and the caller gets the fallback.
    if (!key->SetString(text)) return fallback;
    return key->m_String;
}

float KeyValues::ReadFloat(const char* path, float fallback) {
    KeyValues* key = LookupKey(path, false);
    if (!key) return fallback;
    switch (key->m_ValueType) {
        case ValueString:
            return key->m_String ? static_cast<float>(std::atof(key->m_String)) : 0.0f;
        case ValueInt:
            return static_cast<float>(ValueAs<std::int32_t>(key->m_Value));
        case ValueFloat:
            return ValueAs<float>(key->m_Value);
        case ValueUInt64:
            return static_cast<float>(static_cast<double>(UInt64Of(key->m_String)));
        default:
            return 0.0f;
    }
}

int KeyValues::ReadInt(const char* path, int fallback) {
    KeyValues* key = LookupKey(path, false);
    if (!key) return fallback;
    switch (key->m_ValueType) {
        case ValueString:
            // atoi's reading, with the C library's long narrowed as it does.
            return key->m_String ? static_cast<int>(std::strtol(key->m_String, nullptr, 10)) : 0;
        case ValueInt:
            return ValueAs<std::int32_t>(key->m_Value);
        case ValueFloat:
            return TruncateToInt(ValueAs<float>(key->m_Value));
        case ValueUInt64:
            return 0;
        default:
            return ValueAs<std::int32_t>(key->m_Value);
    }
}

const char* ReadString(KeyValues* node, const char* path, const char* fallback) {
    return node ? node->ReadString(path, fallback) : fallback;
}

float ReadFloat(KeyValues* node, const char* path, float fallback) {
    return node ? node->ReadFloat(path, fallback) : fallback;
}

int ReadInt(KeyValues* node, const char* path, int fallback) {
    return node ? node->ReadInt(path, fallback) : fallback;
}

}  // namespace hx
