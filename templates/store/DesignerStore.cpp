/*
 * Loads a Template row for the layout designer, writes the edited design back and supplies the
 * pictures its image elements show. The row from openTemplateRow is handed to saveDesign, where
 * found says whether saving is possible and key 0 means the row must still be inserted. saveDesign
 * converts picture files first, then does its database writes in one transaction, and changes the
 * caller's row and design after the commit. loadPicture accepts both forms of reference, a file
 * path or the number of a stored picture.
 */
#include "templates/store/DesignerStore.h"

#include "templates/defaults/DefaultLayouts.h"
#include "templates/store/TemplateStore.h"

#include "core/Module1.h"
#include "platform/ProgramFolder.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Transaction.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QVariant>

namespace Designer {

namespace {

// Both texts must equal the ones Templates::designerStart compares with; for any other text it
// returns just the form name, with no template name or layout.
const QString RmaForm = QStringLiteral("CustomerRMA");
const QString StatementForm = QStringLiteral("Customer statement");

bool isServer(ado::Connection &c) { return c.engine() == ado::Engine::PostgreSQL; }

// A picture file made ready for ImageP: the decoded picture encoded anew.
struct PreparedPicture
{
    int element = 0;       // position in design.images
    qint32 key = 0;
    QByteArray bytes;
};

// Why a file is not stored as a picture, or empty when `bytes` holds it.
QString preparePicture(const QString &path, QByteArray *bytes)
{
    const QFileInfo info(path);
    if (info.size() > MaxPictureBytes)
        return QStringLiteral("\"%1\" is larger than %2 MB and was not stored in the template")
            .arg(path)
            .arg(MaxPictureBytes / (1024 * 1024));
    QImageReader reader(path);
    // Set before read() so that the orientation noted in the file is applied to the pixels; the
    // encoded copy then needs no such note.
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    if (format.isEmpty()) {
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly))
            return QStringLiteral("\"%1\" cannot be read (%2) and was not stored in the template")
                .arg(path, probe.errorString());
        return QStringLiteral("\"%1\" is not a picture and was not stored in the template").arg(path);
    }
    const QImage image = reader.read();
    if (image.isNull())
        return QStringLiteral("\"%1\" cannot be read as a picture (%2) and was not stored in the template")
            .arg(path, reader.errorString());
    QBuffer out(bytes);
    out.open(QIODevice::WriteOnly);
    // JPEG stays JPEG and other formats become PNG, which is lossless. read() runs once, so an
    // animated file yields one frame.
    const bool jpeg = format == "jpeg" || format == "jpg";
    QImageWriter writer(&out, jpeg ? "jpeg" : "png");
    if (jpeg)
        writer.setQuality(92);
    if (!writer.write(image))
        return QStringLiteral("\"%1\" could not be converted (%2) and was not stored in the template")
            .arg(path, writer.errorString());
    return {};
}

// saveDesign passes an empty layout here, because the image keys inside the layout text are built
// from the template's key, which is not known before the insert.
qint32 insertRow(ado::Connection &c, const TemplateRow &row, const QString &print)
{
    const QString sql = QStringLiteral(
        "insert into Template (FormName, TemplateName, TemplatePrint, Inactive) values (?, ?, ?, 0)");
    const QVariantList params{row.formName, row.templateName.isEmpty() ? QVariant() : QVariant(row.templateName),
                              print};
    if (isServer(c))
        return c.scalar(sql + QStringLiteral(" RETURNING PKey"), params).toInt();
    c.Execute(sql, params);
    // This is the key of the latest insert on the connection, so no other insert may come between.
    return qint32(c.lastInsertRowId());
}

}

// The two fixed forms are tested first, so key, isNew and kind have no effect for them. A key that
// matches no row is reported through found and error, while database failures leave as exceptions.
TemplateRow openTemplateRow(const QString &currentForm, qint32 key, bool isNew, const QString &kind)
{
    TemplateRow row;
    if (currentForm == RmaForm || currentForm == StatementForm) {
        const Templates::DesignerStart start = Templates::designerStart(currentForm);
        row.key = start.key;
        // True even when start.key is 0: the row then exists just in memory and saveDesign inserts
        // it.
        row.found = true;
        row.formName = start.formName;
        row.templateName = start.templateName;
        row.print = start.print;
        return row;
    }
    if (isNew) {
        row.found = true;
        row.formName = kind;
        return row;
    }
    const ado::QueryResult r = Module1::RequireConnection()->query(
        QStringLiteral("select PKey, FormName, TemplateName, TemplatePrint from Template where PKey=?"), {key});
    // row.key stays 0 here, which alone would look like a new row; found being false is what keeps
    // saveDesign from inserting one.
    if (r.rows == 0) {
        row.error = QStringLiteral("The template (key %1) cannot be found; it may have been deleted.").arg(key);
        return row;
    }
    row.found = true;
    row.key = r.value(0, 0).toInt();
    row.formName = r.value(0, 1).toString();
    row.templateName = r.value(0, 2).toString();
    row.print = r.value(0, 3).toString();
    return row;
}

SaveResult saveDesign(TemplateRow &row, Layout::LayoutDesign &design)
{
    SaveResult result;
    if (!row.found) {
        result.error = row.error.isEmpty() ? QStringLiteral("No template is open.") : row.error;
        return result;
    }
    // Picture files are read and converted before the transaction starts.
    struct Candidate { int element; QByteArray bytes; };
    QList<Candidate> candidates;
    for (int i = 0; i < design.images.size(); ++i) {
        const Layout::LayoutImage &img = design.images.at(i);
        if (!img.visible || img.index <= 0 || Layout::referenceKind(img.reference) != Layout::ReferenceKind::FilePath)
            continue;
        const QString path = img.reference.trimmed();
        if (!QFileInfo(path).isFile())
            continue; // a missing file keeps its path
        // Tested before preparePicture, so a metafile keeps its path without a line in notStored.
        if (isMetafile(path))
            continue; // kept as a path: the printed page draws it from the file
        QByteArray bytes;
        const QString why = preparePicture(path, &bytes);
        if (!why.isEmpty()) {
            result.notStored << why;
            continue;
        }
        candidates.append({i, bytes});
    }

    ado::ConnectionPtr conn = Module1::RequireConnection();
    ado::Connection &c = *conn;
    qint32 key = row.key;
    QList<PreparedPicture> stored;
    QString text;
    try {
        ado::Transaction transaction(c);
        // Must come first, as imageKey below needs the template's key. The local key is used so
        // that a failed save leaves row.key at 0 and the next attempt inserts again.
        if (key == 0)
            key = insertRow(c, row, QString());
        // References are replaced in this copy, so an exception leaves the caller's design with
        // its file paths.
        Layout::LayoutDesign written = design;
        for (const Candidate &cand : std::as_const(candidates)) {
            const Layout::LayoutImage &img = design.images.at(cand.element);
            const std::optional<qint32> imageKey = Layout::imageKey(key, img.index);
            if (!imageKey)
                throw ado::Error(QStringLiteral("The picture of image %1 cannot be stored: its key is out of range.")
                                     .arg(img.index));
            // Updating first means that a new picture for the same element replaces the stored
            // one; a row is inserted when none was changed.
            if (c.Execute(QStringLiteral("update ImageP set ImageI=? where ProductKey=?"), {cand.bytes, *imageKey}) == 0)
                c.Execute(QStringLiteral("insert into ImageP (ProductKey, ImageI) values (?, ?)"),
                          {*imageKey, cand.bytes});
            written.images[cand.element].reference = QString::number(*imageKey);
            stored.append({cand.element, *imageKey, {}});
        }
        const Layout::WriteResult w = Layout::writeLayoutText(written);
        if (!w.ok())
            throw ado::Error(w.error);
        text = w.text;
        // No changed row means the template was deleted while it was open; throwing skips the
        // commit, so the pictures written above are dropped too.
        if (c.Execute(QStringLiteral("update Template set TemplatePrint=? where PKey=?"), {text, key}) == 0)
            throw ado::Error(QStringLiteral("The template (key %1) cannot be found; it may have been deleted.")
                                 .arg(key));
        transaction.commit();
    } catch (const std::exception &e) {
        result.error = QString::fromUtf8(e.what());
        return result;
    }
    row.key = key;
    row.print = text;
    for (const PreparedPicture &p : std::as_const(stored))
        design.images[p.element].reference = QString::number(p.key);
    result.ok = true;
    result.text = text;
    return result;
}

QImage loadPicture(const QString &reference)
{
    switch (Layout::referenceKind(reference)) {
    case Layout::ReferenceKind::None:
        return {};
    case Layout::ReferenceKind::ImageKey: {
        const std::optional<qint32> key = Layout::toLongOrZero(reference);
        if (!key)
            return {};
        try {
            // The lowest PKey wins if several rows share a ProductKey.
            const ado::QueryResult r = Module1::RequireConnection()->query(
                QStringLiteral("select ImageI from ImageP where ProductKey=? order by PKey limit 1"), {*key});
            if (r.rows == 0)
                return {};
            return QImage::fromData(r.value(0, 0).toByteArray());
        } catch (const std::exception &) {
            // Shown as the placeholder; the next save reports the database.
            return {};
        }
    }
    case Layout::ReferenceKind::FilePath: {
        const QString path = reference.trimmed();
        if (!QFileInfo(path).isFile() || QFileInfo(path).size() > MaxPictureBytes || isMetafile(path))
            return {};
        QImageReader reader(path);
        // Matches preparePicture, so the picture is turned the same way before and after it is
        // stored.
        reader.setAutoTransform(true);
        return reader.read();
    }
    }
    return {};
}

QString missingPictureFallback() { return ProgramFolder::file(QStringLiteral("logo.jpg")); }

bool isMetafile(const QString &path)
{
    // The content decides, and the suffix counts when the file cannot be opened. A readable text
    // file named x.wmf is therefore no metafile.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return path.endsWith(QLatin1String(".wmf"), Qt::CaseInsensitive)
            || path.endsWith(QLatin1String(".emf"), Qt::CaseInsensitive);
    // 44 bytes reach the end of the last mark tested, 4 bytes at offset 40.
    const QByteArray head = f.read(44);
    // Placeable metafile key, a plain metafile header, or an enhanced metafile.
    if (head.startsWith(QByteArray::fromHex("d7cdc69a")))
        return true;
    if (head.size() >= 4 && (head.startsWith(QByteArray::fromHex("01000900")) || head.startsWith(QByteArray::fromHex("02000900"))))
        return true;
    return head.size() >= 44 && head.mid(40, 4) == " EMF";
}

}
