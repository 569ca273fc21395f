// Writes a catalogue file with a given number of rows of plausible rolling stock, for the
// benchmarks. Every run writes the same rows.
//   consistra_gencatalogue <path> <rows>

#include "dbaccess.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// pick takes the length from the array's type, so a mark can be added with no count to update. An
// added mark also changes which rows the fixed seed produces.
const char *const marks[]
    = {"ATSF", "BN",   "BNSF", "BO", "CB&Q", "CN",  "CNW",  "CP",   "CR",  "CSX", "DRGW",
       "ERIE", "GATX", "GN",   "IC", "KCS",  "LN",  "MILW", "MKT",  "MP",  "NH",  "NKP",
       "NP",   "NS",   "NYC",  "PC", "PRR",  "RDG", "RI",   "SAL",  "SOO", "SP",  "SSW",
       "TTX",  "UP",   "UTLX", "WM", "WP",   "WAB", "ACL",  "SLSF", "DLW", "LV",  "CNJ"};

const char *const types[] = {"Boxcar",
                             "Covered Hopper",
                             "Open Hopper",
                             "Gondola",
                             "Flatcar",
                             "Bulkhead Flatcar",
                             "Tank Car",
                             "Reefer",
                             "Stock Car",
                             "Caboose",
                             "Autorack",
                             "Well Car",
                             "Ore Car",
                             "Coach",
                             "Baggage Car",
                             "RPO",
                             "Sleeper",
                             "Diner",
                             "Steam Locomotive",
                             "Diesel Locomotive",
                             "Electric Locomotive",
                             "Snowplow",
                             "Crane",
                             "Work Car"};

const char *const words[]
    = {"weathered", "decals",  "missing", "coupler", "Kadee",    "trucks", "metal",      "wheels",
       "repaint",   "kit",     "built",   "from",    "Athearn",  "blue",   "box",        "custom",
       "lettering", "faded",   "roof",    "walk",    "replaced", "brake",  "wheel",      "grab",
       "irons",     "added",   "bought",  "at",      "swap",     "meet",   "1987",       "needs",
       "new",       "paint",   "runs",    "well",    "on",       "layout", "HO",         "scale",
       "N",         "O",       "gauge",   "with",    "load",     "of",     "coal",       "lumber",
       "ice",       "hatches", "open",    "door",    "stuck",    "sound",  "DCC",        "decoder",
       "fitted",    "light",   "bar",     "gift",    "estate",   "sale",   "boxed",      "original",
       "mint",      "chipped", "step",    "glued",   "ballast",  "era",    "transition", "steam",
       "diesel",    "1950s",   "rebuilt", "shop",    "the",      "and",    "a",          "in",
       "for"};

// N is deduced from the array itself. The distribution includes both ends, hence N - 1 as the last
// index. The result points to a string literal, so it stays valid for the whole run.
template<size_t N> const char *pick(const char *const (&list)[N], std::mt19937_64 &random)
{
    return list[std::uniform_int_distribution<size_t>(0, N - 1)(random)];
}

// Notes of 20 to 200 bytes made of words.
std::string notes(std::mt19937_64 &random)
{
    const size_t length = std::uniform_int_distribution<size_t>(20, 200)(random);
    std::string text;
    // Whole words are added until the text reaches the length, then resize cuts off what ran over.
    // With a length of 20, "weathered decals" (16) grows to "weathered decals missing" (24) and is
    // cut to "weathered decals mis". The words are plain ASCII, so a cut by bytes cannot split a
    // character.
    while (text.size() < length) {
        if (!text.empty())
            text += ' ';
        text += pick(words, random);
    }
    text.resize(length);
    // The cut can fall just after a space. Replacing it keeps the drawn length and leaves no
    // trailing blank in the note.
    if (text.back() == ' ')
        text.back() = '.';
    return text;
}

// Road numbers run from one to ten digits, up to the largest one a record holds; the file
// keeps them with the same 32 bits, as the program writes them.
int32_t roadNumber(std::mt19937_64 &random)
{
    // The number of digits is drawn first, so that short numbers turn up as often as long ones;
    // one draw over the full range would give almost only nine or ten digits. Three digits make
    // top 1000 and the range 100 to 999.
    const int digits = std::uniform_int_distribution<int>(1, 10)(random);
    uint64_t top = 1;
    for (int i = 0; i < digits; ++i)
        top *= 10;
    // Ten digits make top 10000000000, which is more than 32 bits hold and the reason top has 64.
    // The limit brings the largest draw down to 4294967295.
    if (top > 4294967296u)
        top = 4294967296u;
    // Numbers above 2147483647 come out negative with the same bits: 4294967295 is stored as -1.
    return static_cast<int32_t>(
        static_cast<uint32_t>(std::uniform_int_distribution<uint64_t>(top / 10, top - 1)(random)));
}

// Returns whether the call gave the expected code, so that calls can be chained with && and stop
// at the first failure. The message is read at once because sqlite3_errmsg describes the latest
// call on the connection.
bool check(int result, int expected, sqlite3 *db, const char *what)
{
    if (result == expected)
        return true;
    std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    return false;
}

// Inserts all rows in one transaction, which spares a commit for each row. After a failure the
// transaction stays open, and closing the connection in main rolls it back.
bool fill(sqlite3 *db, long rows)
{
    if (!check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK, db, "begin"))
        return false;
    sqlite3_stmt *insert = nullptr;
    if (!check(sqlite3_prepare_v2(db,
                                  "INSERT INTO Trains (Reporting_Mark, Road_Num, Type, Cost, "
                                  "Notes) VALUES (?, ?, ?, ?, ?)",
                                  -1, &insert, nullptr),
               SQLITE_OK, db, "prepare")) {
        sqlite3_finalize(insert);
        return false;
    }
    // One seed for every size: a smaller catalogue is the start of a larger one, so the
    // rows on screen after opening are the same.
    std::mt19937_64 random(1);
    bool ok = true;
    for (long row = 0; ok && row < rows; ++row) {
        // The draws come in a fixed order: note, mark, road number, type, cost. The && chain keeps
        // that order, and changing it would give different rows from the same seed.
        const std::string note = notes(random);
        // The mark and type are literals that outlive the statement, so SQLite may keep the
        // pointers (SQLITE_STATIC). The note dies at the end of each turn while its binding
        // survives the reset, so SQLite must copy it (SQLITE_TRANSIENT).
        ok = check(sqlite3_bind_text(insert, 1, pick(marks, random), -1, SQLITE_STATIC), SQLITE_OK,
                   db, "bind")
            && check(sqlite3_bind_int(insert, 2, roadNumber(random)), SQLITE_OK, db, "bind")
            && check(sqlite3_bind_text(insert, 3, pick(types, random), -1, SQLITE_STATIC),
                     SQLITE_OK, db, "bind")
            && check(
                 sqlite3_bind_int(insert, 4, std::uniform_int_distribution<int>(0, 65535)(random)),
                 SQLITE_OK, db, "bind")
            && check(sqlite3_bind_text(insert, 5, note.data(), static_cast<int>(note.size()),
                                       SQLITE_TRANSIENT),
                     SQLITE_OK, db, "bind")
            && check(sqlite3_step(insert), SQLITE_DONE, db, "insert")
            && check(sqlite3_reset(insert), SQLITE_OK, db, "reset");
    }
    // Needed on success and failure alike: sqlite3_close in main refuses to close a connection
    // that still has a statement.
    sqlite3_finalize(insert);
    return ok
        && check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK, db, "commit");
}

} // namespace

// Exits with 0 on success, 1 when the file could not be made and 2 on wrong arguments. A count of
// 0 is accepted and gives an empty table.
int main(int argc, char **argv)
{
    if (argc != 3 || std::atol(argv[2]) < 0) {
        std::fprintf(stderr, "usage: %s <path> <rows>\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    const long rows = std::atol(argv[2]);
    // Written under another name first, so that a broken run leaves no half-filled file
    // behind under the real one.
    const std::string partial = path + ".partial";
    std::remove(partial.c_str());
    // The object lives only inside this block, so it is destroyed before the file is opened again
    // below.
    try {
        // The program's own table, exactly as New Database makes it.
        DBAccess created(partial.c_str(), true);
    } catch (const DBException &e) {
        std::fprintf(stderr, "%s\n", e.getMessage());
        return 1;
    }
    sqlite3 *db = nullptr;
    // Without SQLITE_OPEN_CREATE this opens only the file made above and never starts an empty
    // one. fill runs only if the open succeeded.
    bool ok = check(sqlite3_open_v2(partial.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr),
                    SQLITE_OK, db, "open")
        && fill(db, rows);
    if (sqlite3_close(db) != SQLITE_OK)
        ok = false;
    // The rename comes after the close, so the real name only ever gets a finished file. If the
    // rename itself fails, the partial file is removed too.
    if (!ok || std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        return 1;
    }
    return 0;
}
