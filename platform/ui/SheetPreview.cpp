#include "ui/SheetPreview.h"

#include "ui/ProblemTint.h"
#include "ui/SelectionColour.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyle>

#include <algorithm>

namespace ui {

class SheetModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setSheet(const sheet::Sheet* s) {
        beginResetModel();
        m_sheet = s ? s : &m_empty;
        m_columns = 0;
        for (const sheet::Row& row : m_sheet->rows()) {
            if (!row.cells.empty())
                m_columns = std::max(m_columns, row.cells.back().column());
        }
        m_notes.clear();
        endResetModel();
    }
    bool isEmpty() const { return m_sheet->rows().empty(); }

    void setRowNotes(const QString& caption, std::map<std::uint32_t, QString> notes) {
        beginResetModel();
        m_notesCaption = caption;
        m_notes = std::move(notes);
        endResetModel();
    }
    const std::map<std::uint32_t, QString>& rowNotes() const { return m_notes; }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_sheet->lastRowNumber());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        // Rows with notes get a column of their own after the sheet's, for the notes' text.
        return parent.isValid() ? 0 : static_cast<int>(m_columns) + (m_notes.empty() ? 0 : 1);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        const auto note = m_notes.find(static_cast<std::uint32_t>(index.row() + 1));
        if (role == Qt::BackgroundRole)
            return note != m_notes.end() ? QVariant(problemTint()) : QVariant();
        // A cell cut at its column's edge is read whole in its tooltip.
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            return {};
        if (index.column() == static_cast<int>(m_columns))
            return note != m_notes.end() ? QVariant(note->second) : QVariant();
        const QString text = cellText(static_cast<std::uint32_t>(index.row() + 1),
                                      static_cast<std::uint32_t>(index.column() + 1));
        return text.isNull() ? QVariant() : QVariant(text);
    }
    // The text of a cell (rows and columns from 1), null where the sheet has none.
    QString cellText(std::uint32_t rowNumber, std::uint32_t column) const {
        const sheet::Row* row = m_sheet->findRow(rowNumber);
        const sheet::Cell* cell = row ? row->find(column) : nullptr;
        if (!cell)
            return {};
        const std::string_view text = cell->text();
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    std::uint32_t sheetColumns() const { return m_columns; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // A column letter's tooltip is the workbook's own header above that column.
        if (role == Qt::ToolTipRole && orientation == Qt::Horizontal &&
            section < static_cast<int>(m_columns)) {
            const QString header = cellText(1, static_cast<std::uint32_t>(section + 1));
            return header.isEmpty() ? QVariant() : QVariant(header);
        }
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Horizontal && section == static_cast<int>(m_columns))
            return m_notesCaption;
        if (orientation == Qt::Horizontal)
            return QString::fromStdString(
                sheet::columnLetters(static_cast<std::uint32_t>(section + 1)));
        // A marked row says so in its number too, for whoever cannot tell the tint.
        if (m_notes.count(static_cast<std::uint32_t>(section + 1)))
            return QStringLiteral("%1 !").arg(section + 1);
        return section + 1;
    }

private:
    const sheet::Sheet m_empty;
    const sheet::Sheet* m_sheet = &m_empty; // the shown sheet; its owner keeps it
    std::uint32_t m_columns = 0;
    std::map<std::uint32_t, QString> m_notes;
    QString m_notesCaption;
};

SheetPreview::SheetPreview(QWidget* parent)
    : QTableView(parent)
    , m_model(new SheetModel(this)) {
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab and Shift+Tab leave the preview for the window's other controls; the arrows walk it.
    setTabKeyNavigation(false);
    QPalette colours = palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Highlight, selectionColour());
        colours.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    setPalette(colours);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setDefaultSectionSize(80);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                emit currentRowNoteChanged(noteOfRow(current.isValid() ? current.row() + 1 : 0));
            });
}

SheetPreview::~SheetPreview() = default;

void SheetPreview::showSheet(const sheet::Sheet& sheet) {
    m_model->setSheet(&sheet);
    fitColumnsToContents();
}

void SheetPreview::fitColumnsToContents() {
    // Measured on the first rows only: a million rows would take seconds, and the first ones hold
    // the header and rows like the rest. Never narrower than the letters' column, never so wide
    // that one long text pushes the others out of sight (its tooltip shows it whole).
    constexpr std::uint32_t measuredRows = 200;
    constexpr int widest = 260;
    const int padding = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 8;
    const std::uint32_t rows =
        std::min<std::uint32_t>(measuredRows, static_cast<std::uint32_t>(m_model->rowCount()));
    const QFontMetrics metrics = fontMetrics();
    for (std::uint32_t column = 1; column <= m_model->sheetColumns(); ++column) {
        int width = 0;
        for (std::uint32_t row = 1; row <= rows; ++row)
            width = std::max(width, metrics.horizontalAdvance(m_model->cellText(row, column)));
        setColumnWidth(
            static_cast<int>(column) - 1,
            std::clamp(width + padding, horizontalHeader()->minimumSectionSize(), widest));
    }
}

QString SheetPreview::noteOfRow(std::uint32_t row) const {
    const auto note = m_model->rowNotes().find(row);
    return note == m_model->rowNotes().end() ? QString() : note->second;
}

void SheetPreview::clear() {
    m_model->setSheet(nullptr);
}

bool SheetPreview::isEmpty() const {
    return m_model->isEmpty();
}

void SheetPreview::setRowNotes(const QString& caption, std::map<std::uint32_t, QString> notes) {
    m_model->setRowNotes(caption, std::move(notes));
    fitColumnsToContents(); // the reset gave every column the default width
    if (!m_model->rowNotes().empty())
        setColumnWidth(m_model->columnCount() - 1, 480);
}

const std::map<std::uint32_t, QString>& SheetPreview::rowNotes() const {
    return m_model->rowNotes();
}

void SheetPreview::selectCell(std::uint32_t column, std::uint32_t row) {
    const QModelIndex index =
        m_model->index(static_cast<int>(row) - 1, static_cast<int>(column) - 1);
    if (!index.isValid())
        return;
    setCurrentIndex(index);
    scrollTo(index, QAbstractItemView::PositionAtCenter);
}

QString SheetPreview::selectedCellName() const {
    const QModelIndex index = currentIndex();
    if (!index.isValid())
        return {};
    return QString::fromStdString(sheet::cellName(static_cast<std::uint32_t>(index.column() + 1),
                                                  static_cast<std::uint32_t>(index.row() + 1)));
}

} // namespace ui
