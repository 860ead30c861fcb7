#pragma once

#include "detail/ChunkQueue.h"
#include "detail/SheetRecords.h"
#include "detail/XmlReader.h"

#include <string>
#include <string_view>

namespace sheet {

// Reads a sheet part's elements for what its cells need -- the sheet views, the rows and cells
// of its data with their values, formulas and inline strings -- and writes them as records
// (SheetRecords.h), handing each full batch to the sink; flush() hands on the rest. It checks
// nothing of what it passes on: that is the building's work.
class SheetXmlHandler : public XmlHandler {
public:
    explicit SheetXmlHandler(ChunkSink sink);

    void start(std::string_view name, const XmlAttributes& attributes) override;
    void end(std::string_view name) override;
    void text(std::string_view text) override;

    // Hands on the records not yet handed on; a batch is handed on once, even when the sink throws.
    void flush();

private:
    void endCell();

    ChunkSink m_sink;
    SheetRecordWriter m_records;

    bool m_inData = false;
    bool m_inCell = false;
    bool m_inInline = false;
    bool m_hasFormula = false; // the cell has an <f>, with or without text
    int m_phonetic = 0;
    std::string m_value;
    std::string m_formula;
    std::string m_inlineText;
    std::string* m_text = nullptr; // where the text being read goes, if anywhere
};

} // namespace sheet
