#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <string>

namespace tervane {

// One emulator for each program directory and display: the running one listens on a local
// socket named after both, and a second start with the same ones writes its command line
// there and ends. Starts with another program directory or on another display run on
// their own.
class CInstanceServer : public QObject {
    Q_OBJECT

public:
    // Hand-overs longer than this are no command line and are dropped.
    static constexpr qsizetype kMaxHandOverBytes = 64 * 1024;

    // The socket of this user's instance for the program directory on the display: in the
    // user's runtime folder, so that the emulators of different users never meet, under a
    // name that stands for the directory and the display (a socket path is short).
    static QString ServerName(const std::string& programDirectory, const QString& display);
    // The display the program shows its window on: the window system and its display.
    static QString CurrentDisplay();

    explicit CInstanceServer(QString serverName, QObject* parent = nullptr);

    // Starts listening, on a socket only the user can reach. A socket left behind by an
    // instance that ended without closing it (one that nobody answers on) is removed
    // first. False when no socket can be made; the program then runs without taking
    // hand-overs.
    bool Listen();

signals:
    // A second instance of the same user has handed over its command line, as it wrote it.
    void HandOverReceived(const std::string& text);

private:
    void AcceptConnections();

    QString m_serverName;
    QLocalServer m_server;
};

// Whether the process at the other end of a connected local socket runs as this process's
// user; false when that cannot be told.
bool IsPeerThisUser(qintptr socketDescriptor);

// The second instance's side: writes the text to the instance listening under the name.
// False when no instance listens there (none runs, or one ended without closing its socket).
bool HandOverToRunningInstance(const QString& serverName, const std::string& text);

}  // namespace tervane
