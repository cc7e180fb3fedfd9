/*
 * Checks how the user's font settings reach the controls of a window. The settings are globals in
 * Module1, so a test first calls setUserFont, then builds a Window in its design font and hands
 * the form to ApplyFontSettings or ApplyFormFont. The first applies face, size, style and colour,
 * the second the face alone. The grid's header is checked apart from the grid.
 */
#include "core/AppState.h"
#include "core/ui/FontSettings.h"
#include "testsupport/TestMain.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

namespace {

// A window with a label, a text box and a grid inside a frame, each designed
// in 10-point "Serif".
struct Window
{
    // Owns the controls below through Qt's parent links, so the plain pointers are valid as long
    // as the struct is and need no delete.
    QWidget form;
    QLabel *label;
    QLineEdit *text;
    QGroupBox *frame;
    QTableView *grid;
    QStandardItemModel model{2, 2};

    Window()
    {
        QFont design(QStringLiteral("Serif"));
        design.setPointSizeF(10);
        // The children inherit this font, so a control that is left alone reports Serif at 10
        // points.
        form.setFont(design);
        label = new QLabel(QStringLiteral("Customer"), &form);
        label->setGeometry(10, 10, 80, 20);
        text = new QLineEdit(&form);
        text->setGeometry(100, 10, 120, 20);
        frame = new QGroupBox(&form);
        grid = new QTableView(frame);
        grid->setModel(&model);
    }
};

void setUserFont(const QString &name, float size, bool bold = false, bool italic = false,
                 qint32 color = 0)
{
    // All five settings are written on each call, so nothing set by an earlier test remains.
    Module1::FontName = name;
    Module1::FontSize = size;
    Module1::FontBold = bold;
    Module1::FontItalic = italic;
    Module1::FontForeColor = color;
}

}

class TestFontSettings : public QObject
{
    Q_OBJECT

private slots:
    void sizeRange_data()
    {
        QTest::addColumn<float>("stored");
        QTest::addColumn<float>("shared");  // Module1::FontSize afterwards
        QTest::addColumn<double>("applied"); // point size of the controls
        // A size above 30 is replaced by 8 in the shared setting as well as on the controls.
        QTest::newRow("36 becomes 8") << 36.0f << 8.0f << 8.0;
        QTest::newRow("31 becomes 8") << 31.0f << 8.0f << 8.0;
        // Exactly 30 is the gap between the two rules: it isn't replaced, but it isn't applied
        // either, so the controls stay at 10. Sizes are applied when above 7 and below 30.
        QTest::newRow("30 kept, not applied") << 30.0f << 30.0f << 10.0;
        QTest::newRow("7 not applied") << 7.0f << 7.0f << 10.0;
        QTest::newRow("just above 7") << 7.5f << 7.5f << 7.5;
        QTest::newRow("12 applied") << 12.0f << 12.0f << 12.0;
        QTest::newRow("29.5 applied") << 29.5f << 29.5f << 29.5;
    }

    void sizeRange()
    {
        QFETCH(float, stored);
        QFETCH(float, shared);
        QFETCH(double, applied);
        // The empty name leaves the face alone, so the size is the one setting under test.
        setUserFont(QString(), stored);
        Window w;
        Module1::ApplyFontSettings(&w.form);
        QCOMPARE(Module1::FontSize, shared);
        QCOMPARE(w.label->font().pointSizeF(), applied);
        QCOMPARE(w.text->font().pointSizeF(), applied);
        QCOMPARE(w.grid->font().pointSizeF(), applied);
        QCOMPARE(w.grid->horizontalHeader()->font().pointSizeF(), applied);
    }

    void fullFont()
    {
        // The colour has red in its lowest byte: 0x000080FF is red FF, green 80, blue 00, which is
        // QColor(0xFF, 0x80, 0).
        setUserFont(QStringLiteral("Monospace"), 12, true, true, 0x000080FF); // orange
        Window w;
        Module1::ApplyFontSettings(&w.form);

        QCOMPARE(w.label->font().family(), QStringLiteral("Monospace"));
        QVERIFY(!w.label->font().bold()); // style goes to text boxes only
        QVERIFY(w.text->font().bold());
        QVERIFY(w.text->font().italic());
        QCOMPARE(w.text->palette().color(QPalette::Text), QColor(0xFF, 0x80, 0));
        QCOMPARE(w.grid->font().family(), QStringLiteral("Monospace"));
        QCOMPARE(w.grid->palette().color(QPalette::Text), QColor(0xFF, 0x80, 0));
        const QFont head = w.grid->horizontalHeader()->font();
        QCOMPARE(head.family(), QStringLiteral("Monospace"));
        QVERIFY(head.bold());
        QCOMPARE(head.pointSizeF(), 12.0);
        // Controls keep their place and width.
        QCOMPARE(w.label->geometry(), QRect(10, 10, 80, 20));
        QCOMPARE(w.text->geometry(), QRect(100, 10, 120, 20));
    }

    void emptyNameKeepsDesignFace()
    {
        // Size 12 is within the applied range, so the settings do take effect here and just the
        // face is skipped.
        setUserFont(QString(), 12);
        Window w;
        Module1::ApplyFontSettings(&w.form);
        QCOMPARE(w.label->font().family(), QStringLiteral("Serif"));
        QCOMPARE(w.grid->horizontalHeader()->font().family(), QStringLiteral("Serif"));
    }

    void formFontChangesFaceOnly()
    {
        // Each setting differs from the design, so one applied by mistake would show in the checks
        // below.
        setUserFont(QStringLiteral("Monospace"), 14, true, true, 0x000000FF);
        Window w;
        // Read before the call because the default text colour comes from the palette in use and
        // can't be written here as a fixed value.
        const QColor designColor = w.text->palette().color(QPalette::Text);
        Module1::ApplyFormFont(&w.form);
        QCOMPARE(w.label->font().family(), QStringLiteral("Monospace"));
        QCOMPARE(w.text->font().family(), QStringLiteral("Monospace"));
        QCOMPARE(w.grid->horizontalHeader()->font().family(), QStringLiteral("Monospace"));
        QCOMPARE(w.text->font().pointSizeF(), 10.0);
        QVERIFY(!w.text->font().bold());
        QVERIFY(!w.text->font().italic());
        QCOMPARE(w.text->palette().color(QPalette::Text), designColor);
    }
};

TRO_TEST_MAIN(TestFontSettings)
#include "tst_fontsettings.moc"
