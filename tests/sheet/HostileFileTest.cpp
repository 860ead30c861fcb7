/*
 * Feeds the workbook reader inputs that break the rules of a workbook and checks the exact message
 * of each refusal. The inputs include files that are no zip, OLE containers, special files,
 * document type declarations, truncated or malformed XML, bad shared-string indexes, references
 * outside the sheet's limits or out of order, overlong cell text, relationship targets and
 * duplicate zip entries. Most cases build a package with `XlsxBuilder` and pass it to the
 * fixture's `failureOf`, or write raw bytes and call `failureOfFile`. The fixture's `read` and
 * `text` check what a package that reads without error holds. Some cases call
 * `sheet::readSheetPart` on one part's XML, so the same messages are checked without a package
 * around them.
 */
#include "SheetFixture.h"
#include "detail/SheetPart.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <fstream>

using testing_support::XlsxBuilder;

namespace {

using HostileFile = SheetFixture;

// Binary mode writes the bytes unchanged; the temporary stream is flushed and closed at the end of
// the statement.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// `rfind` from position 0 only tries a match at the start, so this is a prefix test.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

// A text file, an empty file and a zip without workbook parts all give the same message.
TEST_F(HostileFile, WhatIsNoWorkbookIsSaidSo) {
    writeBytes(path("text.xlsx"), "dataDoc;nrDoc\n01.02.2026;CH1\n");
    EXPECT_EQ(failureOfFile(path("text.xlsx")), "Unsupported document format");
    writeBytes(path("empty.xlsx"), "");
    EXPECT_EQ(failureOfFile(path("empty.xlsx")), "Unsupported document format");
    // A zip that is no workbook.
    XlsxBuilder notBook;
    notBook.part("readme.txt", "hello");
    EXPECT_EQ(failureOf(notBook), "Unsupported document format");
}

// Found by fuzzing: a self-closing cell outside any row; the end of the element still arrived
// after the error of its start, and the sheet's last row was read where there was none.
TEST_F(HostileFile, AnEmptyCellOutsideAnyRowIsRefusedCleanly) {
    try {
        // The prefixed `x:rowY` is not a row element, so `x:c` stands outside any row, and reading
        // must throw `SheetError` with that message.
        sheet::readSheetPart(
            "sheet1.xml",
            R"(<x:worksheet xmlns:x="m"><x:sheetData><x:rowY r="3"><x:c r="A3"/></x:rowY></x:sheetData></x:worksheet>)",
            {}, {}, false, format);
        // Reached only if no exception was thrown.
        FAIL() << "read";
    } catch (const sheet::SheetError& e) {
        EXPECT_STREQ(e.what(), "The sheet sheet1.xml has a cell outside any row");
    }
}

TEST_F(HostileFile, OnlyARegularFileIsRead) {
    const std::string fifo = path("fifo.xlsx");
    // Opening a FIFO for reading blocks until a writer opens it, so the type must be checked
    // before any open; otherwise the test would hang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(failureOfFile(fifo), "The file " + fifo + " is not a regular file") << "and no hang";
    const std::string folder = path("folder.xlsx");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    EXPECT_EQ(failureOfFile(folder), "The file " + folder + " is not a regular file");
    // `/dev/zero` is a character device that never ends, so it is refused by its type, not read.
    EXPECT_EQ(failureOfFile("/dev/zero"), "The file /dev/zero is not a regular file");
    const std::string gone = path("gone.xlsx");
    // A missing path reports the failed open with the system's error text.
    EXPECT_EQ(failureOfFile(gone),
              "The file " + gone + " cannot be opened: No such file or directory");
}

TEST_F(HostileFile, OleContainersAreNamed) {
    // The leading bytes of an OLE container followed by 512 zero bytes. Stream names are appended
    // below in UTF-16LE, each ASCII character followed by a zero byte.
    std::string ole = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + std::string(512, '\0');
    std::string encrypted = ole;
    for (char c : std::string("EncryptionInfo")) {
        encrypted.push_back(c);
        encrypted.push_back('\0');
    }
    writeBytes(path("secret.xlsx"), encrypted);
    // Only the start is compared, since the message goes on after it.
    EXPECT_TRUE(startsWith(failureOfFile(path("secret.xlsx")), "The workbook is encrypted"))
        << failureOfFile(path("secret.xlsx"));
    std::string legacy = ole;
    for (char c : std::string("Workbook")) {
        legacy.push_back(c);
        legacy.push_back('\0');
    }
    writeBytes(path("old.xlsx"), legacy);
    EXPECT_TRUE(
        startsWith(failureOfFile(path("old.xlsx")), "The file is a legacy Excel workbook (.xls)"));
}

TEST_F(HostileFile, ADocumentTypeIsRefused) {
    auto book = XlsxBuilder::standard({});
    // The declaration names an external entity that cell A1 uses. The part is refused at the
    // declaration, so the entity is never expanded into a cell.
    book.part(
        "xl/worksheets/sheet1.xml",
        R"(<?xml version="1.0"?><!DOCTYPE x [<!ENTITY e SYSTEM "file:///etc/passwd">]>)"
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>&e;</t></is></c></row></sheetData></worksheet>)");
    EXPECT_EQ(failureOf(book), "The workbook part xl/worksheets/sheet1.xml declares a document "
                               "type, which a workbook never does; the file is refused");
}

TEST_F(HostileFile, ATruncatedSheetIsAnErrorNotAShorterSheet) {
    auto book = XlsxBuilder::standard({});
    const std::string whole = XlsxBuilder::worksheet(
        R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="2"><c r="A2"><v>2</v></c></row>)");
    // `<row r="2"` is found at its '<', and 12 characters keep `<row r="2"><`. The part therefore
    // ends inside a tag with no elements closed, and must be an error, not a one-row sheet.
    book.part("xl/worksheets/sheet1.xml", whole.substr(0, whole.find("<row r=\"2\"") + 12));
    EXPECT_TRUE(
        startsWith(failureOf(book),
                   "The workbook part xl/worksheets/sheet1.xml is not well-formed XML (line 1): "))
        << failureOf(book);
}

TEST_F(HostileFile, SharedStringIndexesAreChecked) {
    const auto book = XlsxBuilder::standard(R"(<row r="7"><c r="B7" t="s"><v>2</v></c></row>)",
                                            XlsxBuilder::sharedStrings({"a", "b"}));
    // Indexes start at 0, so a table of two holds 0 and 1, and 2 is one past the end.
    EXPECT_EQ(
        failureOf(book),
        "The cell B7 of xl/worksheets/sheet1.xml refers to shared string 2, but the table holds 2");
    EXPECT_EQ(failureOf(XlsxBuilder::standard(R"(<row r="1"><c r="A1" t="s"><v>-1</v></c></row>)",
                                              XlsxBuilder::sharedStrings({"a"}))),
              "The cell A1 of xl/worksheets/sheet1.xml refers to the shared string \"-1\", which "
              "is no index");
    // Twenty nines exceed 2^64 − 1, so the text is no index. Exactly 18446744073709551615 parses
    // as an index and is only out of range, so the full unsigned 64-bit range is read.
    EXPECT_EQ(failureOf(XlsxBuilder::standard(
                  R"(<row r="1"><c r="A1" t="s"><v>99999999999999999999</v></c></row>)",
                  XlsxBuilder::sharedStrings({"a"}))),
              "The cell A1 of xl/worksheets/sheet1.xml refers to the shared string "
              "\"99999999999999999999\", which is no index");
    EXPECT_EQ(failureOf(XlsxBuilder::standard(
                  R"(<row r="1"><c r="A1" t="s"><v>18446744073709551615</v></c></row>)",
                  XlsxBuilder::sharedStrings({"a"}))),
              "The cell A1 of xl/worksheets/sheet1.xml refers to shared string "
              "18446744073709551615, but the table holds 1");
    // Trailing text, a sign, a leading space, hex, a decimal point, an exponent and non-ASCII
    // bytes are each refused as an index.
    for (const char* index : {"1x", "+1", " 1", "0x1", "1.0", "1e0", "Ù¡"}) {
        EXPECT_EQ(
            failureOf(XlsxBuilder::standard(std::string(R"(<row r="1"><c r="A1" t="s"><v>)") +
                                                index + "</v></c></row>",
                                            XlsxBuilder::sharedStrings({"a", "b"}))),
            std::string("The cell A1 of xl/worksheets/sheet1.xml refers to the shared string \"") +
                index + "\", which is no index");
    }
    // Leading zeros are still the number.
    EXPECT_EQ(text(read(XlsxBuilder::standard(R"(<row r="1"><c r="A1" t="s"><v>001</v></c></row>)",
                                              XlsxBuilder::sharedStrings({"a", "b"}))),
                   1, 1),
              "b");
    // Without a shared-strings part, the table is empty.
    auto noTable = XlsxBuilder::standard(
        R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1" t="s"><v>0</v></c></row>)");
    // Without the part the table has size 0, so index 0 fails on range and the file is not refused
    // for lacking a table.
    noTable.remove("xl/sharedStrings.xml");
    EXPECT_EQ(
        failureOf(noTable),
        "The cell B1 of xl/worksheets/sheet1.xml refers to shared string 0, but the table holds 0");
}

// The shared strings are read beside the sheet; which error is told does not depend on which
// of the two finishes first: the table's comes first, as it would reading one after the other,
// and of two bad cells the first in the sheet.
TEST_F(HostileFile, ErrorsAreToldInTheOrderOfReading) {
    // The table ends inside an unclosed `<si>`. Its error is told although the sheet also holds
    // "x" where a number belongs.
    const std::string badTable =
        R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>a</t></si><si>)";
    EXPECT_EQ(
        failureOf(XlsxBuilder::standard(R"(<row r="1"><c r="A1"><v>x</v></c></row>)", badTable))
            .rfind("The workbook part xl/sharedStrings.xml is not well-formed XML", 0),
        0u);
    // A1's index is out of range and B1 is no number, yet B1, which comes later in the sheet, is
    // told.
    EXPECT_EQ(failureOf(XlsxBuilder::standard(
                  R"(<row r="1"><c r="A1" t="s"><v>5</v></c><c r="B1"><v>x</v></c></row>)",
                  XlsxBuilder::sharedStrings({"a"}))),
              "The cell B1 of xl/worksheets/sheet1.xml holds \"x\", which is not a number")
        << "the sheet's own error ends its reading before the indexes are looked up";
    // Three bad indexes in two rows; A1, the first in the sheet, is the one told.
    EXPECT_EQ(
        failureOf(XlsxBuilder::standard(
            R"(<row r="1"><c r="A1" t="s"><v>1</v></c></row><row r="2"><c r="A2" t="s"><v>7</v></c><c r="B2" t="s"><v>8</v></c></row>)",
            XlsxBuilder::sharedStrings({"a"}))),
        "The cell A1 of xl/worksheets/sheet1.xml refers to shared string 1, but the table holds 1");
}

// The sheet's XML is scanned on one thread and its cells are built on another, which follows
// behind; a fault of a cell is still told before a fault of the XML that comes after it, however
// far behind the building is, and the other way round. The same when the sheet is read at once.
TEST_F(HostileFile, FaultsOfCellsAndOfTheXmlAreToldInTheOrderOfTheSheet) {
    // Builds good rows with a number in A and shared string 0 in B, so both sides of the reading
    // have real work before the fault.
    const auto rows = [](int from, int to) {
        std::string data;
        for (int r = from; r <= to; ++r) {
            const std::string n = std::to_string(r);
            data += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n +
                    "\" t=\"s\"><v>0</v></c></row>";
        }
        return data;
    };
    const std::string notNumber = R"(<row r="30001"><c r="A30001"><v>x</v></c></row>)";
    // Longer in bytes than the scanning side holds of any cell.
    const std::string overlong = R"(<row r="30001"><c r="C30001" t="inlineStr"><is><t>)" +
                                 std::string(4 * 32767 + 1, 'y') + "</t></is></c></row>";
    // A `<c>` closed by `</row>`, in row 30002 just after the cell fault's row 30001.
    const std::string malformed = R"(<row r="30002"><c></row>)";
    const std::string head = rows(1, 30000);
    // Starts at 30003 so that the rows stay in order around the two faults.
    const std::string tail = rows(30003, 40000);
    struct Case {
        std::string data;
        std::string message; // after "The ... <part> "
    };
    // The first three cases put a cell fault before a later XML fault, and the cell fault must
    // win; the second case puts the XML fault right after it. The last case puts the XML fault
    // first, and it wins over the later cell.
    const Case cases[] = {
        {head + notNumber + tail + malformed,
         "cell A30001 of % holds \"x\", which is not a number"},
        {head + notNumber + malformed, "cell A30001 of % holds \"x\", which is not a number"},
        {head + overlong + tail + malformed, "cell C30001 of % holds more than 32767 characters"},
        {head + malformed + tail + notNumber,
         "workbook part % is not well-formed XML (line 1): the element <c> is closed by </row>"},
    };
    // Puts the part's name in place of '%' and adds "The ". For example, "cell A30001 of %" with
    // "sheet1.xml" becomes "The cell A30001 of sheet1.xml".
    const auto expected = [](std::string message, const std::string& part) {
        return "The " + message.replace(message.find('%'), 1, part);
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failureOf(XlsxBuilder::standard(c.data)),
                  expected(c.message, "xl/worksheets/sheet1.xml"))
            << c.message;
        // Stays empty if no error is thrown, so the comparison then fails and shows the case.
        std::string atOnce;
        try {
            sheet::readSheetPart("sheet1.xml", XlsxBuilder::worksheet(c.data), {}, {}, false,
                                 format);
        } catch (const sheet::SheetError& e) {
            atOnce = e.what();
        }
        EXPECT_EQ(atOnce, expected(c.message, "sheet1.xml")) << c.message;
    }
}

TEST_F(HostileFile, ReferencesBeyondTheSheetsLimits) {
    // XFD1 and A1048576 are the last column and the last row and must read; one past either is
    // refused. A row number too large for any integer is quoted as written. "1,5" is no number,
    // because the file's values always use a point whatever the display separator.
    const std::pair<const char*, const char*> cases[] = {
        {R"(<row r="1"><c r="XFD1"><v>1</v></c></row>)", "<read>"},
        {R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)",
         "The sheet xl/worksheets/sheet1.xml has a cell named \"XFE1\", which is no cell of a "
         "sheet"},
        {R"(<row r="1"><c r="AAAAA1"><v>1</v></c></row>)",
         "The sheet xl/worksheets/sheet1.xml has a cell named \"AAAAA1\", which is no cell of a "
         "sheet"},
        {R"(<row r="1048576"><c r="A1048576"><v>1</v></c></row>)", "<read>"},
        {R"(<row r="1048577"/>)",
         "The sheet xl/worksheets/sheet1.xml has a row numbered \"1048577\", outside 1 to 1048576"},
        {R"(<row r="99999999999999999999"/>)",
         "The sheet xl/worksheets/sheet1.xml has a row numbered \"99999999999999999999\", outside "
         "1 to 1048576"},
        {R"(<row r="2"/><row r="2"/>)",
         "The sheet xl/worksheets/sheet1.xml lists row 2 twice or out of order"},
        {R"(<row r="1"><c r="B1"/><c r="A1"/></row>)",
         "The sheet xl/worksheets/sheet1.xml lists the cell A1 twice or out of order"},
        {R"(<row r="1"><c r="A2"/></row>)",
         "The sheet xl/worksheets/sheet1.xml lists the cell A2 in row 1"},
        {R"(<row r="1"><c r="A1"><v>1,5</v></c></row>)",
         "The cell A1 of xl/worksheets/sheet1.xml holds \"1,5\", which is not a number"},
    };
    for (const auto& [data, message] : cases)
        EXPECT_EQ(failureOf(XlsxBuilder::standard(data)), message) << data;
}

TEST_F(HostileFile, CellTextLimit) {
    // 32767 characters fit in a cell, and one more is refused.
    const std::string atLimit(32767, 'x');
    const auto s = read(XlsxBuilder::standard("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" +
                                              atLimit + "</t></is></c></row>"));
    EXPECT_EQ(text(s, 1, 1).size(), 32767u);
    EXPECT_EQ(failureOf(XlsxBuilder::standard("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" +
                                              atLimit + "x</t></is></c></row>")),
              "The cell A1 of xl/worksheets/sheet1.xml holds more than 32767 characters");
    // The same through the shared strings: a table item too long for a cell fails the cell that
    // shows it (counted in characters: 32,767 two-byte characters still fit).
    const std::string wide(32767, 'x');
    std::string twoByte;
    for (int i = 0; i < 32767; ++i)
        twoByte += "\xC8\x98";
    // The item under test is index 1, after "ok", and cell A1 refers to it.
    const auto shared = [&](const std::string& item) {
        return XlsxBuilder::standard(R"(<row r="1"><c r="A1" t="s"><v>1</v></c></row>)",
                                     XlsxBuilder::sharedStrings({"ok", item}));
    };
    EXPECT_EQ(text(read(shared(twoByte)), 1, 1), twoByte);
    EXPECT_EQ(failureOf(shared(wide + "x")),
              "The cell A1 of xl/worksheets/sheet1.xml holds more than 32767 characters");
}

// A target climbs no higher than the package's root, as a URI resolves: what it names is looked
// for inside the package, never outside it.
TEST_F(HostileFile, RelationshipsNeverLeaveThePackage) {
    // From `xl/`, "../../../" climbs past the root and stops there, so the target names a part
    // inside the package that does not exist. The error is therefore the missing sheet, and
    // nothing outside is read.
    auto book = XlsxBuilder::standard(R"(<row r="1"/>)");
    book.part(
        "xl/_rels/workbook.xml.rels",
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="../../../etc/passwd"/></Relationships>)");
    EXPECT_EQ(failureOf(book), "The workbook has no sheet \"Incasari\" part; it is not an .xlsx "
                               "workbook this program reads");
    // A target with a scheme points outside the package altogether and refuses the file.
    book.part(
        "xl/_rels/workbook.xml.rels",
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="http://example.org/sheet.xml"/></Relationships>)");
    EXPECT_EQ(failureOf(book), "The workbook part xl/_rels/workbook.xml.rels points outside the "
                               "workbook (http://example.org/sheet.xml); the file is refused");
    // The same target on a relationship the reader does not follow refuses nothing.
    auto other = XlsxBuilder::standard(R"(<row r="1"><c r="A1"><v>7</v></c></row>)");
    // From `xl/`, "../../" stops at the root, "worksheets/../" returns there, and the target
    // resolves to `xl/worksheets/sheet1.xml`. The customXml relationship is not followed, so its
    // outside target refuses nothing.
    other.part(
        "xl/_rels/workbook.xml.rels",
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="../../worksheets/../xl/worksheets/sheet1.xml"/><Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml" Target="http://example.org/item.xml"/></Relationships>)");
    EXPECT_EQ(text(read(other), 1, 1), "7");
}

TEST_F(HostileFile, DuplicateEntryNamesAreRefused) {
    // Two entries with names of one length, then the second renamed to the first in the raw bytes.
    auto book = XlsxBuilder::standard(R"(<row r="1"/>)");
    // `sheetX.xml` has the same length as `sheet1.xml`, so the in-place rename keeps every offset
    // and size in the zip valid.
    book.part("xl/worksheets/sheetX.xml",
              XlsxBuilder::worksheet(R"(<row r="1"><c r="A1"><v>666</v></c></row>)"));
    book.write(path());
    QFile file(QString::fromStdString(path()));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // `QByteArray::replace` changes every occurrence, the local header's and the central
    // directory's, so both entries carry the name.
    bytes.replace("xl/worksheets/sheetX.xml", "xl/worksheets/sheet1.xml");
    file.seek(0);
    // The bytes are as long as before, so writing from 0 covers the whole file and needs no
    // truncation.
    file.write(bytes);
    file.close();
    EXPECT_EQ(failureOfFile(path()),
              "The workbook holds the part xl/worksheets/sheet1.xml twice; it is damaged");
}

TEST_F(HostileFile, AMissingSheetPartIsNamed) {
    auto book = XlsxBuilder::standard(R"(<row r="1"/>)");
    book.remove("xl/worksheets/sheet1.xml");
    // A missing sheet part gives the same message as a relationship target that resolves to no
    // part.
    EXPECT_EQ(failureOf(book), "The workbook has no sheet \"Incasari\" part; it is not an .xlsx "
                               "workbook this program reads");
}

} // namespace
