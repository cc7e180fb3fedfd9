#pragma once

#include "core/Module1.h"
#include "core/modFunctions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QList>
#include <QPair>
#include <QPlainTextEdit>
#include <QLabel>
#include <QLocale>
#include <QString>
#include <QVariant>

// Texts and list choices shared by the item windows.
namespace ItemWindowText {

// A price with the price decimals ("" for an empty value).
inline QString priceText(const QVariant &v, int decimals)
{
    if (v.isNull() || !v.isValid())
        return {};
    return QLocale(QLocale::English).toString(v.toDouble(), 'f', decimals);
}

// The decimals prices show with.
inline int priceDecimals()
{
    return Module1::PriceDecimals > 0 ? Module1::PriceDecimals : 2;
}

// A number as typed back into a box ("" for an empty value).
inline QString numberText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QLocale::c().toString(v.toDouble(), 'g', 15);
    return v.toString();
}

// "#0.####"
inline QString figureText(double v)
{
    QString s = QLocale::c().toString(v, 'f', 4);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// The key of a list's chosen entry (0 when none is chosen).
inline int comboKey(const QComboBox *combo)
{
    return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt();
}

// Chooses the entry of a key (none for 0, below or an unknown key).
inline void selectKey(QComboBox *combo, const QVariant &key)
{
    const int k = int(Module1::NzDouble(key));
    combo->setCurrentIndex(k > 0 ? combo->findData(k) : -1);
}

inline QLabel *label(const QString &text, QWidget *parent, const QString &name = {})
{
    auto *l = new QLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

template<typename W>
W *named(W *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

// Shows the values of a record (the item editor's or the current batch row's:
// anything with value(column) and maxLength(column)) in the boxes bound to
// its columns: line boxes (prices with the price decimals), text boxes,
// check boxes and the editable lists that show a text.
// A price box left by the user shows its price as the window shows stored
// prices (8 becomes 8.00), once the record holds what the box shows; the
// price kept is the one typed.
template<typename Record>
void showPriceLeft(const Record &record, QLineEdit *box, const QString &column, bool &showing)
{
    const QVariant kept = record.value(column);
    const QString shown = priceText(kept, priceDecimals());
    if (shown.isEmpty() || shown == box->text() || !modFunctions::IsNumeric(box->text())
        || modFunctions::NumericValue(box->text()) != modFunctions::NumericValue(kept))
        return;
    const bool was = showing;
    showing = true;
    box->setText(shown);
    showing = was;
}

template<typename Record>
void showBoundBoxes(const Record &record, const QHash<QLineEdit *, QString> &lineColumns,
                    const QHash<QLineEdit *, bool> &priceBoxes,
                    const QList<QPair<QPlainTextEdit *, QString>> &textColumns,
                    const QList<QPair<QCheckBox *, QString>> &checkColumns,
                    const QList<QPair<QComboBox *, QString>> &listColumns)
{
    const int decimals = priceDecimals();
    for (auto it = lineColumns.cbegin(); it != lineColumns.cend(); ++it) {
        QLineEdit *box = it.key();
        const QVariant v = record.value(it.value());
        box->setText(priceBoxes.value(box) ? priceText(v, decimals) : numberText(Module1::NzText(v)));
        if (const int n = record.maxLength(it.value()))
            box->setMaxLength(n);
    }
    for (const auto &[box, column] : textColumns)
        box->setPlainText(Module1::NzText(record.value(column)).toString());
    for (const auto &[box, column] : checkColumns)
        box->setChecked(Module1::NzBool(record.value(column)));
    for (const auto &[box, column] : listColumns)
        box->setEditText(Module1::NzText(record.value(column)).toString());
}

}
