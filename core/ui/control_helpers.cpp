#include "core/ui/control_helpers.h"

#include "core/ui/main_window_host.h"
#include "core/user_interface.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolTip>
#include <QTreeView>
#include <QTreeWidget>

#include <memory>
#include <typeinfo>

namespace quenby {

namespace {

    template <typename T> bool IsExactly(const QWidget* control)
    {
        return control && typeid(*control) == typeid(T);
    }

    int StatusBarHeight(QWidget* mainForm)
    {
        if (MainWindow() && MainWindow()->StatusBar())
            return MainWindow()->StatusBar()->Height();
        const auto* bar = mainForm ? mainForm->findChild<QStatusBar*>() : nullptr;
        return bar ? bar->height() : 0;
    }

    void AppendTreeItemText(QTreeWidgetItem* item, int depth, QString& text)
    {
        text += QString(depth, '\t') + item->text(0) + "\r\n";
        for (int i = 0; i < item->childCount(); ++i)
            AppendTreeItemText(item->child(i), depth + 1, text);
    }

} // namespace

QWidget* MainForm()
{
    auto* host = dynamic_cast<QtMainWindowHost*>(MainWindow());
    return host ? host->Window() : nullptr;
}

void CenterFormOver(QWidget* form, QWidget* other)
{
    if (!form)
        return;
    const QRect own = form->frameGeometry();
    const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->geometry().height() : own.height();
    if (!other) {
        const int screenWidth = screen ? screen->geometry().width() : own.width();
        form->move(std::max(0, (screenWidth - own.width()) / 2), (screenHeight - own.height()) / 2);
        return;
    }
    const QRect over = other->frameGeometry();
    int top = over.height() > own.height() ? over.top() + (over.height() - own.height()) / 2
                                           : (screenHeight - own.height()) / 2;
    int left = over.left() + (over.width() - own.width()) / 2;
    if (left < 0)
        left = 0;
    form->move(left, top);
}

void CenterFormOverMainForm(QWidget* form)
{
    QWidget* main = MainForm();
    CenterFormOver(form, main);
    if (!form || !main)
        return;
    const QRect own = form->frameGeometry();
    const QRect over = main->frameGeometry();
    const int barHeight = StatusBarHeight(main);
    const int mainBottom = over.top() + over.height();
    if (own.top() + own.height() > mainBottom - barHeight) {
        int top = over.top() + over.height() - own.height() - barHeight - 4;
        if (top <= 0)
            top = 0;
        form->move(own.left(), top);
    }
}

bool IsFontChoiceControl(const QWidget* control)
{
    return IsExactly<QListWidget>(control) || IsExactly<QTextEdit>(control)
        || IsExactly<QTreeWidget>(control);
}

bool IsPrintableControl(const QWidget* control) { return IsExactly<QTextEdit>(control); }

bool IsSearchableControl(const QWidget* control)
{
    // The main window's object tree is a view over its model, and Find searches it too.
    return IsExactly<QTextEdit>(control) || IsExactly<QTreeWidget>(control)
        || IsExactly<QTreeView>(control);
}

bool IsCopyableControl(const QWidget* control)
{
    return IsExactly<QListWidget>(control) || IsExactly<QTextEdit>(control)
        || IsExactly<QComboBox>(control) || IsExactly<QTreeWidget>(control);
}

void CopyControlText(QWidget* control)
{
    if (auto* edit = qobject_cast<QTextEdit*>(control); edit && IsExactly<QTextEdit>(control)) {
        if (edit->textCursor().hasSelection()) {
            edit->copy();
            return;
        }
        QTextCursor caret = edit->textCursor();
        const int position = caret.position();
        edit->selectAll();
        edit->copy();
        caret.setPosition(position);
        edit->setTextCursor(caret);
        return;
    }
    const QString text = GetControlText(control);
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

QString GetControlText(QWidget* control)
{
    QString text;
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        for (int i = 0; i < combo->count(); ++i)
            text += combo->itemText(i) + "\r\n";
    } else if (auto* list = qobject_cast<QListWidget*>(control)) {
        for (int i = 0; i < list->count(); ++i)
            text += list->item(i)->text() + "\r\n";
    } else if (auto* tree = qobject_cast<QTreeWidget*>(control)) {
        tree->setUpdatesEnabled(false);
        tree->expandAll();
        QTreeWidgetItem* selected = tree->currentItem();
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            AppendTreeItemText(tree->topLevelItem(i), 0, text);
        tree->collapseAll();
        tree->setUpdatesEnabled(true);
        if (selected) {
            for (QTreeWidgetItem* parent = selected->parent(); parent; parent = parent->parent())
                parent->setExpanded(true);
            tree->setCurrentItem(selected);
        }
    }
    return text;
}

void SelectSingleListItem(int index, QListWidget* listBox)
{
    if (!listBox || index < 0 || index >= listBox->count())
        return;
    QListWidgetItem* item = listBox->item(index);
    if (item->isSelected())
        return; // a right-click on a selected item keeps the whole selection
    listBox->clearSelection();
    item->setSelected(true);
}

ListRowLook ListRowLookFor(
    const QStyleOptionViewItem& option, int storeIndicator, const HighlightFont* highlight)
{
    const QPalette& palette = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    ListRowLook look;
    look.background = selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base);
    look.text = selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text);
    look.font = option.font;

    const bool inUse = storeIndicator & 1;
    if (inUse && highlight) {
        QFont font = highlight->font;
        font.setPointSizeF(
            option.font.pointSizeF() > 0 ? option.font.pointSizeF() : highlight->font.pointSizeF());
        look.font = font;
        look.text = highlight->colour;
    }
    if (storeIndicator & 4)
        look.font.setStrikeOut(true);
    if (selected && inUse) {
        if (look.text == palette.color(QPalette::Text)) {
            look.background = palette.color(QPalette::Highlight);
            look.text = palette.color(QPalette::HighlightedText);
        } else {
            look.background = look.text;
            look.text = QColor::fromRgb(look.text.rgb() ^ 0x00FFFFFF);
        }
    }
    return look;
}

void DrawListItem(QPainter* painter, const QStyleOptionViewItem& option, const QString& text,
    int storeIndicator, const HighlightFont* highlight)
{
    const ListRowLook look = ListRowLookFor(option, storeIndicator, highlight);
    painter->save();
    painter->fillRect(option.rect, look.background);
    painter->setFont(look.font);
    painter->setPen(look.text);
    painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    painter->restore();
}

void StoreIndicatorDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem row = option;
    initStyleOption(&row, index);
    const QVariant indicator = index.data(StoreIndRole);
    DrawListItem(painter, row, index.data(Qt::DisplayRole).toString(),
        indicator.isValid() ? indicator.toInt() : 0, m_highlight ? &*m_highlight : nullptr);
}

void StoreIndicatorDelegate::SetHighlightFont(const HighlightFont* font)
{
    if (font)
        m_highlight = *font;
    else
        m_highlight.reset();
}

QAction* AddMenuItemCopy(QAction* item, QMenu* popup)
{
    if (!item || !popup)
        return nullptr;
    if (item->data().isValid() && item->data().toInt() == -1)
        return nullptr;
    auto* copy = new QAction(item->text(), popup);
    copy->setStatusTip(item->statusTip());
    copy->setToolTip(item->toolTip());
    copy->setData(item->data());
    QObject::connect(copy, &QAction::triggered, item, &QAction::trigger);
    popup->addAction(copy);
    return copy;
}

void DisableMenuItems(QAction* item)
{
    if (!item || !item->menu())
        return;
    for (QAction* sub : item->menu()->actions()) {
        DisableMenuItems(sub);
        sub->setEnabled(false);
    }
}

QString MenuHintToButtonHint(const QString& hint) { return hint.mid(1) + "|"; }

QRect MeasureHintText(const QString& text, int maximumWidth)
{
    const QFontMetrics metrics(QToolTip::font());
    QRect rect = metrics.boundingRect(
        QRect(0, 0, maximumWidth, 100000), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    // The hint window's own border and margins.
    rect.adjust(0, 0, 6, 2);
    return rect;
}

void SetControlHint(QWidget* control, const QString& hint)
{
    control->setProperty("qbHint", hint);
    control->setToolTip(hint.left(hint.indexOf(QLatin1Char('|'))));
}

QString ControlHint(const QWidget* control)
{
    const QVariant hint = control->property("qbHint");
    return hint.isValid() ? hint.toString() : control->toolTip();
}

} // namespace quenby
