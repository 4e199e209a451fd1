#pragma once
// What the book's export and a route write alike: a page's structure type,
// XML elements kept to what XML can hold, a KML document's head, and the
// whole text of a file handed to its stream.
#include <ostream>
#include <pugixml.hpp>
#include <string>

#include "book/records.h"

namespace wq::interchange {

// The structure type of a page, 0 for a number outside 0 to 9.
int type_of_page(const WaypointRecord& w);

// A child element holding `text`, kept to what XML can hold.
void xml_child(pugi::xml_node parent, const char* name, const std::string& text);

// The declaration, the kml root and its Document named `name`; returns the
// Document.
pugi::xml_node kml_document(pugi::xml_document& doc, const std::string& name);

// `doc` saved to `out` in UTF-8, indented; false when the stream failed.
bool save_xml(const pugi::xml_document& doc, std::ostream& out);

// `text` written to `out` and flushed; false when the stream failed.
bool write_text(std::ostream& out, const std::string& text);

}  // namespace wq::interchange
