/*
 * Checks that NameFiltersFromTable turns a '|'-separated table of description and pattern pairs
 * into Qt name filters, with one parameterised case per table.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "common/Strings.h"
#include "desktop/FileFilters.h"

namespace tervane {
namespace {

struct FilterCase {
    const char* name;
    const char* table;
    QStringList expected;
};

// Makes googletest print a failing case by its name rather than by the struct's raw bytes.
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class NameFiltersTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(NameFiltersTest, ConvertsTheFilterTable)
{
    const FilterCase& c = GetParam();
    EXPECT_EQ(NameFiltersFromTable(c.table), c.expected);
}

// Each case's name becomes its test name, so names must be unique and use only letters, digits and
// underscores. Traced: "Disk images| *.img ; *.bkd |" loses its blanks, has its two patterns
// joined by a space, and becomes "Disk images (*.img *.bkd)". A pair whose pattern is empty or
// absent is dropped.
INSTANTIATE_TEST_SUITE_P(
    Tables, NameFiltersTest,
    ::testing::Values(
        // The description stays whole; Qt reads the patterns from the last parentheses.
        FilterCase{"Tapes", "BK tape file (*.tap)|*.tap|Microsoft Wave (.wav)|*.wav|",
                   {"BK tape file (*.tap) (*.tap)", "Microsoft Wave (.wav) (*.wav)"}},
        // "*.*" is every file, also those without an extension.
        FilterCase{"ProgramFiles", kFilterProgramFiles, {"Binary emulator file (.bin) (*.bin)", "All files (*.*) (*)"}},
        FilterCase{"SeveralPatterns", "Disk images|*.img;*.bkd|", {"Disk images (*.img *.bkd)"}},
        FilterCase{"BlanksAroundPatterns", "Disk images| *.img ; *.bkd |", {"Disk images (*.img *.bkd)"}},
        FilterCase{"WithoutFinalBar", "Scripts|*.bkscript", {"Scripts (*.bkscript)"}},
        FilterCase{"DescriptionWithoutPattern", "Scripts|*.bkscript|Dangling|", {"Scripts (*.bkscript)"}},
        FilterCase{"EmptyPattern", "Nothing||Scripts|*.bkscript|", {"Scripts (*.bkscript)"}},
        FilterCase{"Empty", "", {}}),
    [](const ::testing::TestParamInfo<FilterCase>& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace tervane
