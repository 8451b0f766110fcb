#pragma once
// The duplicate-file question as the user sees it: which file exists, the sizes and dates of both,
// and Replace, Replace All, Keep or Keep All. Closing it with the title-bar button is Cancel.

#include "engine/move_engine.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace quenby {

class TConfirmFileMoveDlg : public QDialog {
    Q_OBJECT
public:
    // file: both ends, with the FilesDiffer result of the two.
    TConfirmFileMoveDlg(const DuplicateFile& file, QWidget* owner = nullptr);

    // The answer once the dialog has closed; Cancel when it was closed without one.
    DuplicateChoice Answer() const { return m_answer; }

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3A = nullptr;
    QLabel* Label4A = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label3B = nullptr;
    QLabel* Label4B = nullptr;
    QLabel* Label6 = nullptr;
    QPushButton* ReplaceBtn = nullptr;
    QPushButton* ReplaceAllBtn = nullptr;
    QPushButton* KeepBtn = nullptr;
    QPushButton* KeepAllBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void Finish(DuplicateChoice answer);

    DuplicateFile m_file;
    DuplicateChoice m_answer = DuplicateChoice::Cancel;
};

// The question the shell installs: one modal dialog per differing duplicate, or the script's
// answer in scripted mode.
class DialogDuplicateFileQuestion : public DuplicateFileQuestion {
public:
    DuplicateChoice Ask(const DuplicateFile& file) override;
};

} // namespace quenby
