/*
 * Drives the template combo and the editor behind it against the database engine of the current
 * data row, and checks the combo, the stored rows and the window. A test first takes its engine
 * and a fixture on it, then either fills a combo through Module1 or builds the editor itself.
 * AddNewTemplateFromCombo() does not return until the modal editor closes, so the keystrokes for
 * the editor are queued beforehand with whenEditorOpens(). Tests that build the editor set its
 * kind, key and new flag before showing it.
 */
#include "templates/ui/TemplateCombo.h"
#include "templates/ui/frmScreenOptions.h"

#include "core/AppContext.h"
#include "core/Module1.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// The template combos of the editors and the screen options editor behind
// their "<Add new>" entry, driven as a user drives them.

namespace {

QStringList texts(const QComboBox &c)
{
    QStringList out;
    for (int i = 0; i < c.count(); ++i)
        out << c.itemText(i);
    return out;
}

// Runs action on the screen options editor once it is shown modally.
void whenEditorOpens(const std::function<void(frmScreenOptions *)> &action)
{
    // A zero timer fires only once an event loop runs, here the modal editor's own, so this must
    // be called before the call that opens the editor. The action is captured by value because
    // this function has returned by then.
    QTimer::singleShot(0, [action] {
        auto *editor = qobject_cast<frmScreenOptions *>(QApplication::activeModalWidget());
        QVERIFY(editor);
        action(editor);
    });
}

}

class tst_frmScreenOptions : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are global data: QtTest runs every test function once for each of them.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void fillCombo();
    void addNewCancelled();
    void addNewSaved();
    void choosingAnEntry();
    void editorWindow();
    void menus();
};

void tst_frmScreenOptions::fillCombo()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    QComboBox combo;
    Module1::FillTemplateCombo(&combo, "Invoice");
    QCOMPARE(texts(combo), (QStringList{"Invoice Template", "<Add new>"}));
    // A template's entry carries its PKey as item data; "<Add new>" carries none, which tells the
    // two apart.
    QCOMPARE(combo.itemData(0).toInt(), fx.scalar("select PKey from Template").toInt());
    QVERIFY(!combo.itemData(1).isValid());
    // Filling again replaces the earlier entries: a kind without templates leaves "<Add new>"
    // alone, not a third item.
    Module1::FillTemplateCombo(&combo, "PaymentOrd");
    QCOMPARE(texts(combo), QStringList{"<Add new>"});
    QCOMPARE(fx.count("Template"), 1);
}

void tst_frmScreenOptions::addNewCancelled()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    TestSupport::ProgramDir dir;
    QComboBox combo;
    Module1::FillTemplateCombo(&combo, "Order");
    const int key = combo.itemData(0).toInt();
    // With a single template at index 0, index 1 is "<Add new>".
    combo.setCurrentIndex(1);
    QVariant current = key;
    whenEditorOpens([](frmScreenOptions *e) {
        QCOMPARE(e->pbRegim, QStringLiteral("Order"));
        QVERIFY(e->pbNew);
        QTest::keyClick(e, Qt::Key_Escape);
    });
    // The call blocks until Escape closes the editor, then hands back the key held in current, and
    // the combo returns to that template's entry.
    QCOMPARE(Module1::AddNewTemplateFromCombo(&combo, current, "Order", 0, 0), key);
    QCOMPARE(combo.currentIndex(), 0);
    QCOMPARE(fx.count("Template"), 1);
}

void tst_frmScreenOptions::addNewSaved()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    TestSupport::ProgramDir dir;
    QComboBox combo;
    Module1::FillTemplateCombo(&combo, "Invoice");
    combo.setCurrentIndex(combo.count() - 1);
    QVariant current; // a document without a template
    whenEditorOpens([](frmScreenOptions *e) {
        QCOMPARE(e->lblName->text(), QStringLiteral("New Template Name"));
        // Empty name first: refused, the editor stays open.
        TestSupport::DialogRecorder boxes;
        // The recorder has to exist before this click, as it collects the text of the refusal.
        e->cmdOK->click();
        QCOMPARE(boxes.texts(), QStringList{"You should enter a  Template name"});
        QVERIFY(e->isVisible());
        QTest::keyClicks(e->txtName, "Counter sales");
        QTest::keyClick(e->txtName, Qt::Key_Return); // the default button
    });
    const int got = Module1::AddNewTemplateFromCombo(&combo, current, "Invoice", 1500, 1500);
    const int stored = fx.scalar("select PKey from Template where TemplateName='Counter sales'").toInt();
    // Without this check, a missing row read as 0 could agree with a returned 0 and the
    // comparisons below would pass.
    QVERIFY(stored > 0);
    QCOMPARE(got, stored);
    QCOMPARE(current.toInt(), stored);
    QCOMPARE(texts(combo), (QStringList{"Counter sales", "Invoice Template", "<Add new>"}));
    QCOMPARE(combo.currentText(), QStringLiteral("Counter sales"));
    // The new template copied the kind's first template's print layout.
    QCOMPARE(fx.scalar("select count(distinct TemplatePrint) from Template").toInt(), 1);
}

void tst_frmScreenOptions::choosingAnEntry()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    QComboBox combo;
    Module1::FillTemplateCombo(&combo, "Receiver");
    combo.setCurrentIndex(0);
    // 77 is no entry's choice but a marker: the selected key is returned while current keeps its
    // value. No editor action is queued, because a stored template opens no editor.
    QVariant current = 77;
    QCOMPARE(Module1::AddNewTemplateFromCombo(&combo, current, "Receiver", 0, 0), combo.itemData(0).toInt());
    QCOMPARE(current.toInt(), 77); // nothing else happens
}

void tst_frmScreenOptions::editorWindow()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    TestSupport::ProgramDir dir;
    // Names an existing directory that receives one picture per kind; when unset, no pictures are
    // saved.
    const QString shots = qEnvironmentVariable("TRO_SHOTS");
    for (const char *kind : {"Invoice", "Payment", "Product"}) {
        frmScreenOptions w;
        w.pbRegim = QString::fromLatin1(kind);
        w.pbKey = -1;
        w.pbNew = true;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Screen Options"));
        if (w.pbRegim == QLatin1String("Invoice")) {
            QCOMPARE(w.Check1[17]->text(), QStringLiteral("Location"));
            QVERIFY(w.Check1[17]->isChecked());
            QVERIFY(w.Text1[17]->isEnabled());
            // setChecked() emits no clicked(), so the swap has to follow the check state itself.
            w.Check1[33]->setChecked(true); // the line location takes the header's place
            QVERIFY(!w.Check1[17]->isChecked());
            QVERIFY(!w.Text1[17]->isEnabled());
            QVERIFY(!w.Check1[49]->isVisible()); // hidden for invoices
            QVERIFY(!w.Text1[40]->isVisible());  // shown without caption box
        }
        if (w.pbRegim == QLatin1String("Product")) {
            QVERIFY(!w.Check1[0]->isVisible());
            // A label template's window keeps its designed height of 2,500 twips.
            QVERIFY(w.height() >= frmScreenOptions::labelHeightTwips / 15);
            // At 15 twips a pixel, 2,500 twips are about 166 pixels; checking the minimum too
            // means the window cannot be shrunk below that.
            QVERIFY(w.minimumHeight() >= frmScreenOptions::labelHeightTwips / 15);
        }
        // Nothing clipped: every visible control lies inside the window.
        for (QWidget *c : w.findChildren<QWidget *>()) {
            // findChildren() also returns nested widgets, whose geometry is relative to their own
            // parent, so only direct children can be measured against the window.
            if (!c->isVisible() || c->parentWidget() != &w)
                continue;
            QVERIFY2(w.rect().contains(c->geometry()), qPrintable(c->objectName()));
        }
        if (!shots.isEmpty())
            w.grab().save(shots + QStringLiteral("/frmScreenOptions-%1.png").arg(QLatin1String(kind)));
        w.close();
    }
}

// Help › Context (and F1) opens the program's help; the File entries that
// carry no command are shown disabled, the others work.
void tst_frmScreenOptions::menus()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    // The help file is looked for here; the directory starts without one.
    TestSupport::ProgramDir dir;
    QList<QUrl> opened;
    const auto savedOpen = AppContext::current().shell.openUrl;
    // Records each address instead of launching anything, and reports success.
    AppContext::current().shell.openUrl = [&opened](const QUrl &u) {
        opened << u;
        return true;
    };
    TestSupport::DialogRecorder boxes;
    frmScreenOptions w;
    w.pbRegim = QStringLiteral("Invoice");
    w.pbKey = -1;
    w.pbNew = true;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *menuBar = w.findChild<QMenuBar *>();
    QVERIFY(menuBar);
    QMap<QString, QAction *> entries;
    for (QAction *top : menuBar->actions())
        for (QAction *a : top->menu()->actions())
            if (!a->isSeparator())
                entries.insert(top->text() + QLatin1Char('>') + a->text(), a);
    // QMap returns its keys sorted, not in menu order: '&' comes before letters, so "&Save"
    // precedes "Save&As".
    QCOMPARE(entries.keys(), (QStringList{"&File>&Exit", "&File>&Import ", "&File>&New", "&File>&Save", "&File>Save&As",
                                          "&Help>Context"}));
    QVERIFY(!entries.value("&File>&New")->isEnabled());
    QVERIFY(!entries.value("&File>&Exit")->isEnabled());
    for (const char *on : {"&File>&Save", "&File>Save&As", "&File>&Import ", "&Help>Context"})
        QVERIFY2(entries.value(QString::fromLatin1(on))->isEnabled(), on);

    // Without a help file the user is told so, under the window's title.
    entries.value("&Help>Context")->trigger();
    QCOMPARE(boxes.texts(), QStringList{"Unable to display Help Contents. There is no Help associated with this project."});
    QVERIFY(opened.isEmpty());
    // With one it is opened, from the menu and by F1.
    QFile help(dir.file("pelura.chm"));
    // Opening for writing creates the file; it can stay empty, as only its presence matters here.
    QVERIFY(help.open(QIODevice::WriteOnly));
    help.close();
    entries.value("&Help>Context")->trigger();
    QTest::keyClick(&w, Qt::Key_F1);
    QCOMPARE(opened.size(), 2);
    QCOMPARE(opened[0], QUrl::fromLocalFile(dir.file("pelura.chm")));
    // The recorder still holds the one message from before the file existed, so neither later
    // opening added another.
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY(w.isVisible());
    AppContext::current().shell.openUrl = savedOpen;
    w.close();
}

TRO_TEST_MAIN(tst_frmScreenOptions)
#include "tst_frmscreenoptions.moc"
