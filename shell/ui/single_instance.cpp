#include "shell/ui/single_instance.h"

#include "platform/registry_store.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

#include <unistd.h>

namespace quenby {

namespace {
    constexpr int CONNECT_TIMEOUT_MS = 500;
    constexpr int STALE_LOOKS = 3;
    constexpr int STALE_LOOK_PAUSE_MS = 50;
    const QByteArray RAISE_REQUEST = "raise\n";
} // namespace

QString SingleInstance::ServerName()
{
    const QString file = QFileInfo(QString::fromStdString(RegistryStore::Instance().FilePath()))
                             .absoluteFilePath();
    const QByteArray hash
        = QCryptographicHash::hash(file.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("quenby-%1-%2").arg(getuid()).arg(QString::fromLatin1(hash));
}

bool SingleInstance::OtherInstanceRunning()
{
    QLocalSocket socket;
    socket.connectToServer(ServerName());
    const bool connected = socket.waitForConnected(CONNECT_TIMEOUT_MS);
    socket.abort();
    return connected;
}

bool SingleInstance::RaiseOtherInstance()
{
    QLocalSocket socket;
    socket.connectToServer(ServerName());
    if (!socket.waitForConnected(CONNECT_TIMEOUT_MS))
        return false;
    socket.write(RAISE_REQUEST);
    const bool sent = socket.waitForBytesWritten(CONNECT_TIMEOUT_MS);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(CONNECT_TIMEOUT_MS);
    return sent;
}

bool SingleInstance::Listen()
{
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::Accept,
        Qt::UniqueConnection);
    // Bound at its name directly: of two starts at the same moment the system gives the name to
    // one. (With access options the socket is made elsewhere and renamed over the name, which
    // takes it from a live instance.)
    m_server.setSocketOptions(QLocalServer::NoOptions);
    if (m_server.listen(ServerName()))
        return true;
    // Taken: by a live instance, perhaps one a moment from listening, or by the socket of one
    // that crashed.
    for (int look = 0; look < STALE_LOOKS; ++look) {
        if (OtherInstanceRunning())
            return false;
        QThread::msleep(STALE_LOOK_PAUSE_MS);
    }
    QLocalServer::removeServer(ServerName());
    return m_server.listen(ServerName());
}

void SingleInstance::Close() { m_server.close(); }

void SingleInstance::Accept()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->readAll().contains("raise") && onRaise)
                onRaise();
        });
    }
}

} // namespace quenby
