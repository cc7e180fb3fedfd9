#pragma once

#include <QDialog>
#include <QPixmap>

class QCheckBox;
class QLabel;
class QScrollArea;

// An item's picture enlarged, with "Stretch" to fit it to the window. Any key
// or a double click on the picture closes it; the window comes back where it
// was last closed.
class frmProductImage : public QDialog
{
    Q_OBJECT
public:
    explicit frmProductImage(QWidget *parent = nullptr);

    void setPicture(const QPixmap &picture);

    QCheckBox *chkStretch;
    QLabel *Image1;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void redraw();
    QPixmap m_picture;
    QScrollArea *m_area;
};
