/*
 * Lets the user choose a font and carries the choice through three stages: the shared values in
 * Module1, the settings file, and the open window. The Module1 values seed the dialog and take its
 * result, so the write and the redisplay no longer depend on the dialog. An exception at any stage
 * ends the run with a message, and stages already finished are not undone.
 */
#include "mainwindow/ui/FormsFont.h"

#include "core/AppState.h"
#include "core/ui/CommonDlg.h"
#include "core/ui/FontSettings.h"
#include "mainwindow/ui/frmMain.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <exception>

namespace FormsFont {

void run(frmMain *window)
{
    try {
        CommonDlg dialog(window);
        dialog.hOwner = window;
        dialog.CancelError = true;
        dialog.FontBold = Module1::FontBold;
        dialog.FontItalic = Module1::FontItalic;
        dialog.FontName = Module1::FontName;
        // The cast drops a fraction, so a stored size of 8.25 opens the dialog at 8.
        dialog.FontSize = int(Module1::FontSize);
        dialog.FontCharSet = Module1::FontCharset;
        dialog.FontColor = Module1::FontForeColor;
        dialog.ShowFont();
        // Zero flags after the dialog count as no choice, so the return comes before any shared
        // value is touched.
        if (dialog.flags == 0)
            return;
        Module1::FontBold = dialog.FontBold;
        Module1::FontItalic = dialog.FontItalic;
        Module1::FontName = dialog.FontName;
        Module1::FontSize = float(dialog.FontSize);
        Module1::FontCharset = dialog.FontCharSet;
        Module1::FontForeColor = dialog.FontColor;

        const QString ini = ProgramFolder::file(QStringLiteral("Kestrova.ini"));
        const QString section = QStringLiteral("Main_Font");
        auto yesNo = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
        // The chain stops at the first write that fails. Later keys then keep their old values in
        // the file while Module1 already holds the new font, which is why the message says the
        // font lasts until the program ends.
        const bool written =
            modINI::WriteIniValue(ini, section, QStringLiteral("FontName"), Module1::FontName)
            && modINI::WriteIniValue(ini, section, QStringLiteral("FontSize"), QString::number(Module1::FontSize))
            && modINI::WriteIniValue(ini, section, QStringLiteral("FontCharset"), QString::number(Module1::FontCharset))
            && modINI::WriteIniValue(ini, section, QStringLiteral("ForeColor"), QString::number(Module1::FontForeColor))
            && modINI::WriteIniValue(ini, section, QStringLiteral("FontBold"), yesNo(Module1::FontBold))
            && modINI::WriteIniValue(ini, section, QStringLiteral("FontItalic"), yesNo(Module1::FontItalic));
        if (!written)
            Dialogs::MsgBox(QStringLiteral("The font could not be written to ") + ini
                                + QStringLiteral(": it applies until the program ends."),
                            Dialogs::Exclamation, QStringLiteral("Error Message"));

        // Without a window the choice is still stored and written; only the redisplay is skipped.
        if (window) {
            window->PrevTabNumber = 0;
            window->List1_Click(0);
            Module1::ApplyFontSettings(window);
        }
    } catch (const std::exception &e) {
        QApplication::beep();
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly, QStringLiteral("Error Message"));
    }
}

}
