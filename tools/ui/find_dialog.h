#pragma once
// The "Find Text" dialog and the search in a rich text pane.

#include "tools/find_text.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QTextEdit;

namespace quenby {

class TSearchParamsBoxDlg : public QDialog {
    Q_OBJECT
public:
    // The state is filled by OK; the active control is kept, not used.
    TSearchParamsBoxDlg(SearchTextSet& state, QWidget* activeControl, QWidget* owner);
    QComboBox* SearchTextCmbx() const { return m_text; }
    QCheckBox* CaseSensitiveCbx() const { return m_caseSensitive; }
    void FormShow();
    void OKButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    SearchTextSet& m_state;
    QWidget* m_activeControl;
    QComboBox* m_text = nullptr;
    QCheckBox* m_caseSensitive = nullptr;
    QCheckBox* m_wholeWord = nullptr;
    QCheckBox* m_searchInformation = nullptr;
    bool m_shown = false;
};

// Searches the pane's text from the end of its selection; a match gets the focus, the caret and
// the selection, and SearchPosition moves to its end. True when found (SearchResult its position,
// else -1).
bool FindTextInRichEdit(SearchTextSet& state, QTextEdit* pane);

} // namespace quenby
