/*
 * Reads a part's .rels XML into Relationship records and looks them up. RelsHandler receives each
 * Relationship element from XmlReader. It keeps external targets verbatim and resolves internal
 * ones against the source part's folder. A target that is a URL, or that resolves to nothing, gets
 * an empty target and a ready refusal message instead of an exception. Only a reader that follows
 * it then fails. relationshipsPartOf, findByKind and findById are the naming and lookup helpers
 * around that list.
 */
#include "detail/Relationships.h"

#include "detail/Utf8Transcoder.h"
#include "detail/XmlReader.h"
#include "sheet/SheetError.h"

#include <algorithm>

namespace sheet {

namespace {

std::string folderOf(const std::string& part) {
    // The trailing slash is kept so a relative target can be appended directly: "xl/workbook.xml"
    // gives "xl/", and a part at the root gives "".
    const std::size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// Joins and normalises "a/b/" + "../c.xml" as URI resolution does: a ".." at the root stays at the
// root. False when nothing is left to name a part.
bool resolve(const std::string& folder, const std::string& target, std::string& out) {
    // A leading slash makes the target relative to the package root and ignores the folder.
    // Backslashes count as separators too.
    std::string path =
        !target.empty() && target.front() == '/' ? target.substr(1) : folder + target;
    std::replace(path.begin(), path.end(), '\\', '/');
    std::vector<std::string> segments;
    std::size_t start = 0;
    // The loop uses <= so a path ending in '/' still yields its final empty segment, which is then
    // dropped. Folder "xl/worksheets/" with target "../media/a.png" gives xl, worksheets, then
    // ".." removes worksheets, leaving "xl/media/a.png".
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string segment =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    out.clear();
    for (const std::string& s : segments) {
        if (!out.empty())
            out += '/';
        out += s;
    }
    // Targets such as ".", "/" or "a/.." leave no segments and fail.
    return !out.empty();
}

class RelsHandler : public XmlHandler {
public:
    RelsHandler(const std::string& relsPart, const std::string& sourcePart)
        : m_relsPart(relsPart)
        , m_folder(folderOf(sourcePart)) {}

    void start(std::string_view name, const XmlAttributes& a) override {
        if (name != "Relationship")
            return;
        Relationship r;
        // Missing attributes become empty strings, so a Relationship element without an Id or Type
        // is still kept.
        r.id = a.get("Id").value_or("");
        r.type = a.get("Type").value_or("");
        const std::string target(a.get("Target").value_or(""));
        // Any TargetMode other than exactly "External", including none, makes the target internal.
        r.external = a.get("TargetMode") == "External";
        if (r.external) {
            r.target = target;
        } else if (target.find("://") != std::string::npos ||
                   !resolve(m_folder, target, r.target)) {
            // Refused only if the reader follows it: a relationship it never needs is no reason to
            // refuse the file.
            r.target.clear();
            r.unresolved = "The workbook part " + m_relsPart + " points outside the workbook (" +
                           target + "); the file is refused";
        }
        relationships.push_back(std::move(r));
    }
    void end(std::string_view) override {}

    std::vector<Relationship> relationships;

private:
    std::string m_relsPart;
    std::string m_folder;
};

} // namespace

std::vector<Relationship> parseRelationships(const std::string& relsPart, std::string_view xml,
                                             const std::string& sourcePart) {
    RelsHandler handler(relsPart, sourcePart);
    // The whole part is transcoded and parsed in one call. The handler's list, in document order,
    // is then moved out.
    XmlReader::parse(relsPart, Utf8Transcoder::toUtf8(relsPart, std::string(xml)), handler);
    return std::move(handler.relationships);
}

std::string relationshipsPartOf(const std::string& part) {
    const std::size_t slash = part.rfind('/');
    if (slash == std::string::npos)
        return "_rels/" + part + ".rels";
    // For example, "xl/worksheets/sheet1.xml" gives "xl/worksheets/_rels/sheet1.xml.rels".
    return part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels";
}

const Relationship* findByKind(const std::vector<Relationship>& relationships,
                               std::string_view kind) {
    for (const Relationship& r : relationships) {
        const std::string_view type(r.type);
        // The character before the suffix must be '/', so kind "styles" matches
        // ".../relationships/styles" but not a type ending in "xstyles". A type equal to the kind
        // alone does not match.
        if (type.size() > kind.size() && type.substr(type.size() - kind.size()) == kind &&
            type[type.size() - kind.size() - 1] == '/')
            return &r;
    }
    return nullptr;
}

const Relationship* findById(const std::vector<Relationship>& relationships, std::string_view id) {
    // With duplicate Ids the earlier element wins. The returned pointer points into the given
    // vector and is valid only as long as that vector is unchanged.
    for (const Relationship& r : relationships) {
        if (r.id == id)
            return &r;
    }
    return nullptr;
}

} // namespace sheet
