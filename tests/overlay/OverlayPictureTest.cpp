// One picture of every kind, rendered by Mesa into a pbuffer and read back.
// A few pixels that matter are checked; the picture is written as
// overlay_picture.png in the build tree for a person to look at.
#include <GL/gl.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "OverlayTestSupport.h"
#include "overlay/DebugOverlay.h"
#include "support/TestPaths.h"

namespace {

// Sizes the context, the viewport, the projection and the image alike. The pixel checks rely on
// these staying equal, since they use world coordinates as pixel positions.
constexpr int kSize = 256;

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

// gtest finds this through the argument's namespace and prints colors as numbers when a check
// fails.
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Expects size * size pixels of four bytes each, with the bottom row first. Returns false when the
// file can't be opened, libpng reports an error or closing fails.
bool WritePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, which then returns nonzero. A failure
    // in any later png call thus ends in this block, which frees the structs and closes the file.
    // The order matters: png must be known to be non-null before its jump buffer is used.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // GL rows run bottom to top, PNG rows top to bottom.
    for (int row = size - 1; row >= 0; --row)
        png_write_row(png, const_cast<png_bytep>(&rgba[static_cast<size_t>(row) * size * 4]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only here, so a full disk can first show in the result of
    // fclose. libpng doesn't close a file handed to it through png_init_io.
    return std::fclose(file) == 0;
}


TEST(OverlayPictureTest, EveryKindInOneFrame) {
    // Declared before the overlay, so it is destroyed after it and the context outlasts the
    // overlay.
    hxtool::OffscreenGl gl(kSize, kSize);
    ASSERT_EQ(gl.Error(), "");
    hx::CDebugOverlay overlay;
    overlay.Init();

    // World units map 1:1 onto pixels: x and y from 0 to 256.
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit covers one pixel in x and y. The depth range of 100 to either side holds the boxes
    // and the sphere, which reach 30 from z = 0.
    glOrtho(0, kSize, 0, kSize, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The game's own texture left bound and enabled: were the items drawn
    // textured, it would turn them black.
    GLuint texture = 0;
    const std::uint8_t blackTexel[4] = {0, 0, 0, 255};
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, blackTexel);
    glEnable(GL_TEXTURE_2D);

    const Vector3 zero{0, 0, 0};
    // Two triangles that share a diagonal make a square of side 30. Moved to (80, 140), it covers
    // x from 80 to 110 and y from 140 to 170.
    const Vector3 mesh[6] = {{0, 0, 0}, {30, 0, 0}, {0, 30, 0}, {30, 0, 0}, {30, 30, 0}, {0, 30, 0}};
    // Items are drawn newest first, so this box, added first, is painted last and covers whatever
    // it crosses.
    overlay.AddBox({60, 60, 0}, {-30, -30, -30}, {30, 30, 30}, zero, 255, 0, 0, 255, 0, false);
    overlay.AddBox({190, 60, 0}, {-30, -20, -20}, {30, 20, 20}, {0, 0, 0}, 255, 255, 0, 255, 0, true);
    overlay.AddSphere({190, 190, 0}, 30, 12, 8, 0, 0, 255, 255, 0, false);
    overlay.AddTriangle({10, 140, 0}, {60, 140, 0}, {10, 190, 0}, 0, 255, 255, 255, 0);
    overlay.AddMesh({80, 140, 0}, zero, mesh, 6, 255, 0, 255, 255, 0);
    // Width 10 puts the shaft's edges 5 above and below y = 230. The checks below expect white at
    // y = 235 and the black background between the edges.
    overlay.AddArrow({10, 230, 0}, {120, 230, 0}, 10, {0, 0, 1}, 255, 255, 255, 255, 0);
    // Drawn first (newest) and overdrawn by the red box where they cross it.
    overlay.AddLine({0, 0, 0}, {255, 255, 0}, 0, 255, 0, 255, 0);
    overlay.AddLine({0, 128, 0}, {255, 128, 0}, 0, 255, 0, 255, 0);
    overlay.Draw();
    glFinish();
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    glDeleteTextures(1, &texture);

    std::vector<std::uint8_t> rgba(static_cast<size_t>(kSize) * kSize * 4);
    // Asks for rows without padding, which the index arithmetic in at() takes for granted.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // y counts up from the bottom, as in the projection, so no flip is needed here.
    auto at = [&](int x, int y) {
        const std::uint8_t* p = &rgba[(static_cast<size_t>(y) * kSize + x) * 4];
        return Rgb{p[0], p[1], p[2]};
    };
    const std::string path = hxtest::BuildDir() + "/overlay_picture.png";
    EXPECT_TRUE(WritePng(path, rgba, kSize)) << path;

    const Rgb black{0, 0, 0}, red{255, 0, 0}, green{0, 255, 0}, yellow{255, 255, 0}, blue{0, 0, 255},
        cyan{0, 255, 255}, magenta{255, 0, 255}, white{255, 255, 255};
    EXPECT_EQ(at(45, 75), red) << "inside the filled box";
    EXPECT_EQ(at(60, 60), red) << "the diagonal line runs under the box, drawn before it";
    EXPECT_EQ(at(100, 100), green) << "the diagonal line past the box";
    EXPECT_EQ(at(128, 128), green) << "where the two lines cross";
    EXPECT_EQ(at(5, 128), green) << "the horizontal line";
    // The box spans x from 160 to 220 and y from 40 to 80. Its visible diagonal rises from corner
    // to corner and passes y = 50 at x = 175, well below this pixel.
    EXPECT_EQ(at(175, 70), black) << "inside the wireframe box, off its faces' diagonal";
    EXPECT_EQ(at(160, 50), yellow) << "an edge of the wireframe box";
    EXPECT_EQ(at(190, 190), blue) << "the sphere's middle";
    // The sphere's top is at y = 190 + 30 = 220.
    EXPECT_EQ(at(190, 235), black) << "above the sphere";
    // The slanted side runs along x + y = 200, and 20 + 150 = 170 lies inside it.
    EXPECT_EQ(at(20, 150), cyan) << "the triangle";
    EXPECT_EQ(at(95, 155), magenta) << "the mesh";
    EXPECT_EQ(at(60, 235), white) << "the arrow's upper shaft edge";
    EXPECT_EQ(at(60, 230), black) << "the arrow is an outline";
    EXPECT_EQ(at(240, 20), black) << "background";
}

}  // namespace
