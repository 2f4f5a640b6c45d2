#include <gtest/gtest.h>

#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "DesktopTestSupport.h"
#include "desktop/CommandLine.h"
#include "desktop/MainWindow.h"
#include "desktop/SingleInstance.h"
#include "session/EmulatorSession.h"
#include "support/TestMachine.h"

namespace tervane {
namespace {

// Runs the event loop until done says so; gives up after a generous while, so that a
// hand-over that never comes fails the test instead of hanging it.
bool WaitFor(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return done();
}

// The running instance: a main window without firmware (no machine is needed to take
// files over) and its instance server under a name of the test's own.
class SingleInstanceTest : public ::testing::Test {
protected:
    SingleInstanceTest()
        : m_directory(false),
          m_serverName(QString::fromStdString(m_directory.Path() + "instance")),
          m_window(m_directory.Path(), m_host)
    {
    }

    void StartServer()
    {
        m_server = std::make_unique<CInstanceServer>(m_serverName);
        QObject::connect(m_server.get(), &CInstanceServer::HandOverReceived, &m_window,
                         &CMainWindow::TakeOverCommandLine);
        ASSERT_TRUE(m_server->Listen());
    }

    // What a second start of the program in the folder with the arguments hands over.
    static std::string HandOverText(std::vector<std::string> arguments)
    {
        return ToHandOverText(CommandLine{"/home/user/music", std::move(arguments)});
    }

    PendingNames& Pending() { return m_window.Session().Pending(); }
    Settings& GetSettings() { return m_window.Session().GetSettings(); }

    test::CTempProgramDirectory m_directory;
    QString m_serverName;
    test::CRecordingHost m_host;
    CMainWindow m_window;
    std::unique_ptr<CInstanceServer> m_server;
};

TEST_F(SingleInstanceTest, TheSecondStartHandsItsFilesToTheRunningOne)
{
    StartServer();
    // The script is looked for in the Scripts directory; the tape, which is not there, is
    // told of.
    std::ofstream(m_directory.Path() + "scripts/go.bkscript") << "10\n";
    ASSERT_TRUE(HandOverToRunningInstance(m_serverName, HandOverText({"-t", "songs/intro.tap", "-s", "go.bkscript"})));
    ASSERT_TRUE(WaitFor([this] { return !Pending().tape.empty(); }));
    EXPECT_EQ(Pending(), (PendingNames{.tape = "intro.tap", .script = "go.bkscript"}));
    // A relative path is taken from the second start's folder, not the running one's.
    EXPECT_EQ(GetSettings().tapesDirectory, "/home/user/music/songs/");
    EXPECT_TRUE(m_window.Session().Script().IsRunning()) << "the named files are started";
    ASSERT_EQ(m_host.Errors().size(), 1u);
    EXPECT_EQ(m_host.Errors()[0], "'/home/user/music/songs/intro.tap' does not exist.");
}

TEST_F(SingleInstanceTest, WithoutARunningInstanceNothingIsHandedOver)
{
    EXPECT_FALSE(HandOverToRunningInstance(m_serverName, HandOverText({"-t", "intro.tap"})));
}

// The real program started a second time with the same program directory: it finds the
// running instance in the user's runtime folder, hands its command line over and ends at once.
TEST_F(SingleInstanceTest, ASecondProgramHandsItsCommandLineOverAndEnds)
{
    const QString runtime = QString::fromStdString(m_directory.Path() + "runtime");
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    m_serverName = CInstanceServer::ServerName(m_directory.Path(), CInstanceServer::CurrentDisplay());
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
    ASSERT_TRUE(m_serverName.startsWith(runtime));
    StartServer();

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", runtime);
    environment.insert("TERVANE_HOME", QString::fromStdString(m_directory.Path()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(environment);
    second.setWorkingDirectory(QString::fromStdString(m_directory.Path()));
    second.start(QStringLiteral(TERVANE_DESKTOP_PROGRAM), {QStringLiteral("-t"), QStringLiteral("songs/intro.tap")});
    ASSERT_TRUE(WaitFor([&second] { return second.state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    ASSERT_TRUE(WaitFor([this] { return !Pending().tape.empty(); }));
    EXPECT_EQ(Pending().tape, "intro.tap");
    EXPECT_EQ(GetSettings().tapesDirectory, m_directory.Path() + "songs/");
}

// Each program directory on each display has an emulator of its own.
TEST(InstanceName, StandsForTheProgramDirectoryAndTheDisplay)
{
    const QString name = CInstanceServer::ServerName("/home/u/.local/share/tervane/", "xcb/:0");
    EXPECT_EQ(name, CInstanceServer::ServerName("/home/u/.local/share/tervane/", "xcb/:0"));
    EXPECT_NE(name, CInstanceServer::ServerName("/home/u/portable/", "xcb/:0"));
    EXPECT_NE(name, CInstanceServer::ServerName("/home/u/.local/share/tervane/", "xcb/:1"));
    EXPECT_NE(name, CInstanceServer::ServerName("/home/u/.local/share/tervane/", "wayland/wayland-0"));
    // A directory that exists is one directory however it is named.
    const test::CTempProgramDirectory directory(false);
    const std::string path = directory.Path();
    std::filesystem::create_directory_symlink(path, path + "link");
    for (const std::string& alias : {path.substr(0, path.size() - 1), path + "./", path + "link/"}) {
        EXPECT_EQ(CInstanceServer::ServerName(alias, "xcb/:0"), CInstanceServer::ServerName(path, "xcb/:0")) << alias;
    }
    // A socket's path is short; the name stays so whatever the directory.
    EXPECT_LT(CInstanceServer::ServerName("/" + std::string(4000, 'd') + "/", "xcb/:0").toLocal8Bit().size(), 108);
}

// Another user's process that reaches the socket (a runtime folder others may enter) is
// told apart by its credentials. Only root can act as another user.
TEST(InstancePeer, AnotherUsersConnectionIsNotThisUsers)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    char folder[] = "/tmp/tervane-peer-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    chmod(folder, 0777);
    const std::string path = std::string(folder) + "/socket";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    chmod(path.c_str(), 0777);
    ASSERT_EQ(listen(listener, 2), 0);

    const auto connectAs = [&](uid_t user) {
        const pid_t child = fork();
        if (child == 0) {
            if (setuid(user) != 0) _exit(1);
            const int s = socket(AF_UNIX, SOCK_STREAM, 0);
            const int connected = connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
            _exit(connected == 0 ? 0 : 1);
        }
        const int accepted = accept(listener, nullptr, nullptr);
        int status = 0;
        waitpid(child, &status, 0);
        const bool same = IsPeerThisUser(accepted);
        close(accepted);
        return same;
    };
    EXPECT_TRUE(connectAs(0));
    EXPECT_FALSE(connectAs(65534));
    EXPECT_FALSE(IsPeerThisUser(-1));
    close(listener);
    unlink(path.c_str());
    rmdir(folder);
}

// A crashed instance leaves its socket behind, bound but with nobody listening.
TEST_F(SingleInstanceTest, ASocketLeftByACrashedInstanceDoesNotBlockTheStart)
{
    const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(stale, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = m_serverName.toLocal8Bit();
    ASSERT_LT(static_cast<size_t>(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    ASSERT_EQ(bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(stale);

    EXPECT_FALSE(HandOverToRunningInstance(m_serverName, HandOverText({"-t", "intro.tap"})));
    StartServer();
    ASSERT_TRUE(HandOverToRunningInstance(m_serverName, HandOverText({"-t", "intro.tap"})));
    EXPECT_TRUE(WaitFor([this] { return Pending().tape == "intro.tap"; }));
}

// Help and wrong options are the second start's to tell; a text that is no hand-over at
// all is dropped.
TEST_F(SingleInstanceTest, OnlyACommandLineToContinueChangesTheNames)
{
    Pending().tape = "kept.tap";
    for (const std::string& text : {HandOverText({"--help"}), HandOverText({"--bogus"}), std::string("'open quote"),
                                  std::string(" ")}) {
        m_window.TakeOverCommandLine(text);
        EXPECT_EQ(Pending(), PendingNames{.tape = "kept.tap"}) << text;
    }
}

TEST_F(SingleInstanceTest, AHandOverWaitsWhileADialogIsOpen)
{
    bool takenWhileOpen = true;
    QDialog dialog(&m_window);
    QTimer::singleShot(0, &dialog, [&] {
        m_window.TakeOverCommandLine(HandOverText({"-t", "intro.tap"}));
        takenWhileOpen = !Pending().tape.empty();
        dialog.reject();
    });
    dialog.exec();
    EXPECT_FALSE(takenWhileOpen);
    EXPECT_TRUE(WaitFor([this] { return Pending().tape == "intro.tap"; }));
}

TEST_F(SingleInstanceTest, AnOverlongHandOverIsDropped)
{
    StartServer();
    std::vector<std::string> received;
    QObject::connect(m_server.get(), &CInstanceServer::HandOverReceived, m_server.get(),
                     [&received](const std::string& text) { received.push_back(text); });
    const std::string overlong = HandOverText({"-t", std::string(CInstanceServer::kMaxHandOverBytes, 'a') + ".tap"});
    ASSERT_TRUE(HandOverToRunningInstance(m_serverName, overlong));
    const std::string text = HandOverText({"-t", "intro.tap"});
    ASSERT_TRUE(HandOverToRunningInstance(m_serverName, text));
    ASSERT_TRUE(WaitFor([this] { return Pending().tape == "intro.tap"; }));
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(received, std::vector<std::string>{text});
}

}  // namespace
}  // namespace tervane
