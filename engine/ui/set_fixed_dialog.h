#pragma once
// "Select Fixed Objects": trainset folders picked from a list (every folder, or the suggested
// alias targets) and single stock files picked in a file dialog join the fixed-object lists; OK
// writes both lists to the registry, Cancel writes nothing.

#include "core/record_lists.h"
#include "core/settings.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace quenby {

class TSetFixedDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSetFixedDlg(QWidget* owner = nullptr);
    ~TSetFixedDlg() override;

    QLabel* Label1 = nullptr;
    QListWidget* TrainsetFolders = nullptr;
    QLabel* SelectedFoldersLbl = nullptr;
    QPushButton* AddFolderBtn = nullptr;
    QPushButton* AddFileBtn = nullptr;
    QPushButton* AliasesOrFolders = nullptr;
    QLabel* Label3 = nullptr;
    QListWidget* ExclusionListBox = nullptr;
    QPushButton* RemoveBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The open-file dialog: full Windows paths of the files chosen, none when cancelled. Tests
    // put their own chooser here.
    std::function<std::vector<std::string>(const std::string& startFolder)> ChooseFiles;

    // Entry i is line i of ExclusionListBox.
    const RecordList<ExclusionInfo>& ExclusionList() const { return m_exclusions; }

    void FormShow();
    void ShowTrainsetFolders();
    void ShowAliasFolders();
    void TrainsetFoldersClick();
    void AddFolderBtnClick();
    void AddFileBtnClick();
    void AliasesOrFoldersClick();
    void ExclusionListBoxClick();
    void RemoveBtnClick();
    void ExclusionListBoxMouseMove(int x, int y);
    void OKBtnClick();
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillFolderList(const std::vector<std::string>& names);
    void AppendLines(const std::vector<size_t>& positions);

    RecordList<ExclusionInfo> m_exclusions;
};

} // namespace quenby
