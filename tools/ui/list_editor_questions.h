#pragma once
// The list editors' own dialogs: the input box of a list's new name, the four-button box about
// entries whose files are gone, and "Change Lot Number".

#include "tools/list_editing.h"
#include "tools/ui/list_editor_dialog.h"

#include <QDialog>

#include <optional>
#include <string>

class QComboBox;

namespace quenby {

class QtListNameQuestion : public ListNameQuestion {
public:
    explicit QtListNameQuestion(QWidget* parent)
        : m_parent(parent)
    {
    }
    std::optional<std::string> Ask(
        const std::string& caption, const std::string& prompt, const std::string& current) override;

private:
    QWidget* m_parent;
};

// Yes, No, No to All and Yes to All; closing the box is Closed. In the scripted mode the box is
// the program's message box with Yes, No and Cancel (Closed).
class QtMissingEntryQuestion : public MissingEntryQuestion {
public:
    explicit QtMissingEntryQuestion(QWidget* parent)
        : m_parent(parent)
    {
    }
    MissingEntryAnswer Ask(const std::string& caption, const std::string& text) override;

private:
    QWidget* m_parent;
};

// "Change Lot Number": an editable combo of the lot numbers the source list holds. OK keeps the
// dialog open, after the error box, for a numeric text that is no lot number of this program.
class TItemRightClickForm : public QDialog {
    Q_OBJECT
public:
    TItemRightClickForm(QWidget* owner, const RecordList<ItemSet>& source);
    QComboBox* LotNumberCmbx() const { return m_combo; }
    // Empty for none (Cancel, or OK on an empty text).
    const std::string& ChosenLotNumber() const { return m_chosen; }
    void OKBtnClick();

private:
    QComboBox* m_combo = nullptr;
    std::string m_chosen;
};

class QtLotNumberQuestion : public LotNumberQuestion {
public:
    std::string Ask(const RecordList<ItemSet>& source, QWidget* over) override;
};

} // namespace quenby
