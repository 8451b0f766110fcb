#pragma once
// The Qt implementations of the user-interface hooks and their installation.

#include "core/user_interface.h"

#include <QMessageBox>

class QWidget;

namespace quenby {

class QtMainWindowHost;

// Message boxes with the program's icons, buttons and return codes, owned by the main window
// (MainForm) when there is one. In the scripted mode the script answers instead. Closing a box
// gives its cancelling answer; the first button is the default one.
class QtMessageBox : public MessageBoxService {
public:
    int Show(const std::string& caption, const std::string& text, MessageIcon icon,
        MessageButtons buttons) override;

    // The Qt buttons and icon of a box, and the return code of the button pressed.
    static QMessageBox::StandardButtons ButtonsOf(MessageButtons buttons);
    static QMessageBox::StandardButton EscapeButtonOf(MessageButtons buttons);
    static QMessageBox::StandardButton DefaultButtonOf(MessageButtons buttons);
    static QMessageBox::Icon IconOf(MessageIcon icon);
    static int ResultOf(QMessageBox::StandardButton button);
    // A carriage return, alone or before a line feed, is a line break in a box.
    static QString BoxText(const std::string& text);
};

// Routes message boxes to Qt and makes the window (may be nullptr) the logic's main window.
void InstallQtUserInterface(QtMainWindowHost* mainWindow);
// Back to no window and the default message boxes.
void UninstallQtUserInterface();

} // namespace quenby
