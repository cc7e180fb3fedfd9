#pragma once

#include "templates/screen/ScreenOptions.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The screen options editor: the name and the screen rows of one template of
// a document kind, and the kind's "Print without preview" setting. Set
// pbRegim, pbKey and pbNew, show it modally, then read pbNeedSave and pbKey.
// The rules live in ScreenOptions.
class frmScreenOptions : public QDialog
{
    Q_OBJECT

public:
    // The client height of the window for a label kind's template.
    static constexpr int labelHeightTwips = 2500;
    explicit frmScreenOptions(QWidget *parent = nullptr);

    QString pbRegim;
    qint32 pbKey = -1;
    bool pbNew = false;
    bool pbNeedSave = false;
    QString pbName;

    // Loads the template (done by the first show when not called before).
    // False when the database failed; the message has been shown.
    bool Form_Load();

    QLineEdit *txtName = nullptr;
    QLabel *lblName = nullptr;
    QLabel *lblFormName = nullptr;
    std::array<QCheckBox *, ScreenOptions::RowCount> Check1{};
    std::array<QLineEdit *, ScreenOptions::RowCount> Text1{};
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();
    void mnuSaveAs_Click();
    void mnuImport_Click();
    // Help: the program's help (also F1).
    void mnuContext_Click();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void Form_Activate();
    void showRows();
    void takeRows();
    void applyVisibility();

    ScreenOptions m_options;
    bool m_loaded = false;
    bool m_showing = false;
    QList<QGroupBox *> m_groups;
};
