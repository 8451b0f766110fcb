// The main window arrives with the shell; until then the program shows what the core offers.
#include "core/program_identity.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    quenby::LoadVersionInfo();
    app.setApplicationName(QString::fromStdString(quenby::ProductNameText));
    QMessageBox::information(nullptr, QString::fromStdString(quenby::ProductNameText),
        QString::fromStdString(quenby::ProductNameText + " " + quenby::ProductVersionText
            + " (Build " + quenby::FileVersionText + ")\nThe main window is not built yet."));
    return 0;
}
