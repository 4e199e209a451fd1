#pragma once
// The float plan: a trip from a point of origin through intermediate stops
// and back, with the vessel, crew and passengers, printed as a table of
// legs (each with the distance and heading from the point before), and on
// request twice with a vicinity sheet for every waypoint of the plan.
#include <string>
#include <vector>

#include "book/records.h"
#include "dialogs/shared.h"
#include "reports/printout.h"
#include "settings/settings.h"

namespace wq {

// A plan holds at most this many intermediate stops (and the return), and
// this many passengers.
constexpr int kPlanMaxStops = 19;
constexpr int kPlanMaxPassengers = 10;

// The texts of the dialog's five fields.
struct FloatPlanFields {
    std::string date;
    std::string origin;
    std::string stops;
    std::string passengers;
    std::string comments;
};

// One leg: the waypoint reached and the distance and heading from the
// point before it. `record.latitude_ddmm` / `longitude_ddmm` hold the
// position the leg was measured to.
struct PlanLeg {
    int page = 0;
    WaypointRecord record;
    double distance_nm = 0;
    int heading = 0;  // whole degrees, 0..359
};

// The plan form onto `out`: title lines, the legs, the passengers three to
// a line, the comments and the page eject without a line end.
void compose_float_plan(Printout& out, const SettingsRecord& settings,
                        const FloatPlanFields& fields, const std::vector<PlanLeg>& legs,
                        const std::vector<std::string>& passengers);

// The menu command: the "Float Plan" dialog with its printing runs. Opens
// the book, its notes and the scratch file itself and closes them all.
void float_plan(Shared& sh);

}  // namespace wq
