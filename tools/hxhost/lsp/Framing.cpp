/*
 * Cuts a byte stream into messages by their length header and writes messages in the same form.
 * Next gathers header lines through ReadLine up to a blank line, then copies the body; both draw
 * on one buffer that Fill tops up, with m_pos at the first byte not yet consumed. Bytes read
 * beyond the current message stay in that buffer for the next call, so one FrameReader must serve
 * a descriptor throughout.
 */
#include "Framing.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <charconv>

namespace hxlsp {

namespace {
constexpr std::size_t kMaxHeaderLine = 8192;

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}
}  // namespace

bool FrameReader::Fill() {
    // Consumed bytes are dropped here, so offsets into m_buffer taken before a Fill no longer
    // hold.
    if (m_pos > 0) {
        m_buffer.erase(0, m_pos);
        m_pos = 0;
    }
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
        if (n > 0) {
            m_buffer.append(chunk, static_cast<std::size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

bool FrameReader::ReadLine(std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    for (;;) {
        const std::size_t nl = m_buffer.find('\n', m_pos);
        if (nl != std::string::npos) {
            if (!tooLong) line.append(m_buffer, m_pos, nl - m_pos);
            m_pos = nl + 1;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.size() > kMaxHeaderLine) tooLong = true;
            if (tooLong) line.clear();
            return true;
        }
        // No newline yet: the part so far moves to line and counts as consumed, so an endless line
        // cannot grow the buffer. Past the limit its bytes are dropped, but reading goes on to the
        // newline.
        if (!tooLong) line.append(m_buffer, m_pos, std::string::npos);
        m_pos = m_buffer.size();
        if (line.size() > kMaxHeaderLine) {
            tooLong = true;
            line.clear();
        }
        if (!Fill()) return false;
    }
}

Frame FrameReader::Next() {
    Frame frame;
    std::string line, error;
    bool tooLong = false, any = false, haveLength = false;
    std::size_t length = 0;
    for (;;) {
        if (!ReadLine(line, tooLong)) {
            // The stream ended inside a header block: nothing more can come.
            frame.kind = Frame::Kind::End;
            return frame;
        }
        // Tested before the empty line below, because ReadLine hands back an overlong line
        // cleared, and that would pass for the end of the block.
        if (tooLong) {
            error = "a header line is longer than " + std::to_string(kMaxHeaderLine) + " bytes";
            any = true;
            continue;
        }
        if (line.empty()) {
            if (!any) continue;  // blank lines between messages
            break;
        }
        any = true;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            if (error.empty()) error = "a header line without ':'";
            continue;
        }
        const std::string name = Lower(Trim(line.substr(0, colon)));
        const std::string value = Trim(line.substr(colon + 1));
        if (name == "content-length") {
            std::size_t n = 0;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            // The number must fill the whole value: "12x" stops early, "-5" is not an unsigned
            // number, and one too large for size_t sets ec.
            if (ec != std::errc() || end != value.data() + value.size() || value.empty()) {
                if (error.empty()) error = "Content-Length is not a number: " + value.substr(0, 40);
            } else {
                length = n;
                haveLength = true;
            }
        }
    }
    if (!haveLength && error.empty()) error = "no Content-Length header";
    if (!error.empty()) {
        frame.kind = Frame::Kind::BadHeader;
        frame.error = error;
        return frame;
    }
    // The body: read past one that is too long without keeping it.
    const bool keep = length <= kMaxBody;
    std::size_t left = length;
    while (left > 0) {
        if (m_pos >= m_buffer.size() && !Fill()) {
            frame.kind = Frame::Kind::End;
            return frame;
        }
        // Takes no more than the body: with a length of 100 and 30 bytes buffered it takes 30 and
        // leaves 70 to read; with 150 buffered it takes 100, and the other 50 open the next
        // message.
        const std::size_t take = std::min(left, m_buffer.size() - m_pos);
        if (keep) frame.body.append(m_buffer, m_pos, take);
        m_pos += take;
        left -= take;
    }
    if (!keep) {
        frame.kind = Frame::Kind::BadHeader;
        frame.error = "the message is longer than " + std::to_string(kMaxBody) + " bytes";
        frame.body.clear();
        return frame;
    }
    frame.kind = Frame::Kind::Message;
    return frame;
}

bool WriteFrame(int fd, const std::string& body) {
    const std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    std::size_t done = 0;
    // write may accept only part of the bytes, so it is called again from where it stopped.
    while (done < out.size()) {
        const ssize_t n = ::write(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace hxlsp
