#include "core/ui/FindPrompt.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace FindPrompt {

namespace {

Dialog &slot()
{
    static Dialog d;
    return d;
}

Result builtIn(QWidget *owner)
{
    static QString lastText;
    static bool lastExact = false;
    Result result;
    // Nothing to ask on a platform without windows (tests install a dialog).
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return result;
    QDialog d(owner);
    d.setObjectName(QStringLiteral("Find"));
    d.setWindowTitle(QStringLiteral("Find"));
    auto *label = new QLabel(QStringLiteral("&Find what:"), &d);
    auto *text = new QLineEdit(lastText, &d);
    text->setObjectName(QStringLiteral("txtSearch"));
    text->selectAll();
    label->setBuddy(text);
    auto *exact = new QCheckBox(QStringLiteral("E&xact match"), &d);
    exact->setObjectName(QStringLiteral("chkExact"));
    exact->setChecked(lastExact);
    auto *buttons = new QDialogButtonBox(&d);
    QPushButton *find = buttons->addButton(QStringLiteral("&Find"), QDialogButtonBox::AcceptRole);
    find->setObjectName(QStringLiteral("cmdFind"));
    find->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(text, 1);
    auto *layout = new QVBoxLayout(&d);
    layout->addLayout(row);
    layout->addWidget(exact);
    layout->addWidget(buttons);
    text->setMinimumWidth(220);
    if (d.exec() != QDialog::Accepted)
        return result;
    lastText = text->text();
    lastExact = exact->isChecked();
    result.mbFind = true;
    result.mbSearch = lastText.trimmed().isEmpty() ? QString() : lastText;
    result.exact = lastExact;
    return result;
}

}

void setDialog(Dialog dialog)
{
    slot() = std::move(dialog);
}

Result ask(QWidget *owner)
{
    return slot() ? slot()(owner) : builtIn(owner);
}

}
