#include "detail/WorkbookPart.h"

#include "detail/AttributeValues.h"
#include "detail/Utf8Transcoder.h"
#include "detail/XmlReader.h"
#include "sheet/SheetError.h"

namespace sheet {

namespace {

// Names are matched without their namespace prefix, so an element is taken by its place: the
// workbook's own children and theirs. An extension (inside extLst, or alternate content) may carry
// an element of the same local name and other meaning, such as a newer workbookPr without
// date1904, which would otherwise set the date system back.
class WorkbookHandler : public XmlHandler {
public:
    void start(std::string_view name, const XmlAttributes& a) override {
        const std::size_t depth = m_path.size();
        if (depth == 1 && name == "workbookPr") {
            info.date1904 = isTrue(a.get("date1904"));
        } else if (depth == 1 && name == "calcPr") {
            info.fullCalcOnLoad = isTrue(a.get("fullCalcOnLoad"));
        } else if (depth == 2 && m_path[1] == "sheets" && name == "sheet") {
            info.sheets.push_back(
                {std::string(a.get("name").value_or("")), std::string(a.get("id").value_or(""))});
        } else if (depth == 2 && m_path[1] == "bookViews" && name == "workbookView" && !m_sawView) {
            m_sawView = true;
            const long tab = toNumber(a.get("activeTab"), 0);
            info.activeTab = tab < 0 ? 0 : static_cast<std::size_t>(tab);
        }
        m_path.emplace_back(name);
    }
    void end(std::string_view) override { m_path.pop_back(); }

    WorkbookInfo info;

private:
    std::vector<std::string> m_path; // the open elements' local names, the root first
    bool m_sawView = false;
};

} // namespace

WorkbookInfo parseWorkbook(const std::string& part, std::string_view xml) {
    WorkbookHandler handler;
    XmlReader::parse(part, Utf8Transcoder::toUtf8(part, std::string(xml)), handler);
    if (handler.info.sheets.empty())
        throw SheetError("The workbook part " + part + " lists no sheet");
    if (handler.info.activeTab >= handler.info.sheets.size())
        handler.info.activeTab = 0;
    return handler.info;
}

} // namespace sheet
