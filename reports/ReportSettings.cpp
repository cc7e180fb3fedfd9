/*
 * Keeps report choices in an INI file and brings them back into a ReportSetup. writeChoices and
 * applyChoices mirror each other key by key, so a change to one needs the same change in the
 * other. A report's own choices sit in a section bearing its name and a special report's in a
 * numbered section, and both have the same layout. When choices are loaded, the field, operator,
 * grouping and sorting numbers replace what the setup holds only if they are in range.
 */
#include "reports/ReportSettings.h"

#include "platform/Ini.h"
#include "platform/ProgramFolder.h"

#include <QLocale>

#include <cmath>
#include <optional>

namespace Reports::Settings {

namespace {

// A stored whole number; none when it is not one or lies outside 32 bits.
std::optional<int> readInt(const QString &file, const QString &section, const QString &key, int defaultValue)
{
    // The default takes the same path as a stored text, so a missing key yields the default, while
    // a text that is no number yields none.
    const QString text = modINI::ReadIniValue(file, section, key, QString::number(defaultValue)).trimmed();
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (!ok) {
        // "3.0" and the like still read as numbers.
        const double d = QLocale::c().toDouble(text, &ok);
        // "3.5" fails the floor comparison, NaN fails it too because it equals nothing, and
        // infinity fails the limit, so the cast below only meets whole numbers that fit an int.
        if (!ok || d != std::floor(d) || std::abs(d) > 2147483647.0)
            return std::nullopt;
        return int(d);
    }
    if (v < -2147483648LL || v > 2147483647LL)
        return std::nullopt;
    return int(v);
}

// Slot keys count from 0, so the first slot's field is under Combo0, whereas the special report
// sections count from 1.
QString key(const char *name, int i)
{
    return QString::fromLatin1(name) + QString::number(i);
}

}

QString filePath()
{
    return ProgramFolder::file(QStringLiteral("InvReport.ini"));
}

bool writeChoices(const QString &file, const QString &section, const ReportSetup &setup, bool locationShown)
{
    bool ok = true;
    // The write stands left of && so that it still runs after an earlier one failed; one bad value
    // does not stop the rest from being saved.
    auto write = [&](const QString &k, const QString &v) { ok = modINI::WriteIniValue(file, section, k, v) && ok; };
    for (int i = 0; i < SlotCount; ++i) {
        const ReportSlot &slot = setup.columnSlots[i];
        const ReportField &f = setup.fieldOf(i);
        write(key("Combo", i), QString::number(slot.field));
        // The operator is stored as its place in the list for the field's type, so reordering such
        // a list changes what saved files mean. An operator not in the list gives -1, as a null
        // field does, and applyChoices ignores -1.
        write(key("Filt", i), QString::number(f.type == TypeNull ? -1 : int(operatorsFor(f.type).indexOf(slot.op))));
        write(key("chkReport", i), slot.show ? QStringLiteral("1") : QStringLiteral("0"));
        write(key("sbtTotal", i), slot.sum ? QStringLiteral("1") : QStringLiteral("0"));
        write(key("TextF", i), slot.from);
        write(key("TextS", i), slot.to);
    }
    if (setup.groupSlot >= 0 && setup.groupSlot < SlotCount)
        write(QStringLiteral("grpReport"), QString::number(setup.groupSlot));
    if (setup.sortSlot >= 0 && setup.sortSlot < SlotCount)
        write(QStringLiteral("srtReport"), QString::number(setup.sortSlot));
    if (locationShown && setup.location > 0)
        write(QStringLiteral("Location"), QString::number(setup.location));
    return ok;
}

void applyChoices(const QString &file, const QString &section, ReportSetup &setup, const QList<int> &locationKeys)
{
    for (int i = 0; i < SlotCount; ++i) {
        ReportSlot &slot = setup.columnSlots[i];
        // Without a stored entry the default is i, which puts slot i on entry i. An entry outside
        // the field list leaves both field and operator as they were.
        const std::optional<int> entry = readInt(file, section, key("Combo", i), i);
        if (entry && *entry >= 0 && *entry < setup.fields.size()) {
            // A field choice: its operator list starts on "All".
            slot.field = *entry;
            slot.op = QStringLiteral("All");
        }
        // This has to follow the field choice, because the same stored number means a different
        // operator for another field type.
        const QStringList ops = operatorsFor(setup.fieldOf(i).type);
        const std::optional<int> op = readInt(file, section, key("Filt", i), 0);
        if (!ops.isEmpty() && op && *op >= 0 && *op < ops.size())
            slot.op = ops[*op];
        const std::optional<int> show = readInt(file, section, key("chkReport", i), 0);
        slot.show = show && *show != 0;
        const std::optional<int> sum = readInt(file, section, key("sbtTotal", i), 0);
        slot.sum = sum && *sum != 0;
        slot.from = modINI::ReadIniValueWhole(file, section, key("TextF", i), QString());
        slot.to = modINI::ReadIniValueWhole(file, section, key("TextS", i), QString());
    }
    // The default -1 fails the range check, so a missing key keeps the setup's grouping slot;
    // sorting works the same way.
    const std::optional<int> group = readInt(file, section, QStringLiteral("grpReport"), -1);
    if (group && *group >= 0 && *group < SlotCount)
        setup.groupSlot = *group;
    const std::optional<int> sort = readInt(file, section, QStringLiteral("srtReport"), -1);
    if (sort && *sort >= 0 && *sort < SlotCount)
        setup.sortSlot = *sort;
    if (setup.report && setup.report->code == CodeInventoryLocation) {
        // A missing key counts as location 1, which is still chosen only if the list has that key;
        // otherwise 0 stands for every location.
        const std::optional<int> location = readInt(file, section, QStringLiteral("Location"), 1);
        setup.location = location && locationKeys.contains(*location) ? *location : 0;
    }
}

ReportSetup chooseReport(const QString &file, const ReportInfo &report, const QHash<int, QString> &itemCaptions,
                         const QList<int> &locationKeys)
{
    // The defaults come first because applyChoices needs the field list to check the stored
    // entries against.
    ReportSetup setup = ReportSetup::forReport(report, itemCaptions);
    applyChoices(file, report.name, setup, locationKeys);
    return setup;
}

int currentReport(const QString &file)
{
    const std::optional<int> p = readInt(file, QStringLiteral("Current"), QStringLiteral("Report"), 0);
    return p && reportAt(*p) ? *p : 0;
}

bool writeCurrentReport(const QString &file, int position)
{
    return modINI::WriteIniValue(file, QStringLiteral("Current"), QStringLiteral("Report"), QString::number(position));
}

int specialCount(const QString &file)
{
    const std::optional<int> n = readInt(file, QStringLiteral("SpecialReport"), QStringLiteral("Count"), 0);
    return n && *n > 0 ? *n : 0;
}

QStringList specialNames(const QString &file)
{
    QStringList names;
    const int count = specialCount(file);
    // A section without a name still adds an entry, so names[n - 1] belongs to section n.
    for (int n = 1; n <= count; ++n)
        names << modINI::ReadIniValueWhole(file, specialSection(n), QStringLiteral("ReportName"), QString());
    return names;
}

bool writeSpecialCount(const QString &file, int count)
{
    return modINI::WriteIniValue(file, QStringLiteral("SpecialReport"), QStringLiteral("Count"), QString::number(count));
}

QString specialSection(int n)
{
    return QStringLiteral("SpecialReport") + QString::number(n);
}

// Count is not touched here; specialNames lists the new section only once writeSpecialCount has
// stored a count of at least n.
bool saveSpecialReport(const QString &file, const QString &name, int n, int reportPosition, const ReportSetup &setup,
                       bool locationShown)
{
    const QString section = specialSection(n);
    bool ok = modINI::WriteIniValue(file, section, QStringLiteral("ReportName"), name);
    ok = modINI::WriteIniValue(file, section, QStringLiteral("ReportType"), QString::number(reportPosition)) && ok;
    return writeChoices(file, section, setup, locationShown) && ok;
}

int specialReportType(const QString &file, int n)
{
    const std::optional<int> p = readInt(file, specialSection(n), QStringLiteral("ReportType"), 0);
    // Unlike currentReport, a bad position gives -1 instead of 0, so the caller can tell it from
    // the first report.
    return p && reportAt(*p) ? *p : -1;
}

}
