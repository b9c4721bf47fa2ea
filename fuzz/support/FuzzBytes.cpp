/*
 * Multi-byte reads are built from U8, so an input that ends inside a field supplies zeros for the
 * missing bytes.
 */
#include "support/FuzzBytes.h"

#include <cstring>

namespace hxfuzz {

std::uint8_t Bytes::U8() { return Empty() ? 0 : m_data[m_position++]; }
std::uint16_t Bytes::U16() { return static_cast<std::uint16_t>(U8() | (U8() << 8)); }
std::uint32_t Bytes::U32() { return U16() | (static_cast<std::uint32_t>(U16()) << 16); }
float Bytes::Float() {
    std::uint32_t bits = U32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
// With 3 bytes left, Take(8) sets taken to 3; a further call sets 0.
const std::uint8_t* Bytes::Take(std::size_t n, std::size_t* taken) {
    *taken = n < Left() ? n : Left();
    const std::uint8_t* start = m_data + (Empty() ? m_size : m_position);
    m_position += *taken;
    return start;
}

}  // namespace hxfuzz
