#include "detail/SheetXmlHandler.h"

#include "detail/Limits.h"
#include "detail/SheetRecords.h"

namespace sheet {

namespace {

// Large enough that handing on costs little per record, small enough to keep both threads busy.
constexpr std::size_t batchBytes = 64 << 10;

} // namespace

SheetXmlHandler::SheetXmlHandler(ChunkSink sink)
    : m_sink(std::move(sink)) {}

void SheetXmlHandler::start(std::string_view name, const XmlAttributes& a) {
    // By length first: this is asked of every element of the sheet.
    switch (name.size()) {
    case 1:
        if (!m_inData)
            return;
        if (name[0] == 'v' && m_inCell) {
            m_text = &m_value;
        } else if (name[0] == 'c') {
            m_records.begin(SheetRecord::CellStart);
            m_records.field(a.get("r"));
            m_records.field(a.get("s"));
            m_records.field(a.get("t"));
            m_inCell = true;
            m_value.clear();
            m_formula.clear();
            m_hasFormula = false;
            m_inlineText.clear();
            m_phonetic = 0;
        } else if (name[0] == 'f' && m_inCell) {
            m_text = &m_formula;
            m_hasFormula = true;
        } else if (name[0] == 't' && m_inInline && m_phonetic == 0) {
            m_text = &m_inlineText;
        }
        break;
    case 2:
        if (m_inData && m_inCell && name == "is")
            m_inInline = true;
        break;
    case 3:
        if (m_inData && name == "row") {
            m_records.begin(SheetRecord::Row);
            m_records.field(a.get("r"));
        } else if (m_inData && m_inInline && name == "rPh") {
            ++m_phonetic;
        }
        break;
    case 9:
        if (name == "sheetView") {
            m_records.begin(SheetRecord::View);
            m_records.field(a.get("showFormulas"));
        } else if (name == "sheetData") {
            m_inData = true;
        }
        break;
    default:
        break;
    }
    if (m_records.size() >= batchBytes)
        flush();
}

void SheetXmlHandler::end(std::string_view name) {
    if (name.size() == 1 && m_inData) {
        if (name[0] == 'c')
            endCell();
        else if (name[0] == 'v' || name[0] == 'f' || name[0] == 't')
            m_text = nullptr;
    } else if (name == "sheetData") {
        m_inData = false;
    } else if (m_inData && name == "rPh") {
        --m_phonetic;
    } else if (m_inData && name == "is") {
        m_inInline = false;
    }
}

void SheetXmlHandler::text(std::string_view t) {
    if (!m_text)
        return;
    m_text->append(t);
    if (m_text->size() > 4 * Limits::maxCellChars) {
        // Told where it happens; what follows of this cell is not kept.
        m_records.begin(SheetRecord::Overlong);
        m_text->clear();
        m_text = nullptr;
        m_inCell = false;
        flush();
    }
}

void SheetXmlHandler::endCell() {
    if (!m_inCell)
        return;
    m_inCell = false;
    m_text = nullptr;
    m_records.begin(SheetRecord::CellEnd);
    m_records.field(std::string_view(m_value));
    // Absent for a cell without a formula; a shared formula's other cells have an empty one.
    m_records.field(m_hasFormula ? std::optional<std::string_view>(m_formula) : std::nullopt);
    m_records.field(std::string_view(m_inlineText));
    if (m_records.size() >= batchBytes)
        flush();
}

void SheetXmlHandler::flush() {
    if (m_records.size() == 0)
        return;
    // Cleared first: a batch is handed on once, even when the sink throws. Its bytes stay as
    // they are while the sink reads them.
    const std::string_view batch = m_records.batch();
    m_records.clear();
    m_sink(batch);
}

} // namespace sheet
