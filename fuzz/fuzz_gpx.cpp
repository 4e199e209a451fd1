// Writing waypoints made of arbitrary bytes as GPX, the way export makes
// them (record texts turned into UTF-8, positions in decimal degrees), and
// reading the file back: it is valid UTF-8 with no control character and
// no character reference, it parses, and it holds the same waypoints, each
// position to six decimals and each text as it was, read by a general XML
// parser and by the tool's own GPX reader. The writer that goes a waypoint
// at a time gives the same bytes as the whole-list one. The reader also
// takes the raw input as a GPX text of its own, whole and a few bytes at a
// time, with the same waypoints. The description of each waypoint, with
// its comment and description texts as the comments and the note, reads
// back as written, and any text read as a description is no crash.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "formats/coords.h"
#include "formats/description.h"
#include "formats/gpx.h"
#include "formats/record_text.h"
#include "fuzz/fuzz_support.h"

namespace {

using wq::interchange::GpxWaypoint;

// A longitude as GPX holds it: from 180 west up to, not including, 180
// east, so one written as 180 east is the same meridian at 180 west.
std::string written_longitude(double east_longitude) {
    const std::string text = wq::interchange::degrees_text(east_longitude);
    return text == "180.000000" ? "-180.000000" : text;
}

// Takes bytes from the front of the input.
struct Input {
    std::string_view rest;
    // A number in [-limit, limit] from the next four bytes.
    double degrees(double limit) {
        uint32_t raw = 0;
        const std::size_t n = std::min<std::size_t>(4, rest.size());
        std::memcpy(&raw, rest.data(), n);
        rest.remove_prefix(n);
        return -limit + 2 * limit * (static_cast<double>(raw) / 4294967295.0);
    }
    // A record text up to the next byte 10, as export turns it into UTF-8.
    std::string text() {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        std::string out = wq::interchange::record_text_utf8(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
        return out;
    }
};

// A text as it reads back: an element holding only blanks comes back empty.
bool same_text(const std::string& wrote, const char* read) {
    if (wrote.find_first_not_of(" \t") == std::string::npos) return *read == '\0';
    return wrote == read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Input in{std::string_view(reinterpret_cast<const char*>(data), size)};
    const std::string title = in.text();
    std::vector<GpxWaypoint> points;
    while (!in.rest.empty() && points.size() < 64) {
        GpxWaypoint p;
        p.latitude = in.degrees(90);
        p.longitude = in.degrees(180);
        p.name = in.text();
        p.comment = in.text();
        p.description = in.text();
        p.symbol = in.text();
        p.type = in.text();
        points.push_back(std::move(p));
    }

    // The raw input read as a GPX file: no crash, waypoints only from a
    // text that parsed, and the same when it comes a few bytes at a time
    // (a reference or a markup cut between two readings).
    {
        const std::string_view raw(reinterpret_cast<const char*>(data), size);
        std::vector<wq::interchange::GpxWaypointIn> read;
        int others = 0;
        std::string error;
        bool guessed = false;
        const bool ok = wq::interchange::read_gpx_waypoints(raw, read, others, error, &guessed);
        if (ok ? others < 0 : (error.empty() || !read.empty())) std::abort();
        for (const auto& w : read)
            if (w.line < 1) std::abort();
        const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 13;
        std::size_t at = 0;
        wq::interchange::GpxStream stream(
            [&](char* buf, std::size_t cap, std::size_t& got, std::string&) {
                got = raw.copy(buf, std::min(cap, piece), at);
                at += got;
                return true;
            },
            guessed ? wq::interchange::GpxCharset::windows_1252
                    : wq::interchange::GpxCharset::declared);
        std::size_t k = 0;
        wq::interchange::GpxWaypointIn w;
        while (stream.next(w)) {
            if (ok &&
                (k >= read.size() || w.lat != read[k].lat || w.lon != read[k].lon ||
                 w.name != read[k].name || w.comment != read[k].comment ||
                 w.description != read[k].description || w.symbol != read[k].symbol ||
                 w.type != read[k].type || w.refused != read[k].refused || w.line != read[k].line))
                std::abort();
            ++k;
        }
        if (stream.failed() == ok) std::abort();
        if (ok && (k != read.size() || stream.other_points() != others)) std::abort();
    }

    // The description export writes, read back whatever its texts hold;
    // and each text read as one.
    for (const GpxWaypoint& p : points) {
        wq::interchange::WaypointDescription d;
        d.comments = p.comment;
        d.triplet = "7980WY";
        d.td1 = wq::interchange::degrees_text(p.latitude);
        d.td2 = wq::interchange::degrees_text(p.longitude);
        d.from_tds = p.name.size() % 2 == 1;
        d.page = static_cast<int>(p.symbol.size());
        d.memory = p.type.empty() ? "" : std::to_string(p.type.size());
        d.note = p.description;
        const std::string text = wq::interchange::description_text(d);
        wq::interchange::WaypointDescription r;
        if (!wq::interchange::read_description(text, d.comments, r) || r.comments != d.comments ||
            r.triplet != d.triplet || r.td1 != d.td1 || r.td2 != d.td2 ||
            r.from_tds != d.from_tds || r.page != d.page || r.memory != d.memory ||
            r.note != d.note)
            std::abort();
        for (const std::string* t : {&p.name, &p.comment, &p.description})
            (void)wq::interchange::read_description(*t, p.comment, r);
    }

    std::ostringstream out;
    if (!wq::interchange::write_gpx(out, title, points)) std::abort();
    const std::string file = out.str();
    if (!wq::fuzz::clean_xml_text(file)) std::abort();
    std::ostringstream streamed;
    wq::interchange::GpxWriter writer(streamed, title);
    for (const GpxWaypoint& p : points) writer.add(p);
    if (!writer.finish() || streamed.str() != file) std::abort();

    pugi::xml_document doc;
    if (!doc.load_buffer(file.data(), file.size())) std::abort();
    const pugi::xml_node gpx = doc.child("gpx");
    if (!gpx || std::strcmp(gpx.attribute("version").value(), "1.1") != 0) std::abort();
    if (!same_text(title, gpx.child("metadata").child_value("name"))) std::abort();
    std::size_t i = 0;
    for (pugi::xml_node w = gpx.child("wpt"); w; w = w.next_sibling("wpt"), ++i) {
        if (i >= points.size()) std::abort();
        const GpxWaypoint& p = points[i];
        if (std::fabs(w.attribute("lat").as_double() - p.latitude) > 5.1e-7) std::abort();
        if (std::fabs(w.attribute("lon").as_double() - std::stod(written_longitude(p.longitude))) >
            5.1e-7)
            std::abort();
        if (!same_text(p.name, w.child_value("name")) ||
            !same_text(p.comment, w.child_value("cmt")) ||
            !same_text(p.description, w.child_value("desc")) ||
            !same_text(p.symbol, w.child_value("sym")) || !same_text(p.type, w.child_value("type")))
            std::abort();
    }
    if (i != points.size()) std::abort();

    std::vector<wq::interchange::GpxWaypointIn> back;
    int others = 0;
    std::string error;
    if (!wq::interchange::read_gpx_waypoints(file, back, others, error) || others != 0 ||
        back.size() != points.size())
        std::abort();
    for (std::size_t k = 0; k < back.size(); ++k) {
        const GpxWaypoint& p = points[k];
        const wq::interchange::GpxWaypointIn& w = back[k];
        if (w.lat != wq::interchange::degrees_text(p.latitude) ||
            w.lon != written_longitude(p.longitude))
            std::abort();
        if (!same_text(p.name, w.name.c_str()) || !same_text(p.comment, w.comment.c_str()) ||
            !same_text(p.description, w.description.c_str()) ||
            !same_text(p.symbol, w.symbol.c_str()) || !same_text(p.type, w.type.c_str()))
            std::abort();
    }
    return 0;
}
