/*
 * Stores a layout design as a template file, reads one back, and remembers a file path per section
 * in an ini file. Writing builds the whole text first, encodes it and then replaces the target.
 * Reading screens the text for layout records, parses it and then points unusable image references
 * at the logo picture. Failures come back as messages for the caller to show, and no state is kept
 * between calls.
 */
#include "templates/files/LayoutFile.h"

#include "core/FileRoutines.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"

#include <QSaveFile>
#include <QStringConverter>
#include <QStringList>

namespace LayoutFile {

namespace {

QString iniFile() { return ProgramFolder::file(QStringLiteral("Kestrova.ini")); }

// The conversion has to run before hasError() can tell whether a character was missing from the
// code page, so the bytes are made first and dropped on an error. UTF-8 also serves when Qt offers
// no windows-1252 codec.
QByteArray encode(const QString &text)
{
    QStringEncoder ansi("windows-1252");
    if (ansi.isValid()) {
        const QByteArray bytes = ansi.encode(text);
        if (!ansi.hasError())
            return bytes;
    }
    return text.toUtf8();
}

// True when the text holds a kind record or a band record.
bool looksLikeLayout(const QString &text)
{
    for (QStringView line : QStringView(text).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const qsizetype comma = line.indexOf(QLatin1Char(','));
        // Skips lines without a comma and lines whose first field is empty.
        if (comma <= 0)
            continue;
        QStringView first = line.first(comma);
        if (first.size() >= 2 && first.front() == QLatin1Char('"') && first.back() == QLatin1Char('"'))
            first = first.sliced(1, first.size() - 2);
        if (first == QLatin1String("document") || first == QLatin1String("main"))
            return true;
    }
    return false;
}

}

bool write(const QString &path, const Layout::LayoutDesign &design, QString *error)
{
    // The text is complete before the file is opened, so a design that cannot be written leaves
    // the disk untouched.
    const Layout::WriteResult w = Layout::writeLayoutText(design, Layout::TextForm::File);
    if (!w.ok()) {
        if (error)
            *error = w.error;
        return false;
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(encode(w.text)) < 0 || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

ReadResult read(const QString &path, const QString &expectedKind)
{
    ReadResult out;
    if (!Module::FileExists(path))
        return out;
    const QString text = Module1::ReadTextFile(path);
    if (!looksLikeLayout(text)) {
        out.message = QStringLiteral("The file is not a layout template.");
        return out;
    }
    Layout::ReadOptions options;
    options.expectedKind = expectedKind;
    Layout::ReadResult r = Layout::readLayoutText(text, options);
    for (Layout::LayoutImage &image : r.design.images) {
        if (!image.reference.trimmed().isEmpty() && !Module::FileExists(image.reference))
            image.reference = ProgramFolder::file(QStringLiteral("logo.jpg"));
    }
    out.design = std::move(r.design);
    out.refusedKind = r.refusedKind;
    // The records read before the refusal are already in out.design, while ok stays false.
    if (r.refusedKind) {
        out.message = QStringLiteral("It is not label template");
        return out;
    }
    out.ok = true;
    return out;
}

QString rememberedFile(const QString &section, const QString &defaultPath)
{
    return modINI::ReadIniValue(iniFile(), section, QStringLiteral("Template"), defaultPath);
}

void rememberFile(const QString &section, const QString &path)
{
    modINI::WriteIniValue(iniFile(), section, QStringLiteral("Template"), path);
}

QString defaultFile(const QString &section) { return ProgramFolder::file(section + QStringLiteral(".dtm")); }

}
