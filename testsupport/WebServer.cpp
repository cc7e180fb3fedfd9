/*
 * Listens on a local port, waits on each connection for a complete request head, keeps its first
 * line and sends the canned answer.
 */
#include "testsupport/WebServer.h"

#include <QTcpSocket>

WebServer::WebServer()
{
    // With no port given the system picks a free one, which base() reads back.
    server.listen(QHostAddress::LocalHost);
    connect(&server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *s = server.nextPendingConnection()) {
            sockets << s;
            connect(s, &QTcpSocket::readyRead, this, [this, s] {
                // Peeking leaves the bytes in the socket, so a head that arrives in pieces is
                // whole at a later readyRead.
                const QByteArray head = s->peek(s->bytesAvailable());
                if (!head.contains("\r\n\r\n"))
                    return;
                request = head.left(head.indexOf("\r\n"));
                s->readAll();
                if (!answer.isEmpty()) {
                    s->write(answer);
                    s->disconnectFromHost();
                }
            });
        }
    });
}

QString WebServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
}

QByteArray WebServer::ok(const QByteArray &body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/csv\r\nConnection: close\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}
