/*
 * Round-trips records through sheet::SheetRecordWriter and sheet::SheetRecordReader. Each field
 * follows a CellStart record and is followed by an Overlong record, and the pairs are read back in
 * the order written.
 */
#include "detail/SheetRecords.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Fields of every length class read back as written, absent ones as absent, records in order.
TEST(SheetRecords, FieldsReadBackAsWritten) {
    // Lengths 252 to 255 and 70000 straddle the length classes. The bytes 0xFD to 0xFF check that
    // high byte values come back unchanged, and nullopt must stay apart from the empty string.
    const std::vector<std::optional<std::string>> fields = {
        std::nullopt,          std::string(),           std::string("A1"),
        std::string(252, 'a'), std::string(253, 'b'),   std::string(254, 'c'),
        std::string(255, 'd'), std::string(70000, 'e'), std::string("\xFD\xFE\xFF", 3),
    };
    sheet::SheetRecordWriter out;
    for (const auto& f : fields) {
        out.begin(sheet::SheetRecord::CellStart);
        out.field(f ? std::optional<std::string_view>(*f) : std::nullopt);
        out.begin(sheet::SheetRecord::Overlong);
    }
    sheet::SheetRecordReader in(out.batch());
    sheet::SheetRecord kind{};
    for (const auto& f : fields) {
        ASSERT_TRUE(in.next(kind));
        EXPECT_EQ(kind, sheet::SheetRecord::CellStart);
        const auto read = in.field();
        ASSERT_EQ(read.has_value(), f.has_value());
        if (f) {
            EXPECT_EQ(*read, *f) << f->size() << " bytes";
        }
        ASSERT_TRUE(in.next(kind));
        EXPECT_EQ(kind, sheet::SheetRecord::Overlong);
    }
    // After the last pair, next must report the end instead of a further record.
    EXPECT_FALSE(in.next(kind));
}

} // namespace
