/*
 * Tests sheet::Utf8Transcoder, which takes an XML part in chunks and hands it on as UTF-8 to a
 * callback, with the declaration rewritten to name UTF-8. The transcoded helper feeds it a fixed
 * chunk size and then calls finish. The cases cover every encoding it reads, at chunk sizes that
 * split characters, and the SheetError message for each refusal. A fixture test then writes whole
 * workbooks whose parts are in UTF-16 or Windows-1252 and checks that the cells read the same.
 */
#include "SheetFixture.h"

#include "detail/Utf8Transcoder.h"
#include "sheet/SheetError.h"

#include <QStringEncoder>

using testing_support::XlsxBuilder;

namespace {

// Encodes UTF-8 text as UTF-16 in the given byte order, with a leading byte-order mark only when
// bom is set, and returns the raw bytes in a std::string.
std::string utf16(const std::string& utf8, QStringConverter::Encoding encoding, bool bom) {
    QStringEncoder encoder(encoding, bom ? QStringConverter::Flag::WriteBom
                                         : QStringConverter::Flag::Default);
    const QByteArray bytes = encoder(QString::fromStdString(utf8));
    return bytes.toStdString();
}

// The part's text as UTF-8, fed `chunk` bytes at a time.
std::string transcoded(const std::string& bytes, std::size_t chunk) {
    std::string out;
    sheet::Utf8Transcoder transcoder("part.xml", [&](std::string_view c) { out.append(c); });
    // substr clamps the last chunk to what remains: 10 bytes in chunks of 3 are fed as 3, 3, 3 and
    // 1.
    for (std::size_t at = 0; at < bytes.size(); at += chunk)
        transcoder.feed(std::string_view(bytes).substr(at, chunk));
    // Comes after the last feed, so the transcoder can tell an end that falls inside a character,
    // as in the last refusal case.
    transcoder.finish();
    return out;
}

struct EncodingCase {
    const char* name;
    std::string bytes; // the part as written
    std::string utf8;  // as the XML reader gets it (the byte-order mark has done its work)
};

// A two-byte ü and é and a three-byte en dash, so chunks of 1, 3 or 7 bytes cut through
// characters.
const std::string sample = "M\xC3\xBCller \xE2\x80\x93 caf\xC3\xA9"; // Müller – café

std::vector<EncodingCase> encodingCases() {
    const std::string doc = R"(<?xml version="1.0" encoding="UTF-8"?><a>)" + sample + "</a>";
    // The no-declaration case passes through untouched. The ISO-8859-1 and US-ASCII cases show
    // that only the encoding name changes, with quotes and standalone kept as written. ISO-8859-1
    // leaves out the en dash, which it cannot encode.
    return {
        {"UTF-8", doc, doc},
        {"UTF-16LE with its mark",
         utf16(R"(<?xml version="1.0" encoding="UTF-16"?><a>)" + sample + "</a>",
               QStringConverter::Utf16LE, true),
         doc},
        {"UTF-16BE with its mark",
         utf16(R"(<?xml version="1.0" encoding="utf-16"?><a>)" + sample + "</a>",
               QStringConverter::Utf16BE, true),
         doc},
        {"UTF-16LE told by its first characters",
         utf16(R"(<?xml version="1.0" encoding="UTF-16"?><a>)" + sample + "</a>",
               QStringConverter::Utf16LE, false),
         doc},
        {"Windows-1252",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>M\xFCller \x96 caf\xE9</a>", doc},
        {"ISO-8859-1",
         "<?xml version='1.0' encoding='ISO-8859-1' standalone='yes'?><a>M\xFCller caf\xE9</a>",
         "<?xml version='1.0' encoding='UTF-8' standalone='yes'?><a>M\xC3\xBCller caf\xC3\xA9</a>"},
        {"US-ASCII", R"(<?xml version="1.0" encoding="US-ASCII"?><a>x</a>)",
         R"(<?xml version="1.0" encoding="UTF-8"?><a>x</a>)"},
        {"no declaration", "<a>" + sample + "</a>", "<a>" + sample + "</a>"},
    };
}

TEST(Utf8Transcoder, TurnsWhatTheFormatAllowsIntoUtf8InAnyChunking) {
    for (const EncodingCase& c : encodingCases()) {
        // Chunks of 1, 3 and 7 split multi-byte characters and UTF-16 code units; 65536 feeds each
        // part whole.
        for (std::size_t chunk :
             {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{1} << 16})
            EXPECT_EQ(transcoded(c.bytes, chunk), c.utf8) << c.name << " in chunks of " << chunk;
    }
}

TEST(Utf8Transcoder, RefusesWhatItCannotRead) {
    // One case each: an encoding not read, UTF-16 declared on single-byte text without a mark, a
    // byte above 0x7F in US-ASCII, and 11 bytes of UTF-16LE (a mark, four code units and one stray
    // byte).
    const struct {
        std::string bytes;
        const char* message;
    } cases[] = {
        {R"(<?xml version="1.0" encoding="KOI8-R"?><a/>)",
         "The workbook part part.xml is written in the encoding KOI8-R; UTF-8, UTF-16, ISO-8859-1, "
         "US-ASCII and Windows-1252 are read"},
        {R"(<?xml version="1.0" encoding="UTF-16"?><a/>)",
         "The workbook part part.xml declares the encoding UTF-16 but is not written in it"},
        {"<?xml version=\"1.0\" encoding=\"US-ASCII\"?><a>\xE9</a>",
         "The workbook part part.xml is not well-formed XML: it holds bytes that are no characters "
         "of its encoding (US-ASCII)"},
        {std::string("\xFF\xFE<\x00"
                     "a\x00/\x00>\x00\x3D",
                     11),
         "The workbook part part.xml is not well-formed XML: it ends inside a character of its "
         "encoding (UTF-16LE)"},
    };
    for (const auto& c : cases) {
        try {
            // Chunks of 5 split the 11-byte case as 5, 5 and 1.
            transcoded(c.bytes, 5);
            ADD_FAILURE() << "read: " << c.bytes;
        } catch (const sheet::SheetError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

using Encodings = SheetFixture;

// Whole workbooks whose parts are written in each of the encodings: the same cells.
TEST_F(Encodings, AWorkbookInAnyOfThemReadsTheSame) {
    // Rewrites a part built in UTF-8 into the named encoding, with a declaration that names it.
    const auto encode = [](const std::string& xml, const std::string& encoding) {
        std::string declared = xml;
        const std::string utf8Declaration =
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
        // The UTF-8 declaration is dropped only when it leads the part, so a part without one just
        // gains the new declaration.
        if (declared.starts_with(utf8Declaration))
            declared = declared.substr(utf8Declaration.size());
        if (encoding == "UTF-16LE")
            return utf16(R"(<?xml version="1.0" encoding="UTF-16"?>)" + declared,
                         QStringConverter::Utf16LE, true);
        if (encoding == "UTF-16BE")
            return utf16(R"(<?xml version="1.0" encoding="UTF-16"?>)" + declared,
                         QStringConverter::Utf16BE, true);
        // Windows-1252: the ASCII texts stand as they are; the shared string's letters below.
        std::string single = R"(<?xml version="1.0" encoding="windows-1252"?>)" + declared;
        // Swaps the UTF-8 bytes of ü, the en dash and é for their single Windows-1252 bytes.
        // Searching on from the same position is sound because no replacement byte can begin a
        // pattern.
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"\xC3\xBC", "\xFC"},
                                       {"\xE2\x80\x93", "\x96"},
                                       {"\xC3\xA9", "\xE9"}}) {
            for (std::size_t at = single.find(from); at != std::string::npos;
                 at = single.find(from, at))
                single.replace(at, from.size(), to);
        }
        return single;
    };
    const std::string rows =
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>)" + sample +
        R"(</t></is></c><c r="C1"><v>2.5</v></c></row>)";
    // Both the worksheet and the shared strings are re-encoded, so the shared and the inline copy
    // of sample each pass through the transcoder.
    for (const char* encoding : {"UTF-16LE", "UTF-16BE", "Windows-1252"}) {
        auto book = XlsxBuilder::standard(rows, XlsxBuilder::sharedStrings({sample}));
        book.part("xl/worksheets/sheet1.xml", encode(XlsxBuilder::worksheet(rows), encoding));
        book.part("xl/sharedStrings.xml", encode(XlsxBuilder::sharedStrings({sample}), encoding));
        const auto s = read(book);
        EXPECT_EQ(text(s, 1, 1), sample) << encoding;
        EXPECT_EQ(text(s, 1, 2), sample) << encoding;
        // The number shows with the decimal comma from the fixture's regional format.
        EXPECT_EQ(text(s, 1, 3), "2,5") << encoding;
    }
}

} // namespace
