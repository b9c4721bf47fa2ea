/*
 * Keeps one module-wide cursor over a message body, which BeginMessage resets and each read moves
 * forward. Reads must follow the order of the fields, and a new BeginMessage drops whatever was
 * left of the previous body.
 */
#include "sound/client/MessageReader.h"

namespace hx::client {

constinit MessageReader g_MessageReader{nullptr, 0, 0};

namespace {

constinit char g_MessageText[kMessageTextSize] = {};

// True when n more bytes lie within the body.
bool Available(std::int32_t n) {
    // Position never passes size, so the subtraction cannot overflow.
    return g_MessageReader.size - g_MessageReader.position >= n;
}

}  // namespace

void BeginMessage(int size, const void* body) {
    g_MessageReader.data = static_cast<const std::uint8_t*>(body);
    g_MessageReader.size = (body && size > 0) ? size : 0;
    g_MessageReader.position = 0;
}

std::int32_t ReadLong() {
    // A stored -1 looks the same as a missing value.
    if (!Available(4)) return -1;
    const std::uint8_t* p = g_MessageReader.data + g_MessageReader.position;
    g_MessageReader.position += 4;
    // Bytes 1, 2, 0, 0 give 1 + 2 * 256 = 513. The unsigned shifts keep a high top byte from
    // overflowing a signed int.
    std::uint32_t value = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) |
                          (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
    return static_cast<std::int32_t>(value);
}

std::int32_t ReadShort() {
    if (!Available(2)) return -1;
    const std::uint8_t* p = g_MessageReader.data + g_MessageReader.position;
    g_MessageReader.position += 2;
    // The 16-bit cast carries the sign: bytes F8 FF give -8, which ReadCoord turns into -1.0.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

float ReadCoord() { return static_cast<float>(ReadShort()) * 0.125f; }

std::int32_t ReadByte() {
    if (!Available(1)) return -1;
    return g_MessageReader.data[g_MessageReader.position++];
}

const char* ReadText() {
    int count = 0;
    while (count < kMessageTextSize - 1 && Available(1)) {
        std::uint8_t byte = g_MessageReader.data[g_MessageReader.position++];
        if (byte == 0 || byte == 255) break;
        g_MessageText[count++] = static_cast<char>(byte);
    }
    g_MessageText[count] = '\0';
    return g_MessageText;
}

}  // namespace hx::client
