#pragma once
// Font faces for drawing text with cairo, read from their font files.
#include <cairo.h>

#include <string>

namespace wq {

// The face in the font file at `path`, loaded through FreeType the first
// time it is asked for and kept for the life of the program (a face found
// by family name would go through the font configuration, whose caches
// live as long). Later calls with the same path give the same face.
// nullptr when the file cannot be loaded; the caller asks for a family name
// then.
cairo_font_face_t* font_face_from_file(const std::string& path);

}  // namespace wq
