#include "desktop/SingleInstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <memory>

namespace tervane {

namespace {

// A running instance answers at once; this only bounds a hung one.
constexpr int kConnectionMilliseconds = 2000;

// What one connection has written so far.
struct HandOver {
    QByteArray text;
    bool tooLong = false;
};

}  // namespace

QString CInstanceServer::UserServerName()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString name = QString::fromLatin1(kInstanceName);
    return runtime.isEmpty() ? name : QDir(runtime).filePath(name);
}

CInstanceServer::CInstanceServer(QString serverName, QObject* parent)
    : QObject(parent), m_serverName(std::move(serverName))
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &CInstanceServer::AcceptConnections);
}

bool CInstanceServer::Listen()
{
    if (m_server.listen(m_serverName)) return true;
    if (m_server.serverError() != QAbstractSocket::AddressInUseError) return false;
    // The name's socket is there, but no instance answered on it when this one started.
    QLocalServer::removeServer(m_serverName);
    return m_server.listen(m_serverName);
}

void CInstanceServer::AcceptConnections()
{
    // The second instance writes its command line and disconnects; the text is whole then.
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        auto handOver = std::make_shared<HandOver>();
        const auto read = [socket, handOver] {
            if (handOver->tooLong) return;
            handOver->text += socket->readAll();
            if (handOver->text.size() > kMaxHandOverBytes) {
                handOver->tooLong = true;
                socket->abort();
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, handOver, read] {
            read();
            socket->deleteLater();
            if (!handOver->tooLong) emit HandOverReceived(handOver->text.toStdString());
        });
    }
}

bool HandOverToRunningInstance(const QString& serverName, const std::string& text)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(kConnectionMilliseconds)) return false;
    socket.write(text.data(), static_cast<qint64>(text.size()));
    // Disconnecting writes what is still buffered first.
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kConnectionMilliseconds);
    return true;
}

}  // namespace tervane
