/*
 * Carries the settings of one print kind between its ini section and the state of one of three
 * dialogs. load fills a State with captions, switches, taxes and fonts in that order, and store
 * writes a State back through PrintSettings. captionBoxes and switchBoxes decide which numbered
 * keys both of them touch, while captionShown and switchShown only decide visibility, so a hidden
 * box is still loaded and saved. The dialog chosen at construction steers the branches; the kind
 * names the section and refines what the document dialog shows.
 */
#include "statements/PrintSettingsForm.h"

#include "platform/Ini.h"
#include "platform/ProgramFolder.h"

#include <QLocale>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <utility>

namespace {

QList<int> range(int from, int to)
{
    QList<int> r;
    for (int i = from; i <= to; ++i)
        r << i;
    return r;
}

// The messages of a value a dialog control refuses.
const char *const kInvalidValue = "Invalid property value";
const char *const kTypeMismatch = "Type mismatch";

// A switch as its check box takes it: a whole number 0 (clear), 1 (ticked)
// or 2 (greyed); anything else is refused.
int switchValue(const QString &text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        throw std::runtime_error(kTypeMismatch);
    // A fraction is rounded before the range check, halves to the even neighbour: "1.5" becomes 2
    // and passes, "2.6" becomes 3 and is refused.
    const double whole = std::nearbyint(v);
    if (whole < 0 || whole > 2)
        throw std::runtime_error(kInvalidValue);
    return int(whole);
}

// A settings value is one line: the line breaks of a comments box become
// blanks, so its later lines are kept and the file's next keys stay intact.
QString oneLine(QString text)
{
    // The pair goes first; handled after the single characters, a Windows line end would become
    // two blanks instead of one.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

// Writes a value outside 0 to 2 as 0 instead of refusing it, so the file gets no number that
// switchValue would reject on the next load.
QString switchText(int value)
{
    return QString::number(value < 0 || value > 2 ? 0 : value);
}

}

// m_settings is built from the member m_kind because the parameter has already been moved from.
// This works only while m_kind is declared before m_settings, as members are initialised in
// declaration order.
PrintSettingsForm::PrintSettingsForm(Dialog dialog, QString kind, QString file)
    : m_dialog(dialog), m_kind(std::move(kind)), m_settings(m_kind, std::move(file))
{
}

PrintSettingsForm::Dialog PrintSettingsForm::dialogOf(const QString &kind)
{
    switch (PrintSettings::familyOf(kind)) {
    case PrintSettings::Family::Payment: return Dialog::Payment;
    case PrintSettings::Family::Statement: return Dialog::Statement;
    default: return Dialog::Document;
    }
}

// The list order is also the order of loading and storing. A document has 30 boxes here; a number
// left out, such as 7 or 10, is a caption key this dialog neither reads nor writes.
QList<int> PrintSettingsForm::captionBoxes() const
{
    switch (m_dialog) {
    case Dialog::Document:
        return range(0, 6) << 9 << range(11, 20) << range(23, 26) << range(30, 37);
    case Dialog::Payment:
        return range(0, 4) << 6 << 9 << range(17, 20) << range(30, 35) << 37;
    case Dialog::Statement:
        return range(0, 4) << 6 << 9 << 17 << range(20, 25) << range(30, 35) << 37;
    }
    return {};
}

QList<int> PrintSettingsForm::switchBoxes() const
{
    switch (m_dialog) {
    case Dialog::Document: return range(0, 10) << 13 << 14;
    case Dialog::Payment: return range(0, 7);
    case Dialog::Statement: return range(0, 10);
    }
    return {};
}

QString PrintSettingsForm::switchCaption(int n) const
{
    if (n == 5)
        return QStringLiteral("No Column dividers");
    if (n == 6)
        return QStringLiteral("No Row dividers");
    if (n == 10 && m_dialog == Dialog::Document)
        return QStringLiteral("Use comment");
    return QStringLiteral("Don't print");
}

QString PrintSettingsForm::windowCaption() const
{
    switch (m_dialog) {
    case Dialog::Document: return m_kind + QStringLiteral(" Options");
    case Dialog::Payment: return QStringLiteral("Properties");
    case Dialog::Statement: return QStringLiteral("Statement Options");
    }
    return {};
}

int PrintSettingsForm::sampleBox(int group) const
{
    switch (group) {
    case 1: return 6;
    case 2: return 3;
    case 3: return 30;
    case 4: return m_dialog == Dialog::Document ? 11 : 17;
    case 5: return 20;
    case 6: return 37;
    default: return -1;
    }
}

// The sample box is left out of its own group: document group 3 has sample 30 and followers 31 to
// 36. An empty list means that no other caption box follows the sample.
QList<int> PrintSettingsForm::groupMembers(int group) const
{
    switch (m_dialog) {
    case Dialog::Document:
        switch (group) {
        case 2: return {0, 1, 2, 4, 5, 9};
        case 3: return range(31, 36);
        case 4: return range(12, 19) << 23 << 24;
        default: return {};
        }
    case Dialog::Payment:
        switch (group) {
        case 2: return {0, 1, 2, 4, 9};
        case 3: return range(31, 35);
        case 4: return {18, 19};
        default: return {};
        }
    case Dialog::Statement:
        switch (group) {
        case 2: return {0, 1, 2, 4, 9};
        case 3: return range(31, 35);
        case 5: return range(21, 25);
        default: return {};
        }
    }
    return {};
}

// The number in a button's name is not its group: on a statement cmdFont4 edits group 5 and
// cmdFont5 group 4. Callers must go by the group field.
QList<PrintSettingsForm::FontButton> PrintSettingsForm::fontButtons() const
{
    if (m_dialog == Dialog::Statement)
        return {{QStringLiteral("cmdFont1"), QStringLiteral("C&aption Font"), 1},
                {QStringLiteral("cmdFont2"), QStringLiteral("&Header Font"), 2},
                {QStringLiteral("cmdFont3"), QStringLiteral("Header I&nvoicel Font"), 3},
                {QStringLiteral("cmdFont4"), QStringLiteral("&Payment Font"), 5},
                {QStringLiteral("cmdFont5"), QStringLiteral("Co&mments Font"), 4},
                {QStringLiteral("cmdFont6"), QStringLiteral("&Invoice Font"), 6}};
    return {{QStringLiteral("cmdFont1"), QStringLiteral("C&aption Font"), 1},
            {QStringLiteral("cmdFont2"), QStringLiteral("&Header Font"), 2},
            {QStringLiteral("cmdFont3"), QStringLiteral("Header D&etail Font"), 3},
            {QStringLiteral("cmdFont4"), QStringLiteral("&Footer Font"), 4},
            {QStringLiteral("cmdFont5"), QStringLiteral("Co&mments Font"), 5},
            {QStringLiteral("cmdFont6"), QStringLiteral("&Detail Font"), 6}};
}

// Box 37 is hidden in every dialog but still serves as the sample of group 6. The kind matters
// only for documents; compare returns 0 on a match, hence the negations.
bool PrintSettingsForm::captionShown(int n) const
{
    if (n == 37 || (n == 9 && m_dialog == Dialog::Statement))
        return false;
    if (m_dialog != Dialog::Document)
        return true;
    const bool receipt = !m_kind.compare(QLatin1String("Receiver"), Qt::CaseInsensitive);
    const bool purchase = !m_kind.compare(QLatin1String("POrder"), Qt::CaseInsensitive);
    if (n == 23 || n == 24)
        return !receipt;
    if (n == 25)
        return receipt;
    if (n == 26)
        return receipt || purchase;
    return true;
}

// Hiding affects only the view: switch 3 of a receipt stored as 1 is loaded as 1 and, left alone
// in the State, written back as 1.
bool PrintSettingsForm::switchShown(int n) const
{
    if (m_dialog != Dialog::Document)
        return true;
    const bool receipt = !m_kind.compare(QLatin1String("Receiver"), Qt::CaseInsensitive);
    return !(receipt && (n == 3 || n == 4 || n == 8 || n == 13 || n == 14));
}

bool PrintSettingsForm::secondTaxShown() const
{
    return m_dialog == Dialog::Document && m_kind.compare(QLatin1String("Receiver"), Qt::CaseInsensitive) != 0;
}

PrintSettingsForm::State PrintSettingsForm::load(QString *error) const
{
    State s;
    // A Font starts at size 12 whatever its group, so the sizes are set up front; a group whose
    // step fails or is not reached then keeps its own default, such as 8 for group 3.
    for (int k = 1; k <= 6; ++k)
        s.fonts[size_t(k)].size = PrintSettings::defaultFontSize(m_settings.family(), k, PrintSettings::FontUse::Dialog);
    const bool stopOnError = m_dialog == Dialog::Document;
    // One step of the loading: the document dialog stops at the first error
    // and reports it; the other two go on with the next step.
    bool stopped = false;
    // *error is left untouched when nothing is reported, so a caller that tests it afterwards
    // should pass an empty string.
    auto step = [&](const std::function<void()> &work) {
        if (stopped)
            return;
        try {
            work();
        } catch (const std::exception &e) {
            if (stopOnError) {
                stopped = true;
                if (error)
                    *error = QString::fromUtf8(e.what());
            }
        }
    };

    for (int n : captionBoxes()) {
        step([&] {
            // A missing caption shows as a single blank (the statement dialog:
            // its own default); the settings reader trims a default, so the
            // blank is put in here.
            const QString missing = QStringLiteral("\x01");
            const QString stored = m_settings.label(n, missing);
            const QString fallback = m_dialog == Dialog::Statement ? m_settings.dialogCaption(n) : QStringLiteral(" ");
            // Only the marker coming back unchanged means a missing key; a caption stored empty
            // comes back empty and is kept.
            s.captions.insert(n, stored == missing ? fallback : stored);
        });
    }
    step([&] {
        // The title is the exception: if it is still blank, whether missing or stored empty, it
        // becomes the kind.
        if (s.captions.value(6).trimmed().isEmpty())
            s.captions.insert(6, m_kind);
    });
    // A refused value throws before the insert, so the switch gets no entry and counts as 0 when
    // the State is read or stored.
    for (int n : switchBoxes())
        step([&] { s.switches.insert(n, switchValue(m_settings.value(QStringLiteral("Check%1").arg(n), QStringLiteral("0")))); });
    if (m_dialog == Dialog::Document) {
        // One step for all six values: if CalcTax2 is refused, the rates and calcTax1 stay loaded
        // while the shipping switches keep false. A greyed 2 counts as off.
        step([&] {
            s.taxRate1 = m_settings.value(QStringLiteral("TaxRate"), QStringLiteral("0"));
            s.taxRate2 = m_settings.value(QStringLiteral("TaxRate2"), QStringLiteral("0"));
            s.calcTax1 = switchValue(m_settings.value(QStringLiteral("CalcTax"), QStringLiteral("0"))) == 1;
            s.calcTax2 = switchValue(m_settings.value(QStringLiteral("CalcTax2"), QStringLiteral("0"))) == 1;
            s.taxShipping1 = switchValue(m_settings.value(QStringLiteral("TaxShipping"), QStringLiteral("0"))) == 1;
            s.taxShipping2 = switchValue(m_settings.value(QStringLiteral("TaxShipping2"), QStringLiteral("0"))) == 1;
        });
    }
    for (int k = 1; k <= 6; ++k) {
        step([&] {
            PrintSettings::Font f = m_settings.font(k, PrintSettings::FontUse::Dialog);
            // Written as a negation so that a NaN size fails too; accepted sizes are above 0 and
            // up to 2048.
            if (!(f.size > 0) || f.size > 2048)
                throw std::runtime_error(kInvalidValue);
            if (m_dialog != Dialog::Document)
                f.charset = 0;
            s.fonts[size_t(k)] = f;
        });
    }
    return s;
}

bool PrintSettingsForm::store(const State &state, QString *error) const
{
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    const QString unwritable = QStringLiteral("The settings file %1 cannot be written.").arg(PrintSettings::defaultFile());
    // A box with no entry in the State is written empty, so a State not taken from load must be
    // filled completely.
    for (int n : captionBoxes())
        if (!m_settings.setLabel(n, oneLine(state.captions.value(n))))
            return fail(unwritable);
    // Checked after the captions are written, so a bad rate still saves them but leaves switches,
    // fonts and taxes untouched. The second rate is not checked.
    if (m_dialog == Dialog::Document && !isNumber(state.taxRate1))
        return fail(QStringLiteral("The tax rate must be a number."));
    for (int n : switchBoxes())
        if (!m_settings.setValue(QStringLiteral("Check%1").arg(n), switchText(state.switches.value(n))))
            return fail(unwritable);
    for (int k = 1; k <= 6; ++k) {
        PrintSettings::Font f = state.fonts[size_t(k)];
        if (!m_settings.setFont(k, f))
            return fail(unwritable);
    }
    if (m_dialog == Dialog::Document) {
        PrintSettings::TaxDefaults t;
        t.taxRate = state.taxRate1;
        t.taxRate2 = state.taxRate2;
        t.calcTax = state.calcTax1;
        t.calcTax2 = state.calcTax2;
        t.taxShipping = state.taxShipping1;
        t.taxShipping2 = state.taxShipping2;
        if (!m_settings.setTaxDefaults(t))
            return fail(unwritable);
    }
    return true;
}

int PrintSettingsForm::offeredSize(double size)
{
    return int(std::nearbyint(size));
}

bool PrintSettingsForm::isNumber(const QString &text)
{
    bool ok = false;
    QLocale::c().toDouble(text.trimmed(), &ok);
    return ok;
}

QString PrintSettingsForm::proposedLogo() const
{
    return modINI::ReadIniValue(PrintSettings::defaultFile(), QStringLiteral("InventoryMain"), QStringLiteral("Logo"),
                                ProgramFolder::path());
}

QString PrintSettingsForm::logoFilter()
{
    return QStringLiteral("Graphic Files|*.bmp;*.gif;*.jpg;*.wmf;*.ico");
}
