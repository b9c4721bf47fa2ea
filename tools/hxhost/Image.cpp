/*
 * Holds pixels in one flat byte buffer, draws into it with clipping, and moves it to and from PNG
 * files. Writing drives libpng's row interface over a checked descriptor, while reading uses its
 * simplified interface, which converts other pixel layouts to RGBA. Both return their error as
 * text.
 */
#include "Image.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "OutputFiles.h"

namespace hxhost {

// The fill has red in its lowest byte and alpha in its highest, so 0xFF0000FF is opaque red and
// the default is opaque black. Casting w first makes the size multiplication run in size_t rather
// than int.
Image::Image(int w, int h, std::uint32_t fill) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4) {
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = fill & 0xFF;
        rgba[i + 1] = (fill >> 8) & 0xFF;
        rgba[i + 2] = (fill >> 16) & 0xFF;
        rgba[i + 3] = (fill >> 24) & 0xFF;
    }
}

void Image::Set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    // For a width of 10, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

// x1 and y1 are excluded, so 0, 0, 2, 2 fills four pixels. The ranges are clamped first, and a
// reversed rectangle fills nothing. Alpha becomes 255.
void Image::FillRect(int x0, int y0, int x1, int y1, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(width, x1); ++x) Set(x, y, r, g, b);
}

namespace {

struct File {
    std::FILE* f = nullptr;
    ~File() {
        if (f) std::fclose(f);
    }
};

}  // namespace

std::string WritePng(const std::string& path, const Image& image) {
    if (image.width <= 0 || image.height <= 0) return "empty image";
    // Only a regular file is replaced: no link is followed, nothing else truncated.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | hxtool::kOutputOpenFlags, 0644);
    if (fd < 0) return "cannot write " + path + ": " + std::strerror(errno);
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ftruncate(fd, 0) != 0) {
        close(fd);
        return "cannot write " + path + ": not a regular file";
    }
    File file;
    // Once fdopen succeeds the stream owns the descriptor, and File closes both on every return
    // below. Until then each exit has to close fd itself.
    file.f = fdopen(fd, "wb");
    if (!file.f) {
        close(fd);
        return "cannot write " + path + ": " + std::strerror(errno);
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return "libpng could not start";
    }
    std::vector<png_bytep> rows(image.height);
    for (int y = 0; y < image.height; ++y)
        rows[y] = const_cast<png_bytep>(image.rgba.data() + static_cast<std::size_t>(y) * image.width * 4);
    // libpng reports an error by jumping back here. rows and file are built beforehand, so the
    // jump skips no C++ destructor.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return "libpng failed writing " + path;
    }
    png_init_io(png, file.f);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Pushes out the buffered bytes while a failure, such as a full disk, can still be returned.
    if (std::fflush(file.f) != 0) return "cannot write " + path + ": " + std::strerror(errno);
    return "";
}

std::string ReadPng(const std::string& path, Image& image) {
    png_image reader;
    std::memset(&reader, 0, sizeof reader);
    reader.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&reader, path.c_str())) return "cannot read PNG " + path;
    // Must be set before the size is computed, because PNG_IMAGE_SIZE depends on the format. The
    // stride of 0 passed below means tightly packed rows.
    reader.format = PNG_FORMAT_RGBA;
    image.width = static_cast<int>(reader.width);
    image.height = static_cast<int>(reader.height);
    image.rgba.assign(PNG_IMAGE_SIZE(reader), 0);
    if (!png_image_finish_read(&reader, nullptr, image.rgba.data(), 0, nullptr)) {
        png_image_free(&reader);
        return "cannot decode PNG " + path;
    }
    return "";
}

}  // namespace hxhost
