// A run as the window edits it, written to the run file and read back: every
// field, readings with the digits typed, strings that need escaping, CSV
// imports, and the problems that keep a run from being written.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calibration/run.h"
#include "calibration/run_draft.h"
#include "window/calibration_form.h"

namespace quelvarin {
namespace {

// The draft is built to stress the writer. It holds quotes, a backslash, a tab, a newline and
// non-ASCII text that need escaping; decimal commas; an empty reading; an exponent and a plus
// sign; three UUTs with different quantities, one of them without a sensor; and a second point
// with empty reading lists for two UUTs.
RunDraft FullDraft() {
    RunDraft d;
    d.run = {{"title", "Run \"7\" \\ back\tslash"},
             {"laboratory", "Labor für Temperatur"},
             {"customer", "ACME\nsecond line"},
             {"date", "2026-12-13"},
             {"operator", "J. Doe"},
             {"ambient", "23 \u00B0C, 45 %rH"},
             {"procedure", "QP-7.2"},
             {"coverage", "2,0"},
             {"decision", "guard-band"},
             {"unit", "K"}};
    d.reference = {{"sensor", "PT100"}, {"quantity", "ohms"}, {"U", "0.010"},
                   {"k", "2"},          {"drift", ".005"},    {"resolution", "0,0001"}};
    d.source = {{"name", "Bath \"B-3\""}, {"stability", "0.002"}, {"uniformity", "0.0030"}};
    d.uuts = {{{"id", "RTD-1"}, {"sensor", "PT100"}, {"quantity", "ohms"}, {"resolution", "0.001"}, {"class", "A"}},
              {{"id", "TX 2"}, {"quantity", "mA"}, {"lrv", "0"}, {"urv", "200,0"}, {"limit", "0.50"}},
              {{"id", "tc.3"},
               {"sensor", "K"},
               {"quantity", "uV"},
               {"ref_junction", "23.50"},
               {"u_ref_junction", "0.10"},
               {"limit", "2.2"}}};
    DraftPoint p0;
    p0.setpoint = "0";
    // The empty third reading must disappear on writing, and the exponent form must keep its
    // digits.
    p0.reference = {"100.0010", "100,0020", "", "1.0000200e2"};
    p0.uut = {{"100.010", "100.020"}, {"4.0010"}, {"-0.50", "+3"}};
    DraftPoint p1;
    p1.setpoint = "100,5";
    p1.phase = "as-left";
    p1.reference = {"139.01"};
    p1.uut = {{"139.1"}, {}, {}};
    d.points = {p0, p1};
    return d;
}

// The draft as the file gives it back: decimal commas become points and
// empty readings go.
RunDraft AsWritten(RunDraft d) {
    auto fix = [](DraftFields& f) {
        for (auto& [key, text] : f) {
            // The lrv and urv span ends are treated as figures alongside whatever IsDraftFigure
            // accepts. Every figure in FullDraft is expected to parse, so the dereference holds.
            const bool figure = IsDraftFigure(key) || key == "lrv" || key == "urv";
            if (figure) text = *TomlFigure(text);
        }
    };
    fix(d.run);
    fix(d.reference);
    fix(d.source);
    for (DraftFields& u : d.uuts) fix(u);
    for (DraftPoint& p : d.points) {
        p.setpoint = *TomlFigure(p.setpoint);
        auto readings = [](std::vector<std::string>& list) {
            // Blank readings are dropped before the rest are normalised, matching what the run
            // file keeps.
            std::erase(list, "");
            for (std::string& r : list) r = *TomlFigure(r);
        };
        readings(p.reference);
        for (auto& u : p.uut) readings(u);
    }
    return d;
}

// Points are compared field by field, so a failure names the index of the point that differs.
void ExpectSame(const RunDraft& a, const RunDraft& b) {
    EXPECT_EQ(a.run, b.run);
    EXPECT_EQ(a.reference, b.reference);
    EXPECT_EQ(a.source, b.source);
    EXPECT_EQ(a.uuts, b.uuts);
    ASSERT_EQ(a.points.size(), b.points.size());
    for (std::size_t i = 0; i < a.points.size(); ++i) {
        EXPECT_EQ(a.points[i].setpoint, b.points[i].setpoint) << i;
        EXPECT_EQ(a.points[i].phase, b.points[i].phase) << i;
        EXPECT_EQ(a.points[i].reference, b.points[i].reference) << i;
        EXPECT_EQ(a.points[i].uut, b.points[i].uut) << i;
    }
}

// TomlFigure trims spaces, turns a decimal comma into a point, adds a leading 0 to a bare point,
// drops leading zeros and a bare trailing point, and keeps exponent case and any sign.
TEST(RunDraft, TypedFiguresBecomeTomlNumbersWithTheirDigits) {
    const struct {
        const char* typed;
        const char* toml;
    } cases[] = {
        {"100.10", "100.10"}, {" 99,950 ", "99.950"}, {".5", "0.5"},    {"-.5", "-0.5"},        {"5.", "5"},
        {"007.20", "7.20"},   {"+3", "+3"},           {"1e-3", "1e-3"}, {"1.5E+02", "1.5E+02"}, {"-0", "-0"},
    };
    for (const auto& c : cases) {
        const auto figure = TomlFigure(c.typed);
        ASSERT_TRUE(figure) << c.typed;
        EXPECT_EQ(*figure, c.toml) << c.typed;
    }
    // Refused inputs include more than one separator, a dangling exponent, nan, inf, hex and digit
    // underscores, even though the run file reader accepts underscores.
    for (const char* bad : {"", "abc", "1,2,3", "1.2,3", "1e", "nan", "inf", "0x10", "1_000"}) {
        EXPECT_FALSE(TomlFigure(bad)) << bad;
    }
}

TEST(RunDraft, EveryFieldAndReadingReadsBackAsWritten) {
    const RunDraft draft = FullDraft();
    const RunFileText written = WriteRunFileText(draft);
    // The failure message reads front() only when the assertion fails, which is exactly when
    // problems is not empty.
    ASSERT_TRUE(written.problems.empty()) << written.problems.front();

    const RunDraftRead reopened = ReadRunDraft(written.text, "run.toml");
    ASSERT_TRUE(reopened.draft) << reopened.problems.front().text();
    ExpectSame(*reopened.draft, AsWritten(draft));
    // Written again, the text does not change.
    EXPECT_EQ(WriteRunFileText(*reopened.draft).text, written.text);

    // And the run the computation sees holds the values typed.
    const RunRead run = ParseRunText(written.text, "run.toml");
    ASSERT_TRUE(run.run);
    EXPECT_EQ(run.run->header.title, "Run \"7\" \\ back\tslash");
    EXPECT_EQ(run.run->header.customer, "ACME\nsecond line");
    EXPECT_EQ(run.run->header.ambient, "23 \u00B0C, 45 %rH");
    EXPECT_EQ(run.run->header.decision, DecisionRule::GuardBand);
    EXPECT_EQ(run.run->header.unit, TemperatureUnit::Kelvin);
    // ".005" and "0,0001" must reach the parsed run as the same doubles as the literals.
    EXPECT_EQ(run.run->reference.drift, 0.005);
    EXPECT_EQ(run.run->reference.resolution, 0.0001);
    EXPECT_EQ(run.run->source.name, "Bath \"B-3\"");
    ASSERT_EQ(run.run->uuts.size(), 3U);
    EXPECT_EQ(run.run->uuts[1].span, (std::pair<double, double>{0.0, 200.0}));
    EXPECT_EQ(run.run->uuts[2].refJunction, 23.5);
    ASSERT_EQ(run.run->points.size(), 2U);
    // The reading "1.0000200e2" is parsed as the number 100.002, and the blank reading is gone,
    // which leaves three values.
    EXPECT_EQ(run.run->points[0].reference, (std::vector<double>{100.001, 100.002, 100.0020}));
    EXPECT_EQ(run.run->points[0].uut[2], (std::vector<double>{-0.5, 3.0}));
    EXPECT_EQ(run.run->points[1].setpoint, 100.5);
    EXPECT_EQ(run.run->points[1].phase, Phase::AsLeft);
}

TEST(RunDraft, AFileKeepsTheDigitsItHolds) {
    // The file uses CRLF line endings, comments, a quoted non-ASCII UUT key and a digit
    // underscore, to show that the reader keeps each number's digits as text.
    const std::string text =
        "# a bench's run\r\n[reference]\r\nsensor = \"PT100\"\r\nquantity = \"ohms\"\r\nU = 0.0100 # cert\r\n"
        "[[uut]]\r\nid = \"\u00C4-1\"\r\nsensor = \"PT100\"\r\nquantity = \"ohms\"\r\nclass = \"A\"\r\n"
        "[[point]]\r\nsetpoint = 1_000.0\r\n\"\u00C4-1\" = [ 100.10, 1.0e2 ]\r\nreference = [100.000]\r\n";
    const RunDraftRead read = ReadRunDraft(text, "run.toml");
    ASSERT_TRUE(read.draft) << read.problems.front().text();
    EXPECT_EQ(read.draft->reference.at("U"), "0.0100");
    ASSERT_EQ(read.draft->points.size(), 1U);
    // The underscore is removed but the trailing ".0" stays.
    EXPECT_EQ(read.draft->points[0].setpoint, "1000.0");
    EXPECT_EQ(read.draft->points[0].reference, (std::vector<std::string>{"100.000"}));
    EXPECT_EQ(read.draft->points[0].uut[0], (std::vector<std::string>{"100.10", "1.0e2"}));
}

// Each edit introduces one fault into an otherwise valid draft. The writer must then produce no
// text and must report that fault first, with the message matched as a substring.
TEST(RunDraft, WhatWouldNotOpenAgainIsNotWritten) {
    const struct {
        const char* name;
        void (*edit)(RunDraft&);
        const char* problem;
    } cases[] = {
        {"figure", [](RunDraft& d) { d.reference["U"] = "0.01x"; }, "reference U \"0.01x\" is not a number"},
        {"span", [](RunDraft& d) { d.uuts[1]["urv"] = ""; }, "UUT 2: span URV \"\" is not a number"},
        {"reading", [](RunDraft& d) { d.points[0].uut[0][1] = "1OO"; },
         "point 1: RTD-1: reading 2 \"1OO\" is not a number"},
        {"setpoint", [](RunDraft& d) { d.points[1].setpoint = "hot"; }, "point 2: setpoint \"hot\" is not a number"},
        {"no sensor", [](RunDraft& d) { d.reference.erase("sensor"); },
         "missing sensor: a built-in sensor or a profile of the sensors file"},
        {"same id", [](RunDraft& d) { d.uuts[1]["id"] = "RTD-1"; }, "UUT 2: id \"RTD-1\" is already the id of UUT 1"},
        {"reserved id", [](RunDraft& d) { d.uuts[2]["id"] = "reference"; }, "is a column of the readings"},
    };
    for (const auto& c : cases) {
        RunDraft d = FullDraft();
        c.edit(d);
        const RunFileText written = WriteRunFileText(d);
        EXPECT_TRUE(written.text.empty()) << c.name;
        ASSERT_FALSE(written.problems.empty()) << c.name;
        // Messages number points, UUTs and readings from 1. Here uut[0][1] of points[0] is
        // reported as "point 1: RTD-1: reading 2".
        EXPECT_NE(written.problems.front().find(c.problem), std::string::npos)
            << c.name << ": " << written.problems.front();
    }
}

TEST(RunDraft, CsvReadingsJoinTheirPointsWithTheCellsDigits) {
    RunDraft d = FullDraft();
    // The columns are named by UUT id, and "TX 2" has no column. Rows match existing points by
    // setpoint and phase, so "100.5,as-left" joins the point typed as "100,5" and 200 becomes a
    // new point. Blank cells add nothing.
    const std::string csv =
        "setpoint,phase,reference,RTD-1,tc.3\n"
        "0,,100.0030,100.030,\n"
        "100.5,as-left,139.010,,\n"
        "200,,175.860, 175.90 ,\"8138.0\"\n";
    ASSERT_TRUE(AddReadingsCsv(d, csv, "log.csv").empty());
    ASSERT_EQ(d.points.size(), 3U);
    // The imported reading is appended after the existing ones, and the blank reading from
    // FullDraft is no longer in the list.
    EXPECT_EQ(d.points[0].reference, (std::vector<std::string>{"100.0010", "100,0020", "1.0000200e2", "100.0030"}));
    EXPECT_EQ(d.points[0].uut[0], (std::vector<std::string>{"100.010", "100.020", "100.030"}));
    EXPECT_EQ(d.points[1].reference, (std::vector<std::string>{"139.01", "139.010"}));
    EXPECT_EQ(d.points[2].setpoint, "200");
    // The spaces around the cell are trimmed, and the quoted cell loses its quotes.
    EXPECT_EQ(d.points[2].uut[0], (std::vector<std::string>{"175.90"}));
    EXPECT_EQ(d.points[2].uut[2], (std::vector<std::string>{"8138.0"}));

    // Written and read back, the imported readings sit in [[point]] arrays.
    const RunFileText written = WriteRunFileText(d);
    ASSERT_TRUE(written.problems.empty()) << written.problems.front();
    // "RTD-1" can be written as a bare TOML key. "tc.3" has to be quoted, because a bare dot would
    // make it a dotted key.
    EXPECT_NE(written.text.find("RTD-1 = [100.010, 100.020, 100.030]"), std::string::npos) << written.text;
    EXPECT_NE(written.text.find("\"tc.3\" = [8138.0]"), std::string::npos) << written.text;
    ExpectSame(*ReadRunDraft(written.text, "run.toml").draft, AsWritten(d));

    // A refused file adds nothing.
    const RunDraft before = d;
    // "1O0" contains a letter O, not a zero.
    const auto problems = AddReadingsCsv(d, "setpoint,reference,RTD-1\n0,100.1,1O0\n", "log.csv");
    ASSERT_EQ(problems.size(), 1U);
    // The location is 1-based line and column: "0,100.1," takes eight characters, so the bad cell
    // starts at column 9.
    EXPECT_EQ(problems[0].text(), "log.csv:2:9: reading \"1O0\" is not a number (decimal points only)");
    // A refused import changes nothing in the draft, including the rows that did parse.
    ExpectSame(d, before);
}

// The window's model: a pasted block lands from its cell on, cells past the
// last UUT are dropped, a UUT removed takes its readings with it, and only
// a change not yet saved counts as one.
TEST(CalibrationForm, PastesRemovesAndKnowsWhatIsSaved) {
    CalibrationForm form;
    EXPECT_FALSE(form.unsaved());
    form.SetField(CalibrationForm::Section::Reference, "U", "0,01");
    EXPECT_TRUE(form.unsaved());
    // Arguments appear as point, row and column, with column 0 for the reference. The block starts
    // at row 1 and pads row 0 with blanks, and the "extra" cell past the only UUT is dropped.
    EXPECT_EQ(form.Paste(0, 1, 0, "100,000\t100.050\textra\r\n100.001\t\r\n"), 4U);
    EXPECT_EQ(form.draft().points[0].reference, (std::vector<std::string>{"", "100,000", "100.001"}));
    EXPECT_EQ(form.draft().points[0].uut[0], (std::vector<std::string>{"", "100.050"}));
    EXPECT_EQ(form.ReadingRows(0), 3U);
    ASSERT_TRUE(form.results()) << form.problem();
    // Only the two non-blank reference readings count, so nRef is 2 although ReadingRows reports
    // 3.
    EXPECT_EQ(form.results()->cells[0].nRef, 2U);

    form.AddUut();
    form.SetReading(0, 0, 2, "100.1");
    EXPECT_EQ(form.Reading(0, 0, 2), "100.1");
    // Removing the first UUT shifts the columns left: the reading set at column 2 for UUT-2 is
    // read back at column 1.
    form.RemoveUut(0);
    EXPECT_EQ(form.draft().uuts.size(), 1U);
    EXPECT_EQ(form.draft().uuts[0].at("id"), "UUT-2");
    EXPECT_EQ(form.Reading(0, 0, 1), "100.1");

    const RunFileText text = form.SaveText();
    ASSERT_TRUE(text.problems.empty()) << text.problems.front();
    // Producing the save text does not clear the unsaved flag; only MarkSaved does.
    form.MarkSaved("run.toml");
    EXPECT_FALSE(form.unsaved());
    CalibrationForm reopened;
    ASSERT_TRUE(reopened.Open(text.text, "run.toml").empty());
    EXPECT_FALSE(reopened.unsaved());
    // A form opened from the saved text starts clean and yields the same results CSV as the form
    // that wrote it.
    EXPECT_EQ(reopened.ResultsCsv(), form.ResultsCsv());
    EXPECT_FALSE(reopened.ResultsCsv().empty());
}

}  // namespace
}  // namespace quelvarin
