#pragma once
// Coordinate and time-difference forms, number texts, list splitting and the
// TD limit check.
//
// Decimal-minute form: sign x (whole degrees x 100 + minutes), e.g. 3059.38 is
// 30 deg 59.38 min; DMS form: DD.MMSSss. Latitude 0 means "no position".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wq {

// Scalar conversions between the decimal-minute and the DMS form.
double minutes_to_dms(double ddmm);
double dms_to_minutes(double dms);

// On any record with latitude_ddmm, longitude_ddmm, latitude_dms and
// longitude_dms (a WaypointRecord).
template <class R>
void waypoint_minutes_to_dms(R& r) {
    if (r.latitude_ddmm == 0.0) {
        r.latitude_dms = 0.0;
        r.longitude_dms = 0.0;
        return;
    }
    r.latitude_dms = minutes_to_dms(r.latitude_ddmm);
    r.longitude_dms = minutes_to_dms(r.longitude_ddmm);
}
template <class R>
void waypoint_dms_to_minutes(R& r) {
    if (r.latitude_dms == 0.0) {
        r.latitude_ddmm = 0.0;
        r.longitude_ddmm = 0.0;
        return;
    }
    r.latitude_ddmm = dms_to_minutes(r.latitude_dms);
    r.longitude_ddmm = dms_to_minutes(r.longitude_dms);
}

// Fixed-point text, cut not rounded: (14183.0949, 5, 2) -> "14183.09".
void format_fixed(double value, std::string& text, int16_t int_width, int16_t dec_width);
// Right-aligned integer text: (7, 3, 1) -> "007".
void format_int(int16_t value, std::string& text, int16_t width, int16_t zero_fill);
// Splits `text` at `separator`; items are stored from index 1 (items[0] is
// unused); the text is consumed and keeps the last piece.
void split_list(std::string& text, std::string_view separator, std::vector<std::string>& items,
                int16_t& count);

// The TD limit result: 1000 TD1 low, 100 TD1 high, 10 TD2 low, 1 TD2 high,
// summed; 0 both inside. chain_index 1-15 as in the chain list.
int16_t td_limit_status(double td1, double td2, int chain_index, char secondary1, char secondary2);

// A TD limit result taken apart: which TD lies outside its limits, and on
// which side. A TD below its minimum is never also above its maximum.
struct TdLimitFaults {
    bool td1_low = false;
    bool td1_high = false;
    bool td2_low = false;
    bool td2_high = false;
    bool td1() const { return td1_low || td1_high; }
    bool td2() const { return td2_low || td2_high; }
    bool any() const { return td1() || td2(); }
};
TdLimitFaults td_limit_faults(int16_t status);
// The faults in words: "TD1 lies below its limit", "... and TD2 lies above
// its limit"; "" when both TDs are inside.
std::string td_limit_words(const TdLimitFaults& faults);

// On a SettingsRecord: writes the result into settings.dialog_status.
template <class S>
void check_td_limits(double td1, double td2, S& settings) {
    settings.dialog_status =
        td_limit_status(td1, td2, settings.chain_index, settings.secondary1, settings.secondary2);
}

}  // namespace wq
