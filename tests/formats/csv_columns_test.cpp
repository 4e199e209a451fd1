// The columns of a CSV found by the header's names (any of a field's
// names, any case) or as --columns says; two columns for one field, a
// column the header has not and a --columns that cannot be are refused
// with the names that tell the user what to mend.
#include "formats/csv_columns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wq::interchange {
namespace {

// Splits at every comma, with no notion of quotes and no trimming, so a header in these tables
// can't hold a quoted comma. Blanks stay in the names: " IDENT , Y " gives " IDENT " and " Y ",
// which leaves match_columns to look past them. An empty line gives one empty name, not an empty
// list.
std::vector<std::string> header_of(const std::string& line) {
    std::vector<std::string> h;
    std::size_t start = 0;
    for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
        h.push_back(line.substr(start, comma - start));
    // The last name has no comma after it, so the loop never pushes it; "a,b" would come out as
    // "a" alone.
    h.push_back(line.substr(start));
    return h;
}

// The order here is the order in which found() prints its fields, so "name,lat,lon" is expected as
// "latitude=2 longitude=3 name=1". The refusal of "note=a" lists the fields in this order too.
constexpr Field kRead[] = {Field::td1,  Field::td2,      Field::latitude, Field::longitude,
                           Field::name, Field::comments, Field::type,     Field::symbol};

// The columns found, "field=column" for each field found (columns from 1),
// or "error: ..." with the message.
std::string found(const std::string& header, const std::string& columns, bool has_header = true,
                  std::span<const Field> wanted = kRead) {
    ColumnChoice choice;
    std::string error;
    // Only an empty choice with a header skips the parser, leaving the default choice and matching
    // by name alone. Without a header even an empty string is parsed.
    if ((!columns.empty() || !has_header) &&
        !parse_column_choice(columns, has_header, choice, error))
        return "error: " + error;
    ColumnMap map;
    // Without a header the list of names is empty, so columns can come only from the numbers in
    // the choice. Both stages put the same "error: " in front, so an expected text doesn't show
    // which of them refused.
    if (!match_columns(has_header ? header_of(header) : std::vector<std::string>{}, choice, wanted,
                       map, error))
        return "error: " + error;
    std::string out;
    for (Field f : wanted) {
        // A field not found is left out rather than refused, which is why "Northing,Easting,Label"
        // expects an empty string.
        if (!map.has(f)) continue;
        if (!out.empty()) out += " ";
        // The map counts columns from 0 and the messages from 1: "lat" in "name,lat,lon" is held
        // as 1 and printed as 2.
        out += std::string(field_name(f)) + "=" + std::to_string(map[f] + 1);
    }
    return out;
}

TEST(CsvColumns, FoundByAnyNameOfTheirFieldInAnyCase) {
    const struct {
        const char* header;
        const char* found;
    } cases[] = {
        {"name,lat,lon", "latitude=2 longitude=3 name=1"},
        {"Name,Latitude,Longitude,Description", "latitude=2 longitude=3 name=1 comments=4"},
        {"No,Latitude,Longitude,Name,Description,Notes,Symbol",
         "latitude=2 longitude=3 name=4 comments=5 symbol=7"},
        {" IDENT , Y , X ,CMT,Sym", "latitude=2 longitude=3 name=1 comments=4 symbol=5"},
        {"waypoint,LONG,LAT,comment,TYPE", "latitude=3 longitude=2 name=1 comments=4 type=5"},
        {"Lng,Lat,desc", "latitude=2 longitude=1 comments=3"},
        {"TD1,Td2,comments", "td1=1 td2=2 comments=3"},
        {"Northing,Easting,Label", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(found(c.header, ""), c.found) << c.header;
}

TEST(CsvColumns, TwoColumnsForOneFieldAreRefusedNamingBoth) {
    EXPECT_EQ(found("name,desc,comments,lat,lon", ""),
              "error: two columns name the comments: \"desc\" (column 2) and \"comments\" "
              "(column 3); --columns comments=NAME or comments=N says which");
    // Longitude is doubled here as well, by "lon" and "x", but a call gives one message, and it is
    // the latitude's.
    EXPECT_EQ(found("lat,lon,x,y", ""),
              "error: two columns name the latitude: \"lat\" (column 1) and \"y\" (column 4); "
              "--columns latitude=NAME or latitude=N says which");
    EXPECT_EQ(found("latitude,Latitude,lon", ""),
              "error: two columns name the latitude: \"latitude\" (column 1) and \"Latitude\" "
              "(column 2); --columns latitude=NAME or latitude=N says which");
    // --columns says which, and the other is then no field's.
    EXPECT_EQ(found("name,desc,comments,lat,lon", "comments=Desc"),
              "latitude=4 longitude=5 name=1 comments=2");
    // The two names differ only in case, so a number is what tells them apart; "lat" serves as a
    // name of the latitude field on the left side too.
    EXPECT_EQ(found("latitude,Latitude,lon", "lat=2"), "latitude=2 longitude=3");
    // A file without a header, or another subcommand's fields, are not looked at.
    EXPECT_EQ(found("td1,td2,lat,y", "", true, std::vector<Field>{Field::td1, Field::td2}),
              "td1=1 td2=2");
}

TEST(CsvColumns, ColumnsNamedOrNumberedOnTheCommandLine) {
    const struct {
        const char* header;
        const char* columns;
        // When false, the header text is ignored and no column count is known: "7=type" passes
        // there, while "td1=3" against the two columns of "a,b" is refused.
        bool has_header;
        // Either the fields found or the whole error text, compared exactly, so rewording a
        // message means changing its case here.
        const char* found;
    } cases[] = {
        {"Spot,LoranW,LoranY,Name", "td1=LoranW, td2 = lorany ,name=Spot", true,
         "td1=2 td2=3 name=1"},
        {"a,b,c", "1=name,2=lat,3=LON", true, "latitude=2 longitude=3 name=1"},
        {"", "1=name,lat=2,3=lon,7=type", false, "latitude=2 longitude=3 name=1 type=7"},
        {"", "name=Spot", false,
         "error: --columns: without a header a column is given by its number (name=N), not "
         "\"Spot\""},
        {"Spot,W,Y", "td1=LoranW", true,
         "error: --columns: the header has no column \"LoranW\" (it has \"Spot\", \"W\", "
         "\"Y\")"},
        {"a,b", "td1=3", true, "error: --columns: td1=3: the header has 2 columns"},
        {"a,b,a", "name=a", true,
         "error: --columns: the header has 2 columns \"a\": give the one meant by its number, "
         "name=N"},
        {"a,b", "depth=a", true, "error: --columns: \"depth\" is no field the tool reads"},
        {"a,b", "name=a,ident=b", true, "error: --columns: name is given twice"},
        {"Spot,LoranW,LoranY", "td1=LoranW,td2=loranw", true,
         "error: --columns: column 2 (\"LoranW\") is given to both td1 and td2"},
        {"a,b", "name=a,1=comments", true,
         "error: --columns: column 1 (\"a\") is given to both comments and name"},
        {"", "1=td1,2=lat,1=td2", false, "error: --columns: column 1 is given to both td1 and td2"},
        {"a,b", "0=name", true, "error: --columns: columns are counted from 1: \"0=name\""},
        {"a,b", "name=a,", true,
         "error: --columns: an empty item is not FIELD=NAME or N=FIELD (e.g. "
         "td1=LoranW,td2=LoranY or 1=name,2=lat,3=lon)"},
        {"a,b", "name", true,
         "error: --columns: \"name\" is not FIELD=NAME or N=FIELD (e.g. td1=LoranW,td2=LoranY "
         "or 1=name,2=lat,3=lon)"},
        {"a,b", "note=a", true,
         "error: --columns: note is not read here (the fields are td1, td2, latitude, "
         "longitude, name, comments, type, symbol)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(found(c.header, c.columns, c.has_header), c.found) << c.columns;
}

}  // namespace
}  // namespace wq::interchange
