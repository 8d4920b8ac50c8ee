/*
 * Checks that a calibration's digest and check text depend on the model byte and on each setting's
 * key, position and bytes, and on nothing else. handMade pins the exact canonical form, digest and
 * check text from two settings written out by hand, while airFuelWithTable and the ignition
 * fixture give real settings for the change cases. Each change case copies a base calibration,
 * edits the copy through a lambda and compares the digests and check texts of both. The last test
 * checks that the lot is escaped, so it cannot add a field to the check text.
 */
#include "calibration/calibrationdigest.h"
#include "model/ecu.h"
#include "support/calibrationunit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Two settings written out by hand, so that the digest's form is pinned by this file alone.
logic::Calibration handMade()
{
    logic::Calibration c;
    c.unit.modelByte = 6;
    c.unit.modelCode = 6;
    c.unit.lot = "2024-03-21";
    // Each entry is key, label, shown text, position and bytes. The shown texts and labels are not
    // part of the canonical form, as the change cases below show.
    c.settings = {{"adRpm", "Ad/RPM", "100", 3, {2, 100}},
                  {"maxRpm", "Max RPM", "5800.5 (r/min)", 9, {3, 94}}};
    return c;
}

// Builds an A/F unit in turbo mode and reads its calibration from a live frame and the table
// frame. The expectations fail the test if no calibration comes back or its table is not read, and
// value_or then hands back an empty calibration instead of dereferencing nothing.
logic::Calibration airFuelWithTable()
{
    ecusim::UnitConfig config;
    config.unit = ecusim::Unit::Af606;
    config.mode = ecusim::AfMode::Turbo;
    const ecusim::Ecu ecu(config);
    const auto table = ecu.tableFrame();
    auto c = logic::reportedCalibration(ecu.liveFrame({}), table);
    EXPECT_TRUE(c);
    EXPECT_EQ(c.value_or(logic::Calibration{}).table, logic::TableState::Read);
    return c.value_or(logic::Calibration{});
}

// Returns a reference, so a case's lambda changes the setting inside its own copy. The key is
// added to the failure message.
logic::SettingValue &setting(logic::Calibration &c, const std::string &key)
{
    const auto it = std::find_if(c.settings.begin(), c.settings.end(),
                                 [&](const logic::SettingValue &v) { return v.key == key; });
    EXPECT_NE(it, c.settings.end()) << key;
    return *it;
}

} // namespace

TEST(CalibrationDigest, AKnownCalibrationHasAFixedDigest)
{
    // Worked out apart from this program: the model byte, then per setting the key's length
    // (4 bytes, high first), the key, the position (4 bytes), the bytes' count (4) and bytes.
    EXPECT_EQ(calibrationCanonicalForm(handMade()).toHex(),
              "0600000005616452706d00000003000000020264000000066d617852706d0000000900000002035e");
    // The digest is 64 lowercase hex digits. The check text puts it after the model byte and the
    // lot, with the fields split by semicolons.
    EXPECT_EQ(calibrationDigest(handMade()),
              "809a79f9a392966a2d0a0db1d40cf64ab24c5a6806648fe0210072b3296432a3");
    EXPECT_EQ(calibrationCheckText(handMade()),
              "ORVANE1;model=6;lot=2024-03-21;sha256="
              "809a79f9a392966a2d0a0db1d40cf64ab24c5a6806648fe0210072b3296432a3");
}

TEST(CalibrationDigest, SameValuesGiveTheSameDigestAndAnyOtherByteAnother)
{
    struct Case
    {
        const char *what;
        logic::Calibration base;
        std::function<void(logic::Calibration &)> change;
        bool same;
    };
    const logic::Calibration ignition = fixtures::ignition(6).reported();
    const logic::Calibration airFuel = airFuelWithTable();
    const Case cases[] = {
        {"the same calibration", ignition, [](logic::Calibration &) {}, true},
        {"settings in another order", airFuel,
         [](logic::Calibration &c) { std::reverse(c.settings.begin(), c.settings.end()); }, true},
        {"other shown texts and labels", ignition,
         [](logic::Calibration &c) {
             for (auto &v : c.settings) {
                 v.shown += " (as saved by an older version)";
                 v.label = "x";
             }
         },
         true},
        {"another model line and lot line", ignition,
         [](logic::Calibration &c) { c.unit.model = "renamed"; }, true},
        {"one byte of a setting", ignition,
         [](logic::Calibration &c) { ++setting(c, "maxRpm").bytes.back(); }, false},
        {"one table cell", airFuel,
         [](logic::Calibration &c) {
             // Changes only the first setting past position 15, which is the case's table cell.
             // Flipping the low bit changes exactly one byte.
             for (auto &v : c.settings)
                 if (v.position > 15) {
                     v.bytes.front() ^= 1;
                     break;
                 }
         },
         false},
        {"the model byte", ignition, [](logic::Calibration &c) { c.unit.modelByte = 4; }, false},
        {"a setting's position", ignition,
         [](logic::Calibration &c) { ++setting(c, "dwell").position; }, false},
        {"a setting's key", ignition,
         [](logic::Calibration &c) { setting(c, "dwell").key = "dwelL"; }, false},
        {"a setting left out", airFuel, [](logic::Calibration &c) { c.settings.pop_back(); },
         false},
        {"a byte moved from one setting to the next", handMade(),
         [](logic::Calibration &c) {
             // All bytes stay the same and in the same order. The digest can only differ because
             // each setting's byte count is in the canonical form, and the counts go from 2 and 2
             // to 1 and 3.
             c.settings[1].bytes.insert(c.settings[1].bytes.begin(), c.settings[0].bytes.back());
             c.settings[0].bytes.pop_back();
         },
         false},
    };
    for (const Case &c : cases) {
        logic::Calibration changed = c.base;
        c.change(changed);
        const QString before = calibrationDigest(c.base);
        const QString after = calibrationDigest(changed);
        // Every digest is 64 lowercase hex digits, and the check text changes exactly when the
        // digest does.
        EXPECT_EQ(before.size(), 64) << c.what;
        EXPECT_EQ(before, before.toLower()) << c.what;
        EXPECT_EQ(before == after, c.same) << c.what;
        EXPECT_EQ(calibrationCheckText(c.base) == calibrationCheckText(changed), c.same) << c.what;
    }
}

TEST(CalibrationDigest, TheLotCannotEndAFieldOfTheCheckText)
{
    logic::Calibration c = handMade();
    // A lot holding ';' and '=' could read as an extra sha256 field. The expected text shows both
    // percent-escaped, which leaves only the three semicolons before model, lot and sha256.
    c.unit.lot = "2024;sha256=0";
    const QString text = calibrationCheckText(c);
    EXPECT_EQ(text.count(QLatin1Char(';')), 3) << text.toStdString();
    EXPECT_TRUE(text.startsWith("ORVANE1;model=6;lot=2024%3Bsha256%3D0;sha256="))
        << text.toStdString();
}
