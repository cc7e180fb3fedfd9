#pragma once

#include "core/Module1.h"

#include <QComboBox>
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

}
