/*
 * Turns the sheet part's XML events into SheetRecords, written in document order to a batch string
 * that goes to the sink once it passes 64 KiB. Outside sheetData only sheetView makes a record.
 * Inside it, the flags for data, cell and inline text, and the phonetic depth, decide where
 * character data goes. m_text points at the buffer currently collecting text, or is null when text
 * is dropped. The owner must call flush at the end to hand on the last partial batch.
 */
#include "sheet/SheetXmlHandler.h"

#include "sheet/Limits.h"
#include "sheet/SheetRecords.h"

namespace sheet {

namespace {

// Large enough that handing on costs little per record, small enough to keep both threads busy.
constexpr std::size_t batchBytes = 64 << 10;

} // namespace

SheetXmlHandler::SheetXmlHandler(ChunkSink sink)
    : m_sink(std::move(sink))
{
    // Sizes are checked only after a record is written, so a batch can pass batchBytes by one
    // record; the extra room is for that record.
    m_batch.reserve(batchBytes + 256);
}

void SheetXmlHandler::start(std::string_view name, const XmlAttributes& a)
{
    SheetRecordWriter out(m_batch);
    // The names most often met are tested first: a cell's value, then the cell itself.
    if (m_inData && m_inCell && name == "v") {
        m_text = &m_value;
    } else if (m_inData && name == "c") {
        out.begin(SheetRecord::CellStart);
        out.field(a.get("r"));
        out.field(a.get("s"));
        out.field(a.get("t"));
        m_inCell = true;
        m_value.clear();
        m_formula.clear();
        m_inlineText.clear();
        m_phonetic = 0;
    } else if (m_inData && name == "row") {
        out.begin(SheetRecord::Row);
        out.field(a.get("r"));
    } else if (name == "sheetView") {
        out.begin(SheetRecord::View);
        out.field(a.get("showFormulas"));
    } else if (name == "sheetData") {
        m_inData = true;
    } else if (!m_inData) {
        return;
    } else if (m_inCell && name == "f") {
        m_text = &m_formula;
    } else if (m_inCell && name == "is") {
        m_inInline = true;
    } else if (m_inInline && name == "rPh") {
        ++m_phonetic;
    } else if (m_inInline && name == "t" && m_phonetic == 0) {
        m_text = &m_inlineText;
    }
    if (m_batch.size() >= batchBytes)
        flush();
}

void SheetXmlHandler::end(std::string_view name)
{
    if (name == "v" || name == "f" || name == "t") {
        if (m_inData)
            m_text = nullptr;
    } else if (name == "c") {
        if (m_inData)
            endCell();
    } else if (name == "sheetData") {
        m_inData = false;
    } else if (!m_inData) {
        return;
    } else if (name == "rPh") {
        --m_phonetic;
    } else if (name == "is") {
        m_inInline = false;
    }
}

void SheetXmlHandler::text(std::string_view t)
{
    if (!m_text)
        return;
    m_text->append(t);
    // Past four bytes per allowed character, the cell is abandoned. Clearing m_inCell means no
    // CellEnd follows for it. The immediate flush hands the Overlong record on before the scan
    // goes further.
    if (m_text->size() > 4 * Limits::maxCellChars) {
        // Told where it happens; what follows of this cell is not kept.
        SheetRecordWriter(m_batch).begin(SheetRecord::Overlong);
        m_text->clear();
        m_text = nullptr;
        m_inCell = false;
        flush();
    }
}

// Does nothing if the cell was already ended by an Overlong record.
void SheetXmlHandler::endCell()
{
    if (!m_inCell)
        return;
    m_inCell = false;
    m_text = nullptr;
    SheetRecordWriter out(m_batch);
    out.begin(SheetRecord::CellEnd);
    // The three fields are always written, as empty strings rather than absent, so the reader can
    // take three fields after each CellEnd.
    out.field(std::string_view(m_value));
    out.field(std::string_view(m_formula));
    out.field(std::string_view(m_inlineText));
    if (m_batch.size() >= batchBytes)
        flush();
}

void SheetXmlHandler::flush()
{
    if (m_batch.empty())
        return;
    // Swapping reuses both buffers' capacity. The sink sees m_handed, which the next flush
    // overwrites.
    m_handed.swap(m_batch);
    m_batch.clear();
    m_sink(m_handed);
}

} // namespace sheet
