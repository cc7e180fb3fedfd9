#pragma once

class AppContext;
class CommandRegistry;

#include <QString>
#include <functional>

class QWidget;

// The item subsystem's windows as the rest of the program reaches them: the
// item editor registered as "ProduDet" in the main window's command table
// (Create New "&Item", its function key and menu) and as the editor of the
// "<Add new>" entry of the tax-item lists. Start-up calls it once.
void registerItemsCommands(CommandRegistry &registry, AppContext &context);

namespace ItemsUi {

// What a caller sets on a new item editor and reads back when it closes.
struct ItemEditorRequest
{
    QString pbRegim = QStringLiteral("Product");
    int pbInvKey = -1;
    bool pbNew = true;
    int pbType = 0;
    int pbReplicate = 0;
    QString pbNewName;
    QString pbNewDescription;
    double pbNewPrice = 0;
    double pbNewCost = 0;
    QString pbBarCode;
    bool disableSaveAndClose = false;
    QWidget *owner = nullptr;
};
struct ItemEditorResult
{
    bool pbNeedSave = false;
    int pbInvKey = 0;
    QString pbInvNomer;
};
// Creates an item editor, shows it modally and reads its results.
ItemEditorResult openItemEditor(const ItemEditorRequest &request);

// The multi-entry editor for new items (the item list's "Multi entry "
// command): refused without the right to add items; true when items were saved.
bool openMultiEntry(QWidget *owner);

// The item and vendor pickers the editor opens from its "..." and grid cell
// buttons, installed by the subsystem that builds them: returns the chosen
// key (0 or below: none) and sets *ok false when the picker was cancelled.
// regim is "Product" or "Vendor"; parentMode is the picker's pbParent.
using Picker = std::function<int(QWidget *owner, const QString &regim, int currentKey, const QString &parentMode,
                                 bool *ok)>;
void setPicker(Picker picker);
Picker picker();

}
