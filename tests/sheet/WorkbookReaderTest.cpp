/*
 * Builds small workbooks in memory with XlsxBuilder, reads them through the SheetFixture's read
 * helper, and compares each cell's text as given by the fixture's text helper, which yields
 * "<absent>" for a cell that is not stored. The expected strings show dates as day.month.year and
 * decimals with a comma. The tests cover each cell type and number format, which rows and cells
 * exist, formula cells and how they show, the workbook part's date system, active sheet and
 * recalculation flag, parts found only through relationships, and a file path with letters beyond
 * ASCII.
 */
#include "SheetFixture.h"

#include <filesystem>

using testing_support::XlsxBuilder;

namespace {

using WorkbookReader = SheetFixture;

// Sixteen cells in row 1, columns A to P, one for each entry of `expected`; the shared-string
// cells A1, C1 and O1 point at items 0, 1 and 2 of `strings`.
TEST_F(WorkbookReader, EveryKindOfCellAsText) {
    const std::string data =
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>inline &amp; "quoted"</t></is></c>)"
        R"(<c r="C1" t="s"><v>1</v></c><c r="D1" t="b"><v>1</v></c><c r="E1" t="b"><v>0</v></c>)"
        R"(<c r="F1" t="e"><v>#DIV/0!</v></c><c r="G1"><v>1234567890123456</v></c><c r="H1"><v>2.5</v></c>)"
        R"(<c r="I1" s="1"><v>46000</v></c><c r="J1" s="2"><v>46000.5</v></c><c r="K1" s="3"><v>0.75</v></c>)"
        R"(<c r="L1" s="1"><f>A2+1</f><v>46000</v></c><c r="M1" t="str"><f>"x"&amp;"y"</f><v>xy</v></c>)"
        R"(<c r="N1" s="1"/><c r="O1" t="s"><v>2</v></c><c r="P1" s="4"><v>46000</v></c></row>)";
    // The second item joins its rich-text runs into "rich text" and leaves out the phonetic rPh
    // run; the third turns _x0009_ into a tab, and _x005F_ stands for the underscore, so
    // "_x005F_x" reads as "_x".
    const std::string strings =
        R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
        R"(<si><t>Ana ȘTIINȚĂ</t></si>)"
        R"(<si><r><t>rich </t></r><r><rPr><b/></rPr><t>text</t></r><rPh><t>ignored</t></rPh></si>)"
        R"(<si><t>tab_x0009_here_x005F_x</t></si></sst>)";
    // The style index s picks the listed number-format ids in order: s=1 is 14, s=2 is 22, s=3 is
    // 21 and s=4 is the custom 164, whose P1 still shows in the regional date form rather than as
    // yyyy-mm-dd.
    const auto s = read(XlsxBuilder::standard(
        data, strings, XlsxBuilder::styles({0, 14, 22, 21, 164}, {{164, "yyyy-mm-dd"}})));
    // Worked values: serial 46000 is 09.12.2025, its .5 fraction adds 12:00:00, and 0.75 of a day
    // is 18:00:00; G1's sixteen digits come back with fifteen significant digits in exponent form;
    // N1, a style without a value, is an empty string.
    const std::pair<int, const char*> expected[] = {
        {1, "Ana ȘTIINȚĂ"},
        {2, "inline & \"quoted\""},
        {3, "rich text"},
        {4, "TRUE"},
        {5, "FALSE"},
        {6, "#DIV/0!"},
        {7, "1,23456789012346E15"},
        {8, "2,5"},
        {9, "09.12.2025"},
        {10, "09.12.2025 12:00:00"},
        {11, "18:00:00"},
        {12, "46000"}, // a formula's cached value is a plain value
        {13, "xy"},
        {14, ""},
        {15, "tab\there_x"},
        {16, "09.12.2025"}};
    // The column number goes into the failure message so that a mismatch names its cell.
    for (const auto& [column, value] : expected)
        EXPECT_EQ(text(s, 1, static_cast<std::uint32_t>(column)), value) << "column " << column;
}

TEST_F(WorkbookReader, PresenceOfRowsAndCells) {
    // Row 2 holds only formatting, row 3 is not stored, row 4 has a cell beyond J only, and B1 is
    // absent between A1 and C1.
    const std::string data =
        R"(<row r="1"><c r="A1" t="inlineStr"><is><t>a</t></is></c><c r="C1" s="0"/></row>)"
        R"(<row r="2" ht="30" customHeight="1"/><row r="4"><c r="M4"><v>1</v></c></row>)";
    const auto s = read(XlsxBuilder::standard(data));
    // Rows 1, 2 and 4 are stored: a row element with no cells still counts, and row 3, never
    // written, does not.
    ASSERT_EQ(s.rows().size(), 3u);
    EXPECT_EQ(s.rows()[1].number, 2u);
    EXPECT_TRUE(s.rows()[1].cells.empty());
    // findRow gives null for an unstored row number rather than an empty row.
    EXPECT_EQ(s.findRow(3), nullptr);
    // The last row number is 4 though only three rows exist, so it follows the row numbers, not
    // the count.
    EXPECT_EQ(s.lastRowNumber(), 4u);
    EXPECT_EQ(text(s, 1, 2), "<absent>");
    EXPECT_EQ(text(s, 1, 3), "") << "a cell with only a style is present and empty";
    // M is the 13th column, well past the last cell of row 1.
    EXPECT_EQ(text(s, 4, 13), "1");
}

// Without r attributes, each cell takes the column after the previous cell and each row the number
// after the previous row: the first two cells become A1 and B1, the cell after the explicit E1
// becomes F1, and the second row is row 2.
TEST_F(WorkbookReader, CellsAndRowsWithoutReferencesContinueFromThePreviousOne) {
    const std::string data =
        R"(<row><c><v>1</v></c><c><v>2</v></c><c r="E1"><v>5</v></c><c><v>6</v></c></row><row><c><v>7</v></c></row>)";
    const auto s = read(XlsxBuilder::standard(data));
    EXPECT_EQ(text(s, 1, 1), "1");
    EXPECT_EQ(text(s, 1, 2), "2");
    EXPECT_EQ(text(s, 1, 5), "5");
    EXPECT_EQ(text(s, 1, 6), "6");
    EXPECT_EQ(text(s, 2, 1), "7");
}

// Only when the sheet view sets showFormulas does a formula cell show its formula with a leading
// "=" in place of its cached 3; B1, a plain value, is unaffected.
TEST_F(WorkbookReader, FormulasShownWhenTheSheetShowsThem) {
    auto book = XlsxBuilder::standard({});
    book.part(
        "xl/worksheets/sheet1.xml",
        XlsxBuilder::worksheet(
            R"(<row r="1"><c r="A1"><f>SUM(B1:C1)</f><v>3</v></c><c r="B1"><v>1</v></c></row>)",
            R"(<sheetViews><sheetView showFormulas="1" workbookViewId="0"/></sheetViews>)"));
    const auto s = read(book);
    EXPECT_EQ(text(s, 1, 1), "=SUM(B1:C1)");
    EXPECT_EQ(text(s, 1, 2), "1");
}

// A workbook that asks to be calculated again when opened, and the cells that have a formula,
// told by the formula element whether it has text (a shared formula's other cells have none).
TEST_F(WorkbookReader, FormulaCellsAndARecalculationOnOpeningAreKnown) {
    // Formulas sit in B3, in D2 (a shared master), and in D3 and C4 (shared cells whose formula
    // element is empty).
    auto book = XlsxBuilder::standard(
        R"(<row r="1"><c r="A1"><v>1</v></c></row>)"
        R"(<row r="2"><c r="A2"><v>2</v></c><c r="D2"><f t="shared" ref="D2:D3" si="0">A2*2</f><v>0</v></c></row>)"
        R"(<row r="3"><c r="B3" t="str"><f>"x"</f><v>x</v></c><c r="D3"><f t="shared" si="0"/><v>0</v></c></row>)"
        R"(<row r="4"><c r="C4"><f t="shared" si="1"/><v>5</v></c></row>)");
    auto s = read(book);
    EXPECT_FALSE(s.formulasRecalculatedOnLoad);
    // firstFormulaRow takes a column number and gives the first row holding a formula cell in that
    // column, or 0 when there is none.
    const std::vector<std::uint32_t> firstRows = {s.firstFormulaRow(1), s.firstFormulaRow(2),
                                                  s.firstFormulaRow(3), s.firstFormulaRow(4),
                                                  s.firstFormulaRow(5), s.firstFormulaRow(20000)};
    // Traced: column A has none (0), B has B3 (3), C has only C4 (4), D has D2 before D3 (2), E
    // has none, and column 20000 lies beyond every cell (0).
    EXPECT_EQ(firstRows, (std::vector<std::uint32_t>{0, 3, 4, 2, 0, 0}));

    // fullCalcOnLoad="1" on the workbook's calcPr turns the flag on.
    book.part(
        "xl/workbook.xml",
        R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Incasari" sheetId="1" r:id="rId1"/></sheets><calcPr calcId="0" fullCalcOnLoad="1"/></workbook>)");
    s = read(book);
    EXPECT_TRUE(s.formulasRecalculatedOnLoad);
    // A calcPr carrying only calcId leaves it off.
    book.part(
        "xl/workbook.xml",
        R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Incasari" sheetId="1" r:id="rId1"/></sheets><calcPr calcId="191029"/></workbook>)");
    EXPECT_FALSE(read(book).formulasRecalculatedOnLoad);
}

// The workbook part as current spreadsheet programs write it: besides the workbook's own
// workbookPr, an extension's element of the same local name, which has no date1904.
std::string workbookWith(const std::string& inside) {
    // Wraps `inside` in a workbook element that declares the main, relationships,
    // markup-compatibility and x15 prefixes, so that the x15 extension elements in the tests
    // parse.
    return R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" xmlns:x15="http://schemas.microsoft.com/office/spreadsheetml/2010/11/main">)" +
           inside + "</workbook>";
}

TEST_F(WorkbookReader, OnlyTheWorkbooksOwnElementsDecide) {
    // Style 1 is the date format 14, so A1's serial 1 shows which date system is in force.
    auto book = XlsxBuilder::standard(R"(<row r="1"><c r="A1" s="1"><v>1</v></c></row>)", {},
                                      XlsxBuilder::styles({0, 14}));
    const std::string sheets =
        R"(<sheets><sheet name="Incasari" sheetId="1" r:id="rId1"/></sheets>)";
    // The extension holds an x15 workbookPr, an x15 calcPr asking for recalculation and an x15
    // sheets list naming another sheet; none of them may count.
    const std::string extension =
        R"(<extLst><ext uri="{140A7094-0E35-4892-8432-C4D2E57EDEB5}"><x15:workbookPr chartTrackingRefBase="1"/></ext>)"
        R"(<ext uri="{x}"><x15:calcPr fullCalcOnLoad="1"/><x15:sheets><x15:sheet name="Alta" r:id="rId9"/></x15:sheets></ext></extLst>)";
    book.part("xl/workbook.xml",
              workbookWith(R"(<workbookPr date1904="1"/>)" + sheets + extension));
    auto s = read(book);
    // In the 1904 system serial 1 is 02.01.1904, so date1904 came from the workbook's own
    // workbookPr.
    EXPECT_EQ(text(s, 1, 1), "02.01.1904");
    EXPECT_FALSE(s.formulasRecalculatedOnLoad);
    EXPECT_EQ(s.name, "Incasari");
    // The extension before the workbook's own element changes nothing either.
    book.part(
        "xl/workbook.xml",
        workbookWith(R"(<workbookPr/>)" + sheets +
                     R"(<extLst><ext uri="{x}"><x15:workbookPr date1904="1"/></ext></extLst>)"));
    // With the workbook's own workbookPr empty, the 1900 system holds and serial 1 is 01.01.1900.
    EXPECT_EQ(text(read(book), 1, 1), "01.01.1900");
}

// A date cell written as ISO 8601 text is a date, whatever its format, shown as dates are.
TEST_F(WorkbookReader, DateCellsAreDates) {
    // A1 has no style, B1 the date format 14, C1 the time format 21, and D1 text that is not an
    // ISO date.
    auto book = XlsxBuilder::standard(
        R"(<row r="1"><c r="A1" t="d"><v>2021-03-02T08:47:12</v></c><c r="B1" t="d" s="1"><v>2017-03-16T00:00:00</v></c>)"
        R"(<c r="C1" t="d" s="2"><v>2021-03-02T08:47:12.9996</v></c><c r="D1" t="d"><v>nu e data</v></c></row>)",
        {}, XlsxBuilder::styles({0, 14, 21}));
    const auto s = read(book);
    // Without a format, the moment shows both its date and its time.
    EXPECT_EQ(text(s, 1, 1), "02.03.2021 08:47:12");
    EXPECT_EQ(text(s, 1, 2), "16.03.2017");
    // The .9996 of a second rounds up, so 08:47:12.9996 shows as 08:47:13 under the time format.
    EXPECT_EQ(text(s, 1, 3), "08:47:13");
    // A t="d" value that does not parse as a date falls back to its text unchanged.
    EXPECT_EQ(text(s, 1, 4), "nu e data");
}

// A shared formula's master cell and its other cells (whose formula element is empty) are all
// formula cells: one column, one rendering.
TEST_F(WorkbookReader, EveryCellWithAFormulaElementIsAFormulaCell) {
    // B3 holds the shared master and B4 a shared cell; both carry style 1, a date format.
    auto book = XlsxBuilder::standard(
        R"(<row r="3"><c r="B3" s="1"><f t="shared" ref="B3:B4" si="0">WORKDAY(A3,5)</f><v>40582</v></c></row>)"
        R"(<row r="4"><c r="B4" s="1"><f t="shared" si="0"/><v>40583</v></c><c r="C4" s="1"><v>40583</v></c></row>)",
        {}, XlsxBuilder::styles({0, 14}));
    const auto s = read(book);
    // Formula cells show their cached serial as a plain number despite the date style.
    EXPECT_EQ(text(s, 3, 2), "40582");
    EXPECT_EQ(text(s, 4, 2), "40583");
    // C4 has the same serial and style but no formula, so it shows as a date: 40583 is 09.02.2011.
    EXPECT_EQ(text(s, 4, 3), "09.02.2011");
}

// Differential formats (of conditional formats and tables) carry number formats that may reuse a
// built-in id; a cell's format comes from <numFmts> alone.
TEST_F(WorkbookReader, OnlyTheTopLevelNumberFormatsFormatCells) {
    // The dxfs give id 14 a percent format and id 164 a plain decimal one, and an extension's dxfs
    // give id 14 a third; cells may take their formats only from cellXfs and numFmts.
    const std::string styles =
        R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:x14="http://schemas.microsoft.com/office/spreadsheetml/2009/9/main">)"
        R"(<numFmts count="1"><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/></numFmts>)"
        R"(<cellStyleXfs count="1"><xf numFmtId="0"/></cellStyleXfs>)"
        R"(<cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/></cellXfs>)"
        R"(<dxfs count="2"><dxf><numFmt numFmtId="14" formatCode="0.00%"/></dxf><dxf><numFmt numFmtId="164" formatCode="0.00"/></dxf></dxfs>)"
        R"(<extLst><ext uri="{x}"><x14:dxfs count="1"><dxf><numFmt numFmtId="14" formatCode="0"/></dxf></x14:dxfs></ext></extLst>)"
        R"(</styleSheet>)";
    auto book = XlsxBuilder::standard(
        R"(<row r="1"><c r="A1" s="1"><v>42062</v></c><c r="B1" s="2"><v>42062</v></c></row>)", {},
        styles);
    const auto s = read(book);
    // Style 1 keeps the built-in date format 14, so 42062 shows as 27.02.2015, not as a
    // percentage.
    EXPECT_EQ(text(s, 1, 1), "27.02.2015");
    // Style 2 uses the top-level dd/mm/yyyy, which shows in the regional date form.
    EXPECT_EQ(text(s, 1, 2), "27.02.2015");
}

// A character beyond the first 65,536 escaped as its two UTF-16 halves.
TEST_F(WorkbookReader, AnEscapedSurrogatePairIsOneCharacter) {
    // Each cell writes one character as two _xHHHH_ escapes, one for each UTF-16 half; A1 is an
    // inline string, B1 a shared string that begins with "x".
    auto book = XlsxBuilder::standard(
        R"(<row r="1"><c r="A1" t="inlineStr"><is><t>_xD801__xDC05_</t></is></c><c r="B1" t="s"><v>0</v></c></row>)",
        R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>x_xD83D__xDE00_</t></si></sst>)");
    const auto s = read(book);
    // The two escapes must join into one four-byte UTF-8 sequence rather than two separate
    // three-byte halves.
    EXPECT_EQ(text(s, 1, 1), "\xF0\x90\x90\x85");
    EXPECT_EQ(text(s, 1, 2), "x\xF0\x9F\x98\x80");
}

TEST_F(WorkbookReader, TheActiveSheetAndTheDateSystemComeFromTheWorkbook) {
    // Unusual part names, found only through the relationships; the second sheet is active.
    XlsxBuilder book;
    // The content-types part is empty, so no part can be located through it.
    book.part("[Content_Types].xml",
              "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    // The package relationship uses an absolute target and a relationship type URI other than the
    // one the workbook's own relationships use.
    book.part(
        "_rels/.rels",
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="r" Type="http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument" Target="/book/main.xml"/></Relationships>)");
    // Every element carries the x prefix; activeTab="1" picks the second sheet, counted from zero,
    // and date1904 sets the 1904 system.
    book.part(
        "book/main.xml",
        R"(<x:workbook xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><x:workbookPr date1904="1"/><x:bookViews><x:workbookView activeTab="1"/></x:bookViews><x:sheets><x:sheet name="Unu" sheetId="1" r:id="a"/><x:sheet name="Doi" sheetId="2" r:id="b"/></x:sheets></x:workbook>)");
    // Targets resolve against the workbook's folder book/: "sheets/one.xml" becomes
    // book/sheets/one.xml and "../other/two.xml" becomes other/two.xml.
    book.part(
        "book/_rels/main.xml.rels",
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="a" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="sheets/one.xml"/><Relationship Id="b" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="../other/two.xml"/><Relationship Id="s" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="st.xml"/></Relationships>)");
    book.part("book/sheets/one.xml",
              XlsxBuilder::worksheet(R"(<row r="1"><c r="A1"><v>1</v></c></row>)"));
    book.part("other/two.xml",
              XlsxBuilder::worksheet(R"(<row r="1"><c r="A1" s="1"><v>0</v></c></row>)"));
    book.part("book/st.xml", XlsxBuilder::styles({0, 14}));
    const auto s = read(book);
    // The name comes from the sheet at activeTab, not from the first sheet.
    EXPECT_EQ(s.name, "Doi");
    // Serial 0 in the 1904 system is 01.01.1904.
    EXPECT_EQ(text(s, 1, 1), "01.01.1904");
}

// A name with letters beyond ASCII opens from its path as the file system holds it.
TEST_F(WorkbookReader, APathWithAnyLettersOpens) {
    // The file name is built from a UTF-8 literal; the builder writes through the path's narrow
    // string, and the reader opens the path object itself.
    const std::filesystem::path file =
        std::filesystem::path(dir.path().toStdString()) / std::u8string(u8"încasări ș.xlsx");
    testing_support::XlsxBuilder::standard(
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>ș</t></is></c></row>")
        .write(file.string());
    EXPECT_EQ(text(sheet::readActiveSheet(file, format), 1, 1), "ș");
}

} // namespace
