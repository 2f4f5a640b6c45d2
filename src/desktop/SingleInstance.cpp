#include "desktop/SingleInstance.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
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

QString CInstanceServer::ServerName(const std::string& programDirectory, const QString& display)
{
    // One directory however it is spelt (a trailing slash, a link to it).
    const QString given = QFile::decodeName(QByteArray::fromStdString(programDirectory));
    const QString canonical = QFileInfo(given).canonicalFilePath();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QFile::encodeName(canonical.isEmpty() ? given : canonical));
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(display.toUtf8());
    const QString name = QStringLiteral("tervane-") + QString::fromLatin1(hash.result().toHex().left(32));
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? name : QDir(runtime).filePath(name);
}

QString CInstanceServer::CurrentDisplay()
{
    const QString platform = QGuiApplication::platformName();
    QString display;
    if (platform == QLatin1String("xcb")) {
        // ":0" and ":0.0" are one display: the screen number is left out.
        display = QString::fromLocal8Bit(qgetenv("DISPLAY"));
        const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
        const qsizetype dot = display.indexOf(QLatin1Char('.'), colon + 1);
        if (colon >= 0 && dot > colon) display.truncate(dot);
    } else if (platform.startsWith(QLatin1String("wayland"))) {
        display = QString::fromLocal8Bit(qgetenv("WAYLAND_DISPLAY"));
        if (display.isEmpty()) display = QStringLiteral("wayland-0");
    }
    return platform + QLatin1Char('/') + display;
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
        // The socket's permissions keep other users out; this holds where they do not
        // (a runtime folder others may enter, a file system without permissions).
        if (!IsPeerThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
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

bool IsPeerThisUser(qintptr socketDescriptor)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return length == sizeof credentials && credentials.uid == geteuid();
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
