/*
 * Checks RegisterFileTypes against a temporary data home. It must write a desktop entry under
 * applications/ and a MIME package under mime/packages/, escape the program path and rewrite both
 * files on every call. It must also skip a data home that is relative or cannot be written, and
 * still write one file when the other is blocked. The last test calls the overload without
 * arguments, which uses XDG_DATA_HOME and the running program's own path.
 */
#include "desktop/FileTypeRegistration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/TestPaths.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;

class FileTypeRegistrationTest : public testing::Test {
protected:
    void SetUp() override { m_dataHome = test::MakeTempDir("tervane-xdg"); }
    void TearDown() override { fs::remove_all(m_dataHome); }

    fs::path DesktopEntry() const { return m_dataHome / "applications" / "tervane.desktop"; }
    fs::path MimePackage() const { return m_dataHome / "mime" / "packages" / "tervane.xml"; }

    static std::string ReadText(const fs::path& path)
    {
        std::ifstream stream(path, std::ios::binary);
        std::ostringstream content;
        content << stream.rdbuf();
        return content.str();
    }

    // The value of a key of the desktop entry, as written.
    std::string EntryValue(const std::string& key) const
    {
        std::istringstream lines(ReadText(DesktopEntry()));
        for (std::string line; std::getline(lines, line);) {
            // Requiring '=' right after the key keeps it from matching a longer key that begins
            // with it; the first matching line wins.
            if (line.starts_with(key + "=")) return line.substr(key.size() + 1);
        }
        // No expected value equals this marker, so an absent key fails with a readable message.
        return "<missing>";
    }

    fs::path m_dataHome;
};

TEST_F(FileTypeRegistrationTest, WritesTheDesktopEntryAndTheMimePackage)
{
    RegisterFileTypes(m_dataHome.string(), "/opt/tervane/bin/tervane");

    EXPECT_TRUE(ReadText(DesktopEntry()).starts_with("[Desktop Entry]\n"));
    EXPECT_EQ(EntryValue("Type"), "Application");
    EXPECT_EQ(EntryValue("Exec"), "\"/opt/tervane/bin/tervane\" %f");
    EXPECT_EQ(EntryValue("TryExec"), "/opt/tervane/bin/tervane");
    // ROM images are given a type and an icon but are not opened.
    EXPECT_EQ(EntryValue("MimeType"), "application/x-tervane-bin;application/x-tervane-msf;"
                                      "application/x-tervane-tap;application/x-tervane-bkscript;");

    const std::string package = ReadText(MimePackage());
    EXPECT_TRUE(package.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mime-info "));
    EXPECT_TRUE(package.ends_with("</mime-info>\n"));
    for (const char* extension : {"bin", "msf", "tap", "bkscript", "rom"}) {
        const std::string type = std::string("application/x-tervane-") + extension;
        const size_t start = package.find("<mime-type type=\"" + type + "\">");
        ASSERT_NE(start, std::string::npos) << type;
        // The declaration runs from the type's opening tag to the next closing tag, so the glob
        // and icon must sit in that type's own block; with no closing tag, substr stops at the end
        // of the package.
        const std::string declaration = package.substr(start, package.find("</mime-type>", start) - start);
        EXPECT_NE(declaration.find(std::string("<glob pattern=\"*.") + extension + "\"/>"), std::string::npos)
            << declaration;
        EXPECT_NE(declaration.find("<icon name=\"application-x-tervane-" + std::string(extension) + "\"/>"),
                  std::string::npos)
            << declaration;
    }
    EXPECT_EQ(package.find("*.wav"), std::string::npos);
}

// The Exec key quotes the program's path by the desktop entry rules (double quotes with
// '"', '`', '$' and '\' escaped, '%' doubled), then escapes backslashes for the entry's
// string format; TryExec takes only the second step.
TEST_F(FileTypeRegistrationTest, QuotesAnAwkwardProgramPath)
{
    RegisterFileTypes(m_dataHome.string(), "/opt/my apps/100%/\"q\"/$x\\y/`t`/tervane");
    // One backslash in the path becomes two after quoting and four after string escaping, but only
    // two in TryExec; '%' is doubled only in Exec. The C++ literal doubles every backslash once
    // more.
    EXPECT_EQ(EntryValue("Exec"), "\"/opt/my apps/100%%/\\\\\"q\\\\\"/\\\\$x\\\\\\\\y/\\\\`t\\\\`/tervane\" %f");
    EXPECT_EQ(EntryValue("TryExec"), "/opt/my apps/100%/\"q\"/$x\\\\y/`t`/tervane");
}

TEST_F(FileTypeRegistrationTest, RewritesTheFilesAtEveryStart)
{
    RegisterFileTypes(m_dataHome.string(), "/old/place/tervane");
    const std::string package = ReadText(MimePackage());
    // After the package is spoilt, a second call must restore it byte for byte, which shows it is
    // rewritten each time and does not depend on the program path.
    std::ofstream(MimePackage(), std::ios::trunc) << "spoilt";

    RegisterFileTypes(m_dataHome.string(), "/new/place/tervane");
    EXPECT_EQ(EntryValue("Exec"), "\"/new/place/tervane\" %f");
    EXPECT_EQ(ReadText(MimePackage()), package);
}

TEST_F(FileTypeRegistrationTest, IgnoresADataHomeThatCannotBeWritten)
{
    const fs::path blocked = m_dataHome / "file";
    // A regular file where the data home should be: nothing can be created under it, and the file
    // must stay as it was.
    std::ofstream(blocked) << "not a folder";
    EXPECT_NO_THROW(RegisterFileTypes(blocked.string(), "/opt/tervane"));
    EXPECT_EQ(ReadText(blocked), "not a folder");
}

// An empty or relative data home would put the files wherever the program runs.
TEST_F(FileTypeRegistrationTest, IgnoresARelativeDataHome)
{
    const fs::path previous = fs::current_path();
    // Working inside the empty temporary folder makes any relative write land where is_empty sees
    // it. The old directory is restored before the check, so later code does not run inside a
    // folder that TearDown removes.
    fs::current_path(m_dataHome);
    RegisterFileTypes("", "/opt/tervane");
    RegisterFileTypes("data", "/opt/tervane");
    fs::current_path(previous);
    EXPECT_TRUE(fs::is_empty(m_dataHome));
}

TEST_F(FileTypeRegistrationTest, OneBlockedFileDoesNotStopTheOther)
{
    // A file named applications blocks the desktop entry, but the MIME package must still be
    // written.
    std::ofstream(m_dataHome / "applications") << "not a folder";
    EXPECT_NO_THROW(RegisterFileTypes(m_dataHome.string(), "/opt/tervane"));
    EXPECT_TRUE(fs::is_regular_file(MimePackage()));
}

// The running program registers itself under $XDG_DATA_HOME.
TEST_F(FileTypeRegistrationTest, RegistersTheRunningProgram)
{
    const char* saved = std::getenv("XDG_DATA_HOME");
    // The value is copied because setenv may invalidate the pointer getenv returned. It is
    // restored afterwards, or unset if it was absent, so later tests see the same environment.
    const std::string previous = saved ? saved : "";
    ::setenv("XDG_DATA_HOME", m_dataHome.c_str(), 1);
    RegisterFileTypes();
    if (saved) {
        ::setenv("XDG_DATA_HOME", previous.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }

    // On Linux /proc/self/exe links to the running test binary, and that path must be the one the
    // entry names.
    EXPECT_EQ(EntryValue("TryExec"), fs::read_symlink("/proc/self/exe").string());
    EXPECT_TRUE(fs::is_regular_file(MimePackage()));
}

}  // namespace
}  // namespace tervane
