/*
 * Checks sheet::ZipPackage::readAhead, which passes an entry's inflated bytes to a sink callback
 * chunk by chunk, against the part as built and against readAll. Each test writes a workbook with
 * XlsxBuilder to the fixture's path and opens it as a package. The second test covers how a read
 * ends at its first error: one thrown by the sink, the cap on inflated size, and compressed data
 * damaged on disk.
 */
#include "SheetFixture.h"

#include "detail/ZipPackage.h"

#include <chrono>
#include <fstream>
#include <random>

using testing_support::XlsxBuilder;

namespace {

using ZipPackageTest = SheetFixture;

// Text that deflates poorly, so that an entry of a few megabytes comes in many chunks.
std::string noise(std::size_t size) {
    // A fixed seed gives the same text on every run, so a failing comparison repeats exactly.
    std::mt19937 random(7);
    std::string text(size, ' ');
    for (char& c : text)
        c = static_cast<char>('a' + random() % 26);
    return text;
}

// Collects every chunk the sink receives, in order, so the whole entry can be compared with one
// string.
std::string readAheadAll(const sheet::ZipPackage& package, const std::string& name,
                         std::uint64_t maxBytes) {
    std::string out;
    package.readAhead(name, maxBytes, [&](std::string_view chunk) { out.append(chunk); });
    return out;
}

TEST_F(ZipPackageTest, ReadingAheadGivesTheEntryAsReadingDoes) {
    // 5 << 20 is 5242880 bytes, well under the 1 << 30 cap used below, so the whole entry must
    // come through.
    const std::string big = noise(5 << 20);
    XlsxBuilder book;
    book.part("big.txt", big).part("empty.txt", "");
    book.write(path());
    const sheet::ZipPackage package(path());
    EXPECT_EQ(readAheadAll(package, "big.txt", 1ull << 30), big);
    EXPECT_EQ(readAheadAll(package, "empty.txt", 1ull << 30), "");
    EXPECT_EQ(package.readAll("big.txt", 1ull << 30), big) << "the package reads on afterwards";
}

TEST_F(ZipPackageTest, ReadingAheadEndsAtTheFirstError) {
    XlsxBuilder book;
    book.part("big.txt", noise(5 << 20));
    book.write(path());
    const sheet::ZipPackage package(path());

    // The sink's error ends the inflating too, without waiting for the rest.
    int chunks = 0;
    const auto start = std::chrono::steady_clock::now();
    // The sink throws on its third chunk; chunks staying at 3 shows that no further chunk was
    // delivered.
    EXPECT_THROW(package.readAhead("big.txt", 1ull << 30,
                                   [&](std::string_view) {
                                       if (++chunks == 3)
                                           throw std::runtime_error("sink");
                                   }),
                 std::runtime_error);
    EXPECT_EQ(chunks, 3);

    // The inflating's own errors reach the reader in their place: past the cap ...
    try {
        // 1 << 20 is 1048576, the number in the expected message; the 5 MiB entry passes it.
        readAheadAll(package, "big.txt", 1 << 20);
        FAIL() << "read past the cap";
    } catch (const sheet::SheetError& e) {
        EXPECT_STREQ(e.what(), "The workbook part big.txt inflates to more than 1048576 bytes; the "
                               "file is not a workbook this program reads");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

    // ... or damaged data in the middle of the entry.
    std::string bytes;
    {
        std::ifstream in(path(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The entry's compressed data fills most of the file, so inverting 64 bytes from the middle
    // damages that data while the archive still opens.
    for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i)
        bytes[i] = static_cast<char>(~bytes[i]);
    std::ofstream(path("damaged.xlsx"), std::ios::binary) << bytes;
    const sheet::ZipPackage damaged(path("damaged.xlsx"));
    try {
        readAheadAll(damaged, "big.txt", 1ull << 30);
        FAIL() << "read damaged data";
    } catch (const sheet::SheetError& e) {
        // rfind from position 0 tests that the message starts with the prefix; the inflater's own
        // text may follow it.
        EXPECT_EQ(std::string(e.what()).rfind("The workbook part big.txt is damaged: ", 0), 0u)
            << e.what();
    }
}

} // namespace
