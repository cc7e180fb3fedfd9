#pragma once

#include "core/CommandRegistry.h"

#include <QList>
#include <QString>
#include <functional>

namespace TestSupport {

// What a test sees of an editor opened through the command registry,
// whatever its request type.
struct OpenedEditor
{
    QString editor;
    QString pbRegim;
    int key = -1;
    QString keyText;
    bool pbNew = true;
    int party = -1;
    QString pbGroup;
    bool pbRMA = false;
    // Where a stand-in writes what the editor would report (may be null).
    DocumentRequest::Saved *saved = nullptr;
    bool previewOnly = false; // View: loaded unseen, its preview run
    bool printOnly = false;   // Print: loaded unseen, its print command run
    bool pbManufacture = false;
    bool pbAutoRs1 = false;
    bool pbSelectedItems = false;
    QList<int> itemKeys;
    QStringList itemNames;
    QList<double> itemQuantities;
    QString barCode;
    int pbInvKey = -1;   // a new payment's document
    int pbCurrKey = 0;   // a new payment's currency
    QWidget *owner = nullptr;
    QPointer<QWidget> *reference = nullptr;
};

// Registers a stand-in for each named editor (all of them when names is
// empty) that hands what it was asked to `opened` and returns its answer
// as the editor's pbNeedSave.
void recordEditors(CommandRegistry &registry, std::function<bool(const OpenedEditor &)> opened,
                   const QStringList &names = {});

}
