#include "engine/ui/path_select_dialog.h"

#include "core/program_identity.h"
#include "core/shared_state.h"
#include "core/text.h"
#include "core/ui/control_helpers.h"
#include "engine/store_folder_setup.h"
#include "platform/file_system.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quenby {

namespace {

    QString Q(const std::string& text) { return QString::fromStdString(text); }

    const char* UP = "..";

} // namespace

TPathSelectDlg::TPathSelectDlg(DuplicateFileQuestion& question, QWidget* owner)
    : QDialog(owner)
    , m_question(question)
{
    setObjectName("PathSelectDlg");
    setWindowTitle("Storage Path Setup");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);

    SrcLabel = new QLabel(this);
    SrcLabel->setObjectName("SrcLabel");
    SrcLabel->setWordWrap(true);
    SrcLabel->setMinimumWidth(380);
    SelectedPath = new QLineEdit(this);
    SelectedPath->setObjectName("SelectedPath");
    DirectoryListBox = new QListWidget(this);
    DirectoryListBox->setObjectName("DirectoryListBox");
    DirectoryListBox->setMinimumHeight(200);
    OKBtn = new QPushButton("OK", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");

    connect(SelectedPath, &QLineEdit::editingFinished, this, [this] { SelectedPathExit(); });
    connect(DirectoryListBox, &QListWidget::itemActivated, this,
        [this](QListWidgetItem* item) { DirectoryListBoxChange(item); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SrcLabel);
    layout->addWidget(SelectedPath);
    layout->addWidget(DirectoryListBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    // The instruction is set as the dialog shows and may take more lines: the dialog keeps the
    // size its contents need, so the buttons never ride on the list.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(SelectedPath, DirectoryListBox);
}

void TPathSelectDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TPathSelectDlg::FormShow()
{
    const StoreFolderShow show = PrepareStoreFolderShow();
    m_oldStoreFolder = show.oldStoreFolder;
    SetListFolder(show.listFolder);
    SelectedPath->setText(Q(show.selectedPath));
    SrcLabel->setText(Q(show.instruction));
    setWindowTitle(Q(Program().ProductNameText + " - Storage Path Setup"));
    CenterFormOverMainForm(this);
    SelectedPath->setFocus();
}

void TPathSelectDlg::SetListFolder(const std::string& folder)
{
    m_listFolder = folder;
    DirectoryListBox->clear();
    const std::string bare = ExcludeTrailingBackslash(folder);
    if (bare.size() > 2)
        DirectoryListBox->addItem(UP);
    std::vector<std::string> names;
    for (const FindEntry& entry : FindEntries(bare, "*"))
        if (entry.isFolder && !entry.isSymlink)
            names.push_back(entry.name);
    std::sort(names.begin(), names.end(),
        [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
    for (const std::string& name : names)
        DirectoryListBox->addItem(Q(name));
}

void TPathSelectDlg::DirectoryListBoxChange(QListWidgetItem* item)
{
    if (!item)
        return;
    const std::string bare = ExcludeTrailingBackslash(m_listFolder);
    const std::string name = item->text().toStdString();
    std::string next = name == UP ? ExtractFileDir(bare) : bare + "\\" + name;
    if (next.size() == 2)
        next += "\\";
    SetListFolder(next);
    SelectedPath->setText(Q(m_listFolder));
}

void TPathSelectDlg::SelectedPathExit()
{
    SelectedPath->setText(Q(ExpandFolderPath(SelectedPath->text().toStdString())));
}

void TPathSelectDlg::OKBtnClick()
{
    if (AcceptStoreFolder(SelectedPath->text().toStdString(), m_oldStoreFolder, m_question))
        accept();
}

} // namespace quenby
