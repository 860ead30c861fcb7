#include "detail/WorkbookPart.h"

#include "detail/AttributeValues.h"
#include "detail/Utf8Transcoder.h"
#include "detail/XmlReader.h"
#include "sheet/SheetError.h"

namespace sheet {

namespace {

class WorkbookHandler : public XmlHandler {
public:
    void start(std::string_view name, const XmlAttributes& a) override {
        if (name == "sheet") {
            info.sheets.push_back(
                {std::string(a.get("name").value_or("")), std::string(a.get("id").value_or(""))});
        } else if (name == "workbookView" && !m_sawView) {
            m_sawView = true;
            const long tab = toNumber(a.get("activeTab"), 0);
            info.activeTab = tab < 0 ? 0 : static_cast<std::size_t>(tab);
        } else if (name == "workbookPr") {
            info.date1904 = isTrue(a.get("date1904"));
        } else if (name == "calcPr") {
            info.fullCalcOnLoad = isTrue(a.get("fullCalcOnLoad"));
        }
    }
    void end(std::string_view) override {}

    WorkbookInfo info;

private:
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
