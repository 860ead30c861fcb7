/*
 * Checks XmlScanner against XmlReader as the reference: each well-formed document must give the
 * same event log, and each malformed one must be refused, whatever chunk sizes feed it. readWith
 * wraps readInChunks from XmlEvents.h into a Reading that holds either the log or the error text.
 * Further tests fix the wording of particular errors, the cap on one tag's size while the rest of
 * it arrives, and that long text, CDATA and comments are passed on in pieces instead of being
 * buffered.
 */
#include "XmlEvents.h"

#include "detail/XmlReader.h"
#include "detail/XmlScanner.h"
#include "sheet/SheetError.h"

#include <gtest/gtest.h>

namespace {

// `ok` tells whether `events` holds the event log or the error message.
struct Reading {
    bool ok = false;
    std::string events; // or the error
};

template <typename Parser> Reading readWith(std::string_view xml, std::size_t chunk) {
    Reading r;
    r.ok = readInChunks<Parser>(xml, chunk, r.events);
    return r;
}

// Documents as the large parts hold them, and the XML corners a writer may use: expat's reading
// is the reference, whole and in chunks of every small size (which cut every token somewhere).
const char* const wellFormed[] = {
    R"(<a/>)",
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<a>x</a>",
    R"(<?xml version='1.0' encoding='utf-8'?><a/>)",
    R"(<x:worksheet xmlns:x="urn:x"><x:sheetData><x:row r="1" spans="1:2"><x:c r="A1" t="s"><x:v>0</x:v></x:c></x:row></x:sheetData></x:worksheet>)",
    R"(<a b = "1"   c='2' ><b/><c  /></a >)",
    R"(<t>&lt;&gt;&amp;&quot;&apos; &#65;&#x42;&#x10FFFF;&#0000000000065;</t>)",
    "<t>line\r\nbreak\rcr\n</t>",
    "<a v=\"tab\there\nnl\r\ncrlf\rcr &#9;&#10;&#13;.\"/>",
    R"(<a v="&lt;&amp;&#x41;'" w='"'/>)",
    R"(<t><![CDATA[<not a tag> & ]] ]>]]>after</t>)",
    "<t><![CDATA[\r\n]]></t>",
    R"(<!-- before --><a><!-- inside - dash --><?pi some data?>x<!----></a><!-- after --><?after?>)",
    "<t>\xC8\x98tiin\xC8\x9B\xC4\x83 \xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBD</t>",
    R"(<t>a ] b ]] c ]>]</t>)",
    "<\xC3\xA9 \xC5\xA3=\"1\" a\xC4\x8C\xC4\x8D=\"2\">y</\xC3\xA9>",
    "  \n<a/>\n  ",
    "<?xml-stylesheet href=\"a\"?><?xm x?><a><?xmlx y?></a>",
    R"(<a><b><c><d>deep</d></c></b></a>)",
};

// Documents that are not XML, or not the XML this reader takes.
const char* const malformed[] = {
    "",
    "   ",
    "<a>",
    "<a></b>",
    "<a></a><b/>",
    "text<a/>",
    "<a/>text",
    "</a>",
    "<a b=1/>",
    "<a b=\"1\"c=\"2\"/>",
    "<a b=\"1\" b=\"2\"/>",
    "<a b/>",
    "<a b=\"<\"/>",
    "<a b=\"1\"",
    "<a>&unknown;</a>",
    "<a>&amp</a>",
    "<a>& x</a>",
    "<a>&#0;</a>",
    "<a>&#xD800;</a>",
    "<a>&#x110000;</a>",
    "<a>&#99999999999999999999;</a>",
    "<a>&#xFFFE;</a>",
    "<a>&#;</a>",
    "<a>&#X43;</a>",
    "<a>\x01</a>",
    "<a b=\"\x02\"/>",
    "<a>\xC3</a>",
    "<a>\xC0\xAF</a>",
    "<a>\xED\xA0\x80</a>",
    "<a>\xEF\xBF\xBF</a>",
    "<a>\xF5\x80\x80\x80</a>",
    "<a>\x80</a>",
    "<a>]]></a>",
    "<a><!-- a -- b --></a>",
    "<a><!-- never ends</a>",
    "<a><![CDATA[never ends</a>",
    "<![CDATA[x]]><a/>",
    "<a><!x></a>",
    "<a><?xml version=\"1.0\"?></a>",
    " <?xml version=\"1.0\"?><a/>",
    "<?xMl version=\"1.0\"?><a/>",
    "<a><?XML x?></a>",
    "<?xml encoding=\"UTF-8\"?><a/>",
    "<?xml version=\"1.0\" standalone=\"maybe\"?><a/>",
    "<?xml version=\"x:1.0\"?><a/>",
    "<?xml version=\"1.0\" encoding=\"UTF 8\"?><a/>",
    "<?xml version=\"F-8\"standalone=\"yes\"?><a/>",
    "<?xml version=\"1.0\"encoding=\"UTF-8\"?><a/>",
    "<?xml version='1.0'encoding='UTF-8' standalone='no'?><a/>",
    "<?xml version=\"1.0\" encoding=\"UTF-8\"standalone=\"no\"?><a/>",
    "\x17<?xml version=\"1.0\"?><a/>",
    "\x17<a/>",
    "\n<?xml version=\"1.0\"?><a/>",
    "<!-- c --><?xml version=\"1.0\"?><a/>",
    "<a>< b/></a>",
    "<1a/>",
    "<a></a >x",
    "<a/ >",
};

// Writes control bytes and bytes above 0x7E as \xHH so that failure messages show a document's
// exact bytes; byte 0xC3 splits into 12 and 3, giving "\xC3".
std::string printable(std::string_view s) {
    std::string out;
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F) {
            static const char hex[] = "0123456789ABCDEF";
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

TEST(XmlScanner, ReadsWhatExpatReadsInEveryChunking) {
    for (const std::string_view xml : wellFormed) {
        // A chunk one byte larger than the document feeds it whole, in a single call.
        const Reading reference = readWith<sheet::XmlReader>(xml, xml.size() + 1);
        ASSERT_TRUE(reference.ok) << printable(xml) << ": " << reference.events;
        // Sizes from 1 to the document's length cut it at every byte position, so some chunking
        // splits each token; the last size feeds it whole.
        for (std::size_t chunk = 1; chunk <= xml.size() + 1; ++chunk) {
            const Reading scanned = readWith<sheet::XmlScanner>(xml, chunk);
            ASSERT_TRUE(scanned.ok)
                << printable(xml) << " in chunks of " << chunk << ": " << scanned.events;
            ASSERT_EQ(scanned.events, reference.events)
                << printable(xml) << " in chunks of " << chunk;
        }
    }
}

TEST(XmlScanner, ReadsWhatExpatReadsInLargeChunks) {
    // Chunks larger than a token: a token cut at a chunk's end is completed from the next chunk's
    // front, and tokens longer than that front (long values, tags, comments) take several turns.
    std::string xml = "<?xml version=\"1.0\"?>\n<x:r xmlns:x=\"urn:x\">";
    // Sixty rows, each with an attribute value of i*37 bytes, text of up to 606 bytes, a comment
    // of up to 812 bytes and an element name of up to 601 bytes, all growing with i so their
    // lengths fall on many sides of the chunk sizes.
    for (int i = 0; i < 60; ++i) {
        const std::string n = std::to_string(i);
        xml += "<x:row r=\"" + n + "\"><x:c r=\"A" + n + "\" t=\"s\"><x:v>" + n + "</x:v></x:c>";
        xml +=
            "<c v=\"" + std::string(static_cast<std::size_t>(i) * 37, 'v') + "&amp;&#x41;\r\n\"/>";
        xml += "<t>" + std::string(static_cast<std::size_t>(i % 7) * 101, 't') +
               "&lt;\r\n\xC8\x98]</t>";
        // The filler is the character after '-', so the comment body never contains "--", which
        // XML forbids; "]]]]>" ends the CDATA after the two brackets of its content.
        xml += "<!--" + std::string(static_cast<std::size_t>(i % 5) * 203, '-' + 1) +
               "--><![CDATA[" + n + "]]]]>";
        xml += "<" + std::string(static_cast<std::size_t>(i % 3) * 300 + 1, 'n') +
               " a=\"1\"/></x:row>";
    }
    xml += "</x:r>";
    const Reading reference = readWith<sheet::XmlReader>(xml, xml.size() + 1);
    ASSERT_TRUE(reference.ok) << reference.events;
    // Sizes just below, at and above 256 and 4096, plus a few others, place the cuts at differing
    // offsets within the tokens.
    for (const std::size_t chunk : {255u, 256u, 257u, 300u, 511u, 1000u, 4095u, 4096u, 7919u}) {
        const Reading scanned = readWith<sheet::XmlScanner>(xml, chunk);
        ASSERT_TRUE(scanned.ok) << "in chunks of " << chunk << ": " << scanned.events;
        ASSERT_EQ(scanned.events, reference.events) << "in chunks of " << chunk;
    }
}

TEST(XmlScanner, RefusesWhatExpatRefusesInEveryChunking) {
    for (const std::string_view xml : malformed) {
        // Each document must first be refused by the reference, which keeps the list in step with
        // it.
        ASSERT_FALSE(readWith<sheet::XmlReader>(xml, xml.size() + 1).ok) << printable(xml);
        for (std::size_t chunk = 1; chunk <= xml.size() + 1; ++chunk) {
            const Reading scanned = readWith<sheet::XmlScanner>(xml, chunk);
            ASSERT_FALSE(scanned.ok)
                << printable(xml) << " in chunks of " << chunk << " read as " << scanned.events;
            // rfind from position 0 matches only at the start, so this checks that the error
            // begins with the shared well-formedness prefix.
            EXPECT_EQ(
                scanned.events.rfind("The workbook part part.xml is not well-formed XML (line ", 0),
                0u)
                << scanned.events;
        }
    }
}

TEST(XmlScanner, NamesTheLineOfAnError) {
    const Reading r = readWith<sheet::XmlScanner>("<a>\n<b>\n\n</c></a>", 3);
    EXPECT_EQ(r.events, "The workbook part part.xml is not well-formed XML (line 4): the element "
                        "<b> is closed by </c>");
}

TEST(XmlScanner, RefusesADocumentTypeAndOtherEncodings) {
    // The document type is refused outright, with its own message rather than the general
    // well-formedness one, even when fed in 7-byte chunks.
    EXPECT_EQ(readWith<sheet::XmlScanner>(
                  R"(<?xml version="1.0"?><!DOCTYPE a [<!ENTITY e "x">]><a>&e;</a>)", 7)
                  .events,
              "The workbook part part.xml declares a document type, which a workbook never does; "
              "the file is refused");
    EXPECT_EQ(
        readWith<sheet::XmlScanner>(R"(<?xml version="1.0" encoding="ISO-8859-1"?><a/>)", 100)
            .events,
        "The workbook part part.xml is written in the encoding ISO-8859-1; only UTF-8 is read");
    // The explicit length 10 keeps the embedded zero bytes, at which a C-string constructor would
    // stop.
    EXPECT_EQ(readWith<sheet::XmlScanner>(std::string("\xFF\xFE<\0a\0/\0>\0", 10), 100).events,
              "The workbook part part.xml is not well-formed XML (line 1): it is encoded in "
              "UTF-16; only UTF-8 is read");
}

TEST(XmlScanner, HoldsNoMoreThanOneTagWhileTheRestArrives) {
    // A tag that never closes is refused once it passes the cap, not buffered to the end.
    XmlEvents events;
    sheet::XmlScanner scanner("part.xml", events);
    // The attribute value opened here never closes, so every byte fed after it belongs to one
    // unfinished tag.
    scanner.feed("<a><b c=\"");
    const std::string filler(64 * 1024, 'x');
    std::string error;
    try {
        // Four times the cap is fed, so the error has to come before the loop ends; without it
        // `error` stays empty and the check below fails.
        for (std::size_t fed = 0; fed < 4 * sheet::XmlScanner::maxTagBytes; fed += filler.size())
            scanner.feed(filler);
    } catch (const sheet::SheetError& e) {
        error = e.what();
    }
    EXPECT_EQ(error, "The workbook part part.xml is not well-formed XML (line 1): it has a tag or "
                     "reference longer than 1048576 bytes");
}

TEST(XmlScanner, StreamsLongTextWithoutHoldingIt) {
    // Text, CDATA and comments of any length pass through in pieces.
    struct Longest : sheet::XmlHandler {
        void start(std::string_view, const sheet::XmlAttributes&) override {}
        void end(std::string_view) override {}
        // Keeps the sum of all text delivered and the largest single piece.
        void text(std::string_view t) override {
            total += t.size();
            longest = std::max(longest, t.size());
        }
        std::size_t total = 0;
        std::size_t longest = 0;
    } handler;
    sheet::XmlScanner scanner("part.xml", handler);
    scanner.feed("<a>");
    const std::string piece = std::string(4096, 'y') + "&amp;\r\n\xC8\x98";
    // The same pieces are fed as plain text, inside CDATA and inside a comment, each opened and
    // closed by the markup chosen here.
    for (const char* open : {"", "<![CDATA[", "<!--"}) {
        scanner.feed(open);
        for (int i = 0; i < 2000; ++i) {
            for (std::size_t at = 0; at < piece.size(); at += 1000)
                scanner.feed(std::string_view(piece).substr(at, 1000));
        }
        // open[2] tells "<![CDATA[" apart from "<!--" and picks the matching closer; plain text
        // needs none.
        scanner.feed(*open == '\0' ? "" : open[2] == '[' ? "]]>" : "-->");
    }
    scanner.feed("</a>");
    scanner.finish();
    // For each piece, text gives 4096 letters, one '&' from &amp;, one newline from CR LF and two
    // UTF-8 bytes; in CDATA &amp; stays five bytes; comments deliver no text, so there is no third
    // term.
    EXPECT_EQ(handler.total, 2000 * (4096 + 1 + 1 + 2) + 2000 * (4096 + 5 + 1 + 2));
    // Pieces arrive in 1000-byte slices, so a largest delivery under 2000 bytes shows that text is
    // passed on as it comes rather than gathered up.
    EXPECT_LT(handler.longest, 2 * 1000u);
}

} // namespace
