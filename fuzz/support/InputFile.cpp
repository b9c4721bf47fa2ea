/*
 * Keeps one memfd for the object's life, so the path stays valid from input to input.
 */
#include "support/InputFile.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace hxfuzz {

InputFile::InputFile(const char* name) : m_fd(memfd_create(name, 0)) {
    if (m_fd < 0) {
        std::perror("memfd_create");
        std::abort();
    }
    m_path = "/proc/self/fd/" + std::to_string(m_fd);
}

void InputFile::Write(const std::uint8_t* data, std::size_t size) {
    // Without the truncation, a shorter input would keep the previous one's tail.
    if (ftruncate(m_fd, 0) != 0 || pwrite(m_fd, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
}

}  // namespace hxfuzz
