#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>

class QLineEdit;

// The caption file InvCaption.ini of the program folder, section MainForm:
// the names of the navigation entries and of seven Create New buttons.
namespace CaptionFile {

struct Key
{
    const char *key;
    const char *editorDefault; // shown by the editor when the key is missing
    const char *label;         // the editor's text beside the box
    int group;                 // 0 "Actions", 1 "Lists", 2 "Create New"
};

// The 35 keys in the order the editor writes them.
const QList<Key> &keys();
QString path();
// Every key's value, the editor's default where the key is missing.
QHash<QString, QString> load(const QString &file);
// Writes every key, in the order of keys(); creates the file when missing.
void save(const QString &file, const QHash<QString, QString> &values);

}

// The editor of the caption file ("Captions of Main Form").
class frmMainOptions : public QDialog
{
    Q_OBJECT
public:
    explicit frmMainOptions(QWidget *parent = nullptr);
    QLineEdit *box(const QString &key) const { return m_boxes.value(key); }
    void cmdOK_Click();

private:
    QHash<QString, QLineEdit *> m_boxes;
};
