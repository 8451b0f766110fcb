#include "tools/ui/list_editor_questions.h"

#include "core/scripted_ui.h"
#include "core/shared_state.h"
#include "core/ui/control_helpers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace quenby {

std::optional<std::string> QtListNameQuestion::Ask(
    const std::string& caption, const std::string& prompt, const std::string& current)
{
    // Nobody could answer the box in the scripted mode: it counts as cancelled.
    if (ScriptedModeRequested())
        return std::nullopt;
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent, QString::fromStdString(caption),
        QString::fromStdString(prompt), QLineEdit::Normal, QString::fromStdString(current), &ok);
    if (!ok)
        return std::nullopt;
    return text.toStdString();
}

MissingEntryAnswer QtMissingEntryQuestion::Ask(const std::string& caption, const std::string& text)
{
    // The script answers Yes or No as for any box and is logged with it; the two "to All"
    // answers are the window's alone.
    if (ScriptedModeRequested()) {
        if (!Program().MessageBox)
            return MissingEntryAnswer::Closed;
        switch (Program().MessageBox->Show(
            caption, text, MessageIcon::Question, MessageButtons::YesNoCancel)) {
        case IDYES:
            return MissingEntryAnswer::Yes;
        case IDNO:
            return MissingEntryAnswer::No;
        default:
            return MissingEntryAnswer::Closed;
        }
    }
    QMessageBox box(QMessageBox::Question, QString::fromStdString(caption),
        QString::fromStdString(text), QMessageBox::NoButton, m_parent);
    QPushButton* yes = box.addButton(QMessageBox::Yes);
    QPushButton* no = box.addButton(QMessageBox::No);
    QPushButton* noToAll = box.addButton(QMessageBox::NoToAll);
    QPushButton* yesToAll = box.addButton(QMessageBox::YesToAll);
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    if (clicked == yes)
        return MissingEntryAnswer::Yes;
    if (clicked == no)
        return MissingEntryAnswer::No;
    if (clicked == noToAll)
        return MissingEntryAnswer::NoToAll;
    if (clicked == yesToAll)
        return MissingEntryAnswer::YesToAll;
    return MissingEntryAnswer::Closed;
}

TItemRightClickForm::TItemRightClickForm(QWidget* owner, const RecordList<ItemSet>& source)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("ItemRightClickForm"));
    setWindowTitle(QStringLiteral("Change Lot Number"));
    setFixedSize(295, 78);
    auto* column = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Change Lot Number to"));
    label->setObjectName(QStringLiteral("ChangeLotNumber"));
    m_combo = new QComboBox;
    m_combo->setObjectName(QStringLiteral("LotNumberCmbx"));
    m_combo->setEditable(true);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& lot : LotNumberChoices(source))
        m_combo->addItem(QString::fromStdString(lot));
    m_combo->setEditText({});
    row->addWidget(label);
    row->addWidget(m_combo, 1);
    column->addLayout(row);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TItemRightClickForm::OKBtnClick);
    connect(cancel, &QPushButton::clicked, this, [this] {
        m_chosen.clear();
        reject();
    });
}

void TItemRightClickForm::OKBtnClick()
{
    const std::string text = m_combo->currentText().toStdString();
    switch (ConfirmLotNumber(text, Program().Lots.Next, *Program().MessageBox)) {
    case LotNumberCheck::NoChoice:
        m_chosen.clear();
        accept();
        break;
    case LotNumberCheck::Accepted:
        m_chosen = text;
        accept();
        break;
    case LotNumberCheck::Refused:
        break; // the dialog stays open
    }
}

std::string QtLotNumberQuestion::Ask(const RecordList<ItemSet>& source, QWidget* over)
{
    if (ScriptedModeRequested())
        return {};
    TItemRightClickForm form(over, source);
    if (!source.empty() && over)
        CenterFormOver(&form, over);
    form.exec();
    return form.ChosenLotNumber();
}

} // namespace quenby
