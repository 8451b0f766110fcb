#pragma once
// The one dialog in which the user enters the program path, and optionally the command-line
// parameters, of an outside program that Quenby launches. It reads the two registry values when
// shown and writes them when OK is pressed with a path that is empty or names an existing file.

#include <QDialog>

#include <string>

class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace quenby {

class TGenericProgParamsBoxDlg : public QDialog {
    Q_OBJECT
public:
    // paramsValue empty: the program has no parameters value. The parameters row shows only with
    // showParams and a parameters value; hidden, OK still writes what it was loaded with.
    TGenericProgParamsBoxDlg(const std::string& programName, const std::string& description,
        bool showParams, const std::string& key, const std::string& pathValue,
        const std::string& paramsValue, QWidget* owner);

    void FormShow();
    // Writes the values, or keeps the dialog open after the invalid-name box.
    void OKButtonClick();
    void OpenLaunchDialogBtnClick();
    // The folder the browse dialog starts in (Windows form).
    std::string BrowseStartFolder() const;

    QFrame* Panel1;
    QLabel* DescriptionTextLbl;
    QLabel* Label2;
    QLineEdit* Launch_EXE_Path;
    QToolButton* OpenLaunchDialogBtn;
    QLabel* Launch_EXE_ParamsLbl;
    QLineEdit* Launch_EXE_Params;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QFileDialog* OpenLaunchDlg;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::string m_caption;
    std::string m_key;
    std::string m_pathValue;
    std::string m_paramsValue;
};

} // namespace quenby
