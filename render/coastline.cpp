#include "render/coastline.h"

#include <gmt.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/own_process.h"

#if defined(__SANITIZE_ADDRESS__)
// The GMT library keeps a few strings of every module it runs until the
// process ends; the leak checker is told that these are the library's.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libgmt.so\n";
}
#endif

namespace wq::interchange {

namespace {

constexpr const char* kDefaultShoreDirectory = "/usr/share/gmt-gshhg";

bool is_file(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}
bool is_directory(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

// The library's messages, kept for the error text instead of going to the
// terminal.
std::string* library_messages = nullptr;
int keep_message(FILE*, const char* message) {
    if (library_messages && message) *library_messages += message;
    return 0;
}

// The library's direction and method flags, of two enumerations, as one.
constexpr unsigned kWrite =
    static_cast<unsigned>(GMT_OUT) | static_cast<unsigned>(GMT_IS_REFERENCE);
constexpr unsigned kRead = static_cast<unsigned>(GMT_IN) | static_cast<unsigned>(GMT_IS_REFERENCE);

std::string number(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.8f", v);
    return text;
}

// One session of the library; the virtual files it opens are closed and
// the session ended when it goes.
class Session {
  public:
    explicit Session(std::string& messages) {
        library_messages = &messages;
        // The library wants its share directory even for modules that need
        // nothing from it; without the package holding it the shoreline
        // directory serves, as the shoreline files are named explicitly.
        if (!std::getenv("GMT_SHAREDIR") && !is_directory("/usr/share/gmt"))
            set_environment_default("GMT_SHAREDIR", dir_for_share_);
        api_ = GMT_Create_Session("wqbook", 0U, GMT_SESSION_NOEXIT | GMT_SESSION_NOHISTORY,
                                  keep_message);
    }
    ~Session() {
        if (api_) GMT_Destroy_Session(api_);
        library_messages = nullptr;
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    void* api() const { return api_; }
    static void share_directory(const std::string& dir) { dir_for_share_ = dir; }

  private:
    void* api_ = nullptr;
    static inline std::string dir_for_share_;
};

std::string failure(const std::string& what, const std::string& messages) {
    std::string m = messages;
    while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
    const std::size_t cut = m.find_last_of('\n');
    if (cut != std::string::npos) m = m.substr(cut + 1);
    return m.empty() ? what : what + " (" + m + ")";
}

}  // namespace

char detail_letter(ShoreDetail d) {
    static const char letters[] = {'c', 'l', 'i', 'h', 'f'};
    return letters[static_cast<int>(d)];
}

const char* detail_name(ShoreDetail d) {
    static const char* const names[] = {"crude", "low", "intermediate", "high", "full"};
    return names[static_cast<int>(d)];
}

ShoreDetail detail_for_scale(double km_per_unit) {
    // The database's own tolerances are about 25, 5, 1, 0.2 and 0.04 km.
    if (km_per_unit >= 8) return ShoreDetail::crude;
    if (km_per_unit >= 2) return ShoreDetail::low;
    if (km_per_unit >= 0.4) return ShoreDetail::intermediate;
    if (km_per_unit >= 0.08) return ShoreDetail::high;
    return ShoreDetail::full;
}

std::string shore_directory() {
    const char* v = std::getenv("WAVEQUILLBOOK_GSHHG_DIR");
    return v && *v ? std::string(v) : std::string(kDefaultShoreDirectory);
}

bool available_detail(const std::string& dir, ShoreDetail wanted, ShoreDetail& used) {
    auto present = [&](int d) {
        return is_file(dir + "/binned_GSHHS_" + detail_letter(static_cast<ShoreDetail>(d)) + ".nc");
    };
    const int w = static_cast<int>(wanted);
    for (int d = w; d >= 0; --d)
        if (present(d)) {
            used = static_cast<ShoreDetail>(d);
            return true;
        }
    for (int d = w + 1; d <= static_cast<int>(ShoreDetail::full); ++d)
        if (present(d)) {
            used = static_cast<ShoreDetail>(d);
            return true;
        }
    return false;
}

namespace {

// The shorelines of the region read into `lines`; false with `error`.
bool read_shorelines(void* api, const std::string& common, std::string& messages,
                     std::vector<ShoreLine>& lines, std::string& error) {
    // The shorelines of every level: sea shores, lake shores, islands in
    // lakes, ponds.
    char out[GMT_VF_LEN] = {};
    if (GMT_Open_VirtualFile(api, GMT_IS_DATASET, GMT_IS_LINE, kWrite, nullptr, out) !=
        GMT_NOERROR) {
        error = failure("GMT cannot open a file in memory", messages);
        return false;
    }
    std::string args = common + " -W -M ->" + out;
    if (GMT_Call_Module(api, "coast", GMT_MODULE_CMD, args.data()) != GMT_NOERROR) {
        GMT_Close_VirtualFile(api, out);
        error = failure("GMT cannot read the shorelines", messages);
        return false;
    }
    if (auto* data = static_cast<GMT_DATASET*>(GMT_Read_VirtualFile(api, out))) {
        for (uint64_t t = 0; t < data->n_tables; ++t)
            for (uint64_t s = 0; s < data->table[t]->n_segments; ++s) {
                const GMT_DATASEGMENT* seg = data->table[t]->segment[s];
                if (seg->n_rows < 2 || seg->n_columns < 2) continue;
                ShoreLine line(seg->n_rows);
                for (uint64_t r = 0; r < seg->n_rows; ++r)
                    line[r] = {seg->data[0][r], seg->data[1][r]};
                lines.push_back(std::move(line));
            }
    }
    GMT_Close_VirtualFile(api, out);
    return true;
}

// How marking the land went: done, refused before gmtselect ran (the
// shorelines stand), or gmtselect failed (nothing read stands).
enum class LandMarks { marked, refused, failed };

// The points on land marked in `land`.
LandMarks mark_land(void* api, const std::string& common, ShoreDetail detail,
                    const std::vector<LonLat>& points, std::string& messages,
                    std::vector<char>& land, std::string& error) {
    // The points, with their index as a third column, through gmtselect
    // keeping land and islands in lakes.
    uint64_t dim[4] = {1, 1, points.size(), 3};
    auto* in_data = static_cast<GMT_DATASET*>(GMT_Create_Data(api, GMT_IS_DATASET, GMT_IS_POINT,
                                                              GMT_CONTAINER_AND_DATA, dim, nullptr,
                                                              nullptr, 0, 0, nullptr));
    if (!in_data) {
        error = failure("GMT cannot hold the points", messages);
        return LandMarks::refused;
    }
    // gmtselect keeps one bin of the database in memory at a time: the
    // points go bin by bin, so that each bin is read once.
    static const double bin_degrees[] = {20, 10, 5, 2, 1};
    const double bin = bin_degrees[static_cast<int>(detail)];
    std::vector<std::pair<long, std::size_t>> order(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const long row = static_cast<long>(std::floor((90 - points[i].lat) / bin));
        const long col = static_cast<long>(std::floor((points[i].lon + 360) / bin));
        order[i] = {row * 1000 + col, i};
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    GMT_DATASEGMENT* seg = in_data->table[0]->segment[0];
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::size_t i = order[k].second;
        seg->data[0][k] = points[i].lon;
        seg->data[1][k] = points[i].lat;
        seg->data[2][k] = static_cast<double>(i);
    }
    seg->n_rows = points.size();
    char in[GMT_VF_LEN] = {};
    char kept[GMT_VF_LEN] = {};
    if (GMT_Open_VirtualFile(api, GMT_IS_DATASET, GMT_IS_POINT, kRead, in_data, in) !=
            GMT_NOERROR ||
        GMT_Open_VirtualFile(api, GMT_IS_DATASET, GMT_IS_POINT, kWrite, nullptr, kept) !=
            GMT_NOERROR) {
        error = failure("GMT cannot open a file in memory", messages);
        return LandMarks::refused;
    }
    std::string args = common + " -Ns/k/s/k/s " + in + " ->" + kept;
    const bool ran = GMT_Call_Module(api, "gmtselect", GMT_MODULE_CMD, args.data()) == GMT_NOERROR;
    if (ran)
        if (auto* data = static_cast<GMT_DATASET*>(GMT_Read_VirtualFile(api, kept))) {
            for (uint64_t t = 0; t < data->n_tables; ++t)
                for (uint64_t s = 0; s < data->table[t]->n_segments; ++s) {
                    const GMT_DATASEGMENT* k = data->table[t]->segment[s];
                    if (k->n_columns < 3) continue;
                    for (uint64_t r = 0; r < k->n_rows; ++r) {
                        const double index = k->data[2][r];
                        if (index >= 0 && index < static_cast<double>(points.size()))
                            land[static_cast<std::size_t>(index)] = 1;
                    }
                }
        }
    GMT_Close_VirtualFile(api, kept);
    GMT_Close_VirtualFile(api, in);
    GMT_Destroy_Data(api, &in_data);
    if (!ran) {
        land.assign(points.size(), 0);
        error = failure("GMT cannot tell land from water", messages);
        return LandMarks::failed;
    }
    return LandMarks::marked;
}

}  // namespace

bool read_shores(const std::string& dir, ShoreDetail detail, const ShoreRegion& region,
                 const std::vector<LonLat>& points, std::vector<ShoreLine>& lines,
                 std::vector<char>& land, std::string& error) {
    lines.clear();
    land.assign(points.size(), 0);
    std::string messages;
    Session::share_directory(dir);
    Session session(messages);
    void* api = session.api();
    if (!api) {
        error = failure("the GMT library does not start", messages);
        return false;
    }
    const std::string common = std::string(" -R") + number(region.west) + "/" +
                               number(region.east) + "/" + number(region.south) + "/" +
                               number(region.north) + " -D" + detail_letter(detail) +
                               " -Ve --DIR_GSHHG=" + dir;
    if (!read_shorelines(api, common, messages, lines, error)) return false;
    if (points.empty()) return true;
    const LandMarks marks = mark_land(api, common, detail, points, messages, land, error);
    if (marks == LandMarks::failed) lines.clear();
    return marks == LandMarks::marked;
}

}  // namespace wq::interchange
