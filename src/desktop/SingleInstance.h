#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <string>

namespace tervane {

// One emulator at a time: the running one listens on a local socket under the instance
// name, and a second start of the program writes its command line there and ends.
class CInstanceServer : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kInstanceName = "Tervane Instance";
    // Hand-overs longer than this are no command line and are dropped.
    static constexpr qsizetype kMaxHandOverBytes = 64 * 1024;

    // The socket of this user's instance: the instance name in the user's runtime folder,
    // so that the emulators of different users on one host never meet.
    static QString UserServerName();

    explicit CInstanceServer(QString serverName, QObject* parent = nullptr);

    // Starts listening. A socket left behind by an instance that ended without closing it
    // (one that nobody answers on) is removed first. False when no socket can be made; the
    // program then runs without taking hand-overs.
    bool Listen();

signals:
    // A second instance has handed over its command line, as it wrote it.
    void HandOverReceived(const std::string& text);

private:
    void AcceptConnections();

    QString m_serverName;
    QLocalServer m_server;
};

// The second instance's side: writes the text to the instance listening under the name.
// False when no instance listens there (none runs, or one ended without closing its socket).
bool HandOverToRunningInstance(const QString& serverName, const std::string& text);

}  // namespace tervane
