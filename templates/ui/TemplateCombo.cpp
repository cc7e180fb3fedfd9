/*
 * Fills template combos and turns the chosen row into a template key or a request to open the
 * designer. The functions share one layout rule: each row holds its template's key as item data,
 * except the last, "<Add new>", which holds none. The current row is therefore checked against
 * both -1 and count() - 1 before its data is used as a key.
 */
#include "templates/ui/TemplateCombo.h"

#include "templates/store/TemplateStore.h"
#include "templates/ui/frmScreenOptions.h"

#include "core/EditorRequests.h"
#include "core/Twips.h"
#include "core/CommandRegistry.h"
#include "core/modFunctions.h"
#include "core/ui/Module1Widgets.h"

#include "platform/Dialogs.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QSignalBlocker>

namespace Module1 {

void FillTemplateCombo(QComboBox *combo, const QString &formName)
{
    // Read before the combo is cleared, so a database failure leaves the old rows in place.
    const QList<Templates::TemplateEntry> entries = Templates::comboTemplates(formName);
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (const Templates::TemplateEntry &e : entries)
        combo->addItem(e.name, e.key);
    combo->addItem(QStringLiteral("<Add new>"));
}

int AddNewTemplateFromCombo(QComboBox *combo, QVariant &key, const QString &kind, int top, int left)
{
    int result = modFunctions::IsNumeric(key) ? modFunctions::ToLongOrZero(key) : 0;
    const int chosen = combo->currentIndex();
    // With three templates the count is 4, and rows 0 to 2 return here without changing `key`. Row
    // 3 and -1, no row at all, both go on to the editor.
    if (chosen >= 0 && chosen < combo->count() - 1)
        return combo->itemData(chosen).toInt();

    frmScreenOptions editor(combo->window());
    editor.pbKey = -1;
    editor.pbNew = true;
    editor.pbNeedSave = false;
    editor.pbRegim = kind;
    if (top != 0)
        editor.move(Twips::toPixels(left), Twips::toPixels(top));
    editor.exec();
    const bool saved = editor.pbNeedSave;
    const int newKey = editor.pbKey;
    if (saved) {
        // The new template has no row until the combo is refilled, so this comes before the
        // selection below. That selection also runs after a cancel, to move the combo off "<Add
        // new>".
        FillTemplateCombo(combo, kind);
        if (newKey > 0)
            result = newKey;
    }
    QVariant select = result;
    SelectComboByKey(combo, select);
    key = result;
    return result;
}

bool TemplateDesignerAvailable()
{
    return CommandRegistry::instance().hasEditor(QLatin1String(TemplateDesignerRequest::editor));
}

bool OpenChosenTemplateDesigner(QComboBox *combo, const QString &kind, QWidget *owner, const QString &catalogueKind)
{
    const int chosen = combo->currentIndex();
    if (chosen < 0 || chosen == combo->count() - 1 || !TemplateDesignerAvailable())
        return false;
    TemplateDesignerRequest r;
    r.pbRegim = kind;
    r.currentForm = kind;
    r.catalogueKind = catalogueKind;
    r.key = combo->itemData(chosen).toInt();
    r.owner = owner;
    CommandRegistry::instance().openEditor(r);
    return true;
}

int OpenLabelDesigner(const QString &kind, int templateKey, QWidget *owner)
{
    const auto designer = CommandRegistry::instance().editor<TemplateDesignerRequest>();
    if (!designer)
        return templateKey;
    // Starts as the given key, which is what the caller gets back if the designer saves nothing.
    // The request carries a pointer to this local, so the designer must be done with it before it
    // returns, as one that runs its window with exec() is.
    int saved = templateKey;
    TemplateDesignerRequest r;
    r.pbRegim = kind;
    r.currentForm = kind;
    r.key = templateKey;
    r.owner = owner;
    // The designer writes the key of the template it saved.
    r.savedKey = &saved;
    designer(r);
    return saved;
}

std::optional<int> OpenChosenLabelTemplate(QComboBox *templates, const QString &kind, QWidget *owner)
{
    const int chosen = templates->currentIndex();
    // Checked before the choice, so the user is not asked to select a template that could not be
    // opened.
    if (!TemplateDesignerAvailable())
        return std::nullopt;
    // With no template chosen, or "<Add new>", there is none to open.
    if (chosen < 0 || chosen == templates->count() - 1) {
        Dialogs::MsgBox(QStringLiteral("Select Template"), Dialogs::OkOnly, QStringLiteral("Label Template"));
        return std::nullopt;
    }
    try {
        return OpenLabelDesigner(kind, templates->currentData().toInt(), owner);
    } catch (const std::exception &e) {
        // A failure may come while an override cursor is still set, so one is taken off before the
        // message appears.
        QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

}
