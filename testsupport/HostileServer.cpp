/*
 * Plays a scripted line server on the test's own event loop. A connection gets the greeting or
 * starts the flood at once; after that read cuts the input into lines, records the commands and
 * answers them from the script. Set the script before the client connects.
 */
#include "testsupport/HostileServer.h"

#include <QTcpSocket>
#include <QTimer>

HostileServer::HostileServer()
{
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        QTcpSocket *s = m_server.nextPendingConnection();
        connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            clientClosed = true;
            s->deleteLater();
        });
        if (floodAfter.isEmpty()) {
            // The greeting loses its line end, so the flood continues that same line: "220 hostile
            // ESMTP" and then chunk after chunk.
            s->write(greeting.left(greeting.indexOf('\r') < 0 ? greeting.size() : greeting.indexOf('\r')));
            flood(s);
        } else {
            s->write(greeting);
        }
    });
}

void HostileServer::read(QTcpSocket *s)
{
    m_buffer += s->readAll();
    qsizetype lf;
    // A line may arrive in pieces; an unfinished rest stays in the buffer until its line feed
    // comes.
    while ((lf = m_buffer.indexOf('\n')) >= 0) {
        const QString line = QString::fromLatin1(m_buffer.left(lf)).remove(QLatin1Char('\r'));
        m_buffer.remove(0, lf + 1);
        if (m_inData) {
            if (line == QLatin1String(".")) {
                m_inData = false;
                s->write(replies.value(QStringLiteral("."), "250 queued\r\n"));
            }
            continue;
        }
        commands << line;
        const QString verb = line.section(QLatin1Char(' '), 0, 0).toUpper();
        if (verb == floodAfter) {
            flood(s);
            continue;
        }
        QByteArray reply = replies.value(verb, "250 ok\r\n");
        if (verb == QLatin1String("DATA") && !replies.contains(verb))
            reply = "354 go on\r\n";
        if (verb == QLatin1String("QUIT") && !replies.contains(verb))
            reply = "221 bye\r\n";
        // Only a 354 reply starts the message text; after a scripted refusal the next lines are
        // still commands.
        if (verb == QLatin1String("DATA"))
            m_inData = reply.startsWith("354");
        s->write(reply);
    }
}

void HostileServer::flood(QTcpSocket *s)
{
    // A chunk whenever the last has left, so the flood goes as fast as the
    // client reads and stops as soon as the client hangs up.
    auto *timer = new QTimer(s);
    timer->setInterval(0);
    connect(timer, &QTimer::timeout, s, [this, s, timer] {
        // Checked before a chunk is queued, so the total can pass the limit by part of one: limit
        // 10 with chunks of 4 stops at 12.
        if (s->state() != QAbstractSocket::ConnectedState || flooded >= floodLimit) {
            timer->stop();
            return;
        }
        if (s->bytesToWrite() > 4 * floodChunk.size())
            return;
        s->write(floodChunk);
        flooded += floodChunk.size();
    });
    timer->start();
}
