/*
 * Checks the import window's log grid against a scratch database. The tests cover the form's
 * layout, listing from a start date, the date box, the current-row marker through filters and
 * sorts, edits and deletes written back, and rows whose receipt document already exists. The
 * fixture seeds four log rows: one 60 days old, outside the default 30-day listing, and one (R2)
 * with a problem noted. Tests read the listed rows through the log query, the window's source
 * model, and the filter model the table view shows, mapping source rows to shown rows where they
 * differ. They check the server's own copy with scalar queries.
 */
#include "db/PgQuery.h"
#include "import/u_fTalvera.h"
#include "login/u_dmCon.h"
#include "support/QtPrinters.h"
#include "support/RecordingMessageBoxes.h"
#include "support/Sandbox.h"
#include "ui/DataSetModel.h"
#include "ui/DateBox.h"
#include "ui/GridFilterModel.h"
#include "ui/GridHeader.h"
#include "ui/GridView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using testing_support::ScratchDatabase;

namespace {

class ImportWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // R1 to R3 fall within the last three days and VECHI falls 60 days back. R2's err_ins_zuv
        // makes it the one problem row. The differently-cased partners "Client Alfa" and "CLIENT
        // beta" serve the case-insensitive filter test.
        scratch.run(QStringLiteral(R"(
            insert into log_incasari_deb_cred_diversi (data_ch_inc, nr_ch_inc, suma_incasata, moneda, partener_ch_inc, err_ins_zuv) values
                (current_date - 3, 'R1', 10, 'RON', 'Client Alfa', null),
                (current_date - 2, 'R2', 20, 'RON', 'CLIENT beta', 'Factura "F9" nu exista in ZUV.'),
                (current_date - 1, 'R3', 30, 'EUR', 'Furnizor Gama', null),
                (current_date - 60, 'VECHI', 40, 'RON', 'Client Vechi', null);
        )"));
        db::ConnectionSettings settings = scratch.settings();
        dm.conZuv.setSettings(settings);
        // The window is built only after the settings are set on dm, which it is given.
        window = std::make_unique<TfTalvera>(dm);
        window->show();
    }

    void cauta() { QTest::mouseClick(window->ButtonCauta, Qt::LeftButton); }
    ui::DataSetModel& model() { return *window->dsouLogIncasariDebCredDiversi; }
    db::PgQuery& log() { return window->dsLogIncasariDebCredDiversi; }
    // Receipt number of the log query's current record, the record the window's commands act on.
    QString currentNr() { return log().value(QStringLiteral("nr_ch_inc")).asString(); }
    // First row with this number, or -1. With two rows sharing a number, only the first is found.
    int rowOf(const QString& nr) {
        for (int r = 0; r < log().recordCount(); ++r) {
            if (log().value(r, QStringLiteral("nr_ch_inc")).asString() == nr)
                return r;
        }
        return -1;
    }
    // A source-model index. An unknown number gives row -1 and so an invalid index.
    QModelIndex cell(const QString& nr, const char* field) {
        return model().index(rowOf(nr), model().columnOf(QString::fromLatin1(field)));
    }
    // Reads the server directly, bypassing the grid and its cached rows.
    QString server(const QString& sql) { return scratch.scalar(sql); }

    testing_support::RecordingMessageBoxes boxes;
    ScratchDatabase scratch;
    TdmCon dm{[] { return login::DeploymentConfig{}; }};
    // Declared last, so destroyed first, before the dm it refers to.
    std::unique_ptr<TfTalvera> window;
};

TEST_F(ImportWindow, FormAsLaidOut) {
    EXPECT_EQ(window->objectName(), QStringLiteral("fTalvera"));
    // Exact size: the form's own dimensions are kept.
    EXPECT_EQ(window->size(), QSize(1284, 711));
    EXPECT_FALSE(window->Panel2->isVisible()) << "the preview panel starts hidden";
    EXPECT_EQ(window->ButtonCauta->text(), QStringLiteral("Cauta"));
    EXPECT_EQ(window->ButtonPreluareFisierExcel->text(),
              QStringLiteral("Preluare fisier Excel cu incasari"));
    EXPECT_EQ(window->ButtonImportaIncasarea->text(),
              QStringLiteral("Importa incasarea curenta in ZUV"));
    EXPECT_EQ(window->ButtonImportaToateIncasarile->text(),
              QStringLiteral("Importa toate incasarile in ZUV"));
    // With the preview panel hidden, the grid takes its height; the memo stays below it. Its top
    // is the form's or lower, where the platform's font needed a taller group box above it.
    const QRect grid = window->cxGrid1->geometry();
    EXPECT_EQ(grid.left(), 8);
    EXPECT_EQ(grid.width(), 1266);
    // The grid's top is the form's 82 or lower, and always below GroupBox1, which may grow with
    // the platform's font.
    EXPECT_GE(grid.top(), 82);
    EXPECT_GT(grid.top(),
              window->findChild<QWidget*>(QStringLiteral("GroupBox1"))->geometry().bottom());
    // QRect::bottom is top plus height minus one, hence the -1. The bottom is fixed even when a
    // taller group box pushes the top down.
    EXPECT_EQ(grid.bottom(), 82 + 335 + 255 - 1);
    // The memo ends 7 px above the bottom of Panel1.
    EXPECT_EQ(window->cxDBMemo1->geometry().bottom(), window->Panel1->height() - 7);

    QHeaderView* header = window->cxGrid1->table()->horizontalHeader();
    // 24 columns, whose captions are the log's field names.
    ASSERT_EQ(header->count(), 24);
    const auto caption = [&](int section) {
        return model().headerData(section, Qt::Horizontal).toString();
    };
    EXPECT_EQ(caption(0), QStringLiteral("data_ch_inc"));
    EXPECT_EQ(caption(7), QStringLiteral("nr_fact_fisier"));
    EXPECT_EQ(caption(11), QStringLiteral("rest_de_incasat"));
    EXPECT_EQ(caption(23), QStringLiteral("data_log"));
    // The columns' widths, or wider where the header's font needs more for the caption.
    const auto* gridHeader = static_cast<ui::GridHeader*>(header);
    // Expected width is the larger of the form's width and the caption's need. For example, a
    // caption needing 90 px makes column 0 90 px wide instead of 82.
    for (const auto& [section, width] :
         std::initializer_list<std::pair<int, int>>{{0, 82}, {7, 85}, {13, 205}, {22, 201}}) {
        EXPECT_EQ(header->sectionSize(section),
                  std::max(width, gridHeader->captionWidth(caption(section))))
            << caption(section).toStdString();
    }
}

TEST_F(ImportWindow, EveryShowingProposesThirtyDaysBackWithoutRerunning) {
    // The date box proposes today minus 30 days when the window is shown.
    EXPECT_EQ(window->cxDateEditDataIncep->dateValue(), QDate::currentDate().addDays(-30));
    EXPECT_FALSE(log().isOpen()) << "the log is closed until Cauta";
    cauta();
    ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(QLatin1Char('\n')).toStdString();
    // Three rows, because VECHI, 60 days back, lies before the proposed date.
    EXPECT_EQ(log().recordCount(), 3);
    // The info text is the current row's number "din" the row count.
    EXPECT_EQ(window->cxGrid1->infoText(), QStringLiteral("1 din 3"));

    // The date is moved and a row is added on the server while the window is closed, so the next
    // showing can be seen to reset the first and ignore the second.
    window->cxDateEditDataIncep->setDateValue(QDate(2020, 1, 1));
    window->close();
    EXPECT_FALSE(window->isVisible());
    scratch.run(QStringLiteral("insert into log_incasari_deb_cred_diversi (data_ch_inc, nr_ch_inc) "
                               "values (current_date, 'R4')"));
    window->bringForward();
    window->bringForward(); // a second press only brings it forward
    EXPECT_TRUE(window->isVisible());
    // Showing again resets the date to 30 days back, discarding the 2020 date.
    EXPECT_EQ(window->cxDateEditDataIncep->dateValue(), QDate::currentDate().addDays(-30));
    EXPECT_EQ(log().recordCount(), 3) << "showing does not re-run the log";
}

// A row with a problem noted is marked in its header ("!"), not by its tint alone; the current row
// keeps its marker beside it.
TEST_F(ImportWindow, AProblemRowIsMarkedInItsHeaderNotByColourAlone) {
    cauta();
    // The view's model is the filter model, whose rows may be ordered and filtered differently
    // from the source.
    const QAbstractItemModel* shown = window->cxGrid1->table()->model();
    QStringList headers;
    for (int r = 0; r < shown->rowCount(); ++r)
        headers << shown->headerData(r, Qt::Vertical).toString();
    // R2's source row is mapped to its shown row, since the header texts were read in shown order.
    const int r2 = window->cxGrid1->filterModel()
                       ->mapFromSource(model().index(rowOf(QStringLiteral("R2")), 0))
                       .row();
    EXPECT_TRUE(headers[r2].endsWith(QLatin1Char('!')))
        << headers.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(headers.filter(QStringLiteral("!")).size(), 1) << "only R2 has a problem";
    window->cxGrid1->setCurrentModelRow(rowOf(QStringLiteral("R2")));
    // The current row's header puts the marker (U+25B6) first, then the problem mark.
    EXPECT_EQ(shown->headerData(r2, Qt::Vertical).toString(), QStringLiteral("\u25B6!"));
}

// Enter on a focused button presses it, as Space does.
TEST_F(ImportWindow, EnterPressesTheFocusedButton) {
    // Keys go to the focus widget only in the active window, so the window is activated first.
    window->activateWindow();
    window->ButtonCauta->setFocus();
    QTest::keyClick(window->ButtonCauta, Qt::Key_Return);
    EXPECT_TRUE(log().isOpen());
    EXPECT_EQ(log().recordCount(), 3);
}

// A date typed as in a spreadsheet, with or without its separators, is the date listed from; text
// that is no date is refused with a message and the listing is left as it was.
TEST_F(ImportWindow, ATypedDateIsReadOrRefusedNeverTakenAsNoDate) {
    const QDate expected(2026, 12, 8);
    // All of these read as 8 December 2026: dotted, without separators, with a two-digit year,
    // padded with spaces, or in ISO form.
    for (const char* typed :
         {"08.12.2026", "8.12.2026", "08122026", "081226", " 08.12.2026 ", "2026-12-08"})
        EXPECT_EQ(ui::DateBox::readDate(QString::fromLatin1(typed)), expected) << typed;
    // Day and month alone: this year, as a spreadsheet program reads them.
    EXPECT_EQ(ui::DateBox::readDate(QStringLiteral("8.12")),
              QDate(QDate::currentDate().year(), 12, 8));
    // Refused: a day the month lacks, a seven-digit run, trailing text after a date, and a word.
    for (const char* typed : {"31.02.2026", "8122026", "31.02", "2026-02-31", "12/08/2026x", "azi"})
        EXPECT_FALSE(ui::DateBox::readDate(QString::fromLatin1(typed)).has_value()) << typed;

    ui::DateBox* box = window->cxDateEditDataIncep;
    box->lineEdit()->selectAll();
    // Typing over the selection replaces the proposed date with 1 January 2020.
    QTest::keyClicks(box->lineEdit(), QStringLiteral("01012020"));
    cauta();
    ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(QLatin1Char('\n')).toStdString();
    // The expected count comes from the server, so it holds whatever tenant rows the scratch
    // database has from that date on.
    const int since2020 =
        server(QStringLiteral("select count(*) from log_incasari_deb_cred_diversi where "
                              "data_ch_inc >= '2020-01-01'"))
            .toInt();
    EXPECT_EQ(log().recordCount(), since2020) << "listed from 1 January 2020";

    box->lineEdit()->selectAll();
    // Seven digits cannot be read as a date, so the listing must be refused.
    QTest::keyClicks(box->lineEdit(), QStringLiteral("8122026"));
    cauta();
    ASSERT_EQ(boxes.errors.size(), 1);
    EXPECT_TRUE(
        boxes.errors.front().startsWith(QStringLiteral("Data \"8122026\" nu poate fi citita")))
        << boxes.errors.front().toStdString();
    // The earlier listing stays open, with the same count.
    EXPECT_EQ(log().recordCount(), since2020) << "the listing is left as it was";
}

// The date box from the keyboard: Enter lists, the typed date is shown as it was read, and the
// calendar opens with Alt+Down, moves with the arrows, chooses with Return and closes with Escape.
TEST_F(ImportWindow, TheDateBoxWorksFromTheKeyboard) {
    const QDate from = QDate::currentDate().addDays(-5);
    // DE-LA lies on the typed date and INAINTE one day before it, so the listing's lower bound can
    // be seen to include the date.
    scratch.run(
        QStringLiteral("insert into log_incasari_deb_cred_diversi (data_ch_inc, nr_ch_inc) "
                       "values (current_date - 5, 'DE-LA'), (current_date - 6, 'INAINTE')"));
    ui::DateBox* box = window->cxDateEditDataIncep;
    QLineEdit* edit = box->lineEdit();
    EXPECT_EQ(edit->accessibleName(), QStringLiteral("Incepand cu data"));
    window->activateWindow();
    edit->setFocus();
    edit->clear();
    // Typed in ddMMyyyy without separators. Return then both reads the date and lists.
    QTest::keyClicks(edit, from.toString(QStringLiteral("ddMMyyyy")));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(log().isOpen()) << "Enter lists";
    EXPECT_NE(rowOf(QStringLiteral("DE-LA")), -1);
    EXPECT_EQ(rowOf(QStringLiteral("INAINTE")), -1);
    // After reading, the box shows the date in the system short format, not as typed.
    EXPECT_EQ(edit->text(), QLocale::system().toString(from, QLocale::ShortFormat))
        << "shown as it was read";

    // Alt+Down opens the calendar with the box's date selected.
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    QCalendarWidget* calendar = box->calendar();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDate(), from);
    // Focus may land on the calendar or on a widget inside it, so either is accepted as holding
    // the keys.
    QWidget* keys = QApplication::focusWidget();
    ASSERT_TRUE(keys == calendar || calendar->isAncestorOf(keys)) << "the calendar has the keys";
    QTest::keyClick(keys, Qt::Key_Right);
    QTest::keyClick(keys, Qt::Key_Return);
    // processEvents lets the calendar popup close before the test checks that calendar() is null.
    QApplication::processEvents();
    EXPECT_EQ(box->calendar(), nullptr);
    // Right moved one day, and Return took it: the box holds the typed date plus one.
    EXPECT_EQ(box->dateValue(), from.addDays(1));

    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    calendar = box->calendar();
    ASSERT_NE(calendar, nullptr);
    keys = QApplication::focusWidget();
    QTest::keyClick(keys, Qt::Key_Right);
    // Escape closes the calendar without taking the day Right moved to.
    QTest::keyClick(keys, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(box->calendar(), nullptr);
    EXPECT_EQ(box->dateValue(), from.addDays(1)) << "Escape leaves the date as it was";
}

// The empty box lists every row: the dated ones, and after them those whose date could not be
// read, which no date in the box shows, so that they can be corrected or deleted.
TEST_F(ImportWindow, AnEmptyDateBoxListsEveryRowTheUndatedLast) {
    // An undated row with a note. No date in the box can list it.
    scratch.run(QStringLiteral("insert into log_incasari_deb_cred_diversi (nr_ch_inc, "
                               "suma_incasata, err_ins_zuv) values ('FARA-DATA', 5, "
                               "'Data incasarii lipseste sau nu poate fi citita.')"));
    cauta();
    // With a date in the box, the undated row is not listed: still the three seeded rows in range.
    EXPECT_EQ(log().recordCount(), 3) << "a date in the box shows no undated row";
    window->cxDateEditDataIncep->clear();
    EXPECT_TRUE(window->cxDateEditDataIncep->isEmpty());
    EXPECT_EQ(window->cxDateEditDataIncep->dateValue(), ui::DateBox::nullDate());
    cauta();
    // Five rows: the four seeds plus the undated one. VECHI, the oldest, comes first and the
    // undated row last.
    ASSERT_EQ(log().recordCount(), 5);
    EXPECT_EQ(log().value(0, QStringLiteral("nr_ch_inc")).asString(), QStringLiteral("VECHI"));
    EXPECT_EQ(log().value(4, QStringLiteral("nr_ch_inc")).asString(), QStringLiteral("FARA-DATA"));
    // The undated row has a note, so its cells carry a background tint.
    EXPECT_TRUE(model().index(4, 0).data(Qt::BackgroundRole).isValid())
        << "tinted: it has a problem";
}

TEST_F(ImportWindow, CautaRefreshesAndTheCurrentRowKeepsItsKey) {
    cauta();
    window->cxGrid1->setCurrentModelRow(rowOf(QStringLiteral("R2")));
    // The memo shows the current row's err_ins_zuv.
    EXPECT_EQ(window->cxDBMemo1->toPlainText(), QStringLiteral("Factura \"F9\" nu exista in ZUV."));
    // R0, ten days back, is listed before R1, so R2's position moves from 1 to 2.
    scratch.run(QStringLiteral("insert into log_incasari_deb_cred_diversi (data_ch_inc, nr_ch_inc) "
                               "values (current_date - 10, 'R0')"));
    cauta();
    EXPECT_EQ(log().recordCount(), 4);
    // After Cauta the current row is still R2, found by its key and not by its old position.
    EXPECT_EQ(currentNr(), QStringLiteral("R2"));
    EXPECT_EQ(window->cxGrid1->currentModelRow(), 2);
    EXPECT_EQ(window->cxGrid1->infoText(), QStringLiteral("3 din 4"));

    // With R2 gone from the server, the refresh cannot find the key and falls back to the first
    // row.
    scratch.run(QStringLiteral("delete from log_incasari_deb_cred_diversi where nr_ch_inc = 'R2'"));
    window->cxGrid1->findChild<QToolButton*>(QStringLiteral("navRefresh"))->click();
    EXPECT_EQ(currentNr(), QStringLiteral("R0")) << "the row is gone: the first row";
    EXPECT_EQ(window->cxGrid1->currentModelRow(), 0);
    // R0 has no note, so the memo is empty.
    EXPECT_TRUE(window->cxDBMemo1->toPlainText().isEmpty());
}

// Records where a widget is painted.
class PaintedArea : public QObject {
public:
    // Installed on the widget, so every paint event it gets passes through eventFilter first.
    explicit PaintedArea(QWidget* widget) { widget->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The union of every region painted since installation.
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        // false lets the widget paint as usual; the filter only watches.
        return false;
    }
};

TEST_F(ImportWindow, AWalkDownTheRowsTurnsPagesAndRepaintsOnlyTheIndicatorsThatMove) {
    // 120 rows dated yesterday, numbered P001 to P120, so the list runs past one page.
    scratch.run(QStringLiteral(
        "insert into log_incasari_deb_cred_diversi (data_ch_inc, nr_ch_inc) "
        "select current_date - 1, 'P' || lpad(n::text, 3, '0') from generate_series(1, 120) n"));
    cauta();
    QTableView* table = window->cxGrid1->table();
    const std::vector<int> rows = window->cxGrid1->shownModelRows();
    // 123 rows: the three recent seeds plus the 120 added. VECHI is outside the range.
    ASSERT_EQ(rows.size(), 123u);
    // A row below the last one in sight comes into view at the top.
    int below = 0;
    // Stops at the first shown row whose bottom reaches the viewport's height, the first row not
    // wholly in sight.
    while (table->visualRect(table->model()->index(below, 0)).bottom() <
           table->viewport()->height())
        ++below;
    window->cxGrid1->setCurrentModelRow(rows[static_cast<std::size_t>(below)]);
    QApplication::processEvents();
    // Moving there turns a page: the row's top is at the viewport's top.
    EXPECT_EQ(table->visualRect(table->currentIndex()).top(), 0);
    // The next rows are in sight: the page stays, and of the indicator column only the sections
    // that lose and gain the marker are painted again.
    const int scrolled = table->verticalScrollBar()->value();
    // Installed only now, so the page turn's repaint is not counted.
    PaintedArea indicator(table->verticalHeader()->viewport());
    window->cxGrid1->setCurrentModelRow(rows[static_cast<std::size_t>(below + 1)]);
    QApplication::processEvents();
    // The next row is already in sight, so the scroll position does not change.
    EXPECT_EQ(table->verticalScrollBar()->value(), scrolled);
    const int section = table->verticalHeader()->sectionSize(0);
    EXPECT_FALSE(indicator.painted.isEmpty());
    // At most two sections are repainted: the one losing the marker and the one gaining it.
    EXPECT_LE(indicator.painted.boundingRect().height(), 2 * section);
}

TEST_F(ImportWindow, TheFilterRowNarrowsWithoutRegardToCase) {
    cauta();
    const int partner = model().columnOf(QStringLiteral("partener_ch_inc"));
    // "client" matches "Client Alfa" and "CLIENT beta" regardless of case.
    window->cxGrid1->setFilterCondition(partner, QStringLiteral("client"));
    EXPECT_EQ(window->cxGrid1->shownModelRows(),
              (std::vector<int>{rowOf(QStringLiteral("R1")), rowOf(QStringLiteral("R2"))}));
    // Conditions on two columns must both hold. R1 and R2 are both in RON, so both stay.
    window->cxGrid1->setFilterCondition(model().columnOf(QStringLiteral("moneda")),
                                        QStringLiteral("ron"));
    EXPECT_EQ(window->cxGrid1->shownModelRows().size(), 2u);
    window->cxGrid1->setFilterCondition(partner, QStringLiteral("GAMA"));
    EXPECT_TRUE(window->cxGrid1->shownModelRows().empty()) << "Furnizor Gama pays in EUR";
    // Clearing the currency condition leaves the partner one alone, which matches only R3.
    window->cxGrid1->setFilterCondition(model().columnOf(QStringLiteral("moneda")), QString());
    EXPECT_EQ(window->cxGrid1->shownModelRows(), std::vector<int>{rowOf(QStringLiteral("R3"))});
}

// The marker, the selection and the row the commands act on are one row whatever the filter does,
// and the current row stays in sight when the filter is cleared.
TEST_F(ImportWindow, TheMarkerFollowsTheCurrentRowThroughAFilterChange) {
    scratch.run(QStringLiteral(
        "insert into log_incasari_deb_cred_diversi (data_ch_inc, nr_ch_inc) "
        "select current_date - 1, 'P' || lpad(n::text, 3, '0') from generate_series(1, 120) n"));
    cauta();
    QTableView* table = window->cxGrid1->table();
    const QAbstractItemModel* shown = table->model();
    // Shown rows whose vertical header starts with the marker, in shown numbering.
    const auto markedRows = [shown] {
        QList<int> rows;
        for (int r = 0; r < shown->rowCount(); ++r) {
            if (shown->headerData(r, Qt::Vertical).toString().startsWith(QChar(0x25B6)))
                rows << r;
        }
        return rows;
    };
    const int nr = model().columnOf(QStringLiteral("nr_ch_inc"));
    // Only P100 matches, so it is shown row 0, and a click on it makes it current.
    window->cxGrid1->setFilterCondition(nr, QStringLiteral("P100"));
    ASSERT_EQ(shown->rowCount(), 1);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(shown->index(0, nr)).center());
    ASSERT_EQ(window->cxGrid1->currentModelRow(), rowOf(QStringLiteral("P100")));
    EXPECT_EQ(markedRows(), QList<int>{0});

    // Clearing the filter moves P100 to a different shown row. The checks that follow find it by
    // the view's current index.
    window->cxGrid1->setFilterCondition(nr, QString());
    QApplication::processEvents();
    const int current = table->currentIndex().row();
    EXPECT_EQ(window->cxGrid1->currentModelRow(), rowOf(QStringLiteral("P100")));
    EXPECT_EQ(currentNr(), QStringLiteral("P100")) << "the commands act on the query's row";
    EXPECT_EQ(markedRows(), QList<int>{current});
    // The selection is exactly the marked row.
    EXPECT_EQ(table->selectionModel()->selectedRows(), QModelIndexList{shown->index(current, 0)});
    // The current row's rectangle lies within the viewport, so it is in sight after the filter is
    // cleared.
    EXPECT_TRUE(table->viewport()->rect().contains(table->visualRect(table->currentIndex())));
    // The info text's first number is the 1-based shown position of the current row.
    EXPECT_EQ(window->cxGrid1->infoText().section(QLatin1Char(' '), 0, 0).toInt(), current + 1);

    // Narrowed again to rows without the current one: no row is marked, and no command acts on a
    // row out of sight.
    window->cxGrid1->setFilterCondition(nr, QStringLiteral("R"));
    // "R" hides P100. The grid may leave no current row, and then no row is marked, or it may make
    // a shown row current, and then only that row is marked.
    EXPECT_EQ(markedRows().size(), table->currentIndex().isValid() ? 1 : 0);
    if (table->currentIndex().isValid()) {
        EXPECT_EQ(markedRows(), QList<int>{table->currentIndex().row()});
        // The query's current record matches the grid's current row, so the commands act on the
        // row in sight.
        EXPECT_EQ(currentNr(),
                  log()
                      .value(window->cxGrid1->currentModelRow(), QStringLiteral("nr_ch_inc"))
                      .asString());
    }
}

// Every date column shows a whole date, the time of the log's stamp too: the delegate elides
// nothing of the widest one.
TEST_F(ImportWindow, ADateColumnShowsAWholeDate) {
    QTableView* table = window->cxGrid1->table();
    // One focus-frame margin plus one pixel on each side of the cell is not available to the text.
    const int margin =
        table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    const QDateTime widest(QDate(2088, 12, 28), QTime(20, 58, 58));
    const std::vector<std::pair<const char*, QString>> columns{
        {"data_ch_inc", QLocale::system().toString(widest.date(), QLocale::ShortFormat)},
        {"data_ch", QLocale::system().toString(widest.date(), QLocale::ShortFormat)},
        {"data_fact", QLocale::system().toString(widest.date(), QLocale::ShortFormat)},
        {"data_log", widest.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}};
    for (const auto& [field, text] : columns) {
        const int width = table->columnWidth(model().columnOf(QString::fromLatin1(field)));
        // elidedText gives back the text unchanged only if it fits in the column less both
        // margins.
        EXPECT_EQ(table->fontMetrics().elidedText(text, Qt::ElideRight, width - 2 * margin), text)
            << field << " is " << width << " px wide";
    }
}

TEST_F(ImportWindow, AHeaderClickSortsTheShownRows) {
    cauta();
    // Descending by amount gives 30, 20, 10, which are R3, R2 and R1.
    window->cxGrid1->sortByColumn(model().columnOf(QStringLiteral("suma_incasata")),
                                  Qt::DescendingOrder);
    EXPECT_EQ(window->cxGrid1->shownModelRows(),
              (std::vector<int>{rowOf(QStringLiteral("R3")), rowOf(QStringLiteral("R2")),
                                rowOf(QStringLiteral("R1"))}));
}

TEST_F(ImportWindow, AnEditIsWrittenToTheLog) {
    cauta();
    // setData writes through to the server at once: the server holds USD and nothing is left
    // pending.
    ASSERT_TRUE(model().setData(cell(QStringLiteral("R1"), "moneda"), QStringLiteral("USD")));
    EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(server(QStringLiteral(
                  "select moneda from log_incasari_deb_cred_diversi where nr_ch_inc = 'R1'")),
              QStringLiteral("USD"));
    EXPECT_FALSE(model().hasPendingChanges());
    // nr_ch belongs to the joined documents, so the model reports it as not editable.
    EXPECT_FALSE(model().flags(cell(QStringLiteral("R1"), "nr_ch")) & Qt::ItemIsEditable)
        << "the joined documents' columns are read-only";
}

// A receipt taken in twice: its copy shares the original's date and number. Clearing the copy's
// note, or deleting the copy, reaches that row alone; the original stays as it was.
TEST_F(ImportWindow, ACopySharingTheKeyIsCorrectedOrDeletedAlone) {
    // The copy shares R3's date and number and differs by its note, so the rows can be told apart
    // only by more than the key.
    scratch.run(QStringLiteral(
        "insert into log_incasari_deb_cred_diversi (data_ch_inc, nr_ch_inc, suma_incasata, "
        "moneda, err_ins_zuv) values (current_date - 1, 'R3', 30, 'EUR', 'Incasarea exista deja "
        "in log.')"));
    cauta();
    ASSERT_EQ(log().recordCount(), 4);
    int copy = -1;
    // The loop picks the R3 row that has a note, which is the copy.
    for (int r = 0; r < log().recordCount(); ++r) {
        if (!log().value(r, QStringLiteral("err_ins_zuv")).isNull() &&
            log().value(r, QStringLiteral("nr_ch_inc")).asString() == QStringLiteral("R3"))
            copy = r;
    }
    ASSERT_GE(copy, 0);
    model().setData(model().index(copy, model().columnOf(QStringLiteral("moneda"))),
                    QStringLiteral("RON"));
    ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(QLatin1Char('\n')).toStdString();
    // The string_agg is ordered by currency: EUR without a note is the original, unchanged, and
    // RON carries the copy's note.
    EXPECT_EQ(
        server(QStringLiteral("select string_agg(moneda || ':' || coalesce(err_ins_zuv, '-'), "
                              "',' order by moneda) from log_incasari_deb_cred_diversi where "
                              "nr_ch_inc = 'R3'")),
        QStringLiteral("EUR:-,RON:Incasarea exista deja in log."));
    window->cxGrid1->setCurrentModelRow(copy);
    // With no answer queued, the delete question is answered yes, as DeleteAsksFirst's second
    // click shows.
    window->cxGrid1->findChild<QToolButton*>(QStringLiteral("navDelete"))->click();
    ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(
        server(QStringLiteral("select string_agg(moneda || ':' || coalesce(err_ins_zuv, '-'), "
                              "',') from log_incasari_deb_cred_diversi where nr_ch_inc = "
                              "'R3'")),
        QStringLiteral("EUR:-"));
}

// A change the server does not take (the row was changed by someone else since it was listed):
// the message says so in Romanian and the grid shows again what the server holds.
TEST_F(ImportWindow, ARefusedWriteShowsTheRowAsTheServerHoldsIt) {
    cauta();
    // The server's row is changed after the listing, so the grid's copy no longer matches it.
    scratch.run(QStringLiteral(
        "update log_incasari_deb_cred_diversi set partener_ch_inc = 'Alt client' where nr_ch_inc "
        "= 'R3'"));
    const QModelIndex moneda = cell(QStringLiteral("R3"), "moneda");
    model().setData(moneda, QStringLiteral("USD"));
    ASSERT_EQ(boxes.errors.size(), 1);
    // The refusal message comes in Romanian, prefixed "Modificarea nu s-a facut: ".
    EXPECT_TRUE(boxes.errors.front().startsWith(QStringLiteral("Modificarea nu s-a facut: ")))
        << boxes.errors.front().toStdString();
    // The cell shows the server's EUR again, not the refused USD.
    EXPECT_EQ(moneda.data().toString(), QStringLiteral("EUR")) << "what the server holds";
    EXPECT_FALSE(model().hasPendingChanges());
    EXPECT_EQ(server(QStringLiteral(
                  "select count(*) from log_incasari_deb_cred_diversi where moneda = 'USD'")),
              QStringLiteral("0"));
}

TEST_F(ImportWindow, DeleteAsksFirst) {
    cauta();
    window->cxGrid1->setCurrentModelRow(rowOf(QStringLiteral("R1")));
    auto* remove = window->cxGrid1->findChild<QToolButton*>(QStringLiteral("navDelete"));
    // The first question is answered no. The queue is then empty, and the second click's question
    // is answered yes.
    boxes.answers = {false};
    remove->click();
    EXPECT_EQ(boxes.questions, QStringList{QStringLiteral("Stergeti inregistrarea?")});
    EXPECT_EQ(log().recordCount(), 3);
    remove->click(); // answered Yes
    EXPECT_EQ(log().recordCount(), 2);
    EXPECT_EQ(rowOf(QStringLiteral("R1")), -1);
    EXPECT_EQ(server(QStringLiteral(
                  "select count(*) from log_incasari_deb_cred_diversi where nr_ch_inc = 'R1'")),
              QStringLiteral("0"));
    // After the delete, the first remaining row is current: "1 din 2".
    EXPECT_EQ(window->cxGrid1->infoText(), QStringLiteral("1 din 2"));
}

TEST_F(ImportWindow, InsertAndPostAddsALogRow) {
    cauta();
    window->cxGrid1->findChild<QToolButton*>(QStringLiteral("navInsert"))->click();
    // The inserted row sits at the log query's current record count, past the listed records until
    // it is posted.
    const int row = log().recordCount();
    EXPECT_TRUE(model().isNewRow(row));
    // The date and number are set before posting.
    model().setData(model().index(row, model().columnOf(QStringLiteral("data_ch_inc"))),
                    QDate::currentDate());
    model().setData(model().index(row, model().columnOf(QStringLiteral("nr_ch_inc"))),
                    QStringLiteral("NOU"));
    window->cxGrid1->findChild<QToolButton*>(QStringLiteral("navPost"))->click();
    EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(server(QStringLiteral("select count(*) from log_incasari_deb_cred_diversi where "
                                    "nr_ch_inc = 'NOU' and data_ch_inc = current_date")),
              QStringLiteral("1"));
    // After the post, the log holds the three listed rows plus the new one.
    EXPECT_EQ(log().recordCount(), 4);
}

// Text that would be code if a statement were ever built from it: typed into every editable text
// column it is written as it stands; typed into a number or date column it is refused with a
// message and nothing is written; in the filter row it is only a condition; the date box takes
// none of it.
// R1's receipt document exists: what it was made from is read-only in the grid, and an attempt to
// edit it says why; its other fields, a noted copy of it and rows without documents stay editable.
TEST_F(ImportWindow, AGeneratedRowKeepsWhatItsDocumentWasMadeFrom) {
    // A Ch_INC document made from R1 makes R1 a generated row. A second R1 row with a note is the
    // copy.
    scratch.run(QStringLiteral(
        "insert into doc (data_doc, tip_doc, nr_doc, val_mon, moneda, nr_ch_inc_log) values "
        "(current_date - 3, 'Ch_INC', 'R1', 10, 'RON', 'R1'); "
        "insert into log_incasari_deb_cred_diversi (data_ch_inc, nr_ch_inc, suma_incasata, moneda, "
        "partener_ch_inc, err_ins_zuv) values (current_date - 3, 'R1', 10, 'RON', 'Copie', "
        "'Incasarea exista deja in log.')"));
    cauta();
    int copy = -1;
    for (int r = 0; r < log().recordCount(); ++r) {
        if (log().value(r, QStringLiteral("partener_ch_inc")).asString() == QStringLiteral("Copie"))
            copy = r;
    }
    ASSERT_GE(copy, 0);
    const auto editable = [&](const QModelIndex& index) {
        return model().flags(index).testFlag(Qt::ItemIsEditable);
    };
    // The five fields a document is made from are read-only on R1 but stay editable on its noted
    // copy and on R3, which has no document.
    for (const char* field :
         {"data_ch_inc", "nr_ch_inc", "suma_incasata", "moneda", "nr_fact_zuv"}) {
        EXPECT_FALSE(editable(cell(QStringLiteral("R1"), field))) << field;
        EXPECT_TRUE(editable(model().index(copy, model().columnOf(QString::fromLatin1(field)))))
            << field;
        EXPECT_TRUE(editable(cell(QStringLiteral("R3"), field))) << field;
    }
    // The rest of R1's fields stay editable.
    for (const char* field : {"order_id", "partener_ch_inc", "cont_sintetic", "cont_analitic",
                              "debitor_creditor", "err_ins_zuv"})
        EXPECT_TRUE(editable(cell(QStringLiteral("R1"), field))) << field;

    // Attempts with the mouse, the edit key and typing.
    QTableView* table = window->cxGrid1->table();
    // The view works in shown rows, so R1's amount cell is mapped through the filter model.
    const QModelIndex shown =
        window->cxGrid1->filterModel()->mapFromSource(cell(QStringLiteral("R1"), "suma_incasata"));
    table->setCurrentIndex(shown);
    const QRect place = table->visualRect(shown);
    // A double click is a click, then the second press that the system tells as a double one.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, place.center());
    // The single click before it must open no editor and say nothing, or there would be four
    // messages.
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, place.center());
    // F2 and typing "5" are the second and third attempts. Each should bring the same explanation.
    QTest::keyClick(table, Qt::Key_F2);
    QTest::keyClicks(table, QStringLiteral("5"));
    // This message formats the date as dd.MM.yyyy, not in the system short format used elsewhere.
    const QString why =
        QStringLiteral("Incasarea din %1 cu numarul R1 are documentul Ch_INC R1; "
                       "data, numarul, suma, moneda si factura ei nu mai pot fi "
                       "schimbate.")
            .arg(QDate::currentDate().addDays(-3).toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_EQ(boxes.informations, QStringList({why, why, why}));
    EXPECT_EQ(table->indexWidget(shown), nullptr) << "no editor was opened";
    // setData called directly is refused too. Both R1 rows keep the amount 10 on the server.
    EXPECT_FALSE(model().setData(cell(QStringLiteral("R1"), "suma_incasata"), 100.0));
    EXPECT_EQ(server(QStringLiteral("select string_agg(suma_incasata::text, ' ') from "
                                    "log_incasari_deb_cred_diversi where nr_ch_inc = 'R1'")),
              QStringLiteral("10 10"));

    // The copy can go; the order is not what the document was made from.
    scratch.run(QStringLiteral(
        "delete from log_incasari_deb_cred_diversi where partener_ch_inc = 'Copie'"));
    // With the copy gone, the listing is run again before editing R1.
    cauta();
    EXPECT_TRUE(model().setData(cell(QStringLiteral("R1"), "order_id"), QStringLiteral("CMD-7")));
    EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(QLatin1Char('\n')).toStdString();
    // The edit reached the original, the row without a note.
    EXPECT_EQ(server(QStringLiteral("select order_id from log_incasari_deb_cred_diversi where "
                                    "nr_ch_inc = 'R1' and err_ins_zuv is null")),
              QStringLiteral("CMD-7"));
    EXPECT_TRUE(boxes.errors.isEmpty());
}

TEST_F(ImportWindow, HostileTextInTheGridAndTheDateBoxIsOnlyData) {
    // A lone high surrogate is not a whole character. The expected stored text replaces it with
    // U+FFFD.
    const QString loneSurrogate(QChar(0xD800));
    struct HostileCase {
        QString typed;
        QString stored;
        // A null QString, written {}, means the receipt number stores the text as typed. isNull
        // tells that apart from an empty value.
        QString storedAsNumber; // a receipt number's spaces read as a person reads them
    };
    // The cases are quotes and backticks, backslashes, statement-like text, placeholder-like text,
    // control characters, a 32767-character string, right-to-left and combining marks, and a lone
    // surrogate.
    const std::vector<HostileCase> cases = {
        {QStringLiteral("O'Brien \"citat\" `x`"), QStringLiteral("O'Brien \"citat\" `x`"), {}},
        {QStringLiteral("C:\\cale\\\\dublu\\"), QStringLiteral("C:\\cale\\\\dublu\\"), {}},
        {QStringLiteral("'; drop table log_incasari_deb_cred_diversi; --"),
         QStringLiteral("'; drop table log_incasari_deb_cred_diversi; --"),
         {}},
        {QStringLiteral("$1 :pEmitent :pDataIncep ? %s"),
         QStringLiteral("$1 :pEmitent :pDataIncep ? %s"),
         {}},
        {QStringLiteral("a\x01"
                        "b\x1b[31m\tc\nd\x7f"),
         QStringLiteral("a\x01"
                        "b\x1b[31m\tc\nd\x7f"),
         QStringLiteral("a\x01"
                        "b\x1b[31m c d\x7f")},
        {QString(32767, QLatin1Char('w')), QString(32767, QLatin1Char('w')), {}},
        {QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \u202Eabc e\u0301 s\u0326"),
         QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \u202Eabc e\u0301 s\u0326"),
         {}},
        {QStringLiteral("x") + loneSurrogate + QStringLiteral("y"),
         QStringLiteral("x\uFFFDy"), // no character: the replacement stands
         {}},
    };
    // Every editable text column of the log gets each case.
    const char* const textColumns[] = {"order_id",      "moneda",        "partener_ch_inc",
                                       "cont_sintetic", "cont_analitic", "debitor_creditor",
                                       "nr_fact_zuv",   "nume_fisier",   "err_ins_zuv"};
    cauta();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        for (const char* column : textColumns) {
            model().setData(cell(QStringLiteral("R1"), column), cases[i].typed);
            // The test stops at the first column that reports an error, so one refusal does not
            // cascade through the later checks.
            ASSERT_TRUE(boxes.errors.isEmpty())
                << column << " of case " << i << ": "
                << boxes.errors.join(QLatin1Char('\n')).toStdString();
            // The value is read back from the server and compared with what the case expects to be
            // stored.
            EXPECT_EQ(
                server(QStringLiteral(
                           "select %1 from log_incasari_deb_cred_diversi where nr_ch_inc = 'R1'")
                           .arg(QLatin1String(column))),
                cases[i].stored)
                << column << " of case " << i;
        }
        // The receipt number is a key: the row is found by its old value and takes the new one.
        const QString key = QStringLiteral("K%1 ").arg(i) + cases[i].typed;
        // The number is changed on R2, whose date is unique among the seeds, so the server row can
        // be found by date afterwards.
        window->cxGrid1->setCurrentModelRow(rowOf(QStringLiteral("R2")));
        model().setData(cell(QStringLiteral("R2"), "nr_ch_inc"), key);
        ASSERT_TRUE(boxes.errors.isEmpty())
            << "key of case " << i << ": " << boxes.errors.join(QLatin1Char('\n')).toStdString();
        // Still one row on that date: the change updated R2 and added nothing.
        EXPECT_EQ(server(QStringLiteral("select count(*) from log_incasari_deb_cred_diversi where "
                                        "data_ch_inc = current_date - 2")),
                  QStringLiteral("1"));
        // Only the control-character case has its own form, with tab and newline stored as spaces.
        // Otherwise the stored text stands.
        const QString recorded =
            QStringLiteral("K%1 ").arg(i) +
            (cases[i].storedAsNumber.isNull() ? cases[i].stored : cases[i].storedAsNumber);
        EXPECT_EQ(server(QStringLiteral("select nr_ch_inc from log_incasari_deb_cred_diversi where "
                                        "data_ch_inc = current_date - 2")),
                  recorded);
        // R2 is found in the grid by its new number, which shows the grid took the new key. Its
        // number is then set back to R2 for the next case.
        model().setData(cell(recorded, "nr_ch_inc"), QStringLiteral("R2"));
        ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(QLatin1Char('\n')).toStdString();

        // In the filter row the text is a condition: no row holds it in the partner column but R1.
        const int partner = model().columnOf(QStringLiteral("partener_ch_inc"));
        // The first 40 characters of the stored text serve as a condition, and only R1's partner
        // holds them.
        window->cxGrid1->setFilterCondition(partner, cases[i].stored.left(40));
        EXPECT_EQ(window->cxGrid1->shownModelRows(), std::vector<int>{rowOf(QStringLiteral("R1"))})
            << "case " << i;
        // The condition is cleared so the next case starts with every row shown.
        window->cxGrid1->setFilterCondition(partner, QString());
    }

    // A number or a date column refuses text with the write-back's message and writes nothing.
    for (const char* column : {"suma_incasata", "data_ch_inc"}) {
        // A number or date column cannot hold this text, so the write-back refuses it with a
        // message naming the column.
        model().setData(cell(QStringLiteral("R3"), column),
                        QStringLiteral("'; drop table doc; --"));
        ASSERT_EQ(boxes.errors.size(), 1) << column;
        EXPECT_TRUE(boxes.errors.front().contains(QLatin1String(column)))
            << boxes.errors.front().toStdString();
        boxes.errors.clear();
        // Cancel drops the refused edit, so the next column and the server check start from R3 as
        // listed.
        window->cxGrid1->findChild<QToolButton*>(QStringLiteral("navCancel"))->click();
    }
    // Both R3 fields kept their seeded values: 30 and yesterday.
    EXPECT_EQ(server(QStringLiteral(
                  "select suma_incasata::text || ' ' || (data_ch_inc = current_date - 1)::text "
                  "from log_incasari_deb_cred_diversi where nr_ch_inc = 'R3'")),
              QStringLiteral("30 true"));

    // Text typed in the date box is a date or it is refused with a message: never a statement,
    // never "no date".
    ui::DateBox* box = window->cxDateEditDataIncep;
    box->lineEdit()->selectAll();
    // Text typed into the date box that is no date is refused before any listing.
    QTest::keyClicks(box->lineEdit(), QStringLiteral("'; drop table doc; -- $1 :pDataIncep"));
    cauta();
    ASSERT_EQ(boxes.errors.size(), 1);
    EXPECT_TRUE(boxes.errors.front().startsWith(
        QStringLiteral("Data \"'; drop table doc; -- $1 :pDataIncep\" nu poate fi citita")))
        << boxes.errors.front().toStdString();
    // The earlier listing stays open after the refusal.
    EXPECT_TRUE(log().isOpen());
    // Both tables are still there and still hold their rows: the doc table is empty and the log
    // has four rows.
    EXPECT_EQ(server(QStringLiteral("select count(*) from doc")), QStringLiteral("0"))
        << "the tables are all there";
    EXPECT_EQ(server(QStringLiteral("select count(*) from log_incasari_deb_cred_diversi")),
              QStringLiteral("4"));
}

TEST_F(ImportWindow, AFailedListingShowsTheDatabaseLayersMessage) {
    // Renaming the column makes the listing ask for a field the result no longer has.
    scratch.run(QStringLiteral(
        "alter table log_incasari_deb_cred_diversi rename column order_id to order_nr"));
    cauta();
    // The box shows the database layer's message naming the field, not a receipt wording.
    EXPECT_EQ(boxes.errors, QStringList{QStringLiteral("Field 'order_id' not found.")});
    // A failed listing leaves the log closed.
    EXPECT_FALSE(log().isOpen());
}

} // namespace
