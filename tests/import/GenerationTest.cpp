/*
 * Drives the import window through its two generation commands, "current receipt" and "all
 * receipts", against a scratch database seeded by tenReceiptsSql, and reads back the receipt
 * documents the server made. Each test first presses Cauta to open the log query. It then acts on
 * the grid's current row, filter or sort, and checks the doc table directly through scalar
 * queries, so expectations rest on what the server holds rather than on what the grid shows.
 * Message boxes land in boxes' lists (errors, informations, informationDetails), which the tests
 * compare against the expected wording.
 */
#include "TenReceipts.h"

#include "db/PgQuery.h"
#include "import/u_fTalvera.h"
#include "login/u_dmCon.h"
#include "support/QtPrinters.h"
#include "support/RecordingMessageBoxes.h"
#include "support/Sandbox.h"
#include "ui/DataSetModel.h"
#include "ui/GridView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using testing_support::ScratchDatabase;

namespace {

// Every test gets a fresh scratch database and a fresh window.
class Generation : public ::testing::Test {
protected:
    // The seed runs before the window exists, and the connection settings and user are set on dm
    // before the window is built from dm. The user set here is what
    // TheCurrentRowGetsItsDocumentOnce reads back as the document's emitent.
    void SetUp() override {
        scratch.run(tenReceiptsSql());
        dm.conZuv.setSettings(scratch.settings());
        dm.glUser = QStringLiteral("ana");
        window = std::make_unique<TfTalvera>(dm);
        window->show();
    }

    void cauta() { QTest::mouseClick(window->ButtonCauta, Qt::LeftButton); }
    void importCurrent() { QTest::mouseClick(window->ButtonImportaIncasarea, Qt::LeftButton); }
    void importAll() { QTest::mouseClick(window->ButtonImportaToateIncasarile, Qt::LeftButton); }
    // The window's log query, holding the listed rows and the current record the commands act on.
    db::PgQuery& log() { return window->dsLogIncasariDebCredDiversi; }
    ui::DataSetModel& model() { return *window->dsouLogIncasariDebCredDiversi; }
    // Linear scan of the log query by receipt number. It returns the first matching row, or -1
    // when none matches or the log is not open.
    int rowOf(const QString& nr) {
        for (int r = 0; r < log().recordCount(); ++r) {
            if (log().value(r, QStringLiteral("nr_ch_inc")).asString() == nr)
                return r;
        }
        return -1;
    }
    // The receipt documents in the order they were made.
    QString documents() {
        // string_agg ordered by id lists documents in creation order. coalesce turns the null it
        // returns on no rows into an empty string. Only documents whose tip_doc starts with "Ch"
        // count.
        return scratch.scalar(QStringLiteral("select coalesce(string_agg(nr_doc, ',' order by id), "
                                             "'') from doc where tip_doc like 'Ch%'"));
    }
    // The count is the number of commas plus one. For example, "R09,R05,R02" has 2 commas, so the
    // count is 3. An empty list gives 0.
    int documentCount() {
        return documents().isEmpty() ? 0
                                     : static_cast<int>(documents().count(QLatin1Char(',')) + 1);
    }

    // Members are destroyed in reverse order, so the window goes first, before the dm it was built
    // from and before boxes, which it may still report to.
    testing_support::RecordingMessageBoxes boxes;
    ScratchDatabase scratch;
    TdmCon dm{[] { return login::DeploymentConfig{}; }};
    std::unique_ptr<TfTalvera> window;
};

// With the log closed, the current-row command says there are no records, while the all-rows
// command asks for Cauta. Neither makes a document.
TEST_F(Generation, BeforeCautaTheTwoCommandsSayDifferentThings) {
    importCurrent();
    importAll();
    EXPECT_EQ(boxes.errors, (QStringList{QStringLiteral("Nu aveti inregistrari."),
                                         QStringLiteral("Apasati butonul \"Cauta\"")}));
    EXPECT_EQ(documentCount(), 0);
}

TEST_F(Generation, TheCurrentRowGetsItsDocumentOnce) {
    cauta();
    // The grid row is looked up from the query row, because the current row is set in the query's
    // numbering.
    window->cxGrid1->setCurrentModelRow(rowOf(QStringLiteral("R03")));
    importCurrent();
    ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(documents(), QStringLiteral("R03"));
    EXPECT_EQ(scratch.scalar(QStringLiteral("select emitent from doc where nr_doc = 'R03'")),
              QStringLiteral("ana"));
    // The log was re-run: the row shows its document and is still the current one.
    EXPECT_EQ(log().value(QStringLiteral("nr_ch_inc")).asString(), QStringLiteral("R03"));
    // nr_ch comes from the joined documents, so a value here shows the log was listed again after
    // the call.
    EXPECT_EQ(log().value(QStringLiteral("nr_ch")).asString(), QStringLiteral("R03"));

    // The second press reaches the server, which refuses. The date in its message is the seeded
    // one, three days back, in the system short format.
    importCurrent();
    const QDate date = QDate::currentDate().addDays(-3);
    EXPECT_EQ(boxes.errors, QStringList{QStringLiteral("Incasarea este deja importata. DataCh=") +
                                        QLocale::system().toString(date, QLocale::ShortFormat) +
                                        QStringLiteral(", NrCh=R03.")});
    EXPECT_EQ(documentCount(), 1);
}

// The command acts on the row the grid shows as current. A filter that hides the current row
// leaves it to none: the command says so and generates nothing.
TEST_F(Generation, TheCurrentRowIsNeverOneTheFilterHides) {
    cauta();
    window->cxGrid1->setCurrentModelRow(rowOf(QStringLiteral("R03")));
    const int partner = model().columnOf(QStringLiteral("nr_ch_inc"));
    // A condition no receipt number contains leaves no shown row, so the current-row command has
    // nothing to act on.
    window->cxGrid1->setFilterCondition(partner, QStringLiteral("nu exista"));
    ASSERT_TRUE(window->cxGrid1->shownModelRows().empty());
    importCurrent();
    EXPECT_EQ(boxes.errors, QStringList{QStringLiteral("Nu aveti inregistrari.")});

    // Only R05 is shown. The grid may or may not have made it current on its own.
    window->cxGrid1->setFilterCondition(partner, QStringLiteral("R05"));
    ASSERT_EQ(window->cxGrid1->shownModelRows().size(), 1u);
    // If no row is current, the command must ask for one before the test picks R05. Either way,
    // the press that follows generates R05 and not the hidden R03.
    if (window->cxGrid1->currentModelRow() < 0) {
        importCurrent();
        EXPECT_EQ(boxes.errors.back(), QStringLiteral("Alegeti din lista incasarea de importat."));
        window->cxGrid1->setCurrentModelRow(rowOf(QStringLiteral("R05")));
    }
    importCurrent();
    EXPECT_EQ(documents(), QStringLiteral("R05")) << "the shown row, not the hidden R03";
}

TEST_F(Generation, AFailedCallLeavesTheLogAsItWas) {
    cauta();
    window->cxGrid1->setCurrentModelRow(rowOf(QStringLiteral("R04")));
    // The note is written on the server only after the listing, so the grid's copy of err_ins_zuv
    // stays null while the server refuses the call.
    scratch.run(QStringLiteral("update log_incasari_deb_cred_diversi set err_ins_zuv = 'Problema.' "
                               "where nr_ch_inc = 'R04'"));
    importCurrent();
    ASSERT_EQ(boxes.errors.size(), 1);
    EXPECT_TRUE(
        boxes.errors.front().contains(QStringLiteral("are probleme si nu poate fi importata")))
        << boxes.errors.front().toStdString();
    // Still null: a re-run after the failed call would have brought in the server's note.
    EXPECT_TRUE(log().value(QStringLiteral("err_ins_zuv")).isNull())
        << "not re-run after the failure";
}

TEST_F(Generation, OnlyTheRowsTheFilterShowsAreGenerated) {
    cauta();
    // The filter is case-insensitive and matches by substring, and three seeded partners contain
    // "alfa".
    window->cxGrid1->setFilterCondition(model().columnOf(QStringLiteral("partener_ch_inc")),
                                        QStringLiteral("alfa"));
    ASSERT_EQ(window->cxGrid1->shownModelRows().size(), 3u);
    importAll();
    ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(documentCount(), 3);
}

// The walk makes every document on one session, not a connection for each row; outside a walk
// the company connection connects for each request as before.
TEST_F(Generation, TheAllRowsWalkKeepsOneSession) {
    // The trigger stores pg_backend_pid for each inserted doc row. The count of rows over the
    // count of distinct pids shows how many documents were made and on how many sessions.
    scratch.run(QStringLiteral(
        "create table made_by (pid int); "
        "create function note_pid() returns trigger language plpgsql as "
        "$$ begin insert into made_by values (pg_backend_pid()); return new; end $$; "
        "create trigger note_pid after insert on doc for each row execute function note_pid()"));
    cauta();
    importAll();
    ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(QLatin1Char('\n')).toStdString();
    // "10/1" means ten documents from one backend process.
    EXPECT_EQ(scratch.scalar(
                  QStringLiteral("select count(*) || '/' || count(distinct pid) from made_by")),
              QStringLiteral("10/1"));
    EXPECT_FALSE(dm.conZuv.isConnected()) << "the session ends with the walk";
}

TEST_F(Generation, AmountsStandRightAligned) {
    cauta();
    // Each amount column answers TextAlignmentRole with a value containing AlignRight.
    for (const char* field : {"suma_incasata", "val_fact", "rest_mon_com", "val_mon_ch"}) {
        const QVariant alignment = model()
                                       .index(0, model().columnOf(QString::fromLatin1(field)))
                                       .data(Qt::TextAlignmentRole);
        EXPECT_EQ(alignment.toInt() & Qt::AlignRight, Qt::AlignRight) << field;
    }
    // A text column gives no alignment at all, an invalid QVariant, so the view's default applies.
    EXPECT_FALSE(model()
                     .index(0, model().columnOf(QStringLiteral("nr_ch_inc")))
                     .data(Qt::TextAlignmentRole)
                     .isValid());
}

TEST_F(Generation, TheGridsSortOrderIsTheOrderOfTheDocuments) {
    cauta();
    // Sorting by amount descending, then filtering, sets the order the walk follows: R09, R05,
    // R02.
    window->cxGrid1->sortByColumn(model().columnOf(QStringLiteral("suma_incasata")),
                                  Qt::DescendingOrder);
    window->cxGrid1->setFilterCondition(model().columnOf(QStringLiteral("partener_ch_inc")),
                                        QStringLiteral("alfa"));
    importAll();
    EXPECT_EQ(documents(), QStringLiteral("R09,R05,R02"));
    // The final re-run shows every document.
    for (const char* nr : {"R02", "R05", "R09"})
        EXPECT_FALSE(log().value(rowOf(QString::fromLatin1(nr)), QStringLiteral("nr_ch")).isNull())
            << nr;
}

// After every row has a document, a second walk makes nothing and raises no box.
TEST_F(Generation, WhenEveryShownRowIsImportedNothingIsCalledOrSaid) {
    cauta();
    importAll();
    ASSERT_EQ(documentCount(), 10);
    importAll();
    EXPECT_EQ(documentCount(), 10);
    EXPECT_TRUE(boxes.errors.isEmpty());
    EXPECT_TRUE(boxes.informations.isEmpty());

    // A filter matching no partner leaves nothing shown. The walk then ends quietly instead of
    // saying "Nu aveti inregistrari".
    window->cxGrid1->setFilterCondition(model().columnOf(QStringLiteral("partener_ch_inc")),
                                        QStringLiteral("nimeni"));
    importAll();
    EXPECT_TRUE(boxes.errors.isEmpty()) << "a filter that hides every row is no error";
}

TEST_F(Generation, AServerErrorStopsTheWalkAtThatRow) {
    cauta();
    // "R0" matches R01 to R09 but not R10, which holds no "R0".
    window->cxGrid1->setFilterCondition(model().columnOf(QStringLiteral("nr_ch_inc")),
                                        QStringLiteral("R0"));
    window->cxGrid1->sortByColumn(model().columnOf(QStringLiteral("nr_ch_inc")),
                                  Qt::AscendingOrder);
    // R01..R09 are shown; the server refuses R02, the second: its invoice went away since the
    // intake, which noted nothing.
    scratch.run(QStringLiteral("update log_incasari_deb_cred_diversi set nr_fact_zuv = 'F404' "
                               "where nr_ch_inc = 'R02'"));
    importAll();
    // One box, holding the count made, the receipt where it stopped and the server's reason.
    ASSERT_EQ(boxes.errors.size(), 1);
    // How many documents were made, where the walk stopped, and the server's reason.
    EXPECT_TRUE(boxes.errors.front().startsWith(
        QStringLiteral("A fost generat un document, apoi generarea s-a oprit la incasarea din ")))
        << boxes.errors.front().toStdString();
    EXPECT_TRUE(boxes.errors.front().contains(QStringLiteral(" cu numarul R02. Incasarea din ")));
    EXPECT_TRUE(boxes.errors.front().contains(
        QStringLiteral("cu numarul R02 nu poate fi importata: factura \"F404\" nu exista")))
        << boxes.errors.front().toStdString();
    // R01 was made; R02 failed; the rows after it were never sent.
    EXPECT_EQ(documents(), QStringLiteral("R01"))
        << "the rows after the failed one are not attempted";
    // The list is read again, as after "Opreste": R01 shows the document it has.
    EXPECT_EQ(log().value(rowOf(QStringLiteral("R01")), QStringLiteral("nr_ch")).asString(),
              QStringLiteral("R01"));
    EXPECT_TRUE(log().value(rowOf(QStringLiteral("R02")), QStringLiteral("nr_ch")).isNull());
}

// Rows the server noted a problem of are passed over, not sent: the walk goes on to the rows after
// them, and says at the end which were passed over and why.
TEST_F(Generation, RowsWithAProblemNotedArePassedOverAndNamed) {
    // Both notes are written before Cauta, so the grid lists them and the walk can pass over these
    // rows without calling the server.
    scratch.run(QStringLiteral("update log_incasari_deb_cred_diversi set err_ins_zuv = 'Problema.' "
                               "where nr_ch_inc in ('R02', 'R07')"));
    cauta();
    window->cxGrid1->sortByColumn(model().columnOf(QStringLiteral("nr_ch_inc")),
                                  Qt::AscendingOrder);
    importAll();
    EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(QLatin1Char('\n')).toStdString();
    // Eight documents: every row except the two noted ones, in ascending number order.
    EXPECT_EQ(documents(), QStringLiteral("R01,R03,R04,R05,R06,R08,R09,R10"));
    ASSERT_EQ(boxes.informations.size(), 1);
    EXPECT_TRUE(boxes.informations.front().startsWith(
        QStringLiteral("2 incasari au probleme si nu au fost importate: incasarea din ")))
        << boxes.informations.front().toStdString();
    // The details text has one line per passed-over row, in walk order, each ending with its
    // number and its note.
    ASSERT_EQ(boxes.informationDetails.size(), 1);
    const QStringList lines = boxes.informationDetails.front().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" cu numarul R02: Problema.")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" cu numarul R07: Problema.")));
    // The second press finds nothing to do but the same two.
    importAll();
    // No new documents, and a second information box again names the two noted rows.
    EXPECT_EQ(documents(), QStringLiteral("R01,R03,R04,R05,R06,R08,R09,R10"));
    EXPECT_EQ(boxes.informations.size(), 2);
}

TEST_F(Generation, TwoShownRowsWithOneDateAndNumberBothLeadToACall) {
    // A second log row with number R05 and the seeded test's date gives two shown rows with one
    // date and number.
    scratch.run(QStringLiteral("insert into log_incasari_deb_cred_diversi (data_ch_inc, nr_ch_inc, "
                               "suma_incasata, nr_fact_zuv) "
                               "values (current_date - 5, 'R05', 50, 'F5')"));
    cauta();
    window->cxGrid1->setFilterCondition(model().columnOf(QStringLiteral("nr_ch_inc")),
                                        QStringLiteral("R05"));
    ASSERT_EQ(window->cxGrid1->shownModelRows().size(), 2u);
    importAll();
    // Only one R05 document exists: the walk called the server for both rows, and the server
    // refused the second.
    EXPECT_EQ(documents(), QStringLiteral("R05"));
    ASSERT_EQ(boxes.errors.size(), 1) << "the second call meets the server's own check";
    EXPECT_TRUE(boxes.errors.front().contains(QStringLiteral("este deja importata")))
        << boxes.errors.front().toStdString();
}

TEST_F(Generation, StopEndsTheWalkAfterTheCurrentCall) {
    cauta();
    QString label;
    QString title;
    int value = -1;
    bool blocked = false;
    int labelRoom = -1;
    int labelNeeds = 0;
    int dialogWidth = -1;
    int titleNeeds = 0;
    QTimer stopper;
    // A 0 ms timer fires on each pass of the event loop. The loop is running while the modal
    // progress dialog is up, so this lambda can inspect and cancel it mid-walk.
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        auto* progress = window->findChild<QProgressDialog*>(QStringLiteral("generationProgress"));
        // Until the dialog exists and two documents have been made, the lambda returns and waits
        // for the next tick.
        if (!progress || documentCount() < 2)
            return;
        label = progress->labelText();
        title = progress->windowTitle();
        value = progress->value();
        // blocked is true only if the progress dialog itself is the active modal widget and is
        // visible.
        blocked = QApplication::activeModalWidget() == progress && progress->isVisible();
        // Room for the longest count, and for the title beside a title bar's buttons.
        auto* text = progress->findChild<QLabel*>();
        // The text label's usable width, or -1 if the dialog has no QLabel child.
        labelRoom = text ? text->contentsRect().width() : -1;
        labelNeeds = progress->fontMetrics().horizontalAdvance(
            QStringLiteral("Incasari parcurse: 10 din 10"));
        dialogWidth = progress->width();
        // The 120 px added to the title's width leaves room beside it for the title bar's buttons.
        titleNeeds = progress->fontMetrics().horizontalAdvance(title) + 120;
        progress->cancel();
        // Stopping the timer keeps the lambda from cancelling again or overwriting the snapshot
        // once the dialog is gone.
        stopper.stop();
    });
    stopper.start(0);
    importAll();
    const int made = documentCount();
    // At least two, because the lambda waits for two. Fewer than ten, because the cancel ended the
    // walk before its last row.
    EXPECT_GE(made, 2);
    EXPECT_LT(made, 10);
    // value is the bar's position at the snapshot, so the label's count must match it.
    EXPECT_EQ(label, QStringLiteral("Incasari parcurse: %1 din 10").arg(value))
        << "the text says what the bar shows";
    EXPECT_EQ(title, QStringLiteral("Import incasari in ZUV"));
    EXPECT_TRUE(blocked) << "the window's commands wait while the walk runs";
    EXPECT_GE(labelRoom, labelNeeds) << "the longest count shows whole";
    EXPECT_GE(dialogWidth, titleNeeds) << "the title shows whole beside the title bar's buttons";
    EXPECT_TRUE(boxes.errors.isEmpty());
    // The final re-run happened: the generated rows show their documents.
    int shown = 0;
    // Each row showing a document in nr_ch counts once. The total equals the documents made only
    // if the log was listed again after the stop.
    for (int r = 0; r < log().recordCount(); ++r)
        shown += log().value(r, QStringLiteral("nr_ch")).isNull() ? 0 : 1;
    EXPECT_EQ(shown, made);
}

} // namespace
