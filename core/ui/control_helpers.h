#pragma once
// Small interface services shared by the main window, the list editors and the dialogs: placing a
// dialog over the main window, the command tests of a focused control, copying a control's text,
// the right-click selection rule, the owner drawing of list rows by store indicator, and menu and
// hint helpers.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

#include <optional>

class QAction;
class QListWidget;
class QMenu;
class QPainter;
class QWidget;

namespace quenby {

// The installed main window's widget, over which dialogs are centred; null without a Qt main window
// (ProgramState::MainWindow).
QWidget* MainForm();

// The font of list-editor rows whose item is in use, with its colour; the list editor shown keeps
// it in its delegate.
struct HighlightFont {
    QFont font;
    QColor colour;
};

void CenterFormOver(QWidget* form, QWidget* other);
void CenterFormOverMainForm(QWidget* form);

// The tests look at the control's exact class: a list box (QListWidget), rich edit (QTextEdit),
// tree view (QTreeWidget) or combo box (QComboBox); a derived class does not pass, none gives
// false.
bool IsFontChoiceControl(const QWidget* control);
bool IsPrintableControl(const QWidget* control);
bool IsSearchableControl(const QWidget* control);
bool IsCopyableControl(const QWidget* control);

void CopyControlText(QWidget* control);
QString GetControlText(QWidget* control);
// A control's hint is "short|long": the tool tip shows the short part, without the separator;
// the whole hint is kept for the status bar and whoever reads it back.
void SetControlHint(QWidget* control, const QString& hint);
QString ControlHint(const QWidget* control);
void SelectSingleListItem(int index, QListWidget* listBox);

// Draws one row of a list editor's available-items list. Bit 1 of the store indicator (in use)
// draws it in the highlight font (when there is one) at the list's font size, bit 4 (in the error
// list) strikes it out.
void DrawListItem(QPainter* painter, const QStyleOptionViewItem& option, const QString& text,
    int storeIndicator, const HighlightFont* highlight);
// What DrawListItem paints a row with.
struct ListRowLook {
    QColor background;
    QColor text;
    QFont font;
};
ListRowLook ListRowLookFor(
    const QStyleOptionViewItem& option, int storeIndicator, const HighlightFont* highlight);

// A delegate that draws rows with DrawListItem, taking the store indicator from a data role.
class StoreIndicatorDelegate : public QStyledItemDelegate {
public:
    static constexpr int StoreIndRole = Qt::UserRole + 1;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    void SetHighlightFont(const HighlightFont* font); // copies it; nullptr drops it

private:
    std::optional<HighlightFont> m_highlight;
};

// Menu items carry their tag in QAction::data(); a tag of -1 is never copied.
QAction* AddMenuItemCopy(QAction* item, QMenu* popup);
void DisableMenuItems(QAction* item);
QString MenuHintToButtonHint(const QString& hint);
QRect MeasureHintText(const QString& text, int maximumWidth);

} // namespace quenby
