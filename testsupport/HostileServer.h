#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

// A small scripted line server on 127.0.0.1 for tests of clients facing
// broken or hostile peers. It sends `greeting` on connection and answers each
// line by its first word (upper case) from `replies` ("250 ok" when none is
// given). The word in `floodAfter` ("" for the connection itself) makes it
// send `floodChunk` again and again, without ever ending the reply, until the
// client closes the connection or `floodLimit` bytes have gone out.
// Runs on the test's thread: the client's waits let it work.
class HostileServer : public QObject
{
public:
    HostileServer();

    quint16 port() const { return m_server.serverPort(); }

    QByteArray greeting = "220 hostile ESMTP\r\n";
    QHash<QString, QByteArray> replies;
    QString floodAfter = QStringLiteral("-");
    QByteArray floodChunk;
    qint64 floodLimit = 256ll << 20;

    QStringList commands;      // lines the client sent
    qint64 flooded = 0;        // bytes of flood sent
    bool clientClosed = false; // the client ended the connection

private:
    void read(QTcpSocket *s);
    void flood(QTcpSocket *s);

    QTcpServer m_server;
    QByteArray m_buffer;
    bool m_inData = false;
};
