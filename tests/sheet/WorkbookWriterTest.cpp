// The writer's workbooks through the project's own reader: every kind of value comes back as the
// same kind and value, and shows as the reader shows such a cell of any workbook.
#include "sheetwriter/WorkbookWriter.h"
#include "sheet/RegionalFormat.h"
#include "sheet/TypedValue.h"
#include "sheet/WorkbookReader.h"
#include "support/XlsxBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Kind = sheet::TypedValue::Kind;

// Builds a TypedValue field by field; `number` and `text` are both set whatever the kind, so the
// comparisons below can check both.
sheet::TypedValue value(Kind kind, double number, std::string text = {}) {
    sheet::TypedValue v;
    v.kind = kind;
    v.number = number;
    v.text = std::move(text);
    return v;
}

class WorkbookWriterTest : public ::testing::Test {
protected:
    // Each test gets its own folder under the temporary directory, named by process id and test
    // name, so concurrent runs and separate tests do not share files.
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("wtalvera-writer-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    // Removes the folder together with every file the test wrote into it.
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string textOf(const sheet::Sheet& sheet, std::uint32_t row, std::uint32_t column) {
        const sheet::Row* r = sheet.findRow(row);
        const sheet::Cell* c = r ? r->find(column) : nullptr;
        return c ? std::string(c->text()) : std::string("<none>");
    }

    std::filesystem::path dir;
    sheet::RegionalFormat format; // day.month.year, a comma for decimals
};

TEST_F(WorkbookWriterTest, EveryKindReadsBackAsWrittenAndShowsAsTheReaderShowsIt) {
    // Each case pairs a value to write with the text the reader is expected to show for it.
    const struct {
        sheet::TypedValue written;
        const char* shown;
    } cases[] = {
        {value(Kind::Text, 0, "Client \"Alfa\" & <fii>"), "Client \"Alfa\" & <fii>"},
        {value(Kind::Text, 0, "Șef de echipă — 10 €"), "Șef de echipă — 10 €"},
        {value(Kind::Text, 0, "1,250"), "1,250"},             // a text that looks like a number
        {value(Kind::Text, 0, "=SUM(A1:A2)"), "=SUM(A1:A2)"}, // a text, not a formula
        {value(Kind::Text, 0, "00123"), "00123"},
        {value(Kind::Text, 0, "_x0041_ ca scris"), "_x0041_ ca scris"}, // not an escape
        {value(Kind::Text, 0, "a\x01b\x1F"), "a\x01b\x1F"},
        {value(Kind::Text, 0, "rand\r\nnou\tcu tab"), "rand\r\nnou\tcu tab"},
        {value(Kind::Number, 250.5), "250,5"},
        {value(Kind::Number, -0.1), "-0,1"},
        {value(Kind::Number, 123456789012.25), "123456789012,25"},
        {value(Kind::Date, 46054), "01.02.2026"},
        {value(Kind::DateTime, 46054.5), "01.02.2026 12:00:00"},
        {value(Kind::DateTime, 46054), "01.02.2026"}, // midnight shows no time
        {value(Kind::Time, 0.75), "18:00:00"},
        {value(Kind::Boolean, 1), "TRUE"},
    };
    const auto path = dir / "tipuri.xlsx";
    {
        // Each value goes to column B of its own row, from row 1 on, in the order of `cases`.
        sheetwriter::WorkbookWriter out(path, "Foaie");
        std::uint32_t row = 1;
        for (const auto& c : cases)
            out.write(row++, 2, c.written);
        // close finishes the file inside the scope; both reads below rely on the finished file.
        out.close();
    }
    // The same file is read twice: once for display text, once with typed values whose text
    // typedValue parses back.
    const sheet::Sheet shown = sheet::readActiveSheet(path, format);
    const sheet::Sheet typed = sheet::readActiveSheet(path, format, sheet::CellValues::Typed);
    EXPECT_EQ(shown.name, "Foaie");
    std::uint32_t row = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(textOf(shown, row, 2), c.shown);
        const sheet::Row* r = typed.findRow(row);
        ASSERT_NE(r, nullptr);
        ASSERT_NE(r->find(2), nullptr);
        // typedValue turns the typed cell text back into kind, number and text, which must all
        // match what was written.
        const sheet::TypedValue back = sheet::typedValue(r->find(2)->text());
        EXPECT_EQ(back.kind, c.written.kind);
        EXPECT_EQ(back.text, c.written.text);
        EXPECT_DOUBLE_EQ(back.number, c.written.number);
        ++row;
    }
}

// Any workbook's cells, read with their types and written again, show as they did: a date
// stays the same day in either date system, a formula's cached value and a shared string come
// back as the values they showed, an ISO date cell as the moment it was.
TEST_F(WorkbookWriterTest, CellsReadWithTheirTypesAndWrittenAgainShowAsTheyDid) {
    // Twelve cells: date, date-time and time formats, a plain number, a shared string, inline text
    // with an escaped carriage return, a boolean, a formula under a date style, an ISO date, a
    // string formula, an error and a number in exponent form.
    const std::string row =
        R"(<row r="1"><c r="A1" s="1"><v>46054</v></c><c r="B1" s="2"><v>46054.25</v></c>)"
        R"(<c r="C1" s="3"><v>0.5</v></c><c r="D1"><v>461.01</v></c><c r="E1" t="s"><v>0</v></c>)"
        R"(<c r="F1" t="inlineStr"><is><t>r&#226;nd_x000D_nou</t></is></c><c r="G1" t="b"><v>0</v></c>)"
        R"(<c r="H1" s="1"><f>A1+1</f><v>46055</v></c><c r="I1" t="d"><v>2026-02-01T08:30:00</v></c>)"
        R"(<c r="J1" t="str"><f>"x"</f><v>x</v></c><c r="K1" t="e"><v>#N/A</v></c>)"
        R"(<c r="L1"><v>1E-7</v></c></row>)";
    // The source is built once in the 1900 and once in the 1904 date system; the copy's display
    // must match the source's in both.
    for (const bool date1904 : {false, true}) {
        SCOPED_TRACE(date1904 ? "1904" : "1900");
        auto source = testing_support::XlsxBuilder::standard(
            row, testing_support::XlsxBuilder::sharedStrings({"Cont 5311"}),
            testing_support::XlsxBuilder::styles({0, 14, 22, 21}));
        if (date1904)
            source.part(
                "xl/workbook.xml",
                R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><workbookPr date1904="1"/><sheets><sheet name="Foaie" sheetId="1" r:id="rId1"/></sheets></workbook>)");
        const auto from = dir / "sursa.xlsx";
        source.write(from.string());
        const sheet::Sheet shown = sheet::readActiveSheet(from, format);
        const sheet::Sheet typed = sheet::readActiveSheet(from, format, sheet::CellValues::Typed);
        const auto to = dir / "copie.xlsx";
        {
            sheetwriter::WorkbookWriter out(to, "Foaie");
            // Every typed cell of row 1 is written back to its own column of a new workbook.
            for (const sheet::Cell& cell : typed.findRow(1)->cells)
                out.write(1, cell.column(), sheet::typedValue(cell.text()));
            out.close();
        }
        const sheet::Sheet again = sheet::readActiveSheet(to, format);
        // Twelve stored cells confirm that the loop below covers each of them.
        ASSERT_EQ(shown.findRow(1)->cells.size(), 12u);
        for (std::uint32_t column = 1; column <= 12; ++column)
            EXPECT_EQ(textOf(again, 1, column), textOf(shown, 1, column)) << "column " << column;
    }
}

// Destroying the writer without calling close leaves no file at the path.
TEST_F(WorkbookWriterTest, AWriterLeftUnclosedLeavesNoFile) {
    const auto path = dir / "neterminat.xlsx";
    {
        sheetwriter::WorkbookWriter out(path, "Foaie");
        out.writeText(1, 1, "x");
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(WorkbookWriterTest, ATextLongerThanACellHoldsIsRefused) {
    sheetwriter::WorkbookWriter out(dir / "lung.xlsx", "Foaie");
    // A 40000-character text is refused with WriteError at the write call itself, before any
    // close.
    EXPECT_THROW(out.writeText(1, 1, std::string(40000, 'x')), sheetwriter::WriteError);
}

} // namespace
