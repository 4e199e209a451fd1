// Font faces read from their files: one face per file, kept and handed out
// again; a file that cannot be read gives none.
#include "render/font_face.h"

#include <gtest/gtest.h>

namespace wq {
namespace {

constexpr const char* kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(FontFaces, EachFileGivesItsOwnFaceAndTheSameOneEveryTime) {
    cairo_font_face_t* mono = font_face_from_file(kMono);
    cairo_font_face_t* sans = font_face_from_file(kSans);
    ASSERT_NE(mono, nullptr);
    ASSERT_NE(sans, nullptr);
    EXPECT_NE(mono, sans);
    EXPECT_EQ(font_face_from_file(kMono), mono);
    EXPECT_EQ(font_face_from_file(kSans), sans);
    EXPECT_EQ(cairo_font_face_status(mono), CAIRO_STATUS_SUCCESS);
}

TEST(FontFaces, AFileThatCannotBeReadGivesNoFace) {
    EXPECT_EQ(font_face_from_file("/nonexistent/NoSuchFont.ttf"), nullptr);
    EXPECT_EQ(font_face_from_file("/etc/hostname"), nullptr);
    // A failure spoils nothing for the files that load.
    EXPECT_NE(font_face_from_file(kMono), nullptr);
}

}  // namespace
}  // namespace wq
