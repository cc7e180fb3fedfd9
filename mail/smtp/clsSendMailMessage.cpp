// The message phase of clsSendMail: checks, envelope, header, body and
// attachments (RFC 5321 3.3, RFC 5322 3.6, RFC 2045 to 2047), and the size
// estimate behind the progress figures.

#include "mail/smtp/MimeText.h"
#include "mail/smtp/clsSendMail.h"

#include <QDateTime>
#include <QFile>
#include <QSslSocket>

#include <algorithm>

namespace {

// Attachments go out in blocks of 11400 bytes: 200 base64 lines of 57 bytes,
// so the 76-character lines run on across blocks.
constexpr qint64 kSendMailBlock = 11400;

// A name on a line where it cannot be encoded (a Content-ID, a uuencode
// "begin" line), without the control characters that would break the line.
QString withoutControls(const QString &text)
{
    QString out = text;
    out.removeIf([](QChar c) { return c.unicode() < 32 || c.unicode() == 127; });
    return out;
}

// A display name on one line: a name is a phrase of one line (RFC 5322 3.2.5),
// so its line breaks become blanks before it is encoded.
QString oneLine(const QString &text)
{
    QString out = text;
    // The pair goes first so that it becomes one blank; with the single characters replaced first,
    // "a\r\nb" would come out with two blanks.
    out.replace(QLatin1String("\r\n"), QLatin1String(" "));
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

}

// Adds up rough lengths, in characters, of what the login, envelope, header, text and attachments
// will send. The sum is only the base for the percent figures, so it may be off without harm to
// the message, but a line added to sendOneMessage() should be counted here too.
qint64 clsSendMail::EstimateMessageSize() const
{
    qint64 size = m_from.size();
    if (m_useAuthentication)
        size += m_from.size() + 118 + (m_userName.size() * 4) / 3 + (m_password.size() * 4) / 3;
    else
        size += 93;
    // twice is 2 for To and Cc, whose addresses go out in RCPT TO and again in the header, and 1
    // for Bcc, which stands in RCPT TO only. A first To address of 20 characters counts 2 * 20 +
    // 21 - 6 = 55, a second one of that length 61.
    const auto addresses = [&](const QStringList &list, int twice) {
        for (qsizetype i = 0; i < list.size(); ++i)
            size += twice * list[i].size() + 21 - (i == 0 ? 6 : 0);
    };
    const auto names = [&](const QStringList &list) {
        for (const QString &n : list)
            size += n.size() + 11;
    };
    addresses(m_toList, 2);
    names(m_toNames);
    addresses(m_ccList, 2);
    names(m_ccNames);
    addresses(m_bccList, 1);
    if (!m_fromDisplayName.isEmpty())
        size += m_fromDisplayName.size() + 3;
    if (!m_replyTo.isEmpty())
        size += m_replyTo.size() + 14;
    size += m_subject.size() + m_message.size();
    if (m_encodeType == 0) {
        size += (m_asHtml && !m_contentBase.isEmpty()) ? m_contentBase.size() + 82 : 64;
        // The receipt line repeats the sender's name and address, so both are counted once more.
        if (m_receipt)
            size += m_fromDisplayName.size() + m_from.size() + 36;
    }
    // Base64 turns 3 bytes into 4 characters and adds CR LF after each 57 bytes: 5700 bytes give
    // 7600 + 200 = 7800. Uuencode adds a length character and CR LF for each 45 bytes: 4500 bytes
    // give 6000 + 300 = 6300. The name counts twice in MIME because it goes out as both name= and
    // filename=.
    if (m_attachCount > 0) {
        if (m_encodeType == 0)
            size += (m_attachBytes * 4) / 3 + 2 * (m_attachBytes / 57) + 2 * m_attachNameChars
                    + 182 * m_attachCount + 332;
        else
            size += (m_attachBytes * 4) / 3 + 3 * (m_attachBytes / 45) + m_attachNameChars + 20 * m_attachCount;
    }
    return size + m_from.size();
}

// Used for the From line and for the receipt request, so both show the same sender. A display name
// that is empty or all blanks is replaced by the address itself in quoted form.
QString clsSendMail::senderText() const
{
    const QString name = m_fromDisplayName.trimmed().isEmpty()
                             ? MimeText::QuotedString(m_from)
                             : MimeText::EncodeHeaderText(oneLine(m_fromDisplayName), true);
    return name + QStringLiteral(" <") + m_from + QLatin1Char('>');
}

// Pairs addresses and names by position; an address without a name shows itself as the name. An
// empty list gives an empty string, which sendOneMessage() uses to leave out the Cc line.
QString clsSendMail::addressValue(const QStringList &addresses, const QStringList &names) const
{
    QStringList entries;
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        const QString name = i < names.size() ? names[i] : QString();
        const QString shown = name.isEmpty() ? MimeText::QuotedString(addresses[i].trimmed())
                                             : MimeText::EncodeHeaderText(oneLine(name), true);
        entries << shown + QStringLiteral(" <") + addresses[i] + QLatin1Char('>');
    }
    // The line break followed by a tab folds the header: each further recipient stands on a
    // continuation line of the same field.
    return entries.join(QStringLiteral(", \r\n\t"));
}

// Writes one file to the socket, as base64 for mode 0 and as uuencode lines for any other mode.
// The lines around the data belong to the caller, which stops the send without a message of its
// own when this returns false. An empty file writes nothing and is no failure.
bool clsSendMail::SendFileData(const QString &path, int mode)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        queueFailure(file.errorString());
        flushFailure();
        return false;
    }
    int lines = 0;
    while (!file.atEnd()) {
        if (mode == 0) {
            // Cleared before the block is sent; left true from the block before, it would end the
            // wait below at once. That wait only paces the loop: its result is ignored, so two
            // seconds without progress do not fail the send.
            m_progressSeen = false;
            const QByteArray block = file.read(kSendMailBlock);
            if (!socketConnected()) {
                queueFailure(QStringLiteral("Socket not Open"));
                break;
            }
            sendText(MimeText::EncodeBase64Bytes(block));
            // Give the socket the chance to pass the block on and report it.
            WaitForFlag(m_progressSeen, 2, false);
            if (m_aborted)
                break;
        } else {
            // 45 bytes make one full uuencode line of 60 characters after the length character;
            // only the last line of a file is normally shorter.
            const QByteArray chunk = file.read(45);
            if (!socketConnected()) {
                queueFailure(QStringLiteral("Socket not Open"));
                break;
            }
            sendText(MimeText::UUEncodeLine(chunk) + "\r\n");
            // There is no wait per line here, so the event loop gets its turn every 50 lines,
            // which is 2250 bytes of the file.
            if (++lines % 50 == 0)
                MailWait::letEventsRun();
        }
    }
    file.close();
    flushFailure();
    return !m_aborted;
}

void clsSendMail::Send()
{
    // The waits run the event loop, so a click can call Send() again in the middle of a send; that
    // call returns without any signal. SendSuccesful is also emitted while the flag is set, so a
    // directly connected slot cannot start the next send from inside it.
    if (m_busy)
        return; // one send at a time
    m_busy = true;
    sendOneMessage();
    flushFailure();
    m_busy = false;
}

void clsSendMail::sendOneMessage()
{
    // 1. The inputs.
    if (m_from.isEmpty())
        addError(QStringLiteral("Incorrect Sender E-mail Address"));
    // Without MIME no Content-Type line is written, so the receiver could not tell that the text
    // is HTML.
    if (m_asHtml && m_encodeType == 1)
        addError(QStringLiteral("Sending HTML requires MIME encoding"));
    // The three lists share one limit: with the default of 100, 60 To, 30 Cc and 10 Bcc addresses
    // pass, and one more fails.
    const qsizetype recipients = m_toList.size() + m_ccList.size() + m_bccList.size();
    if (recipients == 0)
        addError(QStringLiteral("No Recipient E-mail Address Specified"));
    if (recipients > m_maxRecipients)
        addError(QStringLiteral("Too many recipients"));
    // Makes the names match the addresses one for one, in the property itself: three addresses
    // with the single name Ann leave "Ann", "" and "", which RecipientDisplayName() then reads as
    // "Ann;;" with the default delimiter. Surplus names are dropped from the end.
    if (!m_toList.isEmpty()) {
        while (m_toNames.size() > m_toList.size())
            m_toNames.removeLast();
        while (m_toNames.size() < m_toList.size())
            m_toNames << QString();
    }
    if (!m_ccList.isEmpty()) {
        while (m_ccNames.size() > m_ccList.size())
            m_ccNames.removeLast();
        while (m_ccNames.size() < m_ccList.size())
            m_ccNames << QString();
    }
    // 2. Any message, from these checks or left by setting a property, stops the send.
    if (!m_errorList.isEmpty()) {
        RaiseFailure();
        return;
    }
    // 3. Pictures of an HTML text that are attachments become references to their parts.
    QString text = m_message;
    // The references are written into the copy in text, so the Message property stays as set and a
    // second send starts from the original. The embedded marks are likewise reset to one false per
    // attachment.
    bool anyEmbedded = false;
    m_attachEmbedded = QList<bool>(m_attachCount, false);
    if (m_asHtml && m_attachCount > 0)
        anyEmbedded = MimeText::EmbedAttachments(text, m_attachNames, m_attachEmbedded);
    m_estimatedSize = EstimateMessageSize();
    m_lastPercent = 0;
    m_aborted = false;

    // 4. The connection (kept from Connect(), or opened now).
    if (!socketConnected() && !ConnectToServer())
        return;
    if (m_aborted)
        return;

    // 5. The envelope (RFC 5321 3.3).
    m_bytesSent = 0;
    emit Status(QStringLiteral("Sending Sender Information..."));
    // The flag is cleared before the command goes out, since one left true by an earlier reply
    // would end the wait at once. m_aborted is tested after the wait because it can change while
    // the event loop runs. The commands below follow the same pattern.
    m_replyReceived = false;
    sendLine(QStringLiteral("MAIL FROM: <") + m_from + QLatin1Char('>'));
    if (!WaitForFlag(m_replyReceived, m_messageTimeout, true) || m_aborted)
        return;
    emit Status(QStringLiteral("Sending Recipient Information..."));
    // One RCPT TO per address, each answered before the next goes out. The Bcc addresses appear
    // here and in no header line, which keeps them hidden from the other recipients.
    for (const QStringList *list : {&m_toList, &m_ccList, &m_bccList}) {
        for (const QString &address : *list) {
            m_replyReceived = false;
            sendLine(QStringLiteral("RCPT TO: <") + address + QLatin1Char('>'));
            if (!WaitForFlag(m_replyReceived, m_messageTimeout, true) || m_aborted)
                return;
        }
    }
    emit Status(QStringLiteral("Sending Message..."));
    m_dataReady = false;
    sendLine(QStringLiteral("DATA"));
    if (!WaitForFlag(m_dataReady, m_messageTimeout, true) || m_aborted)
        return;

    // 6. The header (RFC 5322 3.6), each line a write of its own.
    m_replyReceived = false;
    // One reading of the clock serves the Message-ID (in UTC), the boundary and the Date line.
    const QDateTime now = QDateTime::currentDateTime();
    QString idHost = MailHosts::ReverseLookup(m_socket->localAddress().toString(), *m_clock);
    if (idHost.isEmpty())
        idHost = m_smtpHost;
    const QString boundary = MimeText::BuildBoundary(now);
    sendLine(QStringLiteral("Message-ID: <") + MimeText::BuildMessageId(now.toUTC(), idHost) + QLatin1Char('>'));
    sendLine(QStringLiteral("From: ") + senderText());
    sendLine(QStringLiteral("To: ") + addressValue(m_toList, m_toNames));
    const QString cc = addressValue(m_ccList, m_ccNames);
    if (!cc.isEmpty())
        sendLine(QStringLiteral("Cc: ") + cc);
    sendLine(QStringLiteral("Subject: ") + MimeText::EncodeHeaderText(m_subject, false));
    if (!m_replyTo.isEmpty())
        sendLine(QStringLiteral("Reply-to: <") + m_replyTo + QLatin1Char('>'));
    sendLine(QStringLiteral("Date: ") + MimeText::BuildDateText(now));
    // Chosen from the text after the picture references went in, and used for both the charset
    // line and the encoding of the body, so that the two agree.
    m_bodyCharset = MimeText::charsetFor(text);
    if (m_encodeType == 0) {
        sendLine(QStringLiteral("MIME-Version: 1.0"));
        if (m_priority != 3) {
            sendLine(QStringLiteral("X-Priority: ") + QString::number(m_priority));
            sendLine(QStringLiteral("X-MSMail-Priority: ") + m_priorityWord);
        }
        if (m_receipt)
            sendLine(QStringLiteral("Disposition-Notification-To: ") + senderText());
        // With attachments, the Content-Type lines after this block head the first part, behind
        // its boundary line; without them, the same lines belong to the header of the message
        // itself.
        if (m_attachCount > 0) {
            sendLine(anyEmbedded ? QStringLiteral("Content-Type: multipart/related;")
                                 : QStringLiteral("Content-Type: multipart/mixed;"));
            sendLine(QStringLiteral("\tboundary=\"") + boundary + QLatin1Char('"'));
            sendLine(QString());
            sendLine(QStringLiteral("This is a multi-part message in MIME format."));
            sendLine(QString());
            sendLine(QStringLiteral("--") + boundary);
        }
        sendLine(m_asHtml ? QStringLiteral("Content-Type: text/html;") : QStringLiteral("Content-Type: text/plain;"));
        sendLine(QStringLiteral("\tcharset=\"") + m_bodyCharset + QLatin1Char('"'));
        sendLine(QStringLiteral("Content-Transfer-Encoding: ")
                 + (m_eightBit ? QStringLiteral("8bit") : QStringLiteral("7bit")));
        if (m_asHtml && !m_contentBase.isEmpty())
            sendLine(QStringLiteral("Content-Base: \"") + m_contentBase + QLatin1Char('"'));
    }
    sendLine(QString());

    // 7. The body, already in lines of CR LF with dots doubled.
    sendText(MimeText::encodeInCharset(text, m_bodyCharset) + "\r\n");

    // 8. The attachments.
    if (m_attachCount > 0)
        sendLine(QString());
    // The names, paths and embedded marks run parallel: index i must mean the same file in all of
    // them.
    for (int i = 0; i < m_attachCount && i < m_attachNames.size(); ++i) {
        const QString &name = m_attachNames[i];
        const bool embedded = anyEmbedded && m_attachEmbedded.value(i);
        emit Status((embedded ? QStringLiteral("Sending Embedded File, ") : QStringLiteral("Sending Attachment, "))
                    + name + QStringLiteral("..."));
        if (m_encodeType == 0) {
            sendLine(QStringLiteral("--") + boundary);
            sendLine(QStringLiteral("Content-Type: ")
                     + MimeText::GetContentType(name, QStringLiteral("application/octet-stream")) + QLatin1Char(';'));
            const QString parameter = MimeText::EncodeParameterText(name);
            sendLine(QStringLiteral("\tname=") + parameter);
            sendLine(QStringLiteral("Content-Transfer-Encoding: base64"));
            sendLine(QStringLiteral("Content-Disposition: attachment;"));
            sendLine(QStringLiteral("\tfilename=") + parameter);
            if (embedded)
                sendLine(QStringLiteral("Content-ID: <") + withoutControls(name) + QLatin1Char('>'));
            sendLine(QString());
            if (!SendFileData(m_attachPaths[i], 0))
                return;
            sendLine(QString());
        } else {
            sendLine(QStringLiteral("begin 600 ") + withoutControls(name));
            if (!SendFileData(m_attachPaths[i], 1))
                return;
            sendLine(QStringLiteral("end"));
        }
        // Let the socket's buffer drain below 4 KB before going on.
        while (m_bytesPending > 4096) {
            // The deadline is set anew whenever the pending count changes, so the time limit
            // applies to a stall and not to the whole transfer. With 60 seconds set, a drop from
            // 50000 to 40000 pending bytes starts another 60.
            const qint64 pending = m_bytesPending;
            const qint64 deadline = m_clock->nowMs() + qint64(m_messageTimeout) * 1000;
            while (m_bytesPending == pending && m_bytesPending > 4095 && !m_aborted) {
                if (m_clock->nowMs() >= deadline) {
                    ReportTimeout();
                    return;
                }
                MailWait::yieldSlice(&m_waker);
                flushFailure();
            }
            if (m_aborted)
                return;
        }
    }
    // The two hyphens after the boundary mark the end of the last part.
    if (m_encodeType == 0 && m_attachCount > 0)
        sendLine(QStringLiteral("--") + boundary + QStringLiteral("--"));

    // 9. The end of the data (RFC 5321 4.1.1.4).
    sendLine(QStringLiteral("."));
    // m_replyReceived was cleared before the header and no wait has used it since, so this one
    // ends with the server's answer to the whole message.
    if (!WaitForFlag(m_replyReceived, m_messageTimeout, true) || m_aborted)
        return;
    // Earlier figures rest on an estimate and may stop short of or reach the end too soon, so the
    // last one is set outright.
    emit Progress(100);
    emit Status(QStringLiteral("Transmission Complete..."));
    // A connection that is to be kept stays up for the next send; otherwise it is closed before
    // SendSuccesful is emitted.
    if (!m_keepOpen)
        CloseConnection();
    emit SendSuccesful();
}
