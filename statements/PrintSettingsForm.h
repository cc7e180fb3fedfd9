#pragma once

#include "statements/PrintSettings.h"

#include <QList>
#include <QMap>
#include <QString>

#include <array>

// The rules of the three print-settings dialogs (document kinds, payment
// kinds, statement kinds) without their windows: which caption boxes and
// switches each shows, which box is the sample of each font group and which
// boxes follow it, what is loaded from the kind's section of Kestrova.ini and
// what OK writes back. The windows map their controls to a State.
class PrintSettingsForm
{
public:
    enum class Dialog { Document, Payment, Statement };

    struct FontButton
    {
        QString name;    // cmdFont1 … cmdFont6
        QString caption;
        int group;       // the text group the button edits
    };

    // What the dialog shows; the windows read it on loading and fill it
    // before OK.
    struct State
    {
        QMap<int, QString> captions;          // txtFields(n)
        QMap<int, int> switches;              // chkFields(n): 0, 1 or 2 (greyed)
        std::array<PrintSettings::Font, 7> fonts{}; // groups 1 to 6 (index 0 unused)
        QString taxRate1 = QStringLiteral("0");
        QString taxRate2 = QStringLiteral("0");
        bool calcTax1 = false, calcTax2 = false;
        bool taxShipping1 = false, taxShipping2 = false;
    };

    PrintSettingsForm(Dialog dialog, QString kind, QString file = {});

    // The dialog of a kind's family (document kinds and any other kind: the
    // document dialog).
    static Dialog dialogOf(const QString &kind);

    Dialog dialog() const { return m_dialog; }
    const QString &kind() const { return m_kind; }
    const PrintSettings &settings() const { return m_settings; }

    QList<int> captionBoxes() const;
    QList<int> switchBoxes() const;
    // The boxes that take several lines (the comments).
    int commentBox() const { return m_dialog == Dialog::Statement ? 17 : 20; }
    QString switchCaption(int n) const;
    QString windowCaption() const;

    // The sample box of text group k (1 to 6) and the other boxes that show
    // the group's font. taxRateMembers: the two tax rate boxes follow group 4
    // in the document dialog.
    int sampleBox(int group) const;
    QList<int> groupMembers(int group) const;
    bool taxRatesInGroup(int group) const { return m_dialog == Dialog::Document && group == 4; }
    QList<FontButton> fontButtons() const;
    // Whether the font dialog shows and returns the character set of a group.
    bool charsetInDialog(int group) const { return m_dialog == Dialog::Document && group <= 5; }
    bool hasTax() const { return m_dialog == Dialog::Document; }

    // Boxes of the document dialog shown or hidden by the kind: a receipt
    // shows no second tax and none of the paid, balance, shipping and tax
    // switches, and shows boxes 25 and 26; a purchase order shows box 26.
    bool captionShown(int n) const;
    bool switchShown(int n) const;
    bool secondTaxShown() const;

    // Loads the dialog's state. In the document dialog a value the dialog
    // cannot take stops the loading there and *error tells why (what was
    // loaded so far stays); the other two skip the failing step.
    State load(QString *error = nullptr) const;

    // OK: writes the captions, checks the first tax rate, writes the
    // switches, the six fonts and the tax settings. False with *error when a
    // step failed; what was written before stays written.
    bool store(const State &state, QString *error = nullptr) const;

    // The size the font dialog is offered: the sample's size to the nearest
    // whole number.
    static int offeredSize(double size);
    // A tax rate as the dialog accepts it: a number, blanks around allowed.
    static bool isNumber(const QString &text);

    // The logo every kind prints (InventoryMain/Logo, else 3DLRSIGN.WMF of
    // the program folder), and the one the logo button proposes (the program
    // folder itself when none was chosen).
    QString logoPath() const { return m_settings.logoPath(); }
    QString proposedLogo() const;
    bool setLogo(const QString &path) const { return m_settings.setLogoPath(path); }
    static QString logoFilter();

private:
    Dialog m_dialog;
    QString m_kind;
    PrintSettings m_settings;
};
