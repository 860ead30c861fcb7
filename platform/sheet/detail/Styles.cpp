#include "detail/Styles.h"

#include "detail/AttributeValues.h"
#include "detail/Limits.h"
#include "detail/Utf8Transcoder.h"
#include "detail/XmlReader.h"
#include "sheet/SheetError.h"

#include <map>

namespace sheet {

namespace {

class StylesHandler : public XmlHandler {
public:
    explicit StylesHandler(const std::string& part)
        : m_part(part) {}
    // Taken by their place: the number formats of <numFmts> and the formats of <cellXfs>, both
    // children of the root. Differential formats (<dxfs>, also in extensions) carry numFmt
    // elements too, which may reuse a built-in id for another format: they apply to conditional
    // formats and tables, never to a cell's own format.
    void start(std::string_view name, const XmlAttributes& a) override {
        if (m_depth == 1) {
            m_in = name == "numFmts" ? In::NumFmts : name == "cellXfs" ? In::CellXfs : In::Other;
        } else if (m_depth == 2 && m_in == In::NumFmts && name == "numFmt") {
            const long id = toNumber(a.get("numFmtId"), -1);
            if (id >= 0)
                m_custom[id] = classifyFormatCode(a.get("formatCode").value_or(""));
        } else if (m_depth == 2 && m_in == In::CellXfs && name == "xf") {
            if (m_xfIds.size() >= Limits::maxStyles)
                throw SheetError("The workbook part " + m_part +
                                     " holds more cell formats than a workbook may",
                                 SheetProblem::TooLarge);
            m_xfIds.push_back(toNumber(a.get("numFmtId"), 0));
        }
        ++m_depth;
    }
    void end(std::string_view) override { --m_depth; }

    std::vector<NumberKind> kinds() const {
        std::vector<NumberKind> out;
        out.reserve(m_xfIds.size());
        for (long id : m_xfIds) {
            const auto custom = m_custom.find(id);
            out.push_back(custom != m_custom.end() ? custom->second
                                                   : builtInKind(static_cast<int>(id)));
        }
        return out;
    }

private:
    std::string m_part;
    std::map<long, NumberKind> m_custom;
    std::vector<long> m_xfIds;
    enum class In { Other, NumFmts, CellXfs };
    In m_in = In::Other; // the root's child that is open
    std::size_t m_depth = 0;
};

} // namespace

std::vector<NumberKind> parseCellFormats(const std::string& part, std::string_view xml) {
    StylesHandler handler(part);
    XmlReader::parse(part, Utf8Transcoder::toUtf8(part, std::string(xml)), handler);
    return handler.kinds();
}

} // namespace sheet
