/*
 * Supplies fixed Romanian texts for strings that Qt's own widgets and dialogs ask to have
 * translated. A constant table of context, English source and Romanian text is turned, on the
 * first translate call, into a hash keyed by context and source joined with a separator byte; each
 * later call is one hash lookup, and strings not in the table come back as an empty QString.
 */
#include "ui/RomanianQtTexts.h"

#include <QHash>

#include <cstring>

namespace ui {

namespace {

// One table row; all three pointers name string literals, so they stay valid for the program's
// whole run.
struct Text {
    // Qt class name whose strings this row covers; the same English text can map differently per
    // context.
    const char* context;
    // English text exactly as Qt passes it, including any & accelerator and %1 placeholder, since
    // the lookup compares whole byte strings.
    const char* source;
    // Decoded with QString::fromUtf8 when the hash is built.
    const char* romanian;
};

// Accelerators (&) are kept on a letter of the Romanian word.
constexpr Text texts[] = {
    {"QPlatformTheme", "OK", "OK"},
    {"QPlatformTheme", "Save", "Salveaza"},
    {"QPlatformTheme", "Save All", "Salveaza tot"},
    {"QPlatformTheme", "Open", "Deschide"},
    {"QPlatformTheme", "&Yes", "&Da"},
    {"QPlatformTheme", "Yes to &All", "Da la &toate"},
    {"QPlatformTheme", "&No", "&Nu"},
    {"QPlatformTheme", "N&o to All", "N&u la toate"},
    {"QPlatformTheme", "Abort", "Abandoneaza"},
    {"QPlatformTheme", "Retry", "Reincearca"},
    {"QPlatformTheme", "Ignore", "Ignora"},
    {"QPlatformTheme", "Close", "Inchide"},
    {"QPlatformTheme", "Cancel", "Renunta"},
    {"QPlatformTheme", "Discard", "Arunca"},
    {"QPlatformTheme", "Help", "Ajutor"},
    {"QPlatformTheme", "Apply", "Aplica"},
    {"QPlatformTheme", "Reset", "Reseteaza"},
    {"QPlatformTheme", "Restore Defaults", "Valorile initiale"},

    {"QFileDialog", "Open", "Deschide"},
    {"QFileDialog", "&Open", "&Deschide"},
    {"QFileDialog", "Save As", "Salveaza ca"},
    {"QFileDialog", "&Save", "&Salveaza"},
    {"QFileDialog", "&Choose", "&Alege"},
    {"QFileDialog", "Look in:", "Cauta in:"},
    {"QFileDialog", "File &name:", "&Nume fisier:"},
    {"QFileDialog", "Files of type:", "Fisiere de tipul:"},
    {"QFileDialog", "Directory:", "Dosar:"},
    {"QFileDialog", "All Files (*)", "Toate fisierele (*)"},
    {"QFileDialog", "Back", "Inapoi"},
    {"QFileDialog", "Go back", "Inapoi"},
    {"QFileDialog", "Forward", "Inainte"},
    {"QFileDialog", "Go forward", "Inainte"},
    {"QFileDialog", "Parent Directory", "Dosarul parinte"},
    {"QFileDialog", "Go to the parent directory", "Mergi la dosarul parinte"},
    {"QFileDialog", "Create New Folder", "Dosar nou"},
    {"QFileDialog", "Create a New Folder", "Creeaza un dosar nou"},
    {"QFileDialog", "List View", "Lista"},
    {"QFileDialog", "Change to list view mode", "Arata ca lista"},
    {"QFileDialog", "Detail View", "Detalii"},
    {"QFileDialog", "Change to detail view mode", "Arata cu detalii"},
    {"QFileDialog", "Sidebar", "Bara laterala"},
    {"QFileDialog", "List of places and bookmarks", "Locuri si semne de carte"},
    {"QFileDialog", "Files", "Fisiere"},
    {"QFileDialog", "Recent Places", "Locuri recente"},
    {"QFileDialog", "My Computer", "Calculatorul"},
    {"QFileDialog", "Computer", "Calculatorul"},
    {"QFileDialog", "&Rename", "&Redenumeste"},
    {"QFileDialog", "&Delete", "&Sterge"},
    {"QFileDialog", "Show &hidden files", "Arata fisierele &ascunse"},
    {"QFileDialog", "&New Folder", "Dosar &nou"},
    {"QFileDialog", "New Folder", "Dosar nou"},
    {"QFileDialog", "Are you sure you want to delete '%1'?", "Sigur stergeti '%1'?"},
    {"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.",
     "%1\nFisierul nu exista.\nVerificati numele fisierului."},
    {"QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given.",
     "%1\nDosarul nu exista.\nVerificati numele dosarului."},
    {"QFileSystemModel", "Name", "Nume"},
    {"QFileSystemModel", "Size", "Marime"},
    {"QFileSystemModel", "Type", "Tip"},
    {"QFileSystemModel", "Kind", "Tip"},
    {"QFileSystemModel", "Date Modified", "Modificat la"},
    {"QFileSystemModel", "My Computer", "Calculatorul"},
    {"QFileSystemModel", "Computer", "Calculatorul"},

    {"QLineEdit", "&Undo", "&Anuleaza"},
    {"QLineEdit", "&Redo", "&Refa"},
    {"QLineEdit", "Cu&t", "&Taie"},
    {"QLineEdit", "&Copy", "&Copiaza"},
    {"QLineEdit", "&Paste", "&Lipeste"},
    {"QLineEdit", "Delete", "Sterge"},
    {"QLineEdit", "Select All", "Selecteaza tot"},
    {"QWidgetTextControl", "&Undo", "&Anuleaza"},
    {"QWidgetTextControl", "&Redo", "&Refa"},
    {"QWidgetTextControl", "Cu&t", "&Taie"},
    {"QWidgetTextControl", "&Copy", "&Copiaza"},
    {"QWidgetTextControl", "Copy &Link Location", "Copiaza &adresa legaturii"},
    {"QWidgetTextControl", "&Paste", "&Lipeste"},
    {"QWidgetTextControl", "Delete", "Sterge"},
    {"QWidgetTextControl", "Select All", "Selecteaza tot"},

    {"QScrollBar", "Scroll here", "Deruleaza pana aici"},
    {"QScrollBar", "Left edge", "Marginea din stanga"},
    {"QScrollBar", "Top", "Sus"},
    {"QScrollBar", "Right edge", "Marginea din dreapta"},
    {"QScrollBar", "Bottom", "Jos"},
    {"QScrollBar", "Page left", "O pagina la stanga"},
    {"QScrollBar", "Page up", "O pagina in sus"},
    {"QScrollBar", "Page right", "O pagina la dreapta"},
    {"QScrollBar", "Page down", "O pagina in jos"},
    {"QScrollBar", "Scroll left", "La stanga"},
    {"QScrollBar", "Scroll up", "In sus"},
    {"QScrollBar", "Scroll right", "La dreapta"},
    {"QScrollBar", "Scroll down", "In jos"},

    {"QCalendarWidget", "Previous Month", "Luna anterioara"},
    {"QCalendarWidget", "Next Month", "Luna urmatoare"},
    {"QCalendarWidget", "Month", "Luna"},
    {"QCalendarWidget", "Year", "Anul"},
};

} // namespace

// The disambiguation and plural count are ignored, so every variant of a source text in one
// context gets the same row.
QString RomanianQtTexts::translate(const char* context, const char* sourceText,
                                   const char* /*disambiguation*/, int /*n*/) const {
    // Built once, on first use; C++ initialises a function-local static exactly once even with
    // concurrent callers, and afterwards the hash is only read.
    static const QHash<QByteArray, QString> table = [] {
        QHash<QByteArray, QString> byKey;
        // Rows with the same source under different contexts, such as Open for QPlatformTheme and
        // QFileDialog, stay separate keys.
        for (const Text& t : texts)
            byKey.insert(QByteArray(t.context) + '\x1F' + t.source, QString::fromUtf8(t.romanian));
        return byKey;
    }();
    // A null context or source yields an empty QString instead of building a key from a null
    // pointer.
    if (!context || !sourceText)
        return {};
    // Context "QScrollBar" with source "Top" forms the key QScrollBar, 0x1F, Top and returns
    // "Sus"; an unlisted pair such as "QScrollBar" with "Home" returns an empty QString, as
    // value() does for a missing key.
    return table.value(QByteArray(context) + '\x1F' + sourceText);
}

} // namespace ui
