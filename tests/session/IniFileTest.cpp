/*
 * Checks CIniFile lookups and typed reads on text and on files, and the writers
 * WriteProfileString, WriteProfileStrings and CIniFile::WriteText, which rewrite a file in place.
 * The lookup and typed-read tables go through FromText, so they need no disk. Each file test makes
 * its own temporary folder and removes it at the end. Write cases compare the exact bytes
 * afterwards, so line ends, comments, a leading byte order mark and untouched lines must survive
 * byte for byte. The result is then read back through CIniFile, and failure tests check that a
 * refused or failed write leaves the old bytes and no extra file in the folder.
 */
#include "session/IniFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "support/TestPaths.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;

// --- Lookups ---------------------------------------------------------------------------

struct LookupCase {
    // Becomes the test name suffix through the name generator in the instantiation, so each must
    // be unique and made only of letters, digits and underscores.
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    // std::nullopt means the key must not be found at all, which differs from an empty string for
    // a present key with nothing after the equals sign.
    std::optional<std::string> expected;
};

class IniLookupTest : public testing::TestWithParam<LookupCase> {};

TEST_P(IniLookupTest, FindsWhatTheProfileFunctionsFind)
{
    const LookupCase& c = GetParam();
    // FromText parses the string alone, with no file behind it.
    EXPECT_EQ(CIniFile::FromText(c.text).Find(c.section, c.key), c.expected);
}

// 300 characters, longer than the 255 that a value is cut to in the ValueCutAt255 case.
const std::string k300(300, 'x');

// Section and key match ignoring case and surrounding blanks. Keys before the first header, or
// under a later header, belong to no lookup, and a repeated header continues its first section.
// Only the first of two equal keys counts. A value loses one pair of matching outer quotes but
// keeps the blanks inside them, while an unmatched or lone quote stays. Only a line starting with
// a semicolon is a comment.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniLookupTest,
    testing::Values(
        LookupCase{"Plain", "[Options]\nSCDM=yes\n", "Options", "SCDM", "yes"},
        LookupCase{"SectionAndKeyIgnoreCase", "[OPTIONS]\nscdm=yes\n", "options", "ScDm", "yes"},
        LookupCase{"KeyWithTrailingBlankInFile", "[Options]\nCovox enabled =no\n", "Options",
                   "Covox enabled ", "no"},
        LookupCase{"KeyWithTrailingBlankNotInFile", "[Options]\nCovox enabled=no\n", "Options",
                   "Covox enabled ", "no"},
        LookupCase{"BlanksAroundKeyAndValue", "[Options]\n  Covox enabled \t=  no \t\n", "Options",
                   "Covox enabled ", "no"},
        LookupCase{"BlanksInsideBrackets", "[ Options ]\nSCDM=yes\n", "Options", "SCDM", "yes"},
        LookupCase{"CrlfLineEnds", "[Options]\r\nSCDM=yes\r\nJoystick enabled=no\r\n", "Options",
                   "SCDM", "yes"},
        LookupCase{"LastLineWithoutLineEnd", "[Options]\r\nSCDM=yes", "Options", "SCDM", "yes"},
        LookupCase{"UnknownKey", "[Options]\nSCDM=yes\n", "Options", "Speaker enabled", std::nullopt},
        LookupCase{"MissingSection", "[Options]\nSCDM=yes\n", "Directories", "SCDM", std::nullopt},
        LookupCase{"KeyOfTheNextSection", "[Options]\n[Drives]\nSCDM=yes\n", "Options", "SCDM",
                   std::nullopt},
        LookupCase{"KeyBeforeAnySection", "SCDM=yes\n[Options]\n", "Options", "SCDM", std::nullopt},
        LookupCase{"EmptyValue", "[Drives]\nDrive A:=\n", "Drives", "Drive A:", ""},
        LookupCase{"LineWithoutEqualsIgnored", "[Options]\nSCDM\n", "Options", "SCDM", std::nullopt},
        LookupCase{"CommentIgnored", "[Options]\n;SCDM=yes\n", "Options", ";SCDM", std::nullopt},
        LookupCase{"SemicolonInsideValueKept", "[Options]\nSCDM=yes ; no\n", "Options", "SCDM",
                   "yes ; no"},
        LookupCase{"EqualsInsideValueKept", "[Rom modules]\nMonitor=a=b\n", "Rom modules", "Monitor",
                   "a=b"},
        LookupCase{"FirstOfTwoKeys", "[Options]\nSCDM=yes\nSCDM=no\n", "Options", "SCDM", "yes"},
        LookupCase{"SectionTwiceReadsAsOne", "[Options]\nSCDM=yes\n[Drives]\n[options]\nFoo=1\n",
                   "Options", "Foo", "1"},
        LookupCase{"DoubleQuotesRemoved", "[Drives]\nDrive A:=\" Img/a b.img \"\n", "Drives",
                   "Drive A:", " Img/a b.img "},
        LookupCase{"SingleQuotesRemoved", "[Drives]\nDrive A:='x'\n", "Drives", "Drive A:", "x"},
        LookupCase{"UnpairedQuoteKept", "[Drives]\nDrive A:=\"x'\n", "Drives", "Drive A:", "\"x'"},
        LookupCase{"LoneQuoteKept", "[Drives]\nDrive A:=\"\n", "Drives", "Drive A:", "\""},
        LookupCase{"ValueCutAt255", "[Rom modules]\nMonitor=" + k300 + "\n", "Rom modules",
                   "Monitor", std::string(255, 'x')},
        LookupCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBF[Options]\nSCDM=yes\n", "Options", "SCDM",
                   "yes"},
        LookupCase{"EmptyText", "", "Options", "SCDM", std::nullopt}),
    [](const testing::TestParamInfo<LookupCase>& testCase) { return testCase.param.name; });

// --- Typed reads -------------------------------------------------------------------------

struct TypedCase {
    // Placed after K= in a one-key section S.
    const char* text;
    bool yesNo;
    int32_t integer;
    // Expected as unsigned; a text that starts with a digit outside 0 to 7 reads as 0, as "89" and
    // "99999999999" show.
    uint32_t octal;
    float real;
};

class IniTypedReadTest : public testing::TestWithParam<TypedCase> {};

TEST_P(IniTypedReadTest, ConvertsAPresentValue)
{
    const TypedCase& c = GetParam();
    const CIniFile file = CIniFile::FromText(std::string("[S]\nK=") + c.text + "\n");
    // The defaults differ from every expected value, so a fall-back to them shows.
    EXPECT_EQ(file.ReadYesNo("S", "K", !c.yesNo), c.yesNo);
    // Integer reads stop at the first non-digit ("1.5" gives 1, "42abc" gives 42) and clamp to the
    // int32_t range, so "99999999999" gives INT32_MAX and its negative gives INT32_MIN.
    EXPECT_EQ(file.ReadInteger("S", "K", 12345), c.integer);
    // Octal digits are read up to the first other character, so "177777" gives 0177777, that is
    // 65535; "-5" wraps to 0xFFFFFFFB, and too many digits saturate at 0xFFFFFFFF.
    EXPECT_EQ(file.ReadOctal("S", "K", 12345), c.octal);
    // Real reads accept hexadecimal, so "0x10" gives 16 where the integer reads give 0; "1e39"
    // exceeds the float range and gives HUGE_VALF.
    EXPECT_FLOAT_EQ(file.ReadReal("S", "K", 12345.0f), c.real);
    // ReadText must give exactly what Find gives, quote removal included, and value() requires
    // Find to succeed. The yes/no read is true only for yes in any case, quoted or not; it is
    // false for 1, true, or yes followed by more words.
    EXPECT_EQ(file.ReadText("S", "K", "default"), file.Find("S", "K").value());
}

INSTANTIATE_TEST_SUITE_P(Cases, IniTypedReadTest,
                         testing::Values(TypedCase{"yes", true, 0, 0, 0.0f},
                                         TypedCase{"YES", true, 0, 0, 0.0f},
                                         TypedCase{"yEs", true, 0, 0, 0.0f},
                                         TypedCase{"\"yes\"", true, 0, 0, 0.0f},
                                         TypedCase{"1", false, 1, 1, 1.0f},
                                         TypedCase{"true", false, 0, 0, 0.0f},
                                         TypedCase{"yes please", false, 0, 0, 0.0f},
                                         TypedCase{"", false, 0, 0, 0.0f},
                                         TypedCase{"100000", false, 100000, 0100000, 100000.0f},
                                         TypedCase{"177777", false, 177777, 0177777, 177777.0f},
                                         TypedCase{"1.5", false, 1, 1, 1.5f},
                                         TypedCase{"42abc", false, 42, 042, 42.0f},
                                         TypedCase{"+17", false, 17, 017, 17.0f},
                                         TypedCase{"-5", false, -5, 0xFFFFFFFBu, -5.0f},
                                         TypedCase{"89", false, 89, 0, 89.0f},
                                         TypedCase{"0x10", false, 0, 0, 16.0f},
                                         TypedCase{"abc", false, 0, 0, 0.0f},
                                         TypedCase{"99999999999", false, INT32_MAX, 0, 1e11f},
                                         TypedCase{"-99999999999", false, INT32_MIN, 0, -1e11f},
                                         TypedCase{"77777777777777777777777", false, INT32_MAX,
                                                   0xFFFFFFFFu, 7.7777777e22f},
                                         TypedCase{"1e39", false, 1, 1, HUGE_VALF}));

// Each typed read returns its default argument when the key is absent.
TEST(IniFileTest, MissingKeysGiveTheDefaults)
{
    const CIniFile file = CIniFile::FromText("[Options]\nSCDM=yes\n");
    EXPECT_EQ(file.ReadText("Options", "Other", "fallback"), "fallback");
    EXPECT_TRUE(file.ReadYesNo("Options", "Other", true));
    EXPECT_EQ(file.ReadInteger("Options", "Other", -7), -7);
    EXPECT_EQ(file.ReadOctal("Options", "Other", 0777), 0777u);
    // Here the section, not the key, is missing.
    EXPECT_FLOAT_EQ(file.ReadReal("Other", "SCDM", 2.5f), 2.5f);
}

// A path that does not exist reads as an empty file rather than an error, so every read returns
// its default.
TEST(IniFileTest, MissingFileReadsAsEmpty)
{
    const fs::path dir = test::MakeTempDir("tervane-ini");
    const CIniFile file((dir / "tervane.ini").string());
    EXPECT_FALSE(file.Find("Options", "SCDM").has_value());
    EXPECT_TRUE(file.ReadYesNo("Options", "SCDM", true));
    EXPECT_EQ(file.ReadInteger("Options", "CPU sets per second", 50), 50);
    fs::remove_all(dir);
}

// The file is deleted right after construction, so the read succeeds only if the constructor
// already loaded the content.
TEST(IniFileTest, ReadsTheFileOnce)
{
    const fs::path dir = test::MakeTempDir("tervane-ini");
    const fs::path path = dir / "tervane.ini";
    std::ofstream(path) << "[Options]\r\nSCDM=yes\r\n";
    const CIniFile file(path.string());
    fs::remove(path);
    EXPECT_EQ(file.ReadText("Options", "SCDM"), "yes");
    fs::remove_all(dir);
}

// --- Writing -----------------------------------------------------------------------------

std::string ReadBytes(const fs::path& path)
{
    // Binary mode, so carriage returns reach the comparison unchanged.
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream content;
    content << stream.rdbuf();
    return content.str();
}

// Binary as well, so each case starts from its exact bytes, CRLF included.
void WriteBytes(const fs::path& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

struct WriteCase {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

// Gives each write case its own temporary folder, so the count of folder entries after the write
// reflects that case alone.
class IniWriteTest : public testing::TestWithParam<WriteCase> {
protected:
    void SetUp() override { m_dir = test::MakeTempDir("tervane-ini"); }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST_P(IniWriteTest, ChangesOnlyTheKey)
{
    const WriteCase& c = GetParam();
    const fs::path path = m_dir / "tervane.ini";
    WriteBytes(path, c.before);
    // ASSERT, because the byte comparison below means nothing if the write was refused.
    ASSERT_TRUE(WriteProfileString(path.string(), c.section, c.key, c.value));
    EXPECT_EQ(ReadBytes(path), c.after);
    // The written value must read back as given; no case value carries quotes, which Find would
    // strip.
    EXPECT_EQ(CIniFile(path.string()).Find(c.section, c.key), c.value);
    // Nothing is left beside the file.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

// CRLF text with a leading comment, blank lines, and a comment and blank line closing [Drives],
// shared by the first cases.
const std::string kCrlfFile =
    "; drives of the floppy configuration\r\n"
    "[Options]\r\n"
    "SCDM=no\r\n"
    "\r\n"
    "[Drives]\r\n"
    "drive a: = Img/old.img\r\n"
    "Drive B:=\r\n"
    "; keep this\r\n"
    "\r\n"
    "[Rom modules]\r\n"
    "Monitor=roms/monit10.rom\r\n";

// A replaced line keeps the key as spelt in the file, loses the blank after the equals sign, and
// keeps its line end. A new key goes after the last key line of its section, before that section's
// trailing comment and blank lines, and section names match without case. A missing section is
// appended after a blank line, once any missing final line end has been added. An empty file gets
// LF line ends.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWriteTest,
    testing::Values(
        WriteCase{"ReplacesTheLineKeepingCrlfAndComments", kCrlfFile, "Drives", "Drive A:", "Img/new.img",
                  "; drives of the floppy configuration\r\n"
                  "[Options]\r\n"
                  "SCDM=no\r\n"
                  "\r\n"
                  "[Drives]\r\n"
                  "drive a: =Img/new.img\r\n"
                  "Drive B:=\r\n"
                  "; keep this\r\n"
                  "\r\n"
                  "[Rom modules]\r\n"
                  "Monitor=roms/monit10.rom\r\n"},
        WriteCase{"AddsAKeyAfterTheLastOfItsSection", kCrlfFile, "DRIVES", "Drive C:", "Img/c.img",
                  "; drives of the floppy configuration\r\n"
                  "[Options]\r\n"
                  "SCDM=no\r\n"
                  "\r\n"
                  "[Drives]\r\n"
                  "drive a: = Img/old.img\r\n"
                  "Drive B:=\r\n"
                  "Drive C:=Img/c.img\r\n"
                  "; keep this\r\n"
                  "\r\n"
                  "[Rom modules]\r\n"
                  "Monitor=roms/monit10.rom\r\n"},
        WriteCase{"AddsAKeyToAnEmptySection", "[Drives]\n[Options]\nSCDM=no\n", "Drives", "Drive A:",
                  "Img/", "[Drives]\nDrive A:=Img/\n[Options]\nSCDM=no\n"},
        WriteCase{"AddsAKeyToALastSectionWithoutLineEnd", "[Drives]\r\nDrive A:=", "Drives", "Drive B:",
                  "Img/b.img", "[Drives]\r\nDrive A:=\r\nDrive B:=Img/b.img\r\n"},
        WriteCase{"AddsAMissingSectionAtTheEnd", kCrlfFile.substr(0, kCrlfFile.find("\r\n[Drives]")),
                  "Drives", "Drive A:", "Img/a.img",
                  "; drives of the floppy configuration\r\n"
                  "[Options]\r\n"
                  "SCDM=no\r\n"
                  "\r\n"
                  "[Drives]\r\n"
                  "Drive A:=Img/a.img\r\n"},
        WriteCase{"AddsASectionAfterALastLineWithoutLineEnd", "[Options]\nSCDM=no", "Drives", "Drive A:",
                  "x", "[Options]\nSCDM=no\n\n[Drives]\nDrive A:=x\n"},
        WriteCase{"WritesAnEmptyFile", "", "Drives", "Drive A:", "", "[Drives]\nDrive A:=\n"},
        WriteCase{"KeepsTheByteOrderMark", "\xEF\xBB\xBF[Drives]\nDrive A:=old\n", "Drives", "Drive A:",
                  "new", "\xEF\xBB\xBF[Drives]\nDrive A:=new\n"},
        WriteCase{"TouchesOnlyTheFirstOfTwoKeys", "[Drives]\nDrive A:=1\nDrive A:=2\n", "Drives",
                  "Drive A:", "3", "[Drives]\nDrive A:=3\nDrive A:=2\n"},
        WriteCase{"IgnoresAKeyOfTheSameNameElsewhere", "[Options]\nDrive A:=keep\n[Drives]\nX=1\n",
                  "Drives", "Drive A:", "new", "[Options]\nDrive A:=keep\n[Drives]\nX=1\nDrive A:=new\n"}),
    [](const testing::TestParamInfo<WriteCase>& testCase) { return testCase.param.name; });

// Writing to an absent path creates the file, with LF line ends.
TEST(IniWriteFileTest, CreatesAMissingFile)
{
    const fs::path dir = test::MakeTempDir("tervane-ini");
    const fs::path path = dir / "tervane.ini";
    ASSERT_TRUE(WriteProfileString(path.string(), "Drives", "Drive A:", "Img/a.img"));
    EXPECT_EQ(ReadBytes(path), "[Drives]\nDrive A:=Img/a.img\n");
    fs::remove_all(dir);
}

// Each attempt puts something the line format cannot carry: a line end in the value, an equals
// sign in the key, a blank key, a key that would read as a comment, an empty section name, a
// closing bracket in the section name, or a carriage return in the key. Each call must return
// false.
TEST(IniWriteFileTest, RefusesWhatTheLinesCannotHold)
{
    const fs::path dir = test::MakeTempDir("tervane-ini");
    const fs::path path = dir / "tervane.ini";
    const std::string before = "[Drives]\nDrive A:=a\n";
    WriteBytes(path, before);
    struct Refused {
        const char* section;
        const char* key;
        const char* value;
    };
    for (const Refused& r : {Refused{"Drives", "Drive A:", "a\nDrive B:=b"}, Refused{"Drives", "A=B", "x"},
                             Refused{"Drives", " ", "x"}, Refused{"Drives", ";A", "x"},
                             Refused{"", "Drive A:", "x"}, Refused{"Dri]ves", "Drive A:", "x"},
                             Refused{"Drives", "Drive\rA:", "x"}}) {
        EXPECT_FALSE(WriteProfileString(path.string(), r.section, r.key, r.value))
            << r.section << " / " << r.key << " / " << r.value;
    }
    // The file must be byte for byte the same after all seven refusals.
    EXPECT_EQ(ReadBytes(path), before);
    fs::remove_all(dir);
}

TEST(IniWriteFileTest, SeveralKeysAreWrittenAllOrNone)
{
    const fs::path dir = test::MakeTempDir("tervane-ini");
    const fs::path path = dir / "tervane.ini";
    WriteBytes(path, "[Options]\r\nSound=yes\r\n[Drives]\r\nDrive B:=old\r\n");

    const ProfileEntry refused[] = {{"Drive A:", "Img/a.img"}, {"Drive B:", "b\nDrive C:=c"}};
    // The second entry holds a line end, so the whole call is refused and the valid first entry
    // must not be written either.
    EXPECT_FALSE(WriteProfileStrings(path.string(), "Drives", refused));
    EXPECT_EQ(ReadBytes(path), "[Options]\r\nSound=yes\r\n[Drives]\r\nDrive B:=old\r\n");

    const ProfileEntry entries[] = {{"Drive A:", "Img/a.img"}, {"Drive B:", "Img/"}};
    ASSERT_TRUE(WriteProfileStrings(path.string(), "Drives", entries));
    // Drive B: is replaced in place and Drive A: is appended after it, so the order follows the
    // file rather than the array, and the new line takes the file's CRLF.
    EXPECT_EQ(ReadBytes(path), "[Options]\r\nSound=yes\r\n[Drives]\r\nDrive B:=Img/\r\nDrive A:=Img/a.img\r\n");
    fs::remove_all(dir);
}

TEST(IniWriteFileTest, KeepsPermissionsAndFollowsALink)
{
    const fs::path dir = test::MakeTempDir("tervane-ini");
    const fs::path real = dir / "real.ini";
    const fs::path link = dir / "tervane.ini";
    WriteBytes(real, "[Drives]\n");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    // The link target is relative, resolved against the link's own folder.
    fs::create_symlink(real.filename(), link);

    ASSERT_TRUE(WriteProfileString(link.string(), "Drives", "Drive A:", "x"));
    // The write must go through the link to its target, not replace the link with a regular file.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(real), "[Drives]\nDrive A:=x\n");
    // Masking with perms::all compares only the permission bits, which must still be owner read
    // and write.
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    fs::remove_all(dir);
}

TEST(IniWriteFileTest, AFailedWriteKeepsTheOldFile)
{
    const fs::path dir = test::MakeTempDir("tervane-ini");
    const fs::path path = dir / "tervane.ini";
    const std::string before = "[Drives]\nDrive A:=a\n";
    WriteBytes(path, before);

    // A file size limit makes the write of the new file fail, whoever runs the test.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the test
    // process; the previous handler is kept so it can be restored.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Eight bytes is below the size of both the old and the new content, so writing the new file
    // must fail part way.
    small.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = WriteProfileString(path.string(), "Drives", "Drive A:", "a much longer value");
    // The limit and handler are restored before any expectation runs, so a failed check cannot
    // leave later tests limited.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(ReadBytes(path), before);
    // A single entry means whatever the write created beside the file was removed after the
    // failure.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

TEST(IniWriteFileTest, WriteTextUpdatesTheFileAndTheCopyInMemory)
{
    const fs::path dir = test::MakeTempDir("tervane-ini");
    const fs::path path = dir / "tervane.ini";
    WriteBytes(path, "[Drives]\r\nDrive A:=old\r\n");
    CIniFile file(path.string());

    // Section, key and case differ from the file, and the value is quoted. The existing line must
    // be matched, and memory then holds the value without quotes.
    ASSERT_TRUE(file.WriteText("drives", "drive a:", "\"Img/a.img\""));
    ASSERT_TRUE(file.WriteText("Drives", "Drive B:", "Img/b.img"));
    // A section absent from both file and memory is created in both.
    ASSERT_TRUE(file.WriteText("Other", "Key", "v"));
    EXPECT_EQ(file.Find("Drives", "Drive A:"), "Img/a.img");
    EXPECT_EQ(file.Find("Drives", "Drive B:"), "Img/b.img");
    EXPECT_EQ(file.Find("Other", "Key"), "v");

    // What memory holds is what a fresh read of the file gives.
    const CIniFile reread(path.string());
    // Memory must agree with a fresh read of the rewritten file key by key, not just with the
    // values written.
    for (const char* key : {"Drive A:", "Drive B:"}) EXPECT_EQ(reread.Find("Drives", key), file.Find("Drives", key));
    EXPECT_EQ(reread.Find("Other", "Key"), "v");
    fs::remove_all(dir);
}

TEST(IniWriteFileTest, WriteTextWithoutAFileChangesNothing)
{
    CIniFile file = CIniFile::FromText("[Drives]\nDrive A:=a\n");
    // A CIniFile built from text has no file to write to, so WriteText fails and its copy in
    // memory keeps the old value.
    EXPECT_FALSE(file.WriteText("Drives", "Drive A:", "b"));
    EXPECT_EQ(file.Find("Drives", "Drive A:"), "a");
}

}  // namespace
}  // namespace tervane
