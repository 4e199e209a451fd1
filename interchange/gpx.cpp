/*
 * Builds the whole document as a pugixml tree in memory, then saves it to the stream in one go.
 * The tree grows in the order of the output: declaration, root with its namespaces, metadata, then
 * the waypoints in list order.
 */
#include "interchange/gpx.h"

#include <pugixml.hpp>

#include "interchange/coords.h"

namespace wq::interchange {

namespace {

// An empty text adds no element; pugixml escapes characters such as & and < when saving.
void text_child(pugi::xml_node parent, const char* name, const std::string& text) {
    if (text.empty()) return;
    parent.append_child(name).append_child(pugi::node_pcdata).set_value(text.c_str());
}

}  // namespace

bool write_gpx(std::ostream& out, const std::string& title,
               const std::vector<GpxWaypoint>& points) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node gpx = doc.append_child("gpx");
    gpx.append_attribute("version") = "1.1";
    gpx.append_attribute("creator") = "wqbook";
    gpx.append_attribute("xmlns") = "http://www.topografix.com/GPX/1/1";
    gpx.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
    gpx.append_attribute("xsi:schemaLocation") =
        "http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd";
    // Tested here too, since text_child alone would leave an empty metadata element behind.
    if (!title.empty()) text_child(gpx.append_child("metadata"), "name", title);
    for (const GpxWaypoint& p : points) {
        pugi::xml_node w = gpx.append_child("wpt");
        // pugixml copies the value, so the temporary string may end with the statement.
        w.append_attribute("lat") = degrees_text(p.latitude).c_str();
        w.append_attribute("lon") = degrees_text(p.longitude).c_str();
        // The schema's order of the children: name, cmt, desc, ..., type.
        text_child(w, "name", p.name);
        text_child(w, "cmt", p.comment);
        text_child(w, "desc", p.description);
        text_child(w, "type", p.type);
    }
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    // Pushes buffered bytes out first, so that a late write failure shows in the state returned.
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace wq::interchange
