#include "SheetFixture.h"

#include "detail/ZipPackage.h"

#include <fstream>
#include <iterator>

using testing_support::XlsxBuilder;

namespace {

// Packages as spreadsheet programs and libraries write them, each a little off the usual shape,
// and packages forged to inflate without end.
using PackageVariants = SheetFixture;

const std::string oneCell =
    R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>7</v></c></row>)";

XlsxBuilder withStrings() {
    return XlsxBuilder::standard(oneCell, XlsxBuilder::sharedStrings({"text"}));
}

TEST_F(PackageVariants, EntryNamesWithBackslashesNameTheSameParts) {
    auto book = withStrings();
    for (const char* name : {"_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                             "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml"}) {
        std::string windows(name);
        std::replace(windows.begin(), windows.end(), '/', '\\');
        book.rename(name, windows);
    }
    const auto s = read(book);
    EXPECT_EQ(text(s, 1, 1), "text");
    EXPECT_EQ(text(s, 1, 2), "7");
}

TEST_F(PackageVariants, PartNamesCompareWithoutRegardToCase) {
    auto book = withStrings();
    book.rename("xl/sharedStrings.xml", "xl/SharedStrings.xml")
        .rename("xl/workbook.xml", "xl/WorkBook.xml");
    book.rename("xl/_rels/workbook.xml.rels", "xl/_rels/WORKBOOK.xml.rels")
        .rename("xl/worksheets/sheet1.xml", "XL/Worksheets/Sheet1.XML");
    const auto s = read(book);
    EXPECT_EQ(text(s, 1, 1), "text") << "the shared strings are found, not skipped";

    // Two entries that name one part are a damaged package, whatever their case.
    auto twice = withStrings();
    twice.part("xl/WORKSHEETS/sheet1.xml",
               XlsxBuilder::worksheet(R"(<row r="1"><c r="A1"><v>666</v></c></row>)"));
    EXPECT_EQ(failureOf(twice).rfind("The workbook holds the part ", 0), 0u);
}

TEST_F(PackageVariants, ARelationshipAboveTheRootResolvesToTheRoot) {
    auto book = withStrings();
    book.part(
        "_rels/.rels",
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml" Target="../customXml/item1.xml"/>)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="../xl/workbook.xml"/></Relationships>)");
    EXPECT_EQ(text(read(book), 1, 1), "text");
}

TEST_F(PackageVariants, ABinaryWorkbookIsToldAsSuch) {
    auto book = XlsxBuilder::standard(oneCell);
    book.remove("xl/workbook.xml")
        .part("xl/workbook.bin", std::string("\x83\x01\x00\x00\x9C\x01", 6));
    book.part(
        "_rels/.rels",
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.bin"/></Relationships>)");
    EXPECT_EQ(failureOf(book), "The file is a binary Excel workbook (.xlsb), not an .xlsx "
                               "workbook; save it as .xlsx and try again");
}

// Sets the uncompressed size that the entry's local header and central directory record declare.
void forgeDeclaredSize(const std::string& path, const std::string& entry, std::uint32_t size) {
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const auto put = [&](std::size_t at) {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
    };
    int found = 0;
    for (const auto& [signature, sizeAt, nameAt] :
         {std::tuple{std::string("PK\x03\x04", 4), 22u, 30u},
          std::tuple{std::string("PK\x01\x02", 4), 24u, 46u}}) {
        for (std::size_t at = bytes.find(signature); at != std::string::npos;
             at = bytes.find(signature, at + 4)) {
            if (bytes.compare(at + nameAt, entry.size(), entry) == 0) {
                put(at + sizeAt);
                ++found;
            }
        }
    }
    ASSERT_EQ(found, 2) << "the entry's two headers";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(PackageVariants, AnEntryThatInflatesPastItsDeclaredSizeIsRefusedAtOnce) {
    // 4 MB of rows, below the floor of the ratio check, declared as 981 bytes.
    std::string rows;
    while (rows.size() < (4u << 20))
        rows += R"(<row r="1"/>)";
    XlsxBuilder::standard(rows).write(path());
    forgeDeclaredSize(path(), "xl/worksheets/sheet1.xml", 981);
    EXPECT_EQ(failureOfFile(path()), "The workbook part xl/worksheets/sheet1.xml is damaged: it "
                                     "inflates to more than the 981 bytes its entry declares");
}

TEST_F(PackageVariants, AnEntryThatInflatesFarBeyondAnyWorkbookIsStoppedPastTheFloor) {
    // 64 MB of white space inside the sheet data deflates about a thousand times: the reading ends
    // at the floor of the ratio check, not at the cap of 2 GiB.
    XlsxBuilder::standard(std::string(64u << 20, ' ')).write(path());
    EXPECT_EQ(
        failureOfFile(path()),
        "The workbook part xl/worksheets/sheet1.xml inflates to more than 100 times its compressed "
        "size; the file is not a workbook this program reads");
    // A real workbook of the same rows many times over stays well within it.
    std::string rows;
    for (int r = 1; r <= 60000; ++r)
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
                std::to_string(r % 97) + "</v></c></row>";
    const auto s = read(XlsxBuilder::standard(rows));
    EXPECT_EQ(s.lastRowNumber(), 60000u);
}

} // namespace
