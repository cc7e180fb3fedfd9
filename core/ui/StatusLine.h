#pragma once

#include <QWidget>

class QFrame;
class QLabel;

// One line of status text on the left and today's date on the right, at the
// bottom of the main window and of many editors and lists.
//
// Layout in twips, W and H being the control's size: the light grey body
// Shape1 fills the control; the status panel Picture1 sits at 30, 30 with
// width 0.75 W and height H - 60 and holds the text Label1 at 60, 20; the date
// panel Picture2 follows 30 twips to its right, as wide as what is left less
// H (0 when that is not positive), and holds the centred date Label2. The date
// is set when the control is created or resized.
class StatusLine : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Stext READ Stext WRITE setStext)

public:
    explicit StatusLine(QWidget *parent = nullptr);

    QString Stext() const;
    void setStext(const QString &text);
    // Bold status text.
    void setFtext(bool bold);
    // Colour of the status text as a stored colour number (0x00BBGGRR).
    void setStextColor(qint32 color);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutParts();

    QFrame *Shape1;
    QFrame *Picture1;
    QLabel *Label1;
    QFrame *Picture2;
    QLabel *Label2;
};
