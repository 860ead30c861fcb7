/*
 * Drives the receipt-intake window end to end against a scratch PostgreSQL database. Each test
 * builds small xlsx workbooks from XML row strings, presses the window's buttons with QTest
 * clicks, then reads back what the recording message boxes, the answering file dialogs and the log
 * table saw. The IntakeWindow fixture opens the window on the scratch connection, with one invoice
 * present and a start date in the box. DryRun adds the check button and a fingerprint of the log;
 * ProblemRows adds a source workbook with typed cells and the button that saves problem rows. Most
 * tests press the search button first, because an intake or check made before a listing is
 * refused.
 */
#include "db/PgQuery.h"
#include "import/u_fTalvera.h"
#include "login/u_dmCon.h"
#include "sheet/RegionalFormat.h"
#include "sheet/TypedValue.h"
#include "sheet/WorkbookReader.h"
#include "sheetwriter/WorkbookWriter.h"
#include "support/AnsweringFileDialogs.h"
#include "support/Contrast.h"
#include "support/QtPrinters.h"
#include "support/RecordingMessageBoxes.h"
#include "support/Sandbox.h"
#include "support/XlsxBuilder.h"
#include "ui/DataSetModel.h"
#include "ui/DateBox.h"
#include "ui/GridView.h"
#include "ui/SheetPreview.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

using testing_support::ScratchDatabase;
using testing_support::XlsxBuilder;

namespace {

// Builds one inline-string cell. The text goes into the XML as given, with no escaping, so callers
// pass text that is already valid element content. The preserve attribute keeps leading and
// trailing spaces as written.
std::string inlineCell(const std::string& ref, const std::string& text) {
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + text +
           "</t></is></c>";
}

// Returns row 1 with the ten column names the intake checks, in columns A to J. Only the first
// name can be replaced, so a test can put a wrong name ("data") or a differently cased one
// ("DATADOC") in A1.
std::string headerRow(const char* first = "dataDoc") {
    const char* names[10] = {first,     "nrDoc",      "OrderID",       "sumaIncasata",
                             "moneda",  "partener",   "Cont sintetic", "Cont analitic",
                             "debCred", "Nr.fact ZUV"};
    std::string row = "<row r=\"1\">";
    for (int c = 0; c < 10; ++c)
        row += inlineCell(std::string(1, static_cast<char>('A' + c)) + "1", names[c]);
    return row + "</row>";
}

// A receipt row: date, number, amount, partner and invoice given; the rest fixed.
std::string receiptRow(int r, const std::string& date, const std::string& nr,
                       const std::string& amount, const std::string& partner,
                       const std::string& invoice, bool withE = true) {
    // The row number is used both in the row's r attribute and in every cell reference, so that
    // cell names such as E3 in the window's messages match the row.
    const std::string n = std::to_string(r);
    // The amount in D is written as a plain numeric value (<v>), not as an inline string, so the
    // reader sees a number; a non-numeric <v>, as in the "doi" case, makes the reader refuse the
    // file.
    std::string row = "<row r=\"" + n + "\">" + inlineCell("A" + n, date) +
                      inlineCell("B" + n, nr) + inlineCell("C" + n, "CMD") + "<c r=\"D" + n +
                      "\"><v>" + amount + "</v></c>";
    // With withE false the E cell is left out altogether rather than left empty, which is what
    // produces the "Lipseste celula E3" error.
    if (withE)
        row += inlineCell("E" + n, "RON");
    row += inlineCell("F" + n, partner) + inlineCell("G" + n, "461") +
           inlineCell("H" + n, "461.01") + inlineCell("I" + n, "Debitor") +
           inlineCell("J" + n, invoice);
    return row + "</row>";
}

// Fixture shared by every test here. It owns the recording message boxes and file dialogs, a
// temporary folder for workbooks, the scratch database and the connection module the window is
// built on.
class IntakeWindow : public ::testing::Test {
protected:
    // Inserts an invoice document F1 dated 40 days back, so receipts naming F1 can be matched and
    // the listing can show that document's partner. The connection gets the scratch settings
    // before the window is built, and the box's start date lies well before every receipt date the
    // tests use.
    void SetUp() override {
        scratch.run(QStringLiteral(
            "insert into doc (data_doc, tip_doc, nr_doc, val_mon, moneda, partener) values "
            "(current_date - 40, 'FactCI', 'F1', 1000, 'RON', 'Client Unu')"));
        dm.conZuv.setSettings(scratch.settings());
        window = std::make_unique<TfTalvera>(dm);
        window->show();
        // Messages about rows the list does not show quote this start date through
        // QLocale::system() in its short format; the expected texts are built the same way.
        window->cxDateEditDataIncep->setDateValue(QDate(2020, 1, 1));
    }

    // Writes the given row XML as a standard workbook into the temporary folder and returns its
    // full path. The file is overwritten if the name is used again.
    QString book(const char* name, const std::string& rows) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        XlsxBuilder::standard(rows).write(path.toStdString());
        return path;
    }
    // Presses the search button, which lists the log; an intake or check pressed before it is
    // refused with "Apasati butonul \"Cauta\"".
    void cauta() { QTest::mouseClick(window->ButtonCauta, Qt::LeftButton); }
    // The log function records a row, then fails.
    void failLogFunctionHalfWay() {
        // Replaces the server function with one that inserts a row and then raises. Tests that use
        // it expect zero log rows, which shows that the insert made inside the failed call is
        // undone along with it.
        scratch.run(
            QStringLiteral("create or replace function "
                           "o_incasari_deb_cred_diversi_log_ins(pjsonincasdebcred text) "
                           "returns integer language plpgsql as $$ begin "
                           "insert into log_incasari_deb_cred_diversi (nr_ch_inc) values ('x'); "
                           "raise exception 'Respins de server'; end $$"));
    }
    // Queues the name the next file dialog returns, then presses the intake button. An empty
    // QString stands for a dialog closed without a choice, which the window reports as "Nu s-a
    // ales nici un fisier...".
    void takeIn(const QString& file) {
        files.setNextFileName(file);
        QTest::mouseClick(window->ButtonPreluareFisierExcel, Qt::LeftButton);
    }
    // Counts the log table's rows straight from the scratch database, independent of what the
    // window lists.
    int logRows() {
        return scratch.scalar(QStringLiteral("select count(*) from log_incasari_deb_cred_diversi"))
            .toInt();
    }
    // The preview panel counts as shown when Panel2 is visible; several tests check that this
    // visibility is left unchanged by an outcome.
    bool previewShown() const { return window->Panel2->isVisible(); }

    // Declared before window, so (members being destroyed in reverse order) the window is
    // destroyed first, while the boxes, dialogs, folder, database and connection module it uses
    // still exist.
    testing_support::RecordingMessageBoxes boxes;
    testing_support::AnsweringFileDialogs files;
    QTemporaryDir dir;
    ScratchDatabase scratch;
    // The connection module is built with a default deployment configuration; SetUp and one test
    // replace its settings before any call is made.
    TdmCon dm{[] { return login::DeploymentConfig{}; }};
    std::unique_ptr<TfTalvera> window;
};

// Three refusals, in order, all without the preview: an intake before searching (no file dialog is
// even opened), a cancelled dialog, and a name whose extension is not xlsx.
TEST_F(IntakeWindow, ChecksBeforeReading) {
    takeIn(book("a.xlsx", headerRow()));
    // files.asked stays at 0, so the search check runs before the dialog would open.
    EXPECT_EQ(files.asked, 0) << "the log must be listed first";
    cauta();
    takeIn(QString());
    takeIn(book("a.xlsx.bak", headerRow()));
    EXPECT_EQ(boxes.errors,
              (QStringList{QStringLiteral("Apasati butonul \"Cauta\""),
                           QStringLiteral("Nu s-a ales nici un fisier..."),
                           QStringLiteral("Extensia fisier trebuie sa fie \"xlsx\"")}));
    EXPECT_FALSE(previewShown());
}

// A plain text file named .xlsx is a format the reader does not know. Its English message is shown
// as it stands, and the preview view stays empty.
TEST_F(IntakeWindow, AFileNoReaderKnowsShowsTheReadersMessage) {
    cauta();
    const QString path = dir.filePath(QStringLiteral("text.xlsx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("dataDoc;nrDoc\n");
    file.close();
    takeIn(path);
    EXPECT_EQ(boxes.errors, QStringList{QStringLiteral("Unsupported document format.")});
    EXPECT_FALSE(previewShown()) << "the panel's visibility does not change";
    EXPECT_TRUE(window->dxSpreadSheet1->isEmpty()) << "the view stays cleared";
}

// A file the reader knows but cannot take is told in Romanian, what to do included, with the
// reader's own words in the details; nothing is sent.
TEST_F(IntakeWindow, AWorkbookTheReaderRefusesIsToldInRomanian) {
    cauta();
    // The QFile is closed when it goes out of scope at the lambda's return, so the bytes are on
    // disk before the intake reads them.
    const auto raw = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    };
    // The eight bytes held in ole, followed by zero padding, make a file that the reader takes for
    // the older workbook kind named in the first expected message.
    const QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    QByteArray encrypted = ole + QByteArray(504, '\0');
    // Each character is followed by a zero byte, so the name stands in the file as 16-bit
    // little-endian text after the same header; this makes the second case the password-protected
    // kind.
    for (const char c : std::string_view("EncryptedPackage")) {
        encrypted.append(c);
        encrypted.append('\0');
    }
    const struct {
        QString path;
        QString message;
    } cases[] = {
        {raw("vechi.xlsx", ole + QByteArray(504, '\0')),
         QStringLiteral("Fisierul este un registru Excel vechi (.xls), nu un registru .xlsx; "
                        "salvati-l ca .xlsx si incercati din nou.")},
        {raw("parola.xlsx", encrypted),
         QStringLiteral("Registrul este protejat cu parola; salvati-l fara parola ca .xlsx si "
                        "incercati din nou.")},
        {book("litere.xlsx", headerRow() + "<row r=\"2\"><c r=\"D2\"><v>doi</v></c></row>"),
         QStringLiteral("Celula D2 are valoarea \"doi\", care nu este un numar; nimic nu a fost "
                        "trimis.")},
    };
    // Both lists are cleared for each case, so every case must give exactly one Romanian message
    // and one non-empty detail, which holds the reader's own words.
    for (const auto& c : cases) {
        boxes.errors.clear();
        boxes.errorDetails.clear();
        takeIn(c.path);
        EXPECT_EQ(boxes.errors, QStringList{c.message}) << c.path.toStdString();
        ASSERT_EQ(boxes.errorDetails.size(), 1);
        EXPECT_FALSE(boxes.errorDetails.front().isEmpty());
    }
    // None of the three refused files reached the server.
    EXPECT_EQ(logRows(), 0);
}

// What the dialog named is not (or no longer) a workbook one can read: the reader's message, no
// hang, nothing recorded, and the window takes the next file.
TEST_F(IntakeWindow, AFileThatIsNoLongerThereOrNotAFileIsRefusedCleanly) {
    cauta();
    const std::string rows = headerRow() + receiptRow(2, "01.02.2026", "CH1", "1", "P", "F1");
    const QString good = book("buna.xlsx", rows);
    QFile whole(good);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    // The good workbook's bytes are kept so that its first half alone can be written out as a file
    // cut off while being written.
    const QByteArray bytes = whole.readAll();

    // This path is never created, which is how the test gives a name that no longer exists by the
    // time it is opened.
    const QString gone = dir.filePath(QStringLiteral("stearsa.xlsx")); // removed after the dialog
    const QString half = dir.filePath(QStringLiteral("pe-jumatate.xlsx")); // still being written
    QFile partial(half);
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    // Half a workbook is not a readable package, so the reader reports an unknown format and gives
    // no details (an empty details string).
    partial.write(bytes.left(bytes.size() / 2));
    partial.close();
    const QString folder = dir.filePath(QStringLiteral("dosar.xlsx"));
    // A folder whose name ends in .xlsx passes the extension check and must be refused as not a
    // regular file.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = dir.filePath(QStringLiteral("fifo.xlsx"));
    // A named pipe: a reader that opened it for reading would wait for a writer. The expected
    // message shows that it is refused as not a regular file, and the test goes on instead of
    // hanging.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // One template serves three cases; %1 takes the path, so the message names the exact file that
    // was chosen.
    const QString cannotOpen =
        QStringLiteral("Fisierul %1 nu poate fi deschis: nu mai exista, nu este un fisier obisnuit "
                       "sau nu aveti drept sa-l cititi (motivul exact este in detalii); nimic nu a "
                       "fost trimis.");
    const struct {
        QString path;
        QString message;
        QString details; // the reader's own words
    } cases[] = {
        {gone, cannotOpen.arg(gone),
         QStringLiteral("The file %1 cannot be opened: No such file or directory").arg(gone)},
        {half, QStringLiteral("Unsupported document format."), QString()},
        {folder, cannotOpen.arg(folder),
         QStringLiteral("The file %1 is not a regular file").arg(folder)},
        {fifo, cannotOpen.arg(fifo), QStringLiteral("The file %1 is not a regular file").arg(fifo)},
    };
    for (const auto& c : cases) {
        boxes.errors.clear();
        boxes.errorDetails.clear();
        takeIn(c.path);
        EXPECT_EQ(boxes.errors, QStringList{c.message}) << c.path.toStdString();
        // Details are joined because a case may add none. For the half-written file the join is
        // empty, so no details may be shown at all.
        EXPECT_EQ(boxes.errorDetails.join(QString()), c.details) << c.path.toStdString();
    }
    EXPECT_EQ(logRows(), 0);
    // After four refusals the same window still takes a good file, and exactly one row is
    // recorded.
    takeIn(good);
    EXPECT_EQ(logRows(), 1);
}

TEST_F(IntakeWindow, AGoodWorkbookIsRecordedAndListedBesideItsInvoice) {
    cauta();
    // The date two days back is after the box's start date, so both rows are listed. dd.MM.yyyy is
    // the day-first text form the sheet carries.
    const std::string date =
        QDate::currentDate().addDays(-2).toString(QStringLiteral("dd.MM.yyyy")).toStdString();
    // An upper-case extension and an upper-case first header are both accepted. The partner texts
    // carry quotes, non-ASCII letters and an _x0001_ escape, and the amount -10 is negative; none
    // of these is refused.
    takeIn(book("Incasari.XLSX",
                headerRow("DATADOC") +
                    receiptRow(2, date, "CH1", "250.5", "Ana \"Ionescu\" Știință", "F1") +
                    receiptRow(3, date, "CH2", "-10", "a_x0001_b", "F1")));
    ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(boxes.informations, QStringList{QStringLiteral("Fisierul Excel a fost preluat.")});
    EXPECT_EQ(logRows(), 2);
    EXPECT_EQ(
        scratch.scalar(QStringLiteral(
            "select partener_ch_inc from log_incasari_deb_cred_diversi where nr_ch_inc = 'CH1'")),
        QStringLiteral("Ana \"Ionescu\" Știință"));
    // The comparison runs in the server against an escape-string literal, and only the resulting
    // 't' is read back, so the check is on the stored byte itself.
    EXPECT_EQ(
        scratch.scalar(QStringLiteral("select partener_ch_inc = E'a\\x01b' from "
                                      "log_incasari_deb_cred_diversi where nr_ch_inc = 'CH2'")),
        QStringLiteral("t"))
        << "a control character arrives intact";
    // nume_fisier holds the chosen file's name, not its folder path, once for each recorded row.
    EXPECT_EQ(scratch.scalar(QStringLiteral(
                  "select string_agg(nume_fisier, ',') from log_incasari_deb_cred_diversi")),
              QStringLiteral("Incasari.XLSX,Incasari.XLSX"));
    // The log was re-run: both rows are listed with their invoice.
    db::PgQuery& log = window->dsLogIncasariDebCredDiversi;
    ASSERT_EQ(log.recordCount(), 2);
    EXPECT_EQ(log.value(0, QStringLiteral("nr_fact")).asString(), QStringLiteral("F1"));
    EXPECT_EQ(log.value(0, QStringLiteral("partener")).asString(), QStringLiteral("Client Unu"));
    EXPECT_FALSE(previewShown()) << "a success neither shows nor hides the preview";
}

// A sheet with only the header still calls the server, with no rows, and gets the ordinary success
// message.
TEST_F(IntakeWindow, AHeaderOnlySheetSendsAnEmptyArray) {
    cauta();
    takeIn(book("gol.xlsx", headerRow()));
    EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(boxes.informations, QStringList{QStringLiteral("Fisierul Excel a fost preluat.")});
    EXPECT_EQ(logRows(), 0);
}

// A wrong name in A1 stops the intake before the call: the preview opens at the offending cell and
// nothing is recorded. The expected message keeps the two spaces after "Err -".
TEST_F(IntakeWindow, AWrongHeaderShowsThePreviewAtThatCell) {
    cauta();
    takeIn(
        book("rau.xlsx", headerRow("data") + receiptRow(2, "01.02.2026", "CH1", "1", "P", "F1")));
    EXPECT_EQ(boxes.errors, QStringList{QStringLiteral(
                                "Err -  Coloana A din fisier trebuie sa se numeasca \"dataDoc\"")});
    EXPECT_TRUE(previewShown());
    EXPECT_EQ(window->dxSpreadSheet1->selectedCellName(), QStringLiteral("A1"));
    EXPECT_EQ(logRows(), 0);
}

// A workbook written by a program that leaves its formulas to be calculated on opening: the amount
// saved in D3 is a 0 no spreadsheet program would show.
TEST_F(IntakeWindow, AWorkbookToBeRecalculatedWithAFormulaAmountIsNotSent) {
    cauta();
    std::string rows = headerRow() + receiptRow(2, "01.02.2026", "CH1", "1", "P", "F1") +
                       receiptRow(3, "01.02.2026", "CH2", "1", "P", "F1");
    // D3 is the only cell with this exact text (D2 carries r="D2"), so find locates row 3's
    // amount.
    const std::string amount = R"(<c r="D3"><v>1</v></c>)";
    // The formula cell keeps 0 as its saved value, which is the value a reader would take if it
    // did not refuse the cell.
    rows.replace(rows.find(amount), amount.size(), R"(<c r="D3"><f>D2*250</f><v>0</v></c>)");
    const QString path = dir.filePath(QStringLiteral("calculat.xlsx"));
    // The workbook part is replaced by one whose calcPr asks for full calculation on load; with
    // it, a formula cell's saved value is not accepted as the amount.
    XlsxBuilder::standard(rows)
        .part(
            "xl/workbook.xml",
            R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Incasari" sheetId="1" r:id="rId1"/></sheets><calcPr fullCalcOnLoad="1"/></workbook>)")
        .write(path.toStdString());
    takeIn(path);
    ASSERT_EQ(boxes.errors.size(), 1);
    // Only the start of the message is fixed; what follows it in the window's text is not checked
    // here.
    EXPECT_TRUE(boxes.errors[0].startsWith(
        QStringLiteral("Err - Celula D3 are o formula, iar fisierul cere ca formulele sa fie "
                       "calculate din nou la deschidere")))
        << boxes.errors[0].toStdString();
    EXPECT_TRUE(previewShown());
    EXPECT_EQ(window->dxSpreadSheet1->selectedCellName(), QStringLiteral("D3"));
    EXPECT_EQ(logRows(), 0);
}

// A missing E3 stops the whole intake before the call: the preview opens at E3, and row 2 is not
// recorded either.
TEST_F(IntakeWindow, AnAbsentCellFailsWithNothingSent) {
    cauta();
    takeIn(book("lipsa.xlsx", headerRow() + receiptRow(2, "01.02.2026", "CH1", "1", "P", "F1") +
                                  receiptRow(3, "01.02.2026", "CH2", "1", "P", "F1", false)));
    EXPECT_EQ(boxes.errors, QStringList{QStringLiteral("Err - Lipseste celula E3.")});
    EXPECT_TRUE(previewShown());
    EXPECT_EQ(window->dxSpreadSheet1->selectedCellName(), QStringLiteral("E3"));
    EXPECT_EQ(logRows(), 0);

    // The panel stays through later intakes until Inchide.
    takeIn(book("gol.xlsx", headerRow()));
    EXPECT_TRUE(previewShown());
    QTest::mouseClick(window->ButtonInchidePanel, Qt::LeftButton);
    EXPECT_FALSE(previewShown());
    EXPECT_TRUE(window->dxSpreadSheet1->isEmpty());
}

// The server function inserts a row and then raises. The window shows the server's text with a
// period added, keeps the preview and reports no success, and the zero count shows the partial
// insert was undone.
TEST_F(IntakeWindow, AServerThatRejectsTheCallRecordsNothing) {
    failLogFunctionHalfWay();
    cauta();
    takeIn(book("a.xlsx", headerRow() + receiptRow(2, "01.02.2026", "CH1", "1", "P", "F1")));
    EXPECT_EQ(boxes.errors, QStringList{QStringLiteral("Err - Respins de server.")});
    EXPECT_TRUE(previewShown());
    EXPECT_EQ(logRows(), 0);
    EXPECT_TRUE(boxes.informations.isEmpty());
}

// Text that would be code if a statement were ever built from it, or that a careless path would
// bend: every cell of the table arrives in the log as it stood, and so does the file's name.
TEST_F(IntakeWindow, HostileTextArrivesAsData) {
    struct Case {
        // The _xHHHH_ escapes are decoded by the reader, so in stored, a case such as _x0001_
        // becomes the byte 0x01.
        std::string cell;   // the shared string's text, _xHHHH_ escapes as a workbook writes them
        std::string stored; // what the log must hold
    };
    // The cases are text shaped like SQL, placeholders and format strings, backslashes, control
    // and escape sequences, a very long cell, right-to-left and combining characters, and a lone
    // surrogate; each must be stored byte for byte.
    const std::vector<Case> cases = {
        {"O'Brien \"citat\" `x`", "O'Brien \"citat\" `x`"},
        {"C:\\cale\\\\dublu\\", "C:\\cale\\\\dublu\\"},
        {"'; drop table log_incasari_deb_cred_diversi; --",
         "'; drop table log_incasari_deb_cred_diversi; --"},
        {"$1 :pEmitent :pDataIncep %s {0}", "$1 :pEmitent :pDataIncep %s {0}"},
        {"a_x0001_b_x001B_[31m_x0009_c_x000A_d", "a\x01"
                                                 "b\x1b[31m\tc\nd"},
        {std::string(32767, 'w'), std::string(32767, 'w')},
        {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xE2\x80\xAE"
         "abc",
         "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xE2\x80\xAE"
         "abc"},
        {"e\xCC\x81 s\xCC\xA6", "e\xCC\x81 s\xCC\xA6"},
        {"_xD800_", "\xEF\xBF\xBD"}, // a lone surrogate is no character: the replacement stands
    };
    std::vector<std::string> strings;
    std::string rows = headerRow();
    // Case i goes to sheet row i + 2, under the header. Its receipt number "H" plus that row
    // number is the key used to find it in the log afterwards.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string n = std::to_string(i + 2);
        strings.push_back(cases[i].cell);
        // The index of the string just pushed, so that all five shared cells of this row point at
        // case i, and nothing else uses the shared table.
        const std::string shared = std::to_string(strings.size() - 1);
        const auto sharedCell = [&](const char* column) {
            return "<c r=\"" + std::string(column) + n + "\" t=\"s\"><v>" + shared + "</v></c>";
        };
        rows += "<row r=\"" + n + "\">" + inlineCell("A" + n, "01.02.2026") +
                inlineCell("B" + n, "H" + n) + sharedCell("C") + "<c r=\"D" + n +
                "\"><v>1</v></c>" + inlineCell("E" + n, "RON") + sharedCell("F") + sharedCell("G") +
                inlineCell("H" + n, "461.01") + sharedCell("I") + sharedCell("J") + "</row>";
    }
    // The header's texts are inline; the shared table holds only the cases.
    const QString name = QStringLiteral("o'brien \"; drop table doc; -- $1.xlsx");
    const QString path = dir.filePath(name);
    XlsxBuilder::standard(rows, XlsxBuilder::sharedStrings(strings)).write(path.toStdString());
    cauta();
    takeIn(path);
    ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(QLatin1Char('\n')).toStdString();
    // One log row for each case, so no case was dropped or split.
    ASSERT_EQ(logRows(), static_cast<int>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const QString expected = QString::fromStdString(cases[i].stored);
        // The five columns filled from the shared string must each hold exactly the expected text.
        for (const char* column :
             {"order_id", "partener_ch_inc", "cont_sintetic", "debitor_creditor", "nr_fact_zuv"}) {
            EXPECT_EQ(
                scratch.scalar(
                    QStringLiteral(
                        "select %1 from log_incasari_deb_cred_diversi where nr_ch_inc = 'H%2'")
                        .arg(QLatin1String(column))
                        .arg(i + 2)),
                expected)
                << column << " of case " << i;
        }
    }
    EXPECT_EQ(
        scratch.scalar(QStringLiteral(
            "select string_agg(distinct nume_fisier, '|') from log_incasari_deb_cred_diversi")),
        name);
    // The doc table still has its single SetUp row, so none of the SQL-shaped texts ran as a
    // statement.
    EXPECT_EQ(scratch.scalar(QStringLiteral("select count(*) from doc")), QStringLiteral("1"))
        << "the tables are all there";
}

// The company connection ends while the intake's call runs in the server (another session holds
// the lock the call waits for, a third ends the waiting session): the database layer's message,
// nothing recorded, and the same workbook taken in whole once the fault is gone.
TEST_F(IntakeWindow, AConnectionEndedDuringTheCallRecordsNothingAndTheNextAttemptWorks) {
    cauta();
    const QString rows =
        QString::fromStdString(headerRow() + receiptRow(2, "01.02.2026", "CH1", "1", "P", "F1") +
                               receiptRow(3, "02.02.2026", "CH2", "2", "P", "F1"));
    const QString path = book("ended.xlsx", rows.toStdString());
    // A second session, outside the window, takes the transaction-scoped advisory lock keyed by
    // hashtext of the function name; the intake's call then waits on it.
    db::PgConnection holder(QStringLiteral("holder"), db::ConnectionMode::StayConnected,
                            scratch.settings());
    holder.execScript(QStringLiteral(
        "begin; select pg_advisory_xact_lock(hashtext('o_incasari_deb_cred_diversi_log_ins'))"));
    std::atomic<bool> ended = false;
    // Polls pg_stat_activity for a session waiting on a lock while running the intake function,
    // and ends it with pg_terminate_backend. It sleeps 20 ms only when none is found, so the 300
    // attempts give roughly six seconds plus query time.
    std::thread ender([&] {
        for (int attempt = 0; attempt < 300 && !ended; ++attempt) {
            const QString pid = scratch.scalar(
                QStringLiteral("select pid from pg_stat_activity where datname = "
                               "current_database() and wait_event_type = 'Lock' "
                               "and query like '%o_incasari_deb_cred_diversi_log_ins%' limit 1"));
            // ended becomes true only when the server confirms the termination with 't'; otherwise
            // the loop tries again at once.
            if (!pid.isEmpty())
                ended =
                    scratch.scalar(QStringLiteral("select pg_terminate_backend(%1)").arg(pid)) ==
                    QStringLiteral("t");
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    // Blocks on the main thread until the waiting call fails. The ender thread is joined only
    // afterwards, and the lock is released after that, so the second attempt does not wait.
    takeIn(path);
    ender.join();
    holder.execScript(QStringLiteral("rollback"));
    ASSERT_TRUE(ended) << "the call was never seen waiting";
    ASSERT_EQ(boxes.errors.size(), 1);
    // What happened and what was kept in one sentence; the server's own words behind it, once.
    EXPECT_EQ(boxes.errors.front(),
              QStringLiteral("Err - Legatura cu serverul s-a pierdut. Nimic nu a fost "
                             "inregistrat; fisierul poate fi preluat din nou."));
    ASSERT_EQ(boxes.errorDetails.size(), 1);
    const QString details = boxes.errorDetails.front();
    EXPECT_TRUE(
        details.startsWith(QStringLiteral("terminating connection due to administrator command")))
        << details.toStdString();
    // Splits the details into sentences and requires each to appear once, so the server's words
    // are not repeated in the details.
    for (const QString& sentence : details.split(QStringLiteral(". ")))
        EXPECT_EQ(details.count(sentence), 1) << details.toStdString();
    EXPECT_EQ(logRows(), 0);
    EXPECT_TRUE(boxes.informations.isEmpty());

    // The same file again: no new error (the count stays 1), both rows recorded, and the plain
    // success message.
    takeIn(path);
    EXPECT_EQ(boxes.errors.size(), 1) << boxes.errors.back().toStdString();
    EXPECT_EQ(logRows(), 2);
    EXPECT_EQ(boxes.informations, QStringList{QStringLiteral("Fisierul Excel a fost preluat.")});
}

// A server that records fewer rows than it was sent: the closing message's details say so, though
// no recorded row has a problem.
TEST_F(IntakeWindow, FewerRowsRecordedThanSentAreToldInTheDetails) {
    // A server function that records one fixed row and returns 1 while the sheet sends two; the
    // window's message and details report 1 of 2.
    scratch.run(QStringLiteral(
        "create or replace function o_incasari_deb_cred_diversi_log_ins(pjsonincasdebcred text) "
        "returns integer language plpgsql as $$ begin insert into log_incasari_deb_cred_diversi "
        "(data_ch_inc, nr_ch_inc, suma_incasata, moneda, nr_fact_zuv, nume_fisier) values "
        "('2026-02-01', 'CH1', 1, 'RON', 'F1', 'unul.xlsx'); return 1; end $$"));
    cauta();
    takeIn(book("unul.xlsx", headerRow() + receiptRow(2, "01.02.2026", "CH1", "1", "P", "F1") +
                                 receiptRow(3, "02.02.2026", "CH2", "2", "P", "F1")));
    ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(boxes.informations,
              QStringList{QStringLiteral(
                  "Fisierul Excel a fost preluat.\nAu fost inregistrate 1 "
                  "randuri din cele 2 trimise.\nVedeti detaliile. O preluare facuta din greseala "
                  "se anuleaza cu \"Anuleaza preluarea\", pe un rand al ei din lista.")});
    ASSERT_EQ(boxes.informationDetails.size(), 1);
    // Only this line of the details is checked; the rest of their text is not.
    EXPECT_TRUE(boxes.informationDetails.front().contains(
        QStringLiteral("Randuri trimise: 2; inregistrate de server: 1.")))
        << boxes.informationDetails.front().toStdString();
}

// "Anuleaza preluarea" takes back the rows of the current row's intake (same file, same moment),
// after a question, and only while none of them has a document; another intake's rows stay.
TEST_F(IntakeWindow, AnIntakeIsTakenBackWholeWhileNoRowHasADocument) {
    cauta();
    const QString first =
        book("prima.xlsx", headerRow() + receiptRow(2, "01.02.2026", "CH1", "1", "P", "F1"));
    const QString second =
        book("a-doua.xlsx", headerRow() + receiptRow(2, "02.02.2026", "CH2", "2", "P", "F1") +
                                receiptRow(3, "03.02.2026", "CH3", "3", "P", "F1"));
    takeIn(first);
    takeIn(second);
    ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(logRows(), 3);
    // Finds the listing row whose receipt number matches, by a linear scan; -1 if none is listed.
    const auto rowOf = [&](const QString& nr) {
        for (int r = 0; r < window->dsLogIncasariDebCredDiversi.recordCount(); ++r) {
            if (window->dsLogIncasariDebCredDiversi.value(r, QStringLiteral("nr_ch_inc"))
                    .asString() == nr)
                return r;
        }
        return -1;
    };
    // A document made of one of its rows keeps the intake.
    window->cxGrid1->setCurrentModelRow(rowOf(QStringLiteral("CH3")));
    // A document numbered CH3 makes one of that intake's rows count as having a document, which
    // blocks the take-back with an error.
    scratch.run(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, val_mon) values "
                               "('2026-02-03', 'Ch_INC', 'CH3', 3)"));
    QTest::mouseClick(window->ButtonAnuleazaPreluarea, Qt::LeftButton);
    ASSERT_EQ(boxes.errors.size(), 1);
    EXPECT_TRUE(boxes.errors.front().startsWith(
        QStringLiteral("Preluarea nu poate fi anulata: 1 au documente (incasarea din ")))
        << boxes.errors.front().toStdString();
    EXPECT_EQ(logRows(), 3);
    scratch.run(QStringLiteral("delete from doc where nr_doc = 'CH3'"));

    // A No keeps it; a Yes takes back both of its rows, and the other intake's row stays.
    boxes.answers = {false, true};
    QTest::mouseClick(window->ButtonAnuleazaPreluarea, Qt::LeftButton);
    EXPECT_EQ(logRows(), 3);
    ASSERT_EQ(boxes.questions.size(), 1);
    EXPECT_TRUE(
        boxes.questions.front().startsWith(QStringLiteral("Preluarea fisierului a-doua.xlsx din ")))
        << boxes.questions.front().toStdString();
    EXPECT_TRUE(boxes.questions.front().endsWith(
        QStringLiteral(" are 2 randuri in log. Le stergeti pe toate?")));
    // The Yes deletes both rows of the second file's intake, leaves CH1 from the first file, and
    // the listing is re-run to show the one left.
    QTest::mouseClick(window->ButtonAnuleazaPreluarea, Qt::LeftButton);
    EXPECT_EQ(boxes.errors.size(), 1) << boxes.errors.back().toStdString();
    EXPECT_EQ(scratch.scalar(QStringLiteral(
                  "select string_agg(nr_ch_inc, ',') from log_incasari_deb_cred_diversi")),
              QStringLiteral("CH1"));
    EXPECT_EQ(boxes.informations.back(),
              QStringLiteral("Preluarea a fost anulata: 2 randuri au fost sterse din log."));
    EXPECT_EQ(window->dsLogIncasariDebCredDiversi.recordCount(), 1) << "listed again";
}

} // namespace

namespace {

// A workbook with one row of each kind the server notes: a good receipt (2), an unknown invoice
// (3), the receipt of row 2 again (4) and a date that is no date (5).
std::string threeProblemRows() {
    // Row 4 repeats row 2 exactly, so it is the duplicate; row 3 names an invoice not inserted in
    // SetUp; row 5's date text is not a valid calendar day.
    return headerRow() + receiptRow(2, "01.02.2026", "CH1", "10", "P", "F1") +
           receiptRow(3, "01.02.2026", "CH2", "20", "P", "F9") +
           receiptRow(4, "01.02.2026", "CH1", "10", "P", "F1") +
           receiptRow(5, "31.02.2026", "CH3", "30", "P", "F1");
}

// The closing details' last line when rows with problems can be saved.
const QString saveMention =
    QStringLiteral("Randurile cu probleme pot fi salvate intr-un fisier de corectat si de preluat "
                   "din nou, cu butonul \"Salveaza randurile cu probleme\".");

// Keyed by sheet row number; row 2 is absent because it is clean. Row 5's note adds a second
// sentence saying why the list would not show it.
const std::map<std::uint32_t, QString> threeProblemNotes = {
    {3, QStringLiteral("Factura \"F9\" nu exista in ZUV.")},
    {4, QStringLiteral("Incasarea din 01.02.2026 cu numarul CH1 apare mai devreme in acelasi "
                       "fisier (randul 2, cu numarul CH1).")},
    {5, QStringLiteral("Data incasarii \"31.02.2026\" nu poate fi citita. "
                       "Nu apare in lista incasarilor: nu are o data care poate fi citita (o "
                       "arata lista cu data de inceput goala).")},
};

// Checks a workbook without recording it, through the check button, and compares the log's state
// before and after.
class DryRun : public IntakeWindow {
protected:
    void check(const QString& file) {
        files.setNextFileName(file);
        QTest::mouseClick(window->ButtonVerificareFisierExcel, Qt::LeftButton);
    }
    // Row count plus the receipt numbers sorted, so the text does not depend on row order;
    // coalesce gives "0:" for an empty log instead of null.
    QString logFingerprint() {
        return scratch.scalar(QStringLiteral(
            "select count(*) || ':' || coalesce(string_agg(nr_ch_inc, ',' order by nr_ch_inc), '') "
            "from log_incasari_deb_cred_diversi"));
    }
};

TEST_F(DryRun, MarksTheRowsTheServerWouldNoteAndRecordsNothing) {
    cauta();
    // One real intake first, so the log is not empty and an unchanged fingerprint means something.
    // Its success message is then cleared.
    takeIn(book("inainte.xlsx", headerRow() + receiptRow(2, "15.01.2026", "CH0", "5", "P", "F1")));
    boxes.informations.clear();
    const QString before = logFingerprint();

    check(book("verificare.xlsx", threeProblemRows()));
    ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(logFingerprint(), before) << "a dry run records nothing";
    EXPECT_TRUE(previewShown());
    // The dry run goes through the server and gets its notes; the notes match the intake's, keyed
    // by the workbook's row numbers.
    EXPECT_EQ(window->dxSpreadSheet1->rowNotes(), threeProblemNotes);
    EXPECT_EQ(window->dxSpreadSheet1->selectedCellName(), QStringLiteral("A3"))
        << "the first marked row is selected";
    // The marks show: tinted, flagged in the row number, the note in its own column.
    const QAbstractItemModel* model = window->dxSpreadSheet1->model();
    // Model row 2 is sheet row 3, because the model's row 0 holds the header row; only the noted
    // row is tinted.
    EXPECT_TRUE(model->index(2, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(model->index(1, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(model->headerData(2, Qt::Vertical).toString(), QStringLiteral("3 !"));
    // The last model column holds each row's note as text.
    EXPECT_EQ(model->index(2, model->columnCount() - 1).data().toString(), threeProblemNotes.at(3));
    ASSERT_EQ(boxes.informations.size(), 1);
    EXPECT_EQ(
        boxes.informations.front(),
        QStringLiteral(
            "Verificare: nimic nu a fost inregistrat.\n"
            "Din 4 randuri, 3 ar fi preluate cu probleme; sunt marcate in fisierul afisat.\n"
            "1 nu au o data care poate fi citita: lista incasarilor le-ar arata doar cu data de "
            "inceput goala."));
    ASSERT_EQ(boxes.informationDetails.size(), 1);
    // Three newlines make four lines: one for each of the three noted rows, then the line about
    // saving them.
    EXPECT_EQ(boxes.informationDetails.front().count(QLatin1Char('\n')), 3)
        << "one line for each marked row, and how to save them";
    EXPECT_TRUE(boxes.informationDetails.front().endsWith(saveMention));

    // Loading the next workbook clears the marks.
    check(book("buna.xlsx", headerRow() + receiptRow(2, "02.02.2026", "CH9", "5", "P", "F1")));
    EXPECT_TRUE(window->dxSpreadSheet1->rowNotes().empty());
    EXPECT_EQ(boxes.informations.back(),
              QStringLiteral("Verificare: nimic nu a fost inregistrat.\nToate cele 1 randuri ar fi "
                             "preluate fara probleme."));
    EXPECT_EQ(logFingerprint(), before);
}

// After a dry run the preview can be read whole: columns as wide as their texts up to a limit, a
// cut text in its tooltip, a column's workbook header in its letter's tooltip, the current row's
// problem under the sheet; and the keyboard leaves it as it leaves the log grid.
TEST_F(DryRun, ThePreviewCanBeReadWholeAndLeftWithTab) {
    cauta();
    // A partner text long enough that its column is held to a width limit.
    const std::string longPartner(150, 'P');
    check(book("lung.xlsx",
               headerRow() + receiptRow(2, "15.01.2026", "CMD-000123", "5", longPartner, "F404")));
    ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(QLatin1Char('\n')).toStdString();
    ui::SheetPreview* preview = window->dxSpreadSheet1;
    const QAbstractItemModel* model = preview->model();
    ASSERT_EQ(preview->rowNotes().size(), 1u);
    const QString note = preview->rowNotes().begin()->second;

    // The headers "Cont sintetic" and "Cont analitic" are told apart; the long partner is held to
    // a limit and read whole in its tooltip.
    for (int column : {6, 7}) {
        const QString header = model->index(0, column).data().toString();
        EXPECT_GE(preview->columnWidth(column), preview->fontMetrics().horizontalAdvance(header))
            << header.toStdString();
        EXPECT_EQ(model->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString(), header);
    }
    EXPECT_LT(preview->columnWidth(5),
              preview->fontMetrics().horizontalAdvance(QString::fromStdString(longPartner)));
    EXPECT_EQ(model->index(1, 5).data(Qt::ToolTipRole).toString(),
              QString::fromStdString(longPartner));
    EXPECT_EQ(model->index(1, model->columnCount() - 1).data(Qt::ToolTipRole).toString(), note);

    // The selected problem row's note, whole, under the sheet; gone on a row without one.
    const auto* under = window->findChild<QLabel*>(QStringLiteral("LabelProblemaRand"));
    ASSERT_NE(under, nullptr);
    // The first noted row is selected after the check, and the label under the sheet shows its
    // note.
    EXPECT_EQ(preview->selectedCellName(), QStringLiteral("A2"));
    EXPECT_EQ(under->text(), note);
    EXPECT_TRUE(under->isVisible());
    EXPECT_GE(under->geometry().top(), preview->geometry().bottom()) << "under the sheet";
    // Row 1 is the header row, which has no note, so the label empties; row 2 brings the note
    // back.
    preview->selectCell(1, 1);
    EXPECT_EQ(under->text(), QString());
    preview->selectCell(2, 2);
    EXPECT_EQ(under->text(), note);

    // The selected cell's white text reads against its background.
    const QPalette colours = preview->palette();
    // The ratio is computed from the active palette's highlight colours, and must be at least 4.5.
    EXPECT_GE(
        testing_support::contrastRatio(colours.color(QPalette::Active, QPalette::HighlightedText),
                                       colours.color(QPalette::Active, QPalette::Highlight)),
        4.5);

    // Tab and Shift+Tab leave the sheet.
    QApplication::setActiveWindow(window.get());
    for (const auto key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        preview->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(preview->hasFocus());
        const QString before = preview->selectedCellName();
        // Backtab is sent with Shift, as a keyboard produces it. The selected cell is compared
        // before and after, so the key must move focus away rather than to another cell.
        QTest::keyClick(preview, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_FALSE(preview->hasFocus()) << (key == Qt::Key_Tab ? "Tab" : "Shift+Tab");
        EXPECT_EQ(preview->selectedCellName(), before) << "the key did not walk the cells";
    }
}

// The dry run makes the same server call, so a failing function gives the server's message, keeps
// the preview, records nothing and leaves no notes.
TEST_F(DryRun, ACallThatFailsHalfWayShowsTheServersMessageAndRecordsNothing) {
    failLogFunctionHalfWay();
    cauta();
    check(book("a.xlsx", threeProblemRows()));
    EXPECT_EQ(boxes.errors, QStringList{QStringLiteral("Err - Respins de server.")});
    EXPECT_TRUE(previewShown());
    EXPECT_EQ(logRows(), 0);
    EXPECT_TRUE(boxes.informations.isEmpty());
    EXPECT_TRUE(window->dxSpreadSheet1->rowNotes().empty());
}

// The problem rows handed back as a workbook: numbers, dates and texts as the source held them.
class ProblemRows : public DryRun {
protected:
    // Row 2: a date, numbers, an unknown invoice; row 3 clean; row 4 a date written as text and an
    // amount that could mean two things; row 5 a date and time, an unknown invoice.
    QString source(const char* name, const char* invoice2 = "F9") {
        // Columns A, D and G are passed as ready-made cell XML so each row can mix numeric, styled
        // and inline-text cells. The other columns are fixed as in receiptRow.
        const auto row = [](int r, const std::string& a, const std::string& nr,
                            const std::string& d, const std::string& g, const std::string& j) {
            const std::string n = std::to_string(r);
            return "<row r=\"" + n + "\">" + a + inlineCell("B" + n, nr) +
                   inlineCell("C" + n, "CMD") + d + inlineCell("E" + n, "RON") +
                   inlineCell("F" + n, "P") + g + inlineCell("H" + n, "461.01") +
                   inlineCell("I" + n, "Debitor") + inlineCell("J" + n, j) + "</row>";
        };
        // The A cells of rows 2, 3 and 5 carry style indices 1 or 2, which pick entries from the
        // style list given to the builder below.
        const std::string rows =
            headerRow() +
            row(2, R"(<c r="A2" s="1"><v>46054</v></c>)", "CH1", R"(<c r="D2"><v>10</v></c>)",
                R"(<c r="G2"><v>461</v></c>)", invoice2) +
            row(3, R"(<c r="A3" s="1"><v>46054</v></c>)", "CH2", R"(<c r="D3"><v>20</v></c>)",
                inlineCell("G3", "461"), "F1") +
            row(4, inlineCell("A4", "01.02.2026"), "CH3", inlineCell("D4", "1,250"),
                inlineCell("G4", "461"), "F1") +
            row(5, R"(<c r="A5" s="2"><v>46054.5</v></c>)", "CH4", R"(<c r="D5"><v>5</v></c>)",
                inlineCell("G5", "461"), "F9");
        const QString path = dir.filePath(QString::fromUtf8(name));
        // No shared strings; the style list is passed so the styled date cells read as dates and
        // date-times.
        XlsxBuilder::standard(rows, {}, XlsxBuilder::styles({0, 14, 22})).write(path.toStdString());
        return path;
    }
    static sheet::Sheet read(const QString& path, sheet::CellValues values) {
        // Reads the active sheet with the environment's regional format; values selects whether
        // cell text is shown as displayed or as typed values.
        return sheet::readActiveSheet(path.toStdString(), sheet::RegionalFormat::fromEnvironment(),
                                      values);
    }
    static QString cell(const sheet::Sheet& s, std::uint32_t row, std::uint32_t column) {
        const sheet::Row* r = s.findRow(row);
        const sheet::Cell* c = r ? r->find(column) : nullptr;
        return c ? QString::fromUtf8(c->text().data(), static_cast<qsizetype>(c->text().size()))
                 : QStringLiteral("<none>");
    }
    // The kind of a cell of a sheet read with its types (its text is no UTF-8 where it is none).
    static sheet::TypedValue::Kind kind(const sheet::Sheet& s, std::uint32_t row,
                                        std::uint32_t column) {
        const sheet::Row* r = s.findRow(row);
        const sheet::Cell* c = r ? r->find(column) : nullptr;
        // An absent cell is typed from an empty view.
        return sheet::typedValue(c ? c->text() : std::string_view()).kind;
    }
    void save() { QTest::mouseClick(window->ButtonSalveazaProbleme, Qt::LeftButton); }
};

// Checked, saved, taken in again as it is (the same problems), corrected, taken in clean.
TEST_F(ProblemRows, AreSavedAsTheSourceHeldThemAndTheCorrectedFileGoesInClean) {
    cauta();
    const QString from = source("sursa.xlsx");
    // The save button appears only after a check or intake that has problem rows.
    EXPECT_FALSE(window->ButtonSalveazaProbleme->isVisible());
    check(from);
    ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(window->ButtonSalveazaProbleme->isVisible());
    EXPECT_TRUE(boxes.informationDetails.back().endsWith(
        QStringLiteral("cu butonul \"Salveaza randurile cu probleme\".")));
    const std::map<std::uint32_t, QString> notes = window->dxSpreadSheet1->rowNotes();
    // Rows 2 and 5 name an unknown invoice, row 4 an amount that could mean two things; the dates
    // of cells are read with the environment's format, which the server may not read (row 3).
    for (const std::uint32_t row : {2u, 4u, 5u})
        ASSERT_EQ(notes.count(row), 1u) << row << boxes.informationDetails.back().toStdString();

    save();
    ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(QLatin1Char('\n')).toStdString();
    // The proposed name is the source's base name with "-probleme.xlsx", in the source's folder.
    const QString saved = dir.filePath(QStringLiteral("sursa-probleme.xlsx"));
    EXPECT_EQ(files.proposedSaves, QStringList{saved});
    ASSERT_TRUE(QFile::exists(saved));
    EXPECT_TRUE(boxes.informations.back().startsWith(
        QStringLiteral("Au fost salvate %1 randuri cu probleme in fisierul %2")
            .arg(notes.size())
            .arg(saved)));
    // After a dry run the message must not say the rows are already recorded.
    EXPECT_FALSE(boxes.informations.back().contains(QStringLiteral("deja inregistrate")))
        << "a dry run recorded nothing";

    // The header as the intake wants it, then the problem rows in workbook order, each cell
    // showing as in the source and of the same kind, the server's note after them.
    const sheet::Sheet sourceShown = read(from, sheet::CellValues::Shown);
    const sheet::Sheet sourceTyped = read(from, sheet::CellValues::Typed);
    const sheet::Sheet shown = read(saved, sheet::CellValues::Shown);
    const sheet::Sheet typed = read(saved, sheet::CellValues::Typed);
    EXPECT_EQ(cell(shown, 1, 1), QStringLiteral("dataDoc"));
    EXPECT_EQ(cell(shown, 1, 10), QStringLiteral("Nr.fact ZUV"));
    EXPECT_EQ(cell(shown, 1, 11), QStringLiteral("Problema"));
    EXPECT_EQ(shown.lastRowNumber(), notes.size() + 1);
    // Saved rows start at 2 under the header and follow the notes' keys in ascending order, which
    // is workbook order.
    std::uint32_t at = 2;
    std::map<std::uint32_t, std::uint32_t> savedAt; // source row -> saved row
    std::map<std::uint32_t, QString> renumbered;
    for (const auto& [row, note] : notes) {
        savedAt[row] = at;
        renumbered[at] = note;
        SCOPED_TRACE(row);
        for (std::uint32_t column = 1; column <= 10; ++column) {
            // Every one of the ten source columns is compared both as shown and by kind, so a date
            // stays a date and a text stays a text.
            EXPECT_EQ(cell(shown, at, column), cell(sourceShown, row, column)) << column;
            EXPECT_EQ(kind(typed, at, column), kind(sourceTyped, row, column)) << column;
        }
        // The server's note; the preview adds why the list would not show the row.
        EXPECT_FALSE(cell(shown, at, 11).isEmpty());
        // The saved note must be a prefix of the preview's note, since the preview may append why
        // the list would not show the row.
        EXPECT_TRUE(notes.at(row).startsWith(cell(shown, at, 11)))
            << cell(shown, at, 11).toStdString();
        ++at;
    }
    using Kind = sheet::TypedValue::Kind;
    const auto kindAt = [&](std::uint32_t sourceRow, std::uint32_t column) {
        return kind(typed, savedAt.at(sourceRow), column);
    };
    EXPECT_EQ(kindAt(2, 1), Kind::Date);
    EXPECT_EQ(kindAt(2, 4), Kind::Number);
    EXPECT_EQ(kindAt(2, 7), Kind::Number);
    EXPECT_EQ(kindAt(4, 1), Kind::Text);
    EXPECT_EQ(kindAt(4, 4), Kind::Text);
    EXPECT_EQ(kindAt(5, 1), Kind::DateTime);

    // Checked again as it is: the same problems, on the saved file's rows.
    check(saved);
    // Checking the saved file gives the same problems, now keyed by the saved file's row numbers.
    EXPECT_EQ(window->dxSpreadSheet1->rowNotes(), renumbered);

    // Corrected (the dates as written day first, the invoices, the amount written plainly),
    // then taken in: clean.
    const QString corrected = dir.filePath(QStringLiteral("corectat.xlsx"));
    {
        sheetwriter::WorkbookWriter out(corrected.toStdString(), "Probleme");
        // Copies each cell's typed value, then overwrites the date with day-first text and the
        // invoice with F1 on every data row.
        for (std::uint32_t row = 1; row <= typed.lastRowNumber(); ++row) {
            for (const sheet::Cell& c : typed.findRow(row)->cells)
                out.write(row, c.column(), sheet::typedValue(c.text()));
            if (row > 1) {
                out.writeText(row, 1, "01.02.2026");
                out.writeText(row, 10, "F1");
            }
        }
        sheet::TypedValue amount;
        amount.kind = Kind::Number;
        amount.number = 1.25;
        // The amount on source row 4 is replaced by the plain number 1.25, so it no longer has two
        // readings.
        out.write(savedAt.at(4), 4, amount);
        out.close();
    }
    boxes.informations.clear();
    takeIn(corrected);
    ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(boxes.informations, QStringList{QStringLiteral("Fisierul Excel a fost preluat.")});
    // CH2 is left out because row 3 may or may not have been saved; the other three must arrive
    // with no problem.
    EXPECT_EQ(scratch.scalar(QStringLiteral(
                  "select string_agg(nr_ch_inc || ' ' || suma_incasata::text || ' ' || "
                  "coalesce(err_ins_zuv, 'fara probleme'), ', ' order by nr_ch_inc) "
                  "from log_incasari_deb_cred_diversi where nr_ch_inc <> 'CH2'")),
              QStringLiteral("CH1 10 fara probleme, CH3 1.25 fara probleme, CH4 5 fara probleme"));
    // The dry run recorded nothing, so the log holds exactly the corrected file's rows.
    EXPECT_EQ(logRows(), static_cast<int>(notes.size()));
    EXPECT_FALSE(window->ButtonSalveazaProbleme->isVisible()) << "a clean intake has none to save";
}

// The proposed name taken: asked first, kept on "Nu"; the source itself is never written over.
TEST_F(ProblemRows, AFileOfThatNameIsReplacedOnlyWhenTheUserSaysSo) {
    cauta();
    const QString from = source("sursa.xlsx");
    check(from);
    const QString saved = dir.filePath(QStringLiteral("sursa-probleme.xlsx"));
    {
        QFile old(saved);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("fisierul vechi");
    }
    // A No to the replace question must leave the existing file's bytes untouched.
    boxes.answers = {false};
    save();
    EXPECT_EQ(boxes.questions.back(),
              QStringLiteral("Fisierul %1 exista deja. Il inlocuiti?").arg(saved));
    QFile old(saved);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("fisierul vechi"));
    old.close();

    boxes.answers = {true};
    save();
    ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(QLatin1Char('\n')).toStdString();
    // At least a header and three problem rows, since rows 2, 4 and 5 are always noted.
    EXPECT_GE(read(saved, sheet::CellValues::Shown).lastRowNumber(), 4u);

    const QByteArray before = [&] {
        QFile f(from);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // A name typed without the extension the intake needs gets it.
    files.setNextSaveName(dir.filePath(QStringLiteral("corecturi")));
    save();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("corecturi.xlsx"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("corecturi"))));

    // Naming the source itself is refused before any question is asked, and the source's bytes
    // stay as they were.
    files.setNextSaveName(from);
    const int asked = static_cast<int>(boxes.questions.size());
    save();
    ASSERT_EQ(boxes.errors.size(), 1);
    EXPECT_EQ(boxes.errors.front(),
              QStringLiteral("Randurile cu probleme nu pot fi salvate peste fisierul din care au "
                             "fost citite; alegeti alt nume."));
    EXPECT_EQ(boxes.questions.size(), asked) << "refused before asking";
    QFile same(from);
    ASSERT_TRUE(same.open(QIODevice::ReadOnly));
    EXPECT_EQ(same.readAll(), before);
}

// A source changed since it was checked writes nothing: its rows may no longer be the ones noted.
TEST_F(ProblemRows, ASourceChangedSinceItWasCheckedSavesNothing) {
    cauta();
    const QString from = source("sursa.xlsx");
    check(from);
    // Rewrites the source after the check with a different invoice in row 2; the save must notice
    // the change and write nothing.
    source("sursa.xlsx", "F7"); // row 2 now names another invoice
    save();
    ASSERT_EQ(boxes.errors.size(), 1);
    EXPECT_TRUE(boxes.errors.front().contains(QStringLiteral("s-a schimbat de cand a fost citit")))
        << boxes.errors.front().toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("sursa-probleme.xlsx"))));
    // No file ending in .partial is left in the folder either.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.partial")}).isEmpty());
}

// After an intake the rows are recorded already: the message says to delete them before the
// corrected file goes in; "Inchide" takes the offer away.
TEST_F(ProblemRows, AfterAnIntakeTheMessageSaysTheRowsAreRecorded) {
    cauta();
    // A real intake with problem rows also offers the save button, even though the preview stays
    // hidden.
    takeIn(source("preluat.xlsx"));
    ASSERT_TRUE(window->ButtonSalveazaProbleme->isVisible());
    EXPECT_FALSE(previewShown()) << "a successful intake does not show the preview";
    save();
    ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(QLatin1Char('\n')).toStdString();
    // The save message says the rows are already in the list with their problem, since this time
    // they were recorded.
    EXPECT_TRUE(boxes.informations.back().contains(
        QStringLiteral("Randurile sunt deja inregistrate in lista, cu problema lor")));
    window->ButtonInchidePanel->click();
    EXPECT_FALSE(window->ButtonSalveazaProbleme->isVisible());
}

TEST_F(DryRun, TakesTheIntakesStepsAndMessagesBeforeTheCall) {
    // A check before searching is refused the same way as an intake, then the extension and header
    // checks follow in the same order.
    check(book("a.xlsx", threeProblemRows()));
    cauta();
    check(book("a.xlsx.bak", threeProblemRows()));
    check(book("rau.xlsx", headerRow("data") + receiptRow(2, "01.02.2026", "CH1", "1", "P", "F1")));
    EXPECT_EQ(boxes.errors,
              (QStringList{QStringLiteral("Apasati butonul \"Cauta\""),
                           QStringLiteral("Extensia fisier trebuie sa fie \"xlsx\""),
                           QStringLiteral(
                               "Err -  Coloana A din fisier trebuie sa se numeasca \"dataDoc\"")}));
    EXPECT_EQ(window->dxSpreadSheet1->selectedCellName(), QStringLiteral("A1"));
    EXPECT_EQ(logRows(), 0);
}

// Another session holds the intake's lock: the call gives up after the lock time-out with a
// message, records nothing, and the next press, once the lock is free, takes the workbook in.
TEST_F(IntakeWindow, AnIntakeThatWaitsOnAnotherUsersLockEndsWithAMessage) {
    // Only the window's connection gets the one-second lock time-out; the holder keeps the scratch
    // defaults.
    db::ConnectionSettings impatient = scratch.settings();
    impatient.lockTimeoutSeconds = 1;
    dm.conZuv.setSettings(impatient);
    cauta();
    const QString path =
        book("asteapta.xlsx", headerRow() + receiptRow(2, "01.02.2026", "CH1", "1", "P", "F1"));
    db::PgConnection holder(QStringLiteral("holder"), db::ConnectionMode::StayConnected,
                            scratch.settings());
    // The same advisory lock as in the ended-connection test; this time the call gives up by
    // itself after the time-out.
    holder.execScript(QStringLiteral(
        "begin; select pg_advisory_xact_lock(hashtext('o_incasari_deb_cred_diversi_log_ins'))"));
    takeIn(path);
    EXPECT_EQ(boxes.errors,
              QStringList{QStringLiteral(
                  "Err - Alt utilizator lucreaza acum cu aceleasi date (preia un fisier sau "
                  "genereaza aceleasi incasari); nimic nu a fost schimbat. Incercati din nou "
                  "peste putin timp.")});
    EXPECT_TRUE(boxes.informations.isEmpty());
    holder.execScript(QStringLiteral("rollback"));
    EXPECT_EQ(logRows(), 0);
    // After the lock is released the same file goes in: no new error, and one row recorded.
    takeIn(path);
    EXPECT_EQ(boxes.errors.size(), 1);
    EXPECT_EQ(logRows(), 1);
}

TEST_F(IntakeWindow, TheIntakeReportsTheRowsItRecordedWithProblems) {
    cauta();
    takeIn(book("incasari.xlsx", threeProblemRows()));
    ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(QLatin1Char('\n')).toStdString();
    // Rows with problems are recorded too, so all four rows appear in the log.
    EXPECT_EQ(logRows(), 4) << "every row is recorded";
    EXPECT_EQ(boxes.informations,
              QStringList{
                  QStringLiteral(
                      "Fisierul Excel a fost preluat.\nAu fost inregistrate 4 "
                      "randuri din cele 4 trimise.\n3 au probleme si nu vor fi "
                      "importate pana nu sunt corectate.\n1 nu apar in lista "
                      "incasarilor de la %1 (nu au o data care poate fi "
                      "citita, sau au o data mai veche).\nVedeti detaliile. O preluare facuta din "
                      "greseala se anuleaza cu \"Anuleaza preluarea\", pe un rand al ei din lista.")
                      .arg(QLocale::system().toString(QDate(2020, 1, 1), QLocale::ShortFormat))});
    ASSERT_EQ(boxes.informationDetails.size(), 1);
    QStringList expected;
    // Builds the expected details in row order, with each row's receipt number: row 3 is CH2, row
    // 4 the duplicate CH1, row 5 CH3.
    for (const auto& [row, note] : threeProblemNotes) {
        const QString nr = row == 3   ? QStringLiteral("CH2")
                           : row == 4 ? QStringLiteral("CH1")
                                      : QStringLiteral("CH3");
        expected << QStringLiteral("Randul %1, incasarea %2: %3").arg(row).arg(nr, note);
    }
    EXPECT_EQ(boxes.informationDetails.front(),
              expected.join(QLatin1Char('\n')) + QLatin1Char('\n') + saveMention);
    EXPECT_FALSE(previewShown()) << "a success neither shows nor hides the preview";

    // The listing tints the rows with problems (the undated one is not listed).
    const QAbstractItemModel* grid = window->dsouLogIncasariDebCredDiversi.get();
    ASSERT_EQ(grid->rowCount(), 3);
    QStringList tinted;
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (grid->index(r, 0).data(Qt::BackgroundRole).isValid())
            tinted << window->dsLogIncasariDebCredDiversi.value(r, QStringLiteral("nr_ch_inc"))
                          .asString();
    }
    EXPECT_EQ(tinted, (QStringList{QStringLiteral("CH1"), QStringLiteral("CH2")}))
        << "the copy of CH1 and CH2";
}

// Clean rows dated before the date in the box are recorded where the list does not show them: the
// box says so, and the details name them.
TEST_F(IntakeWindow, CleanRowsTheListDoesNotShowAreSaid) {
    // Moves the start date past the first receipt's date, so that row is recorded but not listed
    // while the second row is.
    window->cxDateEditDataIncep->setDateValue(QDate(2026, 2, 2));
    cauta();
    takeIn(book("vechi.xlsx", headerRow() + receiptRow(2, "01.02.2026", "CH1", "10", "P", "F1") +
                                  receiptRow(3, "03.02.2026", "CH2", "20", "P", "F1")));
    ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(QLatin1Char('\n')).toStdString();
    const QString from = QLocale::system().toString(QDate(2026, 2, 2), QLocale::ShortFormat);
    EXPECT_EQ(boxes.informations,
              QStringList{
                  QStringLiteral(
                      "Fisierul Excel a fost preluat.\nAu fost inregistrate 2 "
                      "randuri din cele 2 trimise.\n1 nu apar in lista "
                      "incasarilor de la %1 (nu au o data care poate fi "
                      "citita, sau au o data mai veche).\nVedeti detaliile. O preluare facuta din "
                      "greseala se anuleaza cu \"Anuleaza preluarea\", pe un rand al ei din lista.")
                      .arg(from)});
    ASSERT_EQ(boxes.informationDetails.size(), 1);
    // The details start with the unlisted row's line, which names the start date in the same short
    // format as the message.
    EXPECT_TRUE(boxes.informationDetails.front().startsWith(
        QStringLiteral("Randul 2, incasarea CH1: Nu apare in lista incasarilor de la %1")
            .arg(from)))
        << boxes.informationDetails.front().toStdString();
}

// With no problem and no unlisted row, the success message stands alone and has no details.
TEST_F(IntakeWindow, AnIntakeWithoutProblemsShowsThePlainBox) {
    cauta();
    takeIn(book("buna.xlsx", headerRow() + receiptRow(2, "01.02.2026", "CH1", "10", "P", "F1")));
    EXPECT_EQ(boxes.informations, QStringList{QStringLiteral("Fisierul Excel a fost preluat.")});
    EXPECT_TRUE(boxes.informationDetails.isEmpty());
}

} // namespace
