#include "shell/ui/language_texts.h"

#include "core/ui/control_helpers.h"
#include "shell/shell_state.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QTabWidget>
#include <QWidget>

#include <functional>
#include <vector>

namespace quenby {

namespace {
    const char* const BUILT_TEXT = "qbBuiltText_"; // + the property: the text it was built with
    const char* const APPLIED_LANGUAGE = "qbLanguage";
    const char* const RUNTIME_TEXT = "qbRuntimeText";

    // A window of its own: the main window, a dialog, or a top-level widget; menus belong to the
    // window whose menu bar or control they drop from.
    bool IsFormWindow(const QWidget* widget)
    {
        if (!widget || !widget->isWindow() || qobject_cast<const QMenu*>(widget))
            return false;
        return qobject_cast<const QDialog*>(widget) || qobject_cast<const QMainWindow*>(widget)
            || !widget->parentWidget();
    }

    QWidget* FormOf(QObject* object)
    {
        for (QObject* current = object; current; current = current->parent())
            if (auto* widget = qobject_cast<QWidget*>(current); IsFormWindow(widget))
                return widget;
        return nullptr;
    }

    QString FormName(const QWidget* window)
    {
        if (!window->objectName().isEmpty())
            return window->objectName();
        QString name = QString::fromLatin1(window->metaObject()->className());
        return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
    }

    struct TextSlot {
        QString property;
        std::function<QString()> get;
        std::function<void(const QString&)> set;
    };

    std::vector<TextSlot> SlotsOf(QObject* object, bool isWindow)
    {
        std::vector<TextSlot> found;
        auto* widget = qobject_cast<QWidget*>(object);
        if (isWindow) {
            found.push_back({ QStringLiteral("Caption"), [widget] { return widget->windowTitle(); },
                [widget](const QString& text) { widget->setWindowTitle(text); } });
            return found;
        }
        const auto hint = [&found, widget] {
            found.push_back({ QStringLiteral("Hint"), [widget] { return ControlHint(widget); },
                [widget](const QString& text) { SetControlHint(widget, text); } });
        };
        if (auto* action = qobject_cast<QAction*>(object)) {
            if (action->isSeparator())
                return found;
            found.push_back({ QStringLiteral("Caption"), [action] { return action->text(); },
                [action](const QString& text) { action->setText(text); } });
            found.push_back({ QStringLiteral("Hint"), [action] { return action->statusTip(); },
                [action](const QString& text) { action->setStatusTip(text); } });
        } else if (auto* menu = qobject_cast<QMenu*>(object)) {
            found.push_back({ QStringLiteral("Caption"), [menu] { return menu->title(); },
                [menu](const QString& text) { menu->setTitle(text); } });
        } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
            found.push_back({ QStringLiteral("Caption"), [button] { return button->text(); },
                [button](const QString& text) { button->setText(text); } });
            hint();
        } else if (auto* label = qobject_cast<QLabel*>(object)) {
            found.push_back({ QStringLiteral("Caption"), [label] { return label->text(); },
                [label](const QString& text) { label->setText(text); } });
            hint();
        } else if (auto* group = qobject_cast<QGroupBox*>(object)) {
            found.push_back({ QStringLiteral("Caption"), [group] { return group->title(); },
                [group](const QString& text) { group->setTitle(text); } });
        } else if (auto* tabs = qobject_cast<QTabWidget*>(object)) {
            for (int i = 0; i < tabs->count(); ++i)
                found.push_back(
                    { QStringLiteral("Tab%1").arg(i), [tabs, i] { return tabs->tabText(i); },
                        [tabs, i](const QString& text) { tabs->setTabText(i, text); } });
        } else if (widget) {
            hint();
        }
        return found;
    }

    // The window and every named control of it, each with its key prefix.
    template <typename Visit> void ForEachControl(QWidget* window, Visit&& visit)
    {
        const QString form = FormName(window);
        visit(window, form, true);
        for (QObject* child : window->findChildren<QObject*>()) {
            const QString name = child->objectName();
            if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))
                || child->property(RUNTIME_TEXT).toBool() || FormOf(child) != window)
                continue;
            visit(child, form + QLatin1Char('.') + name, false);
        }
    }
} // namespace

void MarkRuntimeText(QObject* control) { control->setProperty(RUNTIME_TEXT, true); }

void ApplyControlTexts(QWidget* window)
{
    if (!window || window->property(RUNTIME_TEXT).toBool())
        return;
    const auto& texts = ShellProgram().ControlTexts;
    ForEachControl(window, [&texts](QObject* object, const QString& prefix, bool isWindow) {
        for (const TextSlot& textSlot : SlotsOf(object, isWindow)) {
            const QByteArray built = QByteArray(BUILT_TEXT) + textSlot.property.toLatin1();
            if (!object->property(built.constData()).isValid())
                object->setProperty(built.constData(), textSlot.get());
            const auto it
                = texts.find((prefix + QLatin1Char('.') + textSlot.property).toStdString());
            textSlot.set(it != texts.end() ? QString::fromStdString(it->second)
                                           : object->property(built.constData()).toString());
        }
    });
    window->setProperty(APPLIED_LANGUAGE, ShellProgram().CurrentLanguageId);
}

void ReinitializeForms()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (IsFormWindow(window))
            ApplyControlTexts(window);
}

void CollectControlTexts(QWidget* window, std::unordered_map<std::string, std::string>& texts)
{
    if (window->property(RUNTIME_TEXT).toBool())
        return;
    ForEachControl(window, [&texts](QObject* object, const QString& prefix, bool isWindow) {
        for (const TextSlot& textSlot : SlotsOf(object, isWindow)) {
            const QString text = textSlot.get();
            if (!text.isEmpty())
                texts[(prefix + QLatin1Char('.') + textSlot.property).toStdString()]
                    = text.toStdString();
        }
    });
}

bool LanguageTextsFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (IsFormWindow(widget)) {
            const int current = ShellProgram().CurrentLanguageId;
            const QVariant applied = widget->property(APPLIED_LANGUAGE);
            if (applied.isValid() ? applied.toInt() != current : current != 0)
                ApplyControlTexts(widget);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quenby
