#pragma once

#include <QTranslator>

namespace ui {

// Qt's own texts that show on this program's screens, in Romanian: the file dialog, the standard
// buttons, the text boxes' and scroll bars' context menus. Debian ships no Romanian translation of
// Qt's base module, so the few that matter are here; any other text stays as Qt has it.
class RomanianQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }
};

} // namespace ui
