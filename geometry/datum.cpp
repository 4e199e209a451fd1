/*
 * Turns a datum's name into a PROJ transformation to WGS 84 and moves positions through it in
 * either direction. The text is first reduced to a canonical name and an EPSG number; set_up then
 * builds a fresh Impl from PROJ's database and installs it only once it is complete. A null Impl
 * stands for WGS 84, and the methods test for it before touching PROJ. Moving a position checks
 * the recorded areas of use before calling PROJ, and step_at relies on that call having just been
 * made. DatumSet caches the outcome by name, and the help text runs the same path for the built-in
 * names.
 */
#include "geometry/datum.h"

#include <proj.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "util/ascii.h"
#include "util/text.h"

namespace wq::interchange {

// Shown in the refusal message and the help, while matching goes by kNamed, so a datum added to
// one must be added to the other.
const char* const kDatumNames = "WGS84, NAD83, NAD27, ED50, TOKYO";

namespace {

struct NamedDatum {
    const char* name;
    const char* code;  // in the EPSG register
};
// Names are stored as canonical_name squeezes its input, in upper case without blanks, hyphens or
// underscores; an entry spelled "ED-50" would never match.
constexpr NamedDatum kNamed[] = {
    {"WGS84", "4326"}, {"NAD83", "4269"}, {"NAD27", "4267"}, {"ED50", "4230"}, {"TOKYO", "4301"},
};

// Waters of loran's era for the help to show the transformation PROJ takes
// there.
struct Waters {
    const char* datum;
    const char* where;
    double lat, lon;
};
// The datum field has to equal a name in kNamed exactly, as datum_help compares the two as text; a
// datum may have several rows.
constexpr Waters kWaters[] = {
    {"NAD83", "in the Gulf of Mexico", 29.0, -88.0},
    {"NAD27", "in the Gulf of Mexico", 29.0, -88.0},
    {"NAD27", "off New England", 41.0, -70.0},
    {"NAD27", "off California", 34.0, -120.0},
    {"NAD27", "on the Great Lakes", 43.5, -82.0},
    {"ED50", "in the North Sea", 56.0, 3.0},
    {"ED50", "in the western Mediterranean", 40.0, 5.0},
    {"TOKYO", "off Honshu", 35.0, 140.0},
};
// Both the test for the datum that needs no PROJ and the target CRS of the transformations set up.
constexpr const char* kWgs84Code = "4326";

struct ContextFree {
    void operator()(PJ_CONTEXT* c) const { proj_context_destroy(c); }
};
struct PjFree {
    void operator()(PJ* p) const { proj_destroy(p); }
};
struct ListFree {
    void operator()(PJ_OBJ_LIST* l) const { proj_list_destroy(l); }
};
struct FactoryFree {
    void operator()(PJ_OPERATION_FACTORY_CONTEXT* f) const {
        proj_operation_factory_context_destroy(f);
    }
};
using Context = std::unique_ptr<PJ_CONTEXT, ContextFree>;
using Pj = std::unique_ptr<PJ, PjFree>;

// A bounding box of an area of use in degrees; west above east when it
// crosses the antimeridian.
struct Box {
    double west = -180, south = -90, east = 180, north = 90;
    // Edges count as inside. With west 170 and east -170 the box wraps, so longitudes 175 and -175
    // are held and 0 is not.
    bool holds(double lat, double lon) const {
        if (lat < south || lat > north) return false;
        return west <= east ? lon >= west && lon <= east : lon >= west || lon <= east;
    }
};

// The sign becomes a letter: -98.5 and -60 with 'E' and 'W' give "98.5W to 60.0W". Zero takes the
// plus letter.
std::string degrees_span(double from, double to, char plus, char minus) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f%c to %.1f%c", std::fabs(from), from < 0 ? minus : plus,
                  std::fabs(to), to < 0 ? minus : plus);
    return buf;
}

// An area's name cut to its head ("North and central America"), PROJ's
// full names listing every country.
std::string short_area(const std::string& name) {
    // With no colon, find returns npos and substr keeps the whole name.
    std::string head = name.substr(0, name.find(':'));
    const bool cut = head.size() > 60;
    // Cuts at the last "; " starting at or before position 56, so that no list item is split, or
    // at 56 characters flat when there is none.
    if (cut) head.resize(head.rfind("; ", 56) == std::string::npos ? 56 : head.rfind("; ", 56));
    // Trailing punctuation goes before the "; ..." is added, which would otherwise follow a stray
    // full stop or semicolon.
    while (!head.empty() && (head.back() == '.' || head.back() == ' ' || head.back() == ';'))
        head.pop_back();
    return cut ? head + "; ..." : head;
}

std::string box_text(const Box& b) {
    return degrees_span(b.south, b.north, 'N', 'S') + ", " + degrees_span(b.west, b.east, 'E', 'W');
}

// The area of use of `obj`, false when PROJ holds none.
bool area_of(PJ_CONTEXT* ctx, const PJ* obj, Box& box, std::string& name) {
    double w = 0, s = 0, e = 0, n = 0;
    const char* area = nullptr;
    // PROJ reports -1000 for bounds it does not know, which the two comparisons catch while
    // leaving half a degree of slack past the real limits. On false, `box` and `name` are
    // untouched.
    if (!proj_get_area_of_use(ctx, obj, &w, &s, &e, &n, &area) || w < -180.5 || s < -90.5)
        return false;
    box = {w, s, e, n};
    name = area ? area : "";
    return true;
}

// Takes the object's first identifier, giving for instance "EPSG:4267". The result is empty unless
// both authority and code are present.
std::string code_of(const PJ* obj) {
    const char* auth = proj_get_id_auth_name(obj, 0);
    const char* code = proj_get_id_code(obj, 0);
    return auth && code ? std::string(auth) + ":" + code : std::string();
}

// "NAD27", "EPSG:4258" from the text given, or "" when it names no datum
// of the list nor an EPSG code; `code` the EPSG number.
std::string canonical_name(std::string_view text, std::string& code) {
    // "nad-27" and "NAD 27" both become "NAD27", and "epsg: 4258" becomes "EPSG:4258".
    std::string squeezed;
    for (char c : trim(text))
        if (c != ' ' && c != '-' && c != '_') squeezed.push_back(upper_ascii(c));
    for (const NamedDatum& d : kNamed) {
        if (squeezed == d.name) {
            code = d.code;
            return d.name;
        }
    }
    // Size 5 is the bare prefix with no digits, and 14 allows at most nine digits after it. `code`
    // is written only on the paths that succeed.
    if (squeezed.rfind("EPSG:", 0) != 0 || squeezed.size() == 5 || squeezed.size() > 14) return "";
    const std::string digits = squeezed.substr(5);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "";
    code = digits;
    return "EPSG:" + digits;
}

}  // namespace

struct Datum::Impl {
    // Declared first so that it is destroyed last: members go in reverse order, and the
    // transformation must be released before the context it was made in.
    Context ctx;
    // PROJ's transformation to WGS 84 over every step below, longitude
    // first: PROJ picks for each position the step it would pick itself.
    Pj transform;
    std::string crs_name;
    Box crs_box;
    std::string crs_area;
    // Filled in step with `steps`, one box for each usable transformation; those lacking grids add
    // no box, so a position only they cover is refused.
    std::vector<Box> boxes;  // the areas of use of the steps
    std::vector<DatumStep> steps, missing;

    bool some_step_holds(double lat, double lon) const {
        return std::any_of(boxes.begin(), boxes.end(),
                           [&](const Box& b) { return b.holds(lat, lon); });
    }
};

// These are defaulted here rather than in the header because unique_ptr can delete an Impl only
// where its type is complete. A moved-from Datum has a null impl_ and so passes positions
// unchanged.
Datum::Datum() = default;
Datum::~Datum() = default;
Datum::Datum(Datum&&) noexcept = default;
Datum& Datum::operator=(Datum&&) noexcept = default;

std::string Datum::crs_name() const {
    return impl_ ? impl_->crs_name : "WGS 84";
}

const std::vector<DatumStep>& Datum::steps() const {
    // The method returns a reference, so WGS 84, which has no Impl, needs an empty list that
    // outlives the call.
    static const std::vector<DatumStep> none;
    return impl_ ? impl_->steps : none;
}

const std::vector<DatumStep>& Datum::steps_missing_grids() const {
    static const std::vector<DatumStep> none;
    return impl_ ? impl_->missing : none;
}

namespace {

// The step of transformation `op`: its name, code, accuracy, area (`box`)
// and the grids it uses (all of them when PROJ can set it up, `ready`, else
// the ones missing). False for a step with no area to check a position by.
bool step_of(PJ_CONTEXT* ctx, PJ* op, DatumStep& step, Box& box, bool& ready) {
    step.name = proj_get_name(op) ? proj_get_name(op) : "";
    step.code = code_of(op);
    step.accuracy_m = proj_coordoperation_get_accuracy(ctx, op);
    // Returning here leaves `ready` unset and the grids unlisted, so the caller must drop the
    // step.
    if (!area_of(ctx, op, box, step.area)) return false;
    ready = proj_coordoperation_is_instantiable(ctx, op) != 0;
    const int grids = proj_coordoperation_get_grid_used_count(ctx, op);
    for (int g = 0; g < grids; ++g) {
        const char* short_name = nullptr;
        int available = 0;
        // For a step that is not ready, only unavailable grids are kept: needing A, which is
        // present, and B, which is not, it lists B alone.
        if (proj_coordoperation_get_grid_used(ctx, op, g, &short_name, nullptr, nullptr, nullptr,
                                              nullptr, nullptr, &available) &&
            short_name && (ready || !available))
            step.grids.emplace_back(short_name);
    }
    return true;
}

}  // namespace

// Everything is built in a local Impl and the members change only at the end, so a failure at any
// stage leaves the previous datum working.
bool Datum::set_up(std::string_view text, std::string& error) {
    std::string code;
    const std::string name = canonical_name(text, code);
    if (name.empty()) {
        error = "unknown datum \"" + std::string(text) + "\": expected " + kDatumNames +
                " or EPSG:n (a geographic CRS of PROJ's database)";
        return false;
    }
    // Dropping impl_ is what makes this datum WGS 84; "EPSG:4326" is renamed so that both
    // spellings report the same name.
    if (code == kWgs84Code) {
        name_ = name == "EPSG:4326" ? "WGS84" : name;
        impl_.reset();
        return true;
    }
    auto impl = std::make_unique<Impl>();
    impl->ctx.reset(proj_context_create());
    PJ_CONTEXT* ctx = impl->ctx.get();
    if (ctx == nullptr) {
        error = "PROJ cannot start (out of memory)";
        return false;
    }
    // Failures are reported through `error`, so PROJ's own messages are silenced.
    proj_log_level(ctx, PJ_LOG_NONE);
    // Keeps the choice of transformations down to the grid files on this machine. It is set before
    // any object is made in the context.
    proj_context_set_enable_network(ctx, 0);
    // The PROJ objects local to this function are declared after `impl`, so on an early return
    // they are destroyed before its context.
    const Pj crs(proj_create_from_database(ctx, "EPSG", code.c_str(), PJ_CATEGORY_CRS, 0, nullptr));
    if (!crs) {
        error = "unknown datum \"" + std::string(text) + "\": PROJ's database holds no CRS " +
                name + (proj_context_get_database_path(ctx) ? "" : " (PROJ finds no proj.db)");
        return false;
    }
    // Positions are handled as degrees of latitude and longitude, so projected and geocentric
    // systems are turned away.
    const PJ_TYPE type = proj_get_type(crs.get());
    if (type != PJ_TYPE_GEOGRAPHIC_2D_CRS && type != PJ_TYPE_GEOGRAPHIC_3D_CRS) {
        error = "datum \"" + std::string(text) + "\": " + name + " (" + proj_get_name(crs.get()) +
                ") is not a geographic CRS of latitude and longitude";
        return false;
    }
    impl->crs_name = proj_get_name(crs.get());
    // An empty area name tells move to skip the check against the CRS's own box.
    if (!area_of(ctx, crs.get(), impl->crs_box, impl->crs_area)) impl->crs_area.clear();
    const Pj wgs84(proj_create_from_database(ctx, "EPSG", kWgs84Code, PJ_CATEGORY_CRS, 0, nullptr));
    const std::unique_ptr<PJ_OPERATION_FACTORY_CONTEXT, FactoryFree> factory(
        proj_create_operation_factory_context(ctx, nullptr));
    if (!wgs84 || !factory) {
        error = "PROJ's database holds no WGS 84";
        return false;
    }
    // PROJ's default demands that a transformation cover the whole area of interest. A datum such
    // as NAD27 spans a continent while many of its transformations cover a region, and those would
    // be lost.
    proj_operation_factory_context_set_spatial_criterion(
        ctx, factory.get(), PROJ_SPATIAL_CRITERION_PARTIAL_INTERSECTION);
    // Availability affects only the order, so transformations with absent grids still come back
    // and can be listed in `missing`.
    proj_operation_factory_context_set_grid_availability_use(
        ctx, factory.get(), PROJ_GRID_AVAILABILITY_USED_FOR_SORTING);
    proj_operation_factory_context_set_allow_ballpark_transformations(ctx, factory.get(), 0);
    const std::unique_ptr<PJ_OBJ_LIST, ListFree> list(
        proj_create_operations(ctx, crs.get(), wgs84.get(), factory.get()));
    const int count = list ? proj_list_get_count(list.get()) : 0;
    for (int i = 0; i < count; ++i) {
        const Pj op(proj_list_get(ctx, list.get(), i));
        // proj_list_get hands out a new object owned by the caller, hence the Pj for each item.
        if (!op || proj_coordoperation_has_ballpark_transformation(ctx, op.get())) continue;
        DatumStep step;
        Box box;
        bool ready = false;
        if (!step_of(ctx, op.get(), step, box, ready)) continue;
        if (!ready) {
            impl->missing.push_back(std::move(step));
            continue;
        }
        impl->boxes.push_back(box);
        impl->steps.push_back(std::move(step));
    }
    // The same steps as one transformation (grids missing discarded, as
    // the network is off), the ballpark offsets left out.
    const char* const options[] = {"ALLOW_BALLPARK=NO", nullptr};
    const Pj transform(
        proj_create_crs_to_crs_from_pj(ctx, crs.get(), wgs84.get(), nullptr, options));
    // EPSG geographic systems put latitude first; the normalized form takes and returns longitude
    // first, the order in which move fills its coordinate.
    if (transform) impl->transform.reset(proj_normalize_for_visualization(ctx, transform.get()));
    // Steps that only lack grids do not count here: at least one has to be usable now, and PROJ
    // has to have built the combined transformation.
    if (impl->boxes.empty() || !impl->transform) {
        error = "datum \"" + std::string(text) + "\" (" + impl->crs_name +
                "): PROJ has no transformation to WGS 84 but a ballpark guess";
        return false;
    }
    name_ = name;
    impl_ = std::move(impl);
    return true;
}

// Though const, this changes state inside the PROJ object, both its error number and its last used
// operation, so one Datum must not serve two threads at once.
bool Datum::move(bool forward, double& latitude, double& longitude, std::string& error) const {
    if (!impl_) return true;
    // The position as a message names it, made only for a message.
    auto here = [&] {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.6f %.6f", latitude, longitude);
        return std::string(buf);
    };
    // The incoming position is tested in both directions, so for the inverse it is the WGS 84
    // position that is held against the boxes.
    if (!impl_->crs_area.empty() && !impl_->crs_box.holds(latitude, longitude)) {
        error = here() + " lies outside the area of use of " + name_ + " (" +
                short_area(impl_->crs_area) + ", " + box_text(impl_->crs_box) + ")";
        return false;
    }
    if (!impl_->some_step_holds(latitude, longitude)) {
        error = here() + " lies outside the area of use of every transformation between " + name_ +
                " and WGS 84 that PROJ holds here (no ballpark guess is taken)";
        return false;
    }
    PJ_COORD c = proj_coord(longitude, latitude, 0, 0);
    PJ* const op = impl_->transform.get();
    c = proj_trans(op, forward ? PJ_FWD : PJ_INV, c);
    // PROJ marks a failed point with HUGE_VAL. The lp and xy members view the same storage, so lam
    // is the longitude read below as x.
    if (!std::isfinite(c.lp.lam) || !std::isfinite(c.lp.phi) || c.lp.lam == HUGE_VAL) {
        const int e = proj_errno(op);
        error = here() + ": PROJ cannot move the position between " + name_ + " and WGS 84" +
                (e != 0 ? std::string(" (") + proj_context_errno_string(impl_->ctx.get(), e) + ")"
                        : std::string());
        // The transformation is reused for later positions, so its error is cleared once the
        // message has been made.
        proj_errno_reset(op);
        return false;
    }
    longitude = c.xy.x;
    latitude = c.xy.y;
    // A shift across the antimeridian can leave the range: 180.001 becomes -179.999.
    if (longitude > 180) longitude -= 360;
    if (longitude < -180) longitude += 360;
    return true;
}

bool Datum::step_at(double latitude, double longitude, DatumStep& step) const {
    std::string error;
    // Moves the by-value copies purely so that PROJ records which operation it used; the query
    // below has to follow directly on this call.
    if (!impl_ || !to_wgs84(latitude, longitude, error)) return false;
    const Pj used(proj_trans_get_last_used_operation(impl_->transform.get()));
    if (!used) return false;
    // The step itself, without the axis swaps of the longitude-first form.
    std::string name = proj_get_name(used.get()) ? proj_get_name(used.get()) : "";
    // "axis order change (2D) + NAD27 to WGS 84 (79) + axis order change (2D)" is reduced to its
    // middle part, which can then match a name recorded by set_up.
    for (const char* swap : {"axis order change (2D) + ", " + axis order change (2D)"})
        for (std::size_t at; (at = name.find(swap)) != std::string::npos;)
            name.erase(at, std::string_view(swap).size());
    for (const DatumStep& s : impl_->steps) {
        if (s.name == name) {
            step = s;
            return true;
        }
    }
    // No recorded step has this name, so the details come from PROJ's operation itself, and area
    // and grids stay empty.
    step = DatumStep{};
    step.name = name;
    step.code = code_of(used.get());
    step.accuracy_m = proj_coordoperation_get_accuracy(impl_->ctx.get(), used.get());
    return true;
}

bool Datum::to_wgs84(double& latitude, double& longitude, std::string& error) const {
    return move(true, latitude, longitude, error);
}

bool Datum::from_wgs84(double& latitude, double& longitude, std::string& error) const {
    return move(false, latitude, longitude, error);
}

const Datum* DatumSet::get(std::string_view name, std::string& error) {
    const std::string_view key = trim(name);
    // The fallback is borrowed, not owned, and has to outlive its use through this set.
    if (key.empty()) return fallback_;
    for (const Entry& e : entries_) {
        // The key is the trimmed text as written, so "NAD27" and "nad27" get an entry each. A
        // refused name repeats its stored message without another set_up.
        if (e.name == key) {
            if (!e.datum) error = e.error;
            return e.datum.get();
        }
    }
    Entry entry{std::string(key), std::make_unique<Datum>(), ""};
    if (!entry.datum->set_up(key, entry.error)) entry.datum.reset();
    // The Datum sits behind a unique_ptr, so pointers handed out earlier stay valid when the
    // vector grows.
    entries_.push_back(std::move(entry));
    if (!entries_.back().datum) error = entries_.back().error;
    return entries_.back().datum.get();
}

std::string datum_help() {
    std::string text =
        "Datums (--datum NAME): the positions given and written are of that datum; the book's "
        "positions and the signal model's are WGS 84, and GPX and KML are always WGS 84. NAME "
        "is ";
    text += kDatumNames;
    text +=
        " (WGS84 the default, no transformation) or EPSG:n, any geographic CRS of PROJ's "
        "database. Each position is moved by the most accurate of PROJ's transformations to "
        "WGS 84 whose area of use holds it; PROJ's ballpark offsets are never taken, so a "
        "position outside every area of use is refused. NAD83 is taken as WGS 84 by PROJ's "
        "null transformation over North America (EPSG:1188, good to 4 m: the identity at the "
        "accuracy of a loran fix), with PROJ's small shifts for Hawaii and the Aleutians. On "
        "this machine:";
    for (const NamedDatum& d : kNamed) {
        if (std::string_view(d.code) == kWgs84Code) continue;
        Datum datum;
        std::string error;
        text += "\n  ";
        text += d.name;
        // A datum that cannot be set up puts its reason in the text, and the help goes on to the
        // next.
        if (!datum.set_up(d.name, error)) {
            text += ": " + error;
            continue;
        }
        const std::vector<DatumStep>& steps = datum.steps();
        double best = -1;
        std::vector<std::string> with_grids;
        for (const DatumStep& s : steps) {
            // Unknown accuracies are negative and are passed over; `best` stays at -1 if none is
            // known, and the figure is then not printed.
            if (s.accuracy_m >= 0 && (best < 0 || s.accuracy_m < best)) best = s.accuracy_m;
            for (const std::string& g : s.grids) with_grids.push_back(g);
        }
        char figure[32];
        std::snprintf(figure, sizeof figure, "%g", best);
        text += " (" + datum.crs_name() + "): " + std::to_string(steps.size()) +
                (steps.size() == 1 ? " transformation" : " transformations");
        if (best >= 0) text += std::string(", the best good to ") + figure + " m";
        if (steps.size() == 1) text += " (" + steps[0].name + ", " + steps[0].code + ")";
        text += with_grids.empty() ? "; grid files: none used" : "; grid files used:";
        std::sort(with_grids.begin(), with_grids.end());
        // unique removes only adjacent repeats, so it depends on the sort before it.
        with_grids.erase(std::unique(with_grids.begin(), with_grids.end()), with_grids.end());
        for (std::size_t i = 0; i < with_grids.size(); ++i)
            text += (i == 0 ? " " : ", ") + with_grids[i];
        // In PROJ's order, the most relevant first.
        std::vector<std::string> missing;
        for (const DatumStep& s : datum.steps_missing_grids())
            for (const std::string& g : s.grids)
                if (std::find(missing.begin(), missing.end(), g) == missing.end())
                    missing.push_back(g);
        for (const Waters& w : kWaters) {
            if (std::string_view(w.datum) != d.name) continue;
            DatumStep used;
            // Waters whose position is refused on this machine are left out of the text.
            if (!datum.step_at(w.lat, w.lon, used)) continue;
            char accuracy[32] = "";
            if (used.accuracy_m >= 0)
                std::snprintf(accuracy, sizeof accuracy, ", %g m", used.accuracy_m);
            // With a code this reads "name (EPSG:15851, 5 m)"; without one the accuracy follows
            // the name directly, and an unknown accuracy adds nothing.
            text += std::string("; ") + w.where + ": " + used.name +
                    (used.code.empty() ? "" : " (" + used.code) + accuracy +
                    (used.code.empty() ? "" : ")");
        }
        if (!missing.empty()) {
            // Counts transformations, whereas the names that follow are distinct grid files, so
            // the two numbers may differ.
            const std::size_t more = datum.steps_missing_grids().size();
            text += "; " + std::to_string(more) + (more == 1 ? " more needs" : " more need") +
                    " grid files not installed (";
            constexpr std::size_t kNamedGrids = 5;
            for (std::size_t i = 0; i < missing.size() && i < kNamedGrids; ++i)
                text += (i == 0 ? "" : ", ") + missing[i];
            // With seven missing files, five are named and "and 2 more" follows.
            if (missing.size() > kNamedGrids)
                text += " and " + std::to_string(missing.size() - kNamedGrids) + " more";
            text +=
                "), taken where they cover a position once the files are in PROJ's search "
                "path (";
            text += proj_info().searchpath;
            text += ")";
        }
    }
    return text;
}

}  // namespace wq::interchange
