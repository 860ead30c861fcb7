/*
 * Tests the workbook intake from start to end: JSON string escaping, the extension check, header
 * validation, building the payload array whole or in pieces, refusing stale formula values, tying
 * rows the server recorded back to workbook rows, and the report texts. Most tests write a
 * workbook into a temporary directory with XlsxBuilder and read its active sheet with the same
 * reading options each time. They then run checkHeader before buildPayload or writePayload, and
 * compare either the JSON text or the IntakeError message and cell. The command-line test runs the
 * built tool through a shell and checks both its output and its exit status.
 */
#include "import/IntakeReport.h"
#include "import/ProblemRowsFile.h"
#include "intake/PayloadJson.h"
#include "intake/WorkbookIntake.h"
#include "sheet/WorkbookReader.h"
#include "support/QtPrinters.h"
#include "support/XlsxBuilder.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTemporaryDir>

#include <cstdio>

using testing_support::XlsxBuilder;

namespace {

TEST(PayloadJson, EscapesExactlyWhatJsonNeeds) {
    // "a\x01" and "b" are separate literals because a hex escape swallows every following hex
    // digit, and b is one; written together they would give the single byte \x1b. The zero-byte
    // text is given an explicit length because a C string stops at its first zero.
    const std::pair<std::string, std::string> cases[] = {
        {"", R"("")"},
        {"Ana", R"("Ana")"},
        {"a\"b", R"("a\"b")"},
        {"a\\b", R"("a\\b")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {std::string("a\x01"
                     "b",
                     3),
         R"("a\u0001b")"},
        {std::string("\x00", 1), R"("\u0000")"},
        {"\x1f\x0b", R"("\u001f\u000b")"},
        {"/", R"("/")"},
        {"\x7f", "\"\x7f\""},
        {"Știință ăîâ €", "\"Știință ăîâ €\""},
        {"\xE2\x80\xA8", "\"\xE2\x80\xA8\""}, // U+2028 unchanged
    };
    for (const auto& [text, json] : cases) {
        // Starts empty for each case, so out holds only this text's literal.
        std::string out;
        intake::appendJsonString(out, text);
        EXPECT_EQ(out, json);
        // And it is JSON that reads back as the text.
        const QJsonDocument doc =
            QJsonDocument::fromJson(QByteArray::fromStdString("[" + out + "]"));
        // Wrapping the literal in brackets makes it a one-element array, since QJsonDocument reads
        // only an array or object at top level; the streamed json names the failing case.
        ASSERT_TRUE(doc.isArray()) << json;
        EXPECT_EQ(doc.array().at(0).toString().toStdString(), text);
    }
}

// Only a name whose last full stop is followed by xlsx, in any letter case, passes. A dot in a
// directory, a Windows path and a bare ".xlsx" are accepted. A later suffix, a trailing space, a
// related extension, a dotted directory with an undotted file, or xlsx with no dot are refused.
// The last rejected name has non-ASCII bytes in place of the x, so only ASCII letters are folded.
TEST(WorkbookExtension, FromTheLastFullStopOfTheName) {
    for (const char* name :
         {"a.xlsx", "A.XLSX", "/tmp/x.y/Incasari.XlSx", "C:\\Date\\incasari.xlsx", ".xlsx"})
        EXPECT_TRUE(intake::hasWorkbookExtension(QString::fromUtf8(name))) << name;
    for (const char* name :
         {"a.xlsx.bak", "a.xls", "a.xlsm", "axlsx", "/tmp/d.xlsx/file", "a.xlsx ", "a.\xC3\x8CLSX"})
        EXPECT_FALSE(intake::hasWorkbookExtension(QString::fromUtf8(name))) << name;
}

// Fixture that builds sheet XML from inline-string cells, writes it as a workbook in a temporary
// directory that each test owns, and reads back the active sheet.
class Intake : public ::testing::Test {
protected:
    // Row 1 gets one cell per name, A to J in order; the array is always ten long, so a test
    // changes one name by copying good.
    static std::string header(const std::array<const char*, 10>& names) {
        std::string row = "<row r=\"1\">";
        for (std::size_t i = 0; i < names.size(); ++i)
            row += cell(static_cast<std::uint32_t>(i + 1), 1, names[i]);
        return row + "</row>";
    }
    // xml:space="preserve" keeps spaces at either end of the text, which the trimming tests rely
    // on. The text is pasted into the XML as given, so an ampersand or angle bracket in it must
    // already be an entity.
    static std::string cell(std::uint32_t column, std::uint32_t row, const std::string& text) {
        return "<c r=\"" + sheet::cellName(column, row) +
               "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + text + "</t></is></c>";
    }
    // Column A holds first (a date by default) and B to J hold "v2" to "v10", so each payload
    // field can be traced to its column number.
    static std::string dataRow(std::uint32_t row, const std::string& first = "01.02.2026") {
        std::string xml = "<row r=\"" + std::to_string(row) + "\">" + cell(1, row, first);
        for (std::uint32_t c = 2; c <= 10; ++c)
            xml += cell(c, row, "v" + std::to_string(c));
        return xml + "</row>";
    }
    // The ten names checkHeader accepts, in column order. Some payload keys differ from them, as
    // the expected payload shows: OrderID becomes orderId and partener becomes partenerDoc.
    static constexpr std::array<const char*, 10> good = {
        "dataDoc",  "nrDoc",         "OrderID",       "sumaIncasata", "moneda",
        "partener", "Cont sintetic", "Cont analitic", "debCred",      "Nr.fact ZUV"};

    // Every call overwrites the same book.xlsx in the fixture's directory, so only the last
    // workbook written is read.
    sheet::Sheet read(const std::string& data) {
        const std::string path = dir.filePath(QStringLiteral("book.xlsx")).toStdString();
        XlsxBuilder::standard(data).write(path);
        return sheet::readActiveSheet(path, {"%d.%m.%Y", "%H:%M:%S", ",", "AM", "PM"});
    }
    // Runs the intake in its required order, header check and then payload build. An IntakeError
    // is folded into its message plus the cell named by its column and row: a wrong name in A
    // gives "... @A1". "<accepted>" comes back only when neither step throws.
    std::string failure(const std::string& data) {
        const sheet::Sheet s = read(data);
        try {
            intake::checkHeader(s);
            intake::buildPayload(s, "f.xlsx");
        } catch (const intake::IntakeError& e) {
            return e.message().toStdString() + " @" + sheet::cellName(e.column(), e.row());
        }
        return "<accepted>";
    }

    QTemporaryDir dir;
};

// Each of the ten names is replaced in turn. The expected cell is the letter for column i+1 in row
// 1, so i = 3 gives D1. The leading space is part of the message itself.
TEST_F(Intake, EachHeaderMismatchNamesItsColumn) {
    const char* wrongMessages[10] = {
        " Coloana A din fisier trebuie sa se numeasca \"dataDoc\"",
        " Coloana B din fisier trebuie sa se numeasca \"nrDoc\"",
        " Coloana C din fisier trebuie sa se numeasca \"OrderID\"",
        " Coloana D din fisier trebuie sa se numeasca \"sumaIncasata\"",
        " Coloana E din fisier trebuie sa se numeasca \"moneda\"",
        " Coloana F din fisier trebuie sa se numeasca \"partener\"",
        " Coloana G din fisier trebuie sa se numeasca \"Cont sintetic\"",
        " Coloana H din fisier trebuie sa se numeasca \"Cont analitic\"",
        " Coloana I din fisier trebuie sa se numeasca \"debCred\"",
        " Coloana J din fisier trebuie sa se numeasca \"Nr.fact ZUV\"",
    };
    for (std::size_t i = 0; i < 10; ++i) {
        auto names = good;
        names[i] = "altceva";
        EXPECT_EQ(failure(header(names)),
                  std::string(wrongMessages[i]) + " @" +
                      sheet::columnLetters(static_cast<std::uint32_t>(i + 1)) + "1");
    }
}

// Upper- and lower-case variants of every name pass, so ASCII letters compare without regard to
// case. A trailing space on A is refused, so no trimming is done.
TEST_F(Intake, HeadersCompareWithAsciiCapitalsFoldedAndNothingTrimmed) {
    EXPECT_EQ(failure(header({"DATADOC", "NRDOC", "orderid", "SumaIncasata", "MONEDA", "Partener",
                              "CONT SINTETIC", "cont analitic", "DEBCRED", "NR.FACT ZUV"})),
              "<accepted>");
    auto trailing = good;
    trailing[0] = "dataDoc ";
    EXPECT_EQ(failure(header(trailing)),
              " Coloana A din fisier trebuie sa se numeasca \"dataDoc\" @A1");
    auto nonAscii = good;
    nonAscii[5] = "PARTENER\xC4\x82"; // a capital beyond ASCII is not folded
    EXPECT_EQ(failure(header(nonAscii)),
              " Coloana F din fisier trebuie sa se numeasca \"partener\" @F1");
}

// An empty sheet fails first at A1. Rows 2 and 4 without row 3 give a missing row, reported at
// column A. In row 7 the missing E7 is found only after rows 2 to 6 pass, showing the check goes
// row by row.
TEST_F(Intake, AbsentRowsAndCellsAreNamed) {
    EXPECT_EQ(failure(""), "Lipseste celula A1 @A1");
    std::string shortHeader = header(good);
    // Erasing from the start of the E1 cell up to the start of the F1 cell removes exactly that
    // one cell element.
    shortHeader.erase(shortHeader.find("<c r=\"E1\""),
                      shortHeader.find("<c r=\"F1\"") - shortHeader.find("<c r=\"E1\""));
    EXPECT_EQ(failure(shortHeader), "Lipseste celula E1 @E1");
    EXPECT_EQ(failure(header(good) + dataRow(2) + dataRow(4)), "Lipseste randul 3 din fisier @A3");
    std::string gap = dataRow(7);
    gap.erase(gap.find("<c r=\"E7\""), gap.find("<c r=\"F7\"") - gap.find("<c r=\"E7\""));
    EXPECT_EQ(failure(header(good) + dataRow(2) + dataRow(3) + dataRow(4) + dataRow(5) +
                      dataRow(6) + gap),
              "Lipseste celula E7 @E7");
    // A row after the last receipt with only formatting, or only cells beyond J, is a data row.
    EXPECT_EQ(failure(header(good) + dataRow(2) + "<row r=\"3\" ht=\"20\" customHeight=\"1\"/>"),
              "Lipseste celula A3 @A3");
    EXPECT_EQ(failure(header(good) + dataRow(2) + "<row r=\"3\">" + cell(11, 3, "K") + "</row>"),
              "Lipseste celula A3 @A3");
}

// A cell holding the null character (written _x0000_ in the file) would have the server refuse
// the whole array without saying where: the intake stops first, naming the cell.
TEST_F(Intake, ANullCharacterInACellIsNamedBeforeAnythingIsSent) {
    // The text v6 in F3 is replaced with one holding the _x0000_ escape; row 2 is untouched, so
    // the error must name F3.
    std::string row = dataRow(3);
    row.replace(row.find(">v6<"), 4, ">Client _x0000_ Unu<");
    EXPECT_EQ(failure(header(good) + dataRow(2) + row),
              "Celula F3 contine caracterul nul (U+0000), pe care serverul nu il poate primi; "
              "stergeti-l din fisier. Nimic nu a fost trimis. @F3");
}

// Row 2's first cell holds quotes and a non-ASCII letter, to check escaping inside the payload.
// Row 3 has a B3 element with only a style, C3 to J3, and a K3 cell that must not reach the
// payload, since only A to J are read.
TEST_F(Intake, ThePayloadHoldsOneObjectPerDataRow) {
    const std::string data = header(good) + dataRow(2, "Ana \"Ș\"") + "<row r=\"3\">" +
                             cell(1, 3, "x") + "<c r=\"B3\" s=\"0\"/>" +
                             [] {
                                 std::string cells;
                                 for (std::uint32_t c = 3; c <= 10; ++c)
                                     cells += cell(c, 3, "w");
                                 return cells;
                             }() +
                             cell(11, 3, "not read") + "</row>";
    const sheet::Sheet s = read(data);
    intake::checkHeader(s);
    const std::string payload = intake::buildPayload(s, "încasări dec.xlsx");
    // Keys follow column order and end with numeFisier, which carries the name passed to
    // buildPayload with its non-ASCII letters as raw UTF-8. Only the part up to the comma after
    // the first object is compared.
    const std::string first =
        R"([{"dataDoc":"Ana \"Ș\"","nrDoc":"v2","orderId":"v3","sumaIncasata":"v4","moneda":"v5","partenerDoc":"v6","contSintetic":"v7","contAnalitic":"v8","debCred":"v9","nrFactZuv":"v10","numeFisier":"încasări dec.xlsx"},)";
    EXPECT_EQ(payload.substr(0, first.size()), first);
    const QJsonArray rows = QJsonDocument::fromJson(QByteArray::fromStdString(payload)).array();
    // Two objects for two data rows, each with ten column keys plus numeFisier, giving 11.
    ASSERT_EQ(rows.size(), 2);
    const QJsonObject second = rows.at(1).toObject();
    EXPECT_EQ(second.keys().size(), 11);
    EXPECT_EQ(second.value(QStringLiteral("nrDoc")).toString(), QString())
        << "a cell with only formatting is empty text";
    EXPECT_FALSE(QString::fromStdString(payload).contains(QStringLiteral("not read")));
}

// With no data row the payload is an empty array, not an error.
TEST_F(Intake, AHeaderOnlySheetSendsAnEmptyArray) {
    const sheet::Sheet s = read(header(good));
    intake::checkHeader(s);
    EXPECT_EQ(intake::buildPayload(s, "f.xlsx"), "[]");
}

// In pieces the array is the same, whatever the pieces' size; a workbook refused at its last row
// gives no piece at all.
TEST_F(Intake, ThePayloadInPiecesIsTheSameArray) {
    // 39 data rows whose first cell wraps the row number in quotes, so every row needs escaping.
    std::string data = header(good);
    for (std::uint32_t r = 2; r <= 40; ++r)
        data += dataRow(r, "\"" + std::to_string(r) + "\"");
    const sheet::Sheet s = read(data);
    // A backslash in the file name makes numeFisier need escaping too.
    const std::string whole = intake::buildPayload(s, "f\\.xlsx");
    // Piece sizes run from one byte to 1 MiB, and the joined pieces must equal buildPayload's
    // text. More than one piece must arrive exactly when the size is below the whole length, so 1
    // << 20 yields a single piece.
    for (const std::size_t pieceBytes :
         {std::size_t{1}, std::size_t{100}, std::size_t{1000}, std::size_t{1} << 20}) {
        std::string joined;
        int pieces = 0;
        intake::writePayload(s, "f\\.xlsx", pieceBytes, [&](std::string_view piece) {
            joined.append(piece);
            ++pieces;
        });
        EXPECT_EQ(joined, whole) << pieceBytes;
        EXPECT_EQ(pieces > 1, pieceBytes < whole.size()) << pieceBytes;
    }

    // Row 42 after row 40 leaves row 41 missing. The sink must never be called, even with one-byte
    // pieces, so the whole sheet is checked before any piece is handed on.
    const sheet::Sheet gap = read(data + dataRow(42));
    int pieces = 0;
    try {
        intake::writePayload(gap, "f.xlsx", 1, [&](std::string_view) { ++pieces; });
        FAIL() << "written";
    } catch (const intake::IntakeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Lipseste randul 41 din fisier"));
    }
    EXPECT_EQ(pieces, 0);
}

// Past its first piece the array is made in blocks, every other one on a second thread: each
// row arrives once and in order, whatever the pieces' size, with an odd or even number of blocks
// and a last block short or full.
TEST_F(Intake, ThePayloadOfManyRowsArrivesWholeAndInOrder) {
    // Text that depends on the row: "r" and the number, then r % 37 copies of a backslash (odd
    // rows) or x (even rows), plus a quoted non-ASCII letter when r is a multiple of 5. For
    // example, r = 10 gives "r10", ten x's, then the quoted part.
    const auto textOf = [](std::uint32_t r) {
        return "r" + std::to_string(r) + std::string(r % 37, r % 2 ? '\\' : 'x') +
               (r % 5 ? "" : "\"ș\"");
    };
    // Last rows 998 and 1001 give 997 and 1000 data rows.
    for (const std::uint32_t last : {998u, 1001u}) {
        std::string data = header(good);
        for (std::uint32_t r = 2; r <= last; ++r) {
            std::string escaped;
            // Quotes are written as the XML entity and other bytes as they are, so the reader
            // gives back exactly textOf(r).
            for (const char c : textOf(r))
                escaped += c == '"' ? std::string("&quot;") : std::string(1, c);
            data += dataRow(r, escaped);
        }
        const sheet::Sheet s = read(data);
        const std::string whole = intake::buildPayload(s, "f.xlsx");
        for (const std::size_t pieceBytes : {std::size_t{1}, std::size_t{700}, std::size_t{5000},
                                             std::size_t{40000}, std::size_t{1} << 20}) {
            std::string joined;
            intake::writePayload(s, "f.xlsx", pieceBytes,
                                 [&](std::string_view piece) { joined.append(piece); });
            // ASSERT stops at the first mismatch, naming the row count and piece size.
            ASSERT_EQ(joined, whole) << last << " rows, pieces of " << pieceBytes;
        }
        const QJsonArray rows = QJsonDocument::fromJson(QByteArray::fromStdString(whole)).array();
        // One object per row from 2 to last; row 1 is the header.
        ASSERT_EQ(rows.size(), static_cast<qsizetype>(last - 1));
        // Comparing each dataDoc with textOf in sequence proves every row arrives once and in
        // order.
        for (std::uint32_t r = 2; r <= last; ++r)
            ASSERT_EQ(
                rows.at(r - 2).toObject().value(QStringLiteral("dataDoc")).toString().toStdString(),
                textOf(r))
                << r;
    }
}

// The command-line tool, as a support person would run it.
TEST_F(Intake, TalveraPayloadPrintsThePayloadOrTheMessage) {
    // Runs the tool under a UTF-8 C locale with stderr merged into stdout, reads the whole output
    // through the pipe, and sets status to the exit code taken from pclose.
    const auto run = [](const std::string& file, int& status) {
        const std::string command = "LC_ALL=C.UTF-8 " TALVERA_PAYLOAD " '" + file + "' 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::string out;
        char buf[4096];
        for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;)
            out.append(buf, n);
        status = WEXITSTATUS(pclose(pipe));
        return out;
    };
    // A capitalised extension checks case folding. The expected numeFisier is just
    // "Incasari.XLSX", not the full path passed on the command line.
    const std::string good_ = dir.filePath(QStringLiteral("Incasari.XLSX")).toStdString();
    XlsxBuilder::standard(header(good) + dataRow(2)).write(good_);
    int status = -1;
    // On success the tool prints the array and one newline, and exits with 0.
    EXPECT_EQ(
        run(good_, status),
        R"([{"dataDoc":"01.02.2026","nrDoc":"v2","orderId":"v3","sumaIncasata":"v4","moneda":"v5","partenerDoc":"v6","contSintetic":"v7","contAnalitic":"v8","debCred":"v9","nrFactZuv":"v10","numeFisier":"Incasari.XLSX"}])"
        "\n");
    EXPECT_EQ(status, 0);
    // Output that cannot be written is a failure, not a success with nothing printed.
    const std::string full = "LC_ALL=C.UTF-8 " TALVERA_PAYLOAD " '" + good_ + "' 2>&1 >/dev/full";
    FILE* pipe = popen(full.c_str(), "r");
    // Zeroed, and read into at most one byte less, so said stays terminated for the failure
    // message.
    char said[512] = {};
    const std::size_t n = fread(said, 1, sizeof said - 1, pipe);
    EXPECT_EQ(WEXITSTATUS(pclose(pipe)), 1);
    // rfind at position 0 tests that the output starts with the prefix.
    EXPECT_EQ(std::string(said, n).rfind("talvera-payload: the payload could not be written: ", 0),
              0u)
        << said;

    const std::string bad = dir.filePath(QStringLiteral("bad.xlsx")).toStdString();
    auto names = good;
    names[0] = "data";
    XlsxBuilder::standard(header(names)).write(bad);
    // "Err - " followed by the message's own leading space gives the two spaces.
    EXPECT_EQ(run(bad, status), "Err -  Coloana A din fisier trebuie sa se numeasca \"dataDoc\"\n");
    EXPECT_EQ(status, 1);

    // The .bak file does not exist, yet the extension message appears, so the name is checked
    // before the file is opened.
    EXPECT_EQ(run(bad + ".bak", status), "Extensia fisier trebuie sa fie \"xlsx\"\n");
    EXPECT_EQ(status, 1);
    const std::string text = dir.filePath(QStringLiteral("text.xlsx")).toStdString();
    // An empty file with the right extension is refused with that message and status 1.
    std::fclose(std::fopen(text.c_str(), "w"));
    EXPECT_EQ(run(text, status), "Unsupported document format.\n");
    EXPECT_EQ(status, 1);
}

} // namespace

// One case: rows 2 to 4 over columns A to K, where the listed cells become formulas with a saved
// 0.
struct SavedValueCase {
    const char* calcPr;   // in the workbook part, or "" for none
    const char* formulas; // cells with a formula, each "<column letter><row>", e.g. "D3 B4"
    const char* outcome;  // the cell refused, or "<accepted>"
};

// Reuses the Intake fixture's helpers and directory, with one SavedValueCase per instance.
class SavedValues : public Intake, public ::testing::WithParamInterface<SavedValueCase> {};

// A workbook whose saved formula values a spreadsheet program would calculate again on opening is
// not sent: the values it carries may be stale (a 0 for the amount a spreadsheet program shows).
TEST_P(SavedValues, OfAWorkbookToBeRecalculatedAreNotTrusted) {
    // Spaces around the list let find match whole cell names only.
    const std::string formulas = std::string(" ") + GetParam().formulas + " ";
    std::string data = header(good);
    for (std::uint32_t r = 2; r <= 4; ++r) {
        std::string row = "<row r=\"" + std::to_string(r) + "\">";
        // Columns run to 11 so K, outside the ten read columns, can hold a formula.
        for (std::uint32_t c = 1; c <= 11; ++c) {
            const std::string name = sheet::cellName(c, r);
            // A formula cell has a shared-formula element and a saved value of 0, with no inline
            // text.
            row += formulas.find(" " + name + " ") == std::string::npos
                       ? cell(c, r, "v")
                       : "<c r=\"" + name + "\"><f t=\"shared\" si=\"0\"/><v>0</v></c>";
        }
        data += row + "</row>";
    }
    auto book = XlsxBuilder::standard(data);
    // Replaces the workbook part with one sheet plus the case's calcPr, so the recalculation
    // setting is the only difference between cases.
    book.part(
        "xl/workbook.xml",
        std::string(
            R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Incasari" sheetId="1" r:id="rId1"/></sheets>)") +
            GetParam().calcPr + "</workbook>");
    const std::string path = dir.filePath(QStringLiteral("book.xlsx")).toStdString();
    book.write(path);
    // Read directly rather than through read(), which would rebuild the workbook with standard
    // parts and drop the custom workbook part.
    const sheet::Sheet s = sheet::readActiveSheet(path, {"%d.%m.%Y", "%H:%M:%S", ",", "AM", "PM"});
    std::string outcome = "<accepted>";
    std::size_t sent = 0;
    try {
        // Small 16-byte pieces mean any piece written before the refusal would show up in sent.
        intake::writePayload(s, "f.xlsx", 16,
                             [&](std::string_view piece) { sent += piece.size(); });
    } catch (const intake::IntakeError& e) {
        outcome = sheet::cellName(e.column(), e.row());
        EXPECT_EQ(e.message(),
                  QStringLiteral("Celula %1 are o formula, iar fisierul cere ca formulele sa fie "
                                 "calculate din nou la deschidere: valoarea salvata in el poate sa "
                                 "nu fie cea pe care o arata un program de calcul tabelar. "
                                 "Deschideti fisierul intr-un program de calcul tabelar, salvati-l "
                                 "si preluati-l din nou. Nimic nu a fost trimis.")
                      .arg(QString::fromStdString(outcome)));
        EXPECT_EQ(sent, 0u);
    }
    EXPECT_EQ(outcome, GetParam().outcome);
}

// Asks for full calculation on load. With it, a formula in A to J is refused; a calcPr without
// fullCalcOnLoad, or none at all, lets the saved values through.
constexpr const char* recalculated = R"(<calcPr calcId="0" fullCalcOnLoad="1"/>)";

// "J4 D3 B3" gives B3 because row 3 comes before row 4 and B before D. "J2 A4" gives J2 because
// row 2 wins even though A lies left of J.
INSTANTIATE_TEST_SUITE_P(
    Cases, SavedValues,
    ::testing::Values(SavedValueCase{recalculated, "D3", "D3"},
                      // The first by row, then by column.
                      SavedValueCase{recalculated, "J4 D3 B3", "B3"},
                      SavedValueCase{recalculated, "J2 A4", "J2"},
                      // Outside the ten columns, or no recalculation asked: the saved values stand.
                      SavedValueCase{recalculated, "K2", "<accepted>"},
                      SavedValueCase{recalculated, "", "<accepted>"},
                      SavedValueCase{R"(<calcPr calcId="191029"/>)", "D3", "<accepted>"},
                      SavedValueCase{"", "D3", "<accepted>"}));

namespace {

// The texts the server keeps of a row, as the read-back returns them (receipt number, order,
// partner, accounts, debtor or creditor, invoice, file name).
std::vector<QString> kept(const QString& nr, const QString& partner = QStringLiteral("v6")) {
    // Eight texts in the order named above. Only the receipt number and partner vary; the rest
    // match dataRow's values and the file name "f.xlsx".
    return {nr,
            QStringLiteral("v3"),
            partner,
            QStringLiteral("v7"),
            QStringLiteral("v8"),
            QStringLiteral("v9"),
            QStringLiteral("v10"),
            QStringLiteral("f.xlsx")};
}

} // namespace

// Recorded rows are tied to workbook rows by what the server keeps as sent: spaces at either end
// aside, identical rows in workbook order, and a row that matches none is left untied, not guessed.
TEST_F(Intake, RecordedRowsAreTiedToTheirWorkbookRows) {
    // Rows 2 to 6 differ only in column B: row 3 has a space before its number and extra bytes
    // after it, row 5 repeats row 2's "N2", and row 6 is marked in the comment below.
    std::string data = header(good);
    for (std::uint32_t r = 2; r <= 6; ++r) {
        std::string row = "<row r=\"" + std::to_string(r) + "\">" + cell(1, r, "01.02.2026");
        row += cell(2, r,
                    r == 3   ? " N3\xC2\xA0"
                    : r == 5 ? "N2"
                    : r == 6 ? "N\xE2\x80\x8B"
                               "6\xC2\xA0 \xE2\x80\x83"
                               "x" // zero-width, then spaces
                             : "N" + std::to_string(r));
        for (std::uint32_t c = 3; c <= 10; ++c)
            row += cell(c, r, "v" + std::to_string(c));
        data += row + "</row>";
    }
    const sheet::Sheet s = read(data);
    // Rows 2 and 5 are alike; the server stores the number of row 3 trimmed and that of row 6 as
    // it reads, and one row that is not in the workbook at all.
    const std::vector<std::vector<QString>> texts = {
        kept(QStringLiteral("N2")),
        kept(QStringLiteral("N3")),
        kept(QStringLiteral("N2")),
        kept(QStringLiteral("N4")),
        kept(QStringLiteral("N4"), QStringLiteral("alt partener")),
        kept(QStringLiteral("N6 x"))};
    // One default entry per text; placeOnSheet sets sheetRow, with 0 meaning untied.
    std::vector<receipts::RecordedRow> recorded(texts.size());
    receipts::placeOnSheet(recorded, texts, s, "f.xlsx");
    std::vector<std::uint32_t> rows;
    for (const auto& r : recorded)
        rows.push_back(r.sheetRow);
    // The first "N2" takes row 2 and the second takes row 5, since row 2 is already used. "N3"
    // ties row 3 despite its spaces. The first "N4" ties row 4, but the one with another partner
    // matches nothing and gets 0. "N6 x" ties row 6.
    EXPECT_EQ(rows, (std::vector<std::uint32_t>{2, 3, 5, 4, 0, 6}));

    // Another file's name ties nothing.
    std::vector<receipts::RecordedRow> other(1);
    // The same texts as row 2, but with a different file name, stay untied.
    receipts::placeOnSheet(other, {kept(QStringLiteral("N2"))}, s, "alt.xlsx");
    EXPECT_EQ(other[0].sheetRow, 0u);
}

// Four rows are sent and recorded, and one is untied. Each recorded entry gives a date, a receipt
// text, a problem and a workbook row. A is fine, B has no date and a problem, C is dated before
// listedFrom, and D has a problem but workbook row 0.
TEST(IntakeReport, SaysWhatTheListingCannotShowAndWhy) {
    receipts::IntakeReport report;
    report.sentRows = 4;
    report.recordedRows = 4;
    report.unplacedRows = 1;
    report.recorded = {
        {QDate(2026, 2, 1), QStringLiteral("A"), QString(), 2},
        {QDate(), QStringLiteral("B"), QStringLiteral("Lipseste data incasarii."), 3},
        {QDate(2025, 12, 1), QStringLiteral("C"), QString(), 4},
        {QDate(2026, 2, 1), QStringLiteral("D"), QStringLiteral("Problema."), 0}};
    const QDate listedFrom(2026, 1, 1);
    // Dates in the expected texts use the system locale's short format, so the test holds under
    // any locale.
    const QString early = QLocale::system().toString(QDate(2025, 12, 1), QLocale::ShortFormat);
    const QString from = QLocale::system().toString(listedFrom, QLocale::ShortFormat);
    EXPECT_EQ(receipts::reportDetails(report, listedFrom),
              QStringLiteral(
                  "Randul 3, incasarea B: Lipseste data incasarii. Nu apare in lista incasarilor: "
                  "nu are o data care poate fi citita (o arata lista cu data de inceput goala).\n"
                  "Randul 4, incasarea C: Nu apare in lista incasarilor de la %1: are data %2.\n"
                  "Un rand negasit in fisier, incasarea D: Problema.")
                  .arg(from, early));
    EXPECT_EQ(
        receipts::dryRunSummary(report, listedFrom),
        QStringLiteral(
            "Verificare: nimic nu a fost inregistrat.\n"
            "Din 4 randuri, 2 ar fi preluate cu probleme; sunt marcate in fisierul afisat.\n"
            "1 nu au o data care poate fi citita: lista incasarilor le-ar arata doar cu data de "
            "inceput goala.\n"
            "1 au data inainte de %1: nu apar in lista de la aceasta data.\n"
            "1 nu au putut fi legate de un rand din fisier; vedeti detaliile.")
            .arg(from));
    // Notes go only to rows 3 and 4; D has no workbook row to mark.
    EXPECT_EQ(receipts::rowNotes(report, listedFrom).size(), 2u)
        << "the untied row marks no workbook row";

    // Only rows with a problem go to the workbook of problem rows; the untied one is named.
    EXPECT_EQ(receipts::problemRows(report),
              (std::map<std::uint32_t, QString>{{3, QStringLiteral("Lipseste data incasarii.")}}));
    // D is named with its date in the same short format.
    EXPECT_EQ(
        receipts::unplacedProblems(report),
        QStringList{QStringLiteral("incasarea D din %1: Problema.")
                        .arg(QLocale::system().toString(QDate(2026, 2, 1), QLocale::ShortFormat))});
    const receipts::ProblemRowsOffer offer = receipts::ProblemRowsOffer::of(report, true);
    // The message counts one saved row and one untied row.
    EXPECT_EQ(offer.savedMessage(QStringLiteral("f-probleme.xlsx")),
              QStringLiteral(
                  "Au fost salvate 1 randuri cu probleme in fisierul f-probleme.xlsx, fiecare cu "
                  "problema ei in coloana \"Problema\". Corectati-le acolo, apoi verificati si "
                  "preluati fisierul.\nRandurile sunt deja inregistrate in lista, cu problema "
                  "lor: stergeti-le din lista inainte de a prelua fisierul corectat, altfel vor fi "
                  "notate ca existente deja in log.\n1 randuri cu probleme nu au putut fi legate "
                  "de un rand din fisier si nu sunt in fisierul salvat; sunt in detalii."));

    // A server that records fewer rows than were sent is told.
    report.sentRows = 5;
    // With 5 sent against 4 recorded, both texts end with a line giving the two counts, each in
    // its own wording.
    EXPECT_TRUE(receipts::reportDetails(report, listedFrom)
                    .endsWith(QStringLiteral("Randuri trimise: 5; inregistrate de server: 4.")));
    EXPECT_TRUE(
        receipts::dryRunSummary(report, listedFrom)
            .endsWith(QStringLiteral("Serverul ar inregistra 4 randuri din cele 5 trimise.")));
}
