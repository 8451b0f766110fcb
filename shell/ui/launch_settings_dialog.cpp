#include "shell/ui/launch_settings_dialog.h"

#include "core/file_helpers.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "core/text.h"
#include "core/ui/control_helpers.h"
#include "core/ui/image_lists.h"
#include "core/user_interface.h"
#include "platform/file_system.h"
#include "shell/startup_settings.h"
#include "shell/ui/language_texts.h"

#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quenby {

namespace {
    QString Text(const std::string& text) { return QString::fromStdString(text); }
} // namespace

TGenericProgParamsBoxDlg::TGenericProgParamsBoxDlg(const std::string& programName,
    const std::string& description, bool showParams, const std::string& key,
    const std::string& pathValue, const std::string& paramsValue, QWidget* owner)
    : QDialog(owner)
    , m_key(key)
    , m_pathValue(pathValue)
    , m_paramsValue(paramsValue)
{
    setObjectName(QStringLiteral("GenericProgParamsBoxDlg"));
    m_caption = Msg("GEN_PROG_CAPTION1") + " " + programName + " " + Msg("GEN_PROG_CAPTION2");
    setWindowTitle(Text(m_caption));
    resize(412, 213);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(2);
    DescriptionTextLbl = new QLabel(Text(description), Panel1);
    DescriptionTextLbl->setObjectName(QStringLiteral("DescriptionTextLbl"));
    DescriptionTextLbl->setWordWrap(true);
    DescriptionTextLbl->setTextFormat(Qt::PlainText);
    Label2 = new QLabel(QStringLiteral("Path:"), Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Launch_EXE_Path = new QLineEdit(Panel1);
    Launch_EXE_Path->setObjectName(QStringLiteral("Launch_EXE_Path"));
    SetControlHint(Launch_EXE_Path,
        Text(Msg("GEN_PROG_PATH_HINT1") + " " + programName + " " + Msg("GEN_PROG_PATH_HINT2")));
    OpenLaunchDialogBtn = new QToolButton(Panel1);
    OpenLaunchDialogBtn->setObjectName(QStringLiteral("OpenLaunchDialogBtn"));
    SetControlHint(OpenLaunchDialogBtn,
        QStringLiteral("Open a Dialog to Navigate to the Launch Executeable|"));
    Launch_EXE_ParamsLbl = new QLabel(QStringLiteral("Parameters: "), Panel1);
    Launch_EXE_ParamsLbl->setObjectName(QStringLiteral("Launch_EXE_ParamsLbl"));
    Launch_EXE_ParamsLbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Launch_EXE_Params = new QLineEdit(Panel1);
    Launch_EXE_Params->setObjectName(QStringLiteral("Launch_EXE_Params"));
    SetControlHint(Launch_EXE_Params,
        Text(Msg("GEN_PROG_PARAM_HINT1") + " " + programName + " " + Msg("GEN_PROG_PARAM_HINT2")));
    const bool params = !paramsValue.empty() && showParams;
    Launch_EXE_ParamsLbl->setVisible(params);
    Launch_EXE_Params->setVisible(params);

    auto* grid = new QGridLayout(Panel1);
    grid->addWidget(DescriptionTextLbl, 0, 0, 1, 3);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Launch_EXE_Path, 1, 1);
    grid->addWidget(OpenLaunchDialogBtn, 1, 2);
    grid->addWidget(Launch_EXE_ParamsLbl, 2, 0);
    grid->addWidget(Launch_EXE_Params, 2, 1, 1, 2);
    grid->setRowStretch(3, 1);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel1, 1);
    layout->addLayout(buttons);

    OpenLaunchDlg = new QFileDialog(this);
    OpenLaunchDlg->setObjectName(QStringLiteral("OpenLaunchDlg"));
    OpenLaunchDlg->setWindowTitle(
        Text(Msg("GEN_PROG_OPEN_TITLE1") + " " + programName + " " + Msg("GEN_PROG_OPEN_TITLE2")));
    // The simulator's tools are Windows programs: their names end in either case here.
    OpenLaunchDlg->setNameFilters({ QStringLiteral("Application Files (*.EXE *.exe)"),
        QStringLiteral("Shortcut Files (*.LNK *.lnk)") });
    OpenLaunchDlg->setFileMode(QFileDialog::ExistingFile);
    OpenLaunchDlg->setAcceptMode(QFileDialog::AcceptOpen);
    OpenLaunchDlg->setOption(QFileDialog::DontUseNativeDialog);
    OpenLaunchDlg->setSizeGripEnabled(true);
    // These name the program the dialog is for: their texts come from the message catalogue.
    for (QObject* named :
        { static_cast<QObject*>(DescriptionTextLbl), static_cast<QObject*>(Launch_EXE_Path),
            static_cast<QObject*>(Launch_EXE_Params), static_cast<QObject*>(OpenLaunchDlg) })
        MarkRuntimeText(named);

    connect(OKButton, &QPushButton::clicked, this, &TGenericProgParamsBoxDlg::OKButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(OpenLaunchDialogBtn, &QToolButton::clicked, this,
        &TGenericProgParamsBoxDlg::OpenLaunchDialogBtnClick);
}

void TGenericProgParamsBoxDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TGenericProgParamsBoxDlg::FormShow()
{
    Launch_EXE_Path->setText(Text(ReadRegistryString(m_key, m_pathValue)));
    if (!m_paramsValue.empty())
        Launch_EXE_Params->setText(Text(ReadRegistryString(m_key, m_paramsValue)));
    setWindowTitle(Text(Program().ProductNameText + " - " + m_caption));
    OpenLaunchDialogBtn->setIcon(FixedDefsForm()->ButtonImageList.Icon(3));
    CenterFormOverMainForm(this);
}

void TGenericProgParamsBoxDlg::OKButtonClick()
{
    const std::string path = Launch_EXE_Path->text().toStdString();
    if (!path.empty() && !FileExists(path)) {
        ShowMessage(Msg("INVALID_FILENAME"), MessageIcon::Error);
        return; // stays open with the text as entered
    }
    WriteRegistryString(m_key, m_pathValue, path);
    if (!m_paramsValue.empty())
        WriteRegistryString(m_key, m_paramsValue, Launch_EXE_Params->text().toStdString());
    accept();
}

std::string TGenericProgParamsBoxDlg::BrowseStartFolder() const
{
    const std::string stored = ReadRegistryString(m_key, m_pathValue);
    if (!stored.empty())
        return ExtractFileDir(stored);
    return ReadRegistryString(MSTS_KEY, "EXE Path");
}

void TGenericProgParamsBoxDlg::OpenLaunchDialogBtnClick()
{
    const std::string start = BrowseStartFolder();
    if (!start.empty())
        OpenLaunchDlg->setDirectory(Text(NativePath(start)));
    OpenLaunchDlg->selectFile(QString());
    if (OpenLaunchDlg->exec() != QDialog::Accepted || OpenLaunchDlg->selectedFiles().isEmpty())
        return;
    const QString chosen = OpenLaunchDlg->selectedFiles().first();
    if (!chosen.isEmpty())
        Launch_EXE_Path->setText(Text(ToWindowsPath(chosen.toStdString())));
}

} // namespace quenby
