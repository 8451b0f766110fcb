// The main window arrives with the shell; until then the program shows who it is and ends.
#include "core/program_identity.h"
#include "core/ui/qt_user_interface.h"
#include "core/user_interface.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    quenby::LoadVersionInfo();
    app.setApplicationName(QString::fromStdString(quenby::ProductNameText));
    quenby::InstallQtUserInterface(nullptr);
    quenby::ShowMessage(quenby::ProductNameText + " " + quenby::ProductVersionText + " (Build "
            + quenby::FileVersionText + ")\r" + quenby::CopyrightText
            + "\r\rThe main window is not built yet.",
        quenby::MessageIcon::Information);
    quenby::UninstallQtUserInterface();
    return 0;
}
