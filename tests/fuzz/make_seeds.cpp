// Writes the fuzzer's seed workbooks: the shapes the reader's tests build, sound and broken.
#include "support/XlsxBuilder.h"

#include <fstream>
#include <string>

using testing_support::XlsxBuilder;

// Directory for the XML target's seeds; it is set from argv[3] before any writeParts call uses it.
std::string xmlDir;

// A seed for the parts target: sheet, shared strings and styles, separated by NUL bytes; and each
// part alone, after a chunk size, for the XML target.
void writeParts(const std::string& path, const std::string& sheet, const std::string& strings,
                const std::string& styles) {
    // The combined seed, three parts split by NUL bytes, which is the layout the parts target cuts
    // apart.
    std::ofstream out(path, std::ios::binary);
    out << sheet << '\0' << strings << '\0' << styles;
    // The base name after the last slash. With no slash, rfind gives npos and npos + 1 wraps to 0,
    // which keeps the whole path.
    const std::string name = path.substr(path.rfind('/') + 1);
    int n = 0;
    // Each part also gets its own file, name-1 to name-3, led by one byte that the XML target
    // reads as its chunk size: 5 + 6n gives 11, 17 and 23.
    for (const std::string* part : {&sheet, &strings, &styles})
        std::ofstream(xmlDir + "/" + name + "-" + std::to_string(++n), std::ios::binary)
            << static_cast<char>(5 + 6 * n) << *part;
}

int main(int argc, char** argv) {
    // Three directories are required, for workbooks, parts and XML seeds; any other argument count
    // exits with status 2.
    if (argc != 4)
        return 2;
    const std::string dir = argv[1];
    const std::string partsDir = argv[2];
    xmlDir = argv[3];
    // Covers a shared string, a styled number, a boolean, an inline string with an entity, a
    // character reference and CDATA, and an error cell in column XFD. The styles include a custom
    // number format.
    writeParts(
        partsDir + "/kinds",
        XlsxBuilder::worksheet(
            R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" s="1"><v>46000.25</v></c><c t="b"><v>0</v></c><c t="inlineStr"><is><t>a&amp;b&#x41;<![CDATA[<c>]]></t></is></c></row><row><c r="XFD2" t="e"><v>#REF!</v></c></row>)",
            R"(<sheetViews><sheetView showFormulas="0"/></sheetViews>)"),
        XlsxBuilder::sharedStrings({"dataDoc", "x_x0001_y", "_xD800_"}),
        XlsxBuilder::styles({0, 14, 22, 164}, {{164, "[$-418]dd.mm.yyyy h:mm AM/PM;@"}}));
    // Namespace-prefixed element names, a formula with a cached value, and shared strings made of
    // a rich run plus a phonetic run.
    writeParts(
        partsDir + "/prefixed",
        R"(<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData><x:row r="3"><x:c r="C3"><x:f>A1</x:f><x:v>1E+300</x:v></x:c></x:row></x:sheetData></x:worksheet>)",
        R"(<sst><si><r><t>a</t></r><rPh><t>b</t></rPh></si></sst>)",
        R"(<styleSheet><cellXfs><xf numFmtId="47"/></cellXfs></styleSheet>)");
    // Dates written in ISO 8601, a shared formula's master and other cells, escaped surrogate
    // halves, and number formats of differential formats beside the cells' own.
    const std::string dated =
        R"(<row r="1"><c r="A1" t="d"><v>2021-03-02T08:47:12.5+02:00</v></c><c r="B1" t="d" s="2"><v>08:47</v></c><c r="C1" t="d"><v>2023-02-29</v></c></row>)"
        R"(<row r="3"><c r="B3" s="1"><f t="shared" ref="B3:B4" si="0">WORKDAY(A3,5)</f><v>40582</v></c></row>)"
        R"(<row r="4"><c r="B4" s="1"><f t="shared" si="0"/><v>40583</v></c><c r="C4" t="inlineStr"><is><t>_xD801__xDC05__xDC05_</t></is></c></row>)";
    // Differential formats, one of them inside an extension list, define number formats under ids
    // that the cells also use.
    const std::string dxfStyles =
        R"(<styleSheet><numFmts count="1"><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/></numFmts>)"
        R"(<cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="21"/></cellXfs>)"
        R"(<dxfs count="1"><dxf><numFmt numFmtId="14" formatCode="0.00%"/></dxf></dxfs>)"
        R"(<extLst><ext uri="{x}"><x14:dxfs count="1"><dxf><numFmt numFmtId="164" formatCode="0"/></dxf></x14:dxfs></ext></extLst></styleSheet>)";
    // The dated cells as a parts seed, with shared strings of escaped surrogate pairs in both
    // orders.
    writeParts(partsDir + "/dated", XlsxBuilder::worksheet(dated),
               XlsxBuilder::sharedStrings({"_xD83D__xDE00_", "_xDE00__xD83D_"}), dxfStyles);
    // The same cells as a whole workbook, with workbook.xml replaced to switch on the 1904 date
    // system and to carry its own extension list.
    auto extended = XlsxBuilder::standard(dated, {}, dxfStyles);
    extended.part(
        "xl/workbook.xml",
        R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:x15="http://schemas.microsoft.com/office/spreadsheetml/2010/11/main"><workbookPr date1904="1"/><sheets><sheet name="Incasari" sheetId="1" r:id="rId1"/></sheets><calcPr fullCalcOnLoad="1"/>)"
        R"(<extLst><ext uri="{140A7094-0E35-4892-8432-C4D2E57EDEB5}"><x15:workbookPr chartTrackingRefBase="1"/></ext></extLst></workbook>)");
    extended.write(dir + "/extended.xlsx");
    const std::string header =
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>nrDoc</t></is></c></row>)";
    // kinds.xlsx: a header row, then a styled number, a boolean, an error and a formula cell.
    XlsxBuilder::standard(
        header +
            R"(<row r="2"><c r="A2" s="1"><v>46000.5</v></c><c r="B2" t="b"><v>1</v></c><c r="C2" t="e"><v>#N/A</v></c><c r="D2"><f>A2</f><v>3</v></c></row>)",
        XlsxBuilder::sharedStrings({"dataDoc", "x_x0001_y"}),
        XlsxBuilder::styles({0, 14, 164}, {{164, "[h]:mm \"h\""}}))
        .write(dir + "/kinds.xlsx");
    // presence.xlsx: a row with only a height, a cell without a reference beside one with a
    // reference but no value, and a cell in the last column several rows below.
    XlsxBuilder::standard(
        R"(<row r="1" ht="20"/><row><c><v>1</v></c><c r="E2"/></row><row r="9"><c r="XFD9"><v>2</v></c></row>)")
        .write(dir + "/presence.xlsx");
    // formulas.xlsx: the sheet part is replaced with one whose view shows formulas instead of
    // values.
    auto views = XlsxBuilder::standard(R"(<row r="1"><c r="A1"><f>SUM(B1)</f><v>1</v></c></row>)");
    views.part("xl/worksheets/sheet1.xml",
               XlsxBuilder::worksheet(R"(<row r="1"><c r="A1"><f>SUM(B1)</f><v>1</v></c></row>)",
                                      R"(<sheetViews><sheetView showFormulas="1"/></sheetViews>)"));
    views.write(dir + "/formulas.xlsx");
    // rich.xlsx: one shared string split into runs, one of them keeping a leading space, followed
    // by a phonetic run.
    auto rich = XlsxBuilder::standard(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)");
    rich.part(
        "xl/sharedStrings.xml",
        R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><r><t>a</t></r><r><t xml:space="preserve"> b</t></r><rPh><t>c</t></rPh></si></sst>)");
    rich.write(dir + "/rich.xlsx");
    return 0;
}
