#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// A web server on 127.0.0.1 that answers every request with one canned
// answer (or never answers), and keeps the request line it was sent.
// Runs on the test's thread: the client's waits let it work.
class WebServer : public QObject
{
public:
    WebServer();

    QByteArray answer;  // whole HTTP answer; empty: accept and stay silent
    QByteArray request; // the request line of the last request
    QTcpServer server;
    QList<QTcpSocket *> sockets;

    // "http://127.0.0.1:<port>"
    QString base() const;
    // A 200 answer carrying body as CSV text.
    static QByteArray ok(const QByteArray &body);
};
