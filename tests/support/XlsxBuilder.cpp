/*
 * Builds .xlsx packages as a map from entry name to content, which write() stores as a zip archive
 * through libzip. standard() fills in the fixed content-types, relationship and workbook parts
 * that point at one sheet, then adds the sheet and, when they are given, the shared strings and
 * styles. part(), remove() and rename() edit that map before writing. The static helpers produce
 * the XML bodies of worksheet, shared-string and styles parts, and they escape text through
 * escape(). Because the parts sit in a std::map, entries are written in name order, and each one
 * gets the same fixed timestamp.
 */
#include "support/XlsxBuilder.h"

#include <zip.h>

#include <stdexcept>

namespace testing_support {

namespace {

// Declares types only by extension (rels and xml), with no per-part overrides, so any part named
// .xml gets the generic XML type.
const char* const contentTypes = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/></Types>)";

const char* const rootRels = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";

// The sheet's r:id rId1 is resolved through workbookRels below, not through rootRels, which reuses
// the same id for the workbook.
const char* const workbook = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Incasari" sheetId="1" r:id="rId1"/></sheets></workbook>)";

// Lists sharedStrings.xml and styles.xml whatever standard() is given, so a package built without
// them still has relationships to those names.
const char* const workbookRels = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";

} // namespace

XlsxBuilder XlsxBuilder::standard(const std::string& sheetData, const std::string& strings,
                                  const std::string& styleXml) {
    XlsxBuilder b;
    b.part("[Content_Types].xml", contentTypes);
    b.part("_rels/.rels", rootRels);
    b.part("xl/workbook.xml", workbook);
    b.part("xl/_rels/workbook.xml.rels", workbookRels);
    b.part("xl/worksheets/sheet1.xml", worksheet(sheetData));
    // An empty string means that the part is left out, not that an empty part is added; a caller
    // who wants an empty part can add it with part() afterwards.
    if (!strings.empty())
        b.part("xl/sharedStrings.xml", strings);
    if (!styleXml.empty())
        b.part("xl/styles.xml", styleXml);
    return b;
}

XlsxBuilder& XlsxBuilder::part(const std::string& name, const std::string& content) {
    // Replaces any content already held under the same name, and names match exactly, byte for
    // byte.
    m_parts[name] = content;
    return *this;
}

XlsxBuilder& XlsxBuilder::remove(const std::string& name) {
    m_parts.erase(name);
    return *this;
}

XlsxBuilder& XlsxBuilder::rename(const std::string& from, const std::string& to) {
    // extract() moves the node out of the map, content included, without copying it; an empty
    // handle means that no part was ever added under from.
    auto node = m_parts.extract(from);
    if (node.empty())
        throw std::runtime_error("no part " + from);
    node.key() = to;
    m_parts.insert(std::move(node));
    return *this;
}

void XlsxBuilder::write(const std::string& path) const {
    int error = 0;
    // ZIP_TRUNCATE makes an existing file at path start empty rather than having these entries
    // added to it.
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        throw std::runtime_error("cannot create " + path);
    // Every entry dated 1 January 2020, 00:00, as the zip format writes dates (day and time
    // fields): the same parts make the same bytes whenever and wherever they are written, so that a
    // run seeded with these files takes the same path every time.
    constexpr zip_uint16_t fixedDate = ((2020 - 1980) << 9) | (1 << 5) | 1;
    // The date above packs the year minus 1980 from bit 9 up, the month in bits 5 to 8 and the day
    // in bits 0 to 4: 40<<9 | 1<<5 | 1 = 20513; the time packs hours, minutes and seconds/2, all
    // zero here.
    constexpr zip_uint16_t fixedTime = 0;
    for (const auto& [name, content] : m_parts) {
        // The final 0 tells libzip not to free the buffer; the buffer is the string held in
        // m_parts, which stays alive and unchanged through zip_close because write() is const.
        zip_source_t* source = zip_source_buffer(zip, content.data(), content.size(), 0);
        const zip_int64_t index =
            source ? zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE) : -1;
        if (index < 0 || zip_file_set_dostime(zip, static_cast<zip_uint64_t>(index), fixedTime,
                                              fixedDate, 0) < 0) {
            // After a successful zip_file_add the archive owns the source, so the source is freed
            // here only when adding failed; zip_discard then drops the archive without writing the
            // file.
            if (index < 0)
                zip_source_free(source);
            zip_discard(zip);
            throw std::runtime_error("cannot add " + name);
        }
    }
    // libzip reads and compresses the buffers only at zip_close; on failure the archive is still
    // open, so it has to be discarded.
    if (zip_close(zip) < 0) {
        zip_discard(zip);
        throw std::runtime_error("cannot write " + path);
    }
}

// The apostrophe is left as it is, so attribute values built with this must be quoted with double
// quotes, as styles() does.
std::string XlsxBuilder::escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Both before and sheetData go in as given, unescaped, so the caller supplies the exact element
// markup.
std::string XlsxBuilder::worksheet(const std::string& sheetData, const std::string& before) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
           before + "<sheetData>" + sheetData + "</sheetData></worksheet>";
}

std::string XlsxBuilder::sharedStrings(std::initializer_list<std::string> items) {
    return sharedStrings(std::vector<std::string>(items));
}

std::string XlsxBuilder::sharedStrings(const std::vector<std::string>& items) {
    std::string xml =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
    for (const std::string& item : items)
        xml += "<si><t xml:space=\"preserve\">" + escape(item) + "</t></si>";
    return xml + "</sst>";
}

std::string XlsxBuilder::styles(std::initializer_list<int> ids,
                                const std::map<int, std::string>& custom) {
    std::string xml =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
    if (!custom.empty()) {
        // count is the number of map entries, and the formats come out in ascending id order
        // because custom is a std::map.
        xml += "<numFmts count=\"" + std::to_string(custom.size()) + "\">";
        for (const auto& [id, code] : custom)
            xml += "<numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"" + escape(code) +
                   "\"/>";
        xml += "</numFmts>";
    }
    // Each cellXfs entry refers to the single cellStyleXfs entry through xfId 0, and its position
    // in ids is the style index a cell selects: styles({0, 22}) makes style 1 use numFmtId 22.
    xml += "<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs><cellXfs>";
    for (int id : ids)
        xml += "<xf numFmtId=\"" + std::to_string(id) + "\" xfId=\"0\"/>";
    return xml + "</cellXfs></styleSheet>";
}

} // namespace testing_support
