#include "tools/ui/find_dialog.h"

#include "core/shared_state.h"
#include "core/ui/control_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace quenby {

TSearchParamsBoxDlg::TSearchParamsBoxDlg(
    SearchTextSet& state, QWidget* activeControl, QWidget* owner)
    : QDialog(owner)
    , m_state(state)
    , m_activeControl(activeControl)
{
    setObjectName(QStringLiteral("SearchParamsBoxDlg"));
    setWindowTitle(QStringLiteral("Find Text"));
    resize(412, 172);
    auto* grid = new QGridLayout(this);
    auto* label = new QLabel(QStringLiteral("Text to find:"));
    label->setObjectName(QStringLiteral("Label2"));
    m_text = new QComboBox;
    m_text->setObjectName(QStringLiteral("SearchTextCmbx"));
    m_text->setEditable(true);
    m_text->setInsertPolicy(QComboBox::NoInsert);
    m_text->setToolTip(QStringLiteral("Enter the text to search for"));
    const auto check = [](const char* name, const char* caption, const char* hint) {
        auto* box = new QCheckBox(QString::fromLatin1(caption));
        box->setObjectName(QString::fromLatin1(name));
        box->setToolTip(QString::fromLatin1(hint));
        return box;
    };
    m_caseSensitive = check(
        "CaseSensitiveCbx", "Case sensitive", "If checked, the search will be case sensitive");
    m_wholeWord = check("WholeWordCbx", "Whole words only",
        "If checked, the search will only match complete words");
    m_searchInformation = check("SearchInformationCbx", "Also search Information pane",
        "If checked, the search will also include the items in the Information pane");
    m_wholeWord->hide();
    m_searchInformation->hide();
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("CancelButton"));
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_text, 0, 1, 1, 2);
    grid->addWidget(m_caseSensitive, 1, 1);
    grid->addWidget(m_wholeWord, 2, 1);
    grid->addWidget(m_searchInformation, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 4, 0, 1, 3);
    connect(ok, &QPushButton::clicked, this, &TSearchParamsBoxDlg::OKButtonClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Each tick is written at once, also when the dialog is then cancelled.
    connect(m_caseSensitive, &QCheckBox::clicked, this,
        [](bool on) { WriteSearchOption("Search Case Sensitive", on); });
    connect(m_wholeWord, &QCheckBox::clicked, this,
        [](bool on) { WriteSearchOption("Search WholeWord", on); });
    connect(m_searchInformation, &QCheckBox::clicked, this,
        [](bool on) { WriteSearchOption("Search Information", on); });
}

void TSearchParamsBoxDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_shown)
        FormShow();
}

void TSearchParamsBoxDlg::FormShow()
{
    m_shown = true;
    const SearchDialogValues values = ReadSearchDialogValues();
    m_text->clear();
    for (const std::string& text : values.History)
        m_text->addItem(QString::fromStdString(text));
    m_text->setEditText({});
    m_caseSensitive->setChecked(values.CaseSensitive);
    m_wholeWord->setChecked(values.WholeWord);
    m_searchInformation->setChecked(values.SearchInformation);
    setWindowTitle(
        QString::fromStdString(Program().ProductNameText) + QStringLiteral(" - Find Text"));
    CenterFormOverMainForm(this);
}

void TSearchParamsBoxDlg::OKButtonClick()
{
    if (AcceptSearchDialog(m_state, m_text->currentText().toStdString(),
            m_caseSensitive->isChecked(), m_wholeWord->isChecked(),
            m_searchInformation->isChecked()))
        accept();
}

bool FindTextInRichEdit(SearchTextSet& state, QTextEdit* pane)
{
    QTextCursor cursor = pane->textCursor();
    state.SearchPosition = cursor.hasSelection() ? cursor.selectionEnd() : cursor.selectionStart();
    QTextDocument::FindFlags flags;
    if (state.CaseSensitive)
        flags |= QTextDocument::FindCaseSensitively;
    if (state.WholeWord)
        flags |= QTextDocument::FindWholeWords;
    const QTextCursor found = pane->document()->find(
        QString::fromStdString(state.SearchText), state.SearchPosition, flags);
    if (found.isNull()) {
        state.SearchResult = -1;
        return false;
    }
    state.SearchResult = found.selectionStart();
    pane->setFocus();
    pane->setTextCursor(found);
    pane->ensureCursorVisible();
    state.SearchPosition = found.selectionEnd();
    return true;
}

} // namespace quenby
