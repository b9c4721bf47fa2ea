// Reading the fields of a user message body, one message at a time for the
// whole module. A read that would pass the end of the body gives its failure
// value and consumes nothing.
#pragma once

#include <cstdint>

#include "sound/client/ClientLimits.h"

namespace hx::client {

struct MessageReader {
    const std::uint8_t* data;
    std::int32_t size;
    std::int32_t position;
};

extern MessageReader g_MessageReader;

// Starts reading a body; a null body or a negative size reads as empty.
void BeginMessage(int size, const void* body);

std::int32_t ReadLong();   // 4 bytes, least significant first; -1 when missing
std::int32_t ReadShort();  // 2 bytes, signed, widened; -1 when missing
float ReadCoord();         // a short divided by 8; -0.125 when missing
std::int32_t ReadByte();   // 0..255; -1 when missing
// Up to a byte 0 or 255 (consumed), the end of the body, or 2047 characters
// (the next byte is left for the next field). The text lives in a module-wide
// buffer that the next text read overwrites.
const char* ReadText();

}  // namespace hx::client
