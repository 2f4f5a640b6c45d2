// tervane: the BK0010(01) emulator's desktop program.

#include <QApplication>
#include <cstdio>

#include "desktop/AudioOutput.h"
#include "desktop/CommandLine.h"
#include "desktop/DesktopDialogs.h"
#include "desktop/MainWindow.h"
#include "desktop/ProgramInfo.h"
#include "desktop/SingleInstance.h"
#include "session/EmulatorSession.h"
#include "session/ProgramDirectory.h"

namespace {

constexpr int kUsageError = 2;

}  // namespace

int main(int argc, char** argv)
{
    // The help needs no display: it is shown before the window system is reached.
    if (tervane::ParseCommandLine(tervane::CommandLineOf(argc, argv)).action == tervane::CommandLineAction::Help) {
        std::fputs(tervane::HelpText().c_str(), stdout);
        return 0;
    }
    // Qt takes its own options (-platform and the like) out of the arguments.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(tervane::kProgramName));
    QApplication::setDesktopFileName(QStringLiteral("tervane"));

    const tervane::CommandLine arguments = tervane::CommandLineOf(argc, argv);
    const tervane::CommandLineResult commandLine = tervane::ParseCommandLine(arguments);
    if (commandLine.action != tervane::CommandLineAction::Continue) {
        std::fprintf(stderr, "%s\n\n%s", commandLine.message.c_str(), tervane::HelpText().c_str());
        return kUsageError;
    }
    // An emulator of this program directory already runs on this display: it starts the
    // files named here instead.
    const std::string programDirectory = tervane::FindProgramDirectory();
    const QString instanceName =
        tervane::CInstanceServer::ServerName(programDirectory, tervane::CInstanceServer::CurrentDisplay());
    if (tervane::HandOverToRunningInstance(instanceName, tervane::ToHandOverText(arguments))) return 0;

    tervane::CDesktopDialogs dialogs;
    tervane::CMainWindow window(programDirectory, dialogs);
    window.ConnectDialogs(dialogs);
    tervane::CEmulatorSession& session = window.Session();
    commandLine.files.ApplyTo(session.Pending(), session.GetSettings());
    window.AttachDisks(commandLine.disks);
    tervane::CInstanceServer instanceServer(instanceName);
    QObject::connect(&instanceServer, &tervane::CInstanceServer::HandOverReceived, &window,
                     &tervane::CMainWindow::TakeOverCommandLine);
    instanceServer.Listen();
    window.Start(std::make_unique<tervane::CAudioOutput>(session.GetSettings().cpuSetsPerSecond));
    window.ReportUnknownFiles(commandLine.unknownFiles);
    return QApplication::exec();
}
