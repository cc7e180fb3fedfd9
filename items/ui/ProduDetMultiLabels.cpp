// The label template list of the multi-entry item editor, its "&Print" and
// "&Label Template" commands.

#include "items/ui/ProduDetMulti.h"

#include "core/Module1.h"
#include "core/ui/ListFillers.h"
#include "items/ui/ItemWindowText.h"
#include "platform/Dialogs.h"
#include "core/PreviewOutputs.h"
#include "templates/ui/TemplateCombo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <exception>

void ProduDetMulti::buildLabelControls(QGridLayout *grid, int row)
{
    using ItemWindowText::named;
    QWidget *frame = grid->parentWidget();
    cmbTemplate = named(new QComboBox(frame), QStringLiteral("cmbTemplate"));
    cmdPrint = named(new QPushButton(QStringLiteral("&Print"), frame), QStringLiteral("cmdPrint"));
    cmdPrint->setToolTip(QStringLiteral("Print label, F3"));
    cmdTemplate = named(new QPushButton(QStringLiteral("&Label Template"), frame), QStringLiteral("cmdTemplate"));
    cmdTemplate->setToolTip(QStringLiteral("Template for customize  label"));
    // Enabled once a layout designer is registered.
    cmdTemplate->setEnabled(Module1::TemplateDesignerAvailable());
    for (QPushButton *b : {cmdPrint, cmdTemplate})
        b->setAutoDefault(false);
    // The buttons under the list: the frame stays narrow enough for the
    // entered items beside it on a small screen.
    auto *line = new QHBoxLayout;
    line->addStretch(1);
    line->addWidget(cmdPrint);
    line->addWidget(cmdTemplate);
    grid->addWidget(ItemWindowText::label(QStringLiteral("Label template"), frame), row, 0);
    grid->addWidget(cmbTemplate, row, 1, 1, 2);
    grid->addLayout(line, row + 1, 1, 1, 2);

    connect(cmbTemplate, &QComboBox::activated, this, [this] {
        if (!LoadEnd || batch.rowCount() == 0)
            return;
        LoadEnd = false;
        QVariant key = batch.value(QStringLiteral("TemplateKey"));
        batch.setValue(QStringLiteral("TemplateKey"), Module1::AddNewTemplateFromCombo(cmbTemplate, key, pbRegim, 0, 0));
        LoadEnd = true;
        MarkChanged();
    });
    connect(cmdPrint, &QPushButton::clicked, this, &ProduDetMulti::cmdPrint_Click);
    connect(cmdTemplate, &QPushButton::clicked, this, &ProduDetMulti::cmdTemplate_Click);
}

void ProduDetMulti::fillTemplateList()
{
    Module1::FillTemplateCombo(cmbTemplate, pbRegim);
}

void ProduDetMulti::showTemplate(bool firstRow)
{
    ItemWindowText::selectKey(cmbTemplate, batch.value(QStringLiteral("TemplateKey")));
    // A new batch without a template takes the kind's third entry, unless
    // that is the closing "<Add new>".
    if (firstRow && batch.rowCount() > 0 && cmbTemplate->currentIndex() < 0 && cmbTemplate->count() > 2
        && cmbTemplate->count() - 1 != 2) {
        cmbTemplate->setCurrentIndex(2);
        batch.setValue(QStringLiteral("TemplateKey"), cmbTemplate->currentData().toInt());
    }
}

void ProduDetMulti::cmdPrint_Click()
{
    if (batch.rowCount() == 0)
        return;
    try {
        const QString code = Module1::NzText(batch.value(QStringLiteral("ProductName"))).toString();
        // Only an item already stored has a record to lay its label out from;
        // the rows of a batch get theirs when the batch is saved.
        const qint32 key = qint32(Module1::NzDouble(batch.value(QStringLiteral("ProductKey"))));
        if (code.trimmed().isEmpty() || key <= 0)
            return;
        PreviewRequest request;
        request.pbRegim = pbRegim;
        request.PrintKeys = {key};
        request.PrintNumbers = {code};
        request.PrintQuantities = {1.0};
        request.owner = this;
        PreviewOutput::labelPreview(request);
    } catch (const std::exception &e) {
        QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

void ProduDetMulti::cmdTemplate_Click()
{
    Module1::OpenChosenLabelTemplate(cmbTemplate, QStringLiteral("Product"), this);
}
