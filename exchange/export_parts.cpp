/*
 * Small helpers that build pugixml nodes and hand finished output to a stream, with success read
 * from the stream's state.
 */
#include "exchange/export_parts.h"

#include "formats/record_text.h"

namespace wq::interchange {

// 7 stays 7, while 12 or -1 becomes 0, so the result can index a table of ten.
int type_of_page(const WaypointRecord& w) {
    return w.structure_type >= 0 && w.structure_type <= 9 ? w.structure_type : 0;
}

void xml_child(pugi::xml_node parent, const char* name, const std::string& text) {
    parent.append_child(name)
        .append_child(pugi::node_pcdata)
        .set_value(xml_text(text, false).c_str());
}

pugi::xml_node kml_document(pugi::xml_document& doc, const std::string& name) {
    // Appended before the root, because nodes are saved in document order and the declaration must
    // come first.
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node kml = doc.append_child("kml");
    kml.append_attribute("xmlns") = "http://www.opengis.net/kml/2.2";
    pugi::xml_node document = kml.append_child("Document");
    xml_child(document, "name", name);
    return document;
}

bool save_xml(const pugi::xml_document& doc, std::ostream& out) {
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    // Flushed before the state is read, so that a failure to write buffered bytes shows in the
    // result.
    out.flush();
    return static_cast<bool>(out);
}

bool write_text(std::ostream& out, const std::string& text) {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace wq::interchange
