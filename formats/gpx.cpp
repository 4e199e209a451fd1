#include "formats/gpx.h"

#include <pugixml.hpp>
#include <sstream>

#include "formats/coords.h"
#include "formats/record_text.h"

namespace wq::interchange {

namespace {

// pugixml escapes markup characters when it prints and copies the value it is given, so the
// temporary string may end with the statement.
void text_child(pugi::xml_node parent, const char* name, const std::string& text) {
    if (text.empty()) return;
    // Whatever the text held, the document stays XML: no control
    // character, no byte that is not UTF-8.
    parent.append_child(name)
        .append_child(pugi::node_pcdata)
        .set_value(xml_text(text, false).c_str());
}

// Used for the head and for an empty document, so both open alike. The node returned is a handle
// into doc and is valid as long as doc lives.
pugi::xml_node gpx_element(pugi::xml_document& doc) {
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
    return gpx;
}

struct StreamWriter : pugi::xml_writer {
    explicit StreamWriter(std::ostream& o) : out(o) {}
    void write(const void* data, size_t size) override {
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::ostream& out;
};

// Shared by the head, the waypoints and the empty document so that their layouts agree;
// write_head() also searches for it to find its cut.
constexpr const char* kIndent = "  ";
// Closes by hand the root element that write_head() left open.
constexpr const char* kGpxEnd = "</gpx>\n";

}  // namespace

namespace {

// GPX takes longitudes from 180 west up to, not including, 180 east: a
// longitude written as 180 east (or rounding to it) is the same meridian
// written as 180 west.
std::string gpx_longitude_text(double east_longitude) {
    std::string text = degrees_text(east_longitude);
    return text == "180.000000" ? "-180.000000" : text;
}

// A point's children in the schema's order: name, cmt, desc, ..., sym, type.
void point_element(pugi::xml_node parent, const char* element, const GpxWaypoint& p) {
    pugi::xml_node w = parent.append_child(element);
    w.append_attribute("lat") = degrees_text(p.latitude).c_str();
    w.append_attribute("lon") = gpx_longitude_text(p.longitude).c_str();
    text_child(w, "name", p.name);
    text_child(w, "cmt", p.comment);
    text_child(w, "desc", p.description);
    text_child(w, "sym", p.symbol);
    text_child(w, "type", p.type);
}

}  // namespace

bool write_gpx_route(std::ostream& out, const std::string& title, const GpxRoute& route) {
    pugi::xml_document doc;
    pugi::xml_node gpx = gpx_element(doc);
    if (!title.empty()) text_child(gpx.append_child("metadata"), "name", title);
    pugi::xml_node rte = gpx.append_child("rte");
    // The schema's order: name, cmt, desc, ..., rtept.
    text_child(rte, "name", route.name);
    text_child(rte, "desc", route.description);
    for (const GpxWaypoint& p : route.points) point_element(rte, "rtept", p);
    doc.save(out, kIndent, pugi::format_default, pugi::encoding_utf8);
    out.flush();
    return static_cast<bool>(out);
}

// The stream is held by reference and must outlive the writer. Nothing is written yet.
GpxWriter::GpxWriter(std::ostream& out, const std::string& title) : out_(out), title_(title) {}

// The head is the document laid out with a stand-in child, cut where that
// child starts, so that its bytes are pugixml's own layout.
void GpxWriter::write_head() {
    head_written_ = true;
    pugi::xml_document doc;
    pugi::xml_node gpx = gpx_element(doc);
    if (!title_.empty()) text_child(gpx.append_child("metadata"), "name", title_);
    // Without a child pugixml would close the root in its own tag, and no waypoint could follow
    // inside it. A title cannot be taken for the cut, since its < is written as &lt;.
    gpx.append_child("cut");
    std::ostringstream text;
    doc.save(text, kIndent, pugi::format_default, pugi::encoding_utf8);
    const std::string s = text.str();
    out_ << s.substr(0, s.find(std::string(kIndent) + "<cut"));
}

void GpxWriter::add(const GpxWaypoint& p) {
    if (!head_written_) write_head();
    pugi::xml_document doc;
    point_element(doc, "wpt", p);
    const pugi::xml_node w = doc.first_child();
    StreamWriter writer(out_);
    w.print(writer, kIndent, pugi::format_default, pugi::encoding_utf8, 1);
}

bool GpxWriter::finish() {
    if (head_written_) {
        out_ << kGpxEnd;
    } else {
        // Nothing inside: the document as pugixml closes an empty element.
        pugi::xml_document doc;
        pugi::xml_node gpx = gpx_element(doc);
        if (!title_.empty()) text_child(gpx.append_child("metadata"), "name", title_);
        doc.save(out_, kIndent, pugi::format_default, pugi::encoding_utf8);
    }
    // Flushed before the state is tested, so that a failure to write buffered bytes shows in the
    // result. Call finish() once, since another call would write a second ending.
    out_.flush();
    return static_cast<bool>(out_);
}

bool write_gpx(std::ostream& out, const std::string& title,
               const std::vector<GpxWaypoint>& points) {
    // Going through GpxWriter keeps both ways of writing identical, an empty list included.
    GpxWriter writer(out, title);
    for (const GpxWaypoint& p : points) writer.add(p);
    return writer.finish();
}

}  // namespace wq::interchange
