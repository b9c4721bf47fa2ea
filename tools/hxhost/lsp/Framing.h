// JSON-RPC messages over a byte stream, each behind a Content-Length header.
#pragma once

#include <cstddef>
#include <string>

namespace hxlsp {

// The most a message body may hold; a longer one is read past and refused.
inline constexpr std::size_t kMaxBody = 64u << 20;

struct Frame {
    enum class Kind { Message, BadHeader, End } kind = Kind::End;
    std::string body;   // Message: the body as sent
    std::string error;  // BadHeader: what was wrong
};

// Reads frames from a file descriptor. A header block without a usable
// Content-Length is one BadHeader; the next frame starts after its blank line.
class FrameReader {
public:
    explicit FrameReader(int fd) : m_fd(fd) {}
    Frame Next();

private:
    bool Fill();                 // false at the end of the stream
    bool ReadLine(std::string& line, bool& tooLong);

    int m_fd;
    std::string m_buffer;
    std::size_t m_pos = 0;
};

// Writes one framed message; false when the stream is gone.
bool WriteFrame(int fd, const std::string& body);

}  // namespace hxlsp
