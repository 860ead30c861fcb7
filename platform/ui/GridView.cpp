#include "ui/GridView.h"

#include "CellText.h"
#include "core/AppError.h"
#include "db/PgQuery.h"
#include "ui/DataSetModel.h"
#include "ui/GridCellDelegate.h"
#include "ui/GridFilterModel.h"
#include "ui/GridHeader.h"
#include "ui/HandlerGuard.h"
#include "ui/MessageBoxes.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

#include <QVBoxLayout>
#include <algorithm>

namespace ui {

namespace {

// The grid's table: an attempt to edit a cell its model keeps read-only for a reason of the row's
// (not for its column's) is answered with the reason, rather than with nothing.
class GridTable : public QTableView {
public:
    using QTableView::QTableView;

    std::function<QString(const QModelIndex&)> lockReason;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override {
        const bool attempt = trigger == DoubleClicked || trigger == EditKeyPressed ||
                             trigger == AnyKeyPressed || trigger == AllEditTriggers;
        if (attempt && index.isValid() && lockReason) {
            const QString reason = lockReason(index);
            if (!reason.isEmpty()) {
                MessageBoxes::current().information(window(), reason);
                return false;
            }
        }
        return QTableView::edit(index, trigger, event);
    }
};

QString css(const GridStyle& style, const char* selector) {
    QString rules;
    if (style.background)
        rules += QStringLiteral("background-color: %1;").arg(style.background->name());
    if (style.text)
        rules += QStringLiteral("color: %1;").arg(style.text->name());
    if (style.font) {
        rules += QStringLiteral("font-family: \"%1\"; font-size: %2pt;")
                     .arg(style.font->family())
                     .arg(style.font->pointSize());
        if (style.font->bold())
            rules += QStringLiteral("font-weight: bold;");
    }
    return rules.isEmpty()
               ? QString()
               : QLatin1String(selector) + QStringLiteral(" {") + rules + QLatin1Char('}');
}

} // namespace

GridView::GridView(QWidget* parent)
    : QWidget(parent)
    , m_filter(new GridFilterModel(this))
    , m_table(new GridTable(this))
    , m_filterRow(new QWidget(this))
    , m_info(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_filterRow);
    layout->addWidget(m_table, 1);

    auto* navigator = new QWidget(this);
    navigator->setObjectName(QStringLiteral("navigator"));
    auto* buttons = new QHBoxLayout(navigator);
    buttons->setContentsMargins(2, 2, 2, 2);
    buttons->setSpacing(1);
    const auto addButton = [&](const char* name, const QString& text, const QString& tip,
                               std::function<void()> action) {
        auto* button = new QToolButton(navigator);
        button->setObjectName(QLatin1String(name));
        button->setText(text);
        button->setToolTip(tip);
        button->setAutoRaise(true);
        // Mouse helpers, as on a tool bar: the keys reach the rows directly, and Tab passes them
        // by.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAccessibleName(tip);
        connect(button, &QToolButton::clicked, this, [this, action] { runGuarded(action); });
        buttons->addWidget(button);
    };
    addButton("navFirst", QStringLiteral("|\u25C0"), QStringLiteral("Primul rand"),
              [this] { moveTo(0); });
    addButton("navPrior", QStringLiteral("\u25C0"), QStringLiteral("Randul anterior"),
              [this] { moveTo(std::max(0, m_table->currentIndex().row() - 1)); });
    addButton("navNext", QStringLiteral("\u25B6"), QStringLiteral("Randul urmator"),
              [this] { moveTo(m_table->currentIndex().row() + 1); });
    addButton("navLast", QStringLiteral("\u25B6|"), QStringLiteral("Ultimul rand"),
              [this] { moveTo(m_filter->rowCount() - 1); });
    addButton("navInsert", QStringLiteral("+"), QStringLiteral("Adauga un rand"), [this] {
        const int row = m_model->beginInsert();
        setCurrentModelRow(row);
        m_table->edit(m_table->currentIndex());
    });
    addButton("navDelete", QStringLiteral("\u2212"), QStringLiteral("Sterge randul"),
              [this] { deleteCurrent(); });
    addButton("navEdit", QStringLiteral("\u25B2"), QStringLiteral("Modifica celula"),
              [this] { m_table->edit(m_table->currentIndex()); });
    addButton("navPost", QStringLiteral("\u2713"), QStringLiteral("Salveaza modificarea"),
              [this] { m_model->post(); });
    addButton("navCancel", QStringLiteral("\u2717"), QStringLiteral("Renunta la modificare"),
              [this] { m_model->cancel(); });
    addButton("navRefresh", QStringLiteral("\u27F3"), QStringLiteral("Reciteste lista"), [this] {
        if (m_refresh)
            m_refresh();
    });
    m_info->setObjectName(QStringLiteral("navInfo"));
    buttons->addSpacing(8);
    buttons->addWidget(m_info);
    buttons->addStretch(1);
    layout->addWidget(navigator);

    m_table->setHorizontalHeader(new GridHeader(Qt::Horizontal, m_table));
    m_table->setVerticalHeader(new GridHeader(Qt::Vertical, m_table));
    // A row is one line high: a cell's text is one line, cut with an ellipsis where it is longer.
    m_table->setWordWrap(false);
    m_table->setItemDelegate(new GridCellDelegate(m_table));
    m_table->setModel(m_filter);
    m_table->setSortingEnabled(true);
    m_table->setAlternatingRowColors(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    // The form's 16 pixels, wider where the font's indicator and a problem row's mark need more:
    // they show whichever row has them (the sections are not measured anew).
    m_table->verticalHeader()->setFixedWidth(std::max(
        16, m_table->verticalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("\u25B6!")) +
                12));
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    // Tab leaves the grid for the window's next control; Enter walks the cells.
    m_table->setTabKeyNavigation(false);
    m_table->installEventFilter(this);

    connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this] { placeFilterEditors(); });
    connect(m_table->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { placeFilterEditors(); });
    // Rows shown or hidden around the current one move it without the view saying so: the marker
    // and the query's row go where it went.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_filter, signal, this, [this] { onCurrentChanged(); });
    connect(m_filter, &QAbstractItemModel::modelReset, this, [this] { updateInfo(); });
    connect(m_filter, &QAbstractItemModel::layoutChanged, this, [this] { onCurrentChanged(); });
    updateInfo();
}

void GridView::runGuarded(const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        report(std::current_exception());
    }
}

void GridView::report(std::exception_ptr error) {
    if (m_wording) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            error = std::make_exception_ptr(m_wording(e));
        } catch (...) {
        }
    }
    reportHandlerFailure(window(), error);
}

void GridView::setModel(DataSetModel* model) {
    m_model = model;
    m_filter->setSourceModel(model);
    model->setErrorReporter([this](std::exception_ptr error) { report(error); });
    static_cast<GridTable*>(m_table)->lockReason = [this](const QModelIndex& shown) {
        return m_model->lockReason(m_filter->mapToSource(shown));
    };
    connect(m_table->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { onCurrentChanged(); });
    fitColumnsToCaptions();
    // No column starts sorted: the rows come in the query's order until a header is clicked.
    m_table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_filter->sort(-1);
    buildFilterRow();
    updateInfo();
}

void GridView::setStyleSheetOf(const GridStyleSheet& sheet) {
    QPalette palette = m_table->palette();
    if (sheet.contentEven.background)
        palette.setColor(QPalette::Base, *sheet.contentEven.background);
    if (sheet.contentOdd.background)
        palette.setColor(QPalette::AlternateBase, *sheet.contentOdd.background);
    if (sheet.content.text)
        palette.setColor(QPalette::Text, *sheet.content.text);
    if (sheet.selection.background)
        palette.setColor(QPalette::Highlight, *sheet.selection.background);
    if (sheet.selection.text)
        palette.setColor(QPalette::HighlightedText, *sheet.selection.text);
    if (sheet.inactive.background)
        palette.setColor(QPalette::Inactive, QPalette::Highlight, *sheet.inactive.background);
    if (sheet.inactive.text)
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText, *sheet.inactive.text);
    m_table->setPalette(palette);
    if (sheet.content.font)
        m_table->setFont(*sheet.content.font);
    static_cast<GridHeader*>(m_table->horizontalHeader())->setSectionStyle(sheet.header);
    static_cast<GridHeader*>(m_table->verticalHeader())->setSectionStyle(sheet.indicator);
    fitColumnsToCaptions(); // the header's font may have changed
    m_filterRow->setStyleSheet(css(sheet.filterBox, "QLineEdit"));
    setStyleSheet(css(sheet.background, "ui--GridView"));
}

void GridView::fitColumnsToCaptions() {
    if (!m_model)
        return;
    // The columns' own widths, widened where the platform's font needs more to show the caption.
    auto* header = static_cast<GridHeader*>(m_table->horizontalHeader());
    const auto& columns = m_model->columns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int section = static_cast<int>(i);
        const int width = columns[i].width > 0 ? columns[i].width : header->defaultSectionSize();
        const QString caption =
            m_model->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
        header->resizeSection(
            section, std::max({width, header->captionWidth(caption), widestDateWidth(columns[i])}));
    }
}

int GridView::widestDateWidth(const GridColumn& column) const {
    // A date cut to "04.12.2…" cannot be read: a date column holds its widest date whole.
    const int field = m_model->query().fieldIndex(column.field);
    if (field < 0)
        return 0;
    QVariant widest;
    switch (m_model->query().fields()[static_cast<std::size_t>(field)].kind) {
    case db::FieldKind::Date:
        widest = QDate(2088, 12, 28);
        break;
    case db::FieldKind::DateTime:
        widest = QDateTime(QDate(2088, 12, 28), QTime(20, 58, 58));
        break;
    default:
        return 0;
    }
    // The cell's margins a side, as the delegate draws them, and a pixel to spare.
    const int margin =
        m_table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_table);
    return m_table->fontMetrics().horizontalAdvance(cellText(widest, column.displayFormat)) +
           2 * (margin + 1) + 2;
}

void GridView::buildFilterRow() {
    for (QLineEdit* editor : m_filterEditors)
        delete editor;
    m_filterEditors.clear();
    const int columns = m_model ? m_model->columnCount() : 0;
    for (int column = 0; column < columns; ++column) {
        auto* editor = new QLineEdit(m_filterRow);
        editor->setObjectName(QStringLiteral("filter_%1")
                                  .arg(m_model->columns()[static_cast<std::size_t>(column)].field));
        editor->setFrame(false);
        // Reached by a click, or by Up from the first row: Tab passes the row of boxes by.
        editor->setFocusPolicy(Qt::ClickFocus);
        editor->setAccessibleName(QStringLiteral("Filtru ") +
                                  m_model->columns()[static_cast<std::size_t>(column)].field);
        editor->installEventFilter(this);
        connect(editor, &QLineEdit::textChanged, this, [this, column](const QString& text) {
            // The rows shown or hidden move the marker (rowsInserted/rowsRemoved above).
            m_filter->setCondition(column, text);
            // The row the commands act on stays in sight as the rows around it come and go, once
            // the view has laid the new rows out.
            QMetaObject::invokeMethod(
                m_table,
                [table = m_table] {
                    if (table->currentIndex().isValid())
                        table->scrollTo(table->currentIndex());
                },
                Qt::QueuedConnection);
        });
        m_filterEditors.push_back(editor);
    }
    m_filterRow->setFixedHeight(
        m_filterEditors.empty() ? 0 : m_filterEditors.front()->sizeHint().height());
    placeFilterEditors();
}

void GridView::placeFilterEditors() {
    QHeaderView* header = m_table->horizontalHeader();
    const int offset = m_table->verticalHeader()->width() + m_table->frameWidth();
    for (std::size_t i = 0; i < m_filterEditors.size(); ++i) {
        const int section = static_cast<int>(i);
        m_filterEditors[i]->setGeometry(offset + header->sectionViewportPosition(section), 0,
                                        header->sectionSize(section) - 1, m_filterRow->height());
    }
}

void GridView::setFilterCondition(int column, const QString& text) {
    m_filterEditors.at(static_cast<std::size_t>(column))->setText(text);
}

void GridView::sortByColumn(int column, Qt::SortOrder order) {
    m_table->sortByColumn(column, order);
}

int GridView::currentModelRow() const {
    const QModelIndex current = m_table->currentIndex();
    return current.isValid() ? m_filter->mapToSource(current).row() : -1;
}

void GridView::setCurrentModelRow(int row) {
    const QPersistentModelIndex before = m_table->currentIndex();
    const QModelIndex source = m_model ? m_model->index(row, 0) : QModelIndex();
    const QModelIndex shown = m_filter->mapFromSource(source);
    if (shown.isValid()) {
        const int column = std::max(0, m_table->currentIndex().column());
        const QModelIndex target = m_filter->index(shown.row(), column);
        // A row out of sight comes into view at the top, the rows after it below: a walk down
        // the rows then turns a page at a time instead of scrolling (and repainting) at each row.
        if (!m_table->viewport()->rect().contains(m_table->visualRect(target)))
            m_table->scrollTo(target, QAbstractItemView::PositionAtTop);
        m_table->setCurrentIndex(target);
    } else {
        m_table->setCurrentIndex({});
    }
    // A change of row is handled where the view reports it; the same row still puts the query
    // back on it.
    if (m_table->currentIndex() == before)
        onCurrentChanged();
}

std::vector<int> GridView::shownModelRows() const {
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(m_filter->rowCount()));
    for (int r = 0; r < m_filter->rowCount(); ++r)
        rows.push_back(m_filter->mapToSource(m_filter->index(r, 0)).row());
    return rows;
}

void GridView::moveTo(int shownRow) {
    if (shownRow < 0 || shownRow >= m_filter->rowCount())
        return;
    m_table->setCurrentIndex(
        m_filter->index(shownRow, std::max(0, m_table->currentIndex().column())));
}

void GridView::deleteCurrent() {
    const int row = currentModelRow();
    if (row < 0)
        return;
    if (!MessageBoxes::current().confirm(window(), QStringLiteral("Stergeti inregistrarea?")))
        return;
    m_model->deleteRow(row);
    showQueryRows();
}

void GridView::showQueryRows() {
    const int row = m_model && m_model->query().isOpen() ? m_model->query().currentRow() : -1;
    setCurrentModelRow(row);
    if (currentModelRow() < 0 && m_filter->rowCount() > 0)
        moveTo(0);
    updateInfo();
}

void GridView::onCurrentChanged() {
    const int row = currentModelRow();
    // Only the sections that lose and gain the indicator are painted again.
    QHeaderView* indicator = m_table->verticalHeader();
    const auto repaintSection = [indicator](int section) {
        if (section >= 0)
            indicator->viewport()->update(QRect(0, indicator->sectionViewportPosition(section),
                                                indicator->viewport()->width(),
                                                indicator->sectionSize(section)));
    };
    repaintSection(m_filter->indicatorRow());
    m_filter->setIndicatorRow(m_table->currentIndex().isValid() ? m_table->currentIndex().row()
                                                                : -1);
    repaintSection(m_filter->indicatorRow());
    if (m_model && row >= 0 && row < m_model->query().recordCount())
        m_model->query().setCurrentRow(row);
    updateInfo();
    emit currentModelRowChanged(row);
}

QString GridView::infoText() const {
    return m_info->text();
}

void GridView::updateInfo() {
    const int count = m_filter->rowCount();
    const QModelIndex current = m_table->currentIndex();
    const int position = current.isValid() ? current.row() + 1 : 0;
    m_info->setText(QStringLiteral("%1 din %2").arg(position).arg(count));
}

bool GridView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down &&
        std::find(m_filterEditors.begin(), m_filterEditors.end(), watched) !=
            m_filterEditors.end()) {
        m_table->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Up from the first row goes to the column's filter box, above the rows.
        if (key->key() == Qt::Key_Up && key->modifiers() == Qt::NoModifier &&
            !m_filterEditors.empty() && m_table->currentIndex().row() <= 0) {
            const int column = std::max(0, m_table->currentIndex().column());
            m_filterEditors
                .at(static_cast<std::size_t>(
                    std::min(column, static_cast<int>(m_filterEditors.size()) - 1)))
                ->setFocus(Qt::OtherFocusReason);
            return true;
        }
        // While a cell is edited its editor has the keys; this is Enter on the grid itself.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter moves to the next cell, then to the next row's first cell.
            const QModelIndex current = m_table->currentIndex();
            if (current.isValid()) {
                int row = current.row();
                int column = current.column() + 1;
                if (column >= m_filter->columnCount()) {
                    column = 0;
                    row = std::min(row + 1, m_filter->rowCount() - 1);
                }
                m_table->setCurrentIndex(m_filter->index(row, column));
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ui
