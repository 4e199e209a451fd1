#include "render/font_face.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <mutex>

namespace wq {

cairo_font_face_t* font_face_from_file(const std::string& path) {
    // One FreeType library for every face; it is not safe to load faces
    // into it from two threads at once, hence the lock.
    static std::mutex lock;
    static FT_Library library = nullptr;
    static bool library_failed = false;
    static std::map<std::string, cairo_font_face_t*> faces;

    const std::lock_guard<std::mutex> hold(lock);
    if (const auto found = faces.find(path); found != faces.end()) return found->second;
    if (library == nullptr && !library_failed && FT_Init_FreeType(&library) != 0) {
        library = nullptr;
        library_failed = true;
    }
    cairo_font_face_t* face = nullptr;
    FT_Face ft = nullptr;
    if (library != nullptr && FT_New_Face(library, path.c_str(), 0, &ft) == 0) {
        face = cairo_ft_font_face_create_for_ft_face(ft, 0);
        if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
            cairo_font_face_destroy(face);
            FT_Done_Face(ft);
            face = nullptr;
        }
    }
    faces.emplace(path, face);
    return face;
}

}  // namespace wq
