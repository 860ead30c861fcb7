#pragma once

#include "sheet/Sheet.h"

#include <QTableView>

#include <cstdint>
#include <map>
#include <memory>

namespace ui {

class SheetModel;

// A read-only view of a loaded sheet as a spreadsheet shows it: column letters, row numbers and
// every present cell's text, its columns as wide as their first rows' texts up to a limit, a cut
// text whole in its tooltip. The rows and columns are served by a model, so a million cells cost
// no widgets.
class SheetPreview : public QTableView {
    Q_OBJECT

public:
    explicit SheetPreview(QWidget* parent = nullptr);
    ~SheetPreview() override;

    // Shows `sheet`, which its owner keeps, unchanged, until clear() or the next showSheet().
    void showSheet(const sheet::Sheet& sheet);
    void clear();
    bool isEmpty() const;

    // Marks rows (numbered from 1) with a note: tinted, flagged in their number, and the note in a
    // column after the sheet's, under `caption`. Loading or clearing the sheet removes the marks.
    void setRowNotes(const QString& caption, std::map<std::uint32_t, QString> notes);
    const std::map<std::uint32_t, QString>& rowNotes() const;

    // The note of a row (numbered from 1), empty where it has none.
    QString noteOfRow(std::uint32_t row) const;

    // Selects the cell (columns and rows from 1) and scrolls it into view.
    void selectCell(std::uint32_t column, std::uint32_t row);
    // The selected cell as "E7", or empty.
    QString selectedCellName() const;

signals:
    // The current cell moved to a row with this note, or to one without (empty).
    void currentRowNoteChanged(const QString& note);

private:
    void fitColumnsToContents();

    SheetModel* m_model;
};

} // namespace ui
