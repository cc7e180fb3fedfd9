#include "reports/ReportCsv.h"

#include "core/TextRoutines.h"

#include <QDate>
#include <QDateTime>
#include <QSaveFile>
#include <QTime>

namespace Reports {

QString cellText(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        const QString day = dt.date().toString(Module1::DateFormat(true));
        return dt.time() == QTime(0, 0) ? day : day + QLatin1Char(' ') + dt.time().toString(QStringLiteral("hh:mm:ss"));
    }
    case QMetaType::QDate:
        return value.toDate().toString(Module1::DateFormat(true));
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

QString csvField(const QString &text)
{
    for (const QChar c : text) {
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n') {
            QString quoted = text;
            quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
            return QLatin1Char('"') + quoted + QLatin1Char('"');
        }
    }
    return text;
}

QByteArray csvText(const QStringList &captions, const ado::QueryResult &rows)
{
    static const QString crlf = QStringLiteral("\r\n");
    QString out;
    QStringList head;
    for (const QString &c : captions)
        head << csvField(c);
    out += head.join(QLatin1Char(',')) + crlf;
    const int columns = int(rows.columns.size());
    out.reserve(out.size() + int(rows.rows) * columns * 8);
    for (qsizetype r = 0; r < rows.rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                out += QLatin1Char(',');
            out += csvField(cellText(rows.value(r, c)));
        }
        out += crlf;
    }
    out += crlf;
    return out.toUtf8();
}

bool writeCsvFile(const QString &path, const QByteArray &text, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.write(text) != text.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

}
