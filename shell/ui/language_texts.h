#pragma once
// The loaded language's texts of the windows' controls: captions, hints and tab titles of every
// named control, keyed "Form.Control.Property". The texts a window was built with are kept on
// it, so that a text the module lacks, or no module at all, gives them back.

#include <QObject>
#include <QString>

#include <string>
#include <unordered_map>

class QWidget;

namespace quenby {

// A control whose text its window sets at run time from the message catalogue (a label naming
// the program a dialog is for, say): a module's text would be the wrong one, so it has none.
void MarkRuntimeText(QObject* control);

// Puts the loaded texts into the window and its controls (not into other windows it owns).
void ApplyControlTexts(QWidget* window);
// Every open window, each with its own controls.
void ReinitializeForms();
// The texts a window shows now, by key, for the template the modules are made from.
void CollectControlTexts(QWidget* window, std::unordered_map<std::string, std::string>& texts);

// Watches the application for windows that show for the first time since the language changed,
// and gives them the loaded texts.
class LanguageTextsFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace quenby
