// Fields read one after another from a fuzzer's input.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hxfuzz {

// Reads fields from the fuzzer's bytes; past the end every read gives 0.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_position >= m_size; }
    std::size_t Left() const { return Empty() ? 0 : m_size - m_position; }
    std::uint8_t U8();
    std::uint16_t U16();
    std::uint32_t U32();
    float Float();  // any bit pattern: NaN and infinities included
    // A slice of at most n bytes.
    const std::uint8_t* Take(std::size_t n, std::size_t* taken);

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

}  // namespace hxfuzz
