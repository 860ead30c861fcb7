#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace sheet {

// The sheet part's XML is read on one thread and its cells are built on another; between them
// pass these records, in document order, holding just what the building needs.
enum class SheetRecord : unsigned char {
    View,      // a sheet view starts: its showFormulas attribute
    Row,       // a row starts: its r attribute
    CellStart, // a cell starts: its r, s and t attributes
    CellEnd,   // the cell ends: its value, formula and inline text
    Overlong,  // the cell's text has grown beyond what any cell holds
};

// Appends records to a batch: a kind, then its fields, each of which may be absent.
class SheetRecordWriter {
public:
    explicit SheetRecordWriter(std::string& batch)
        : m_batch(batch)
    {
    }

    void begin(SheetRecord kind) { m_batch += static_cast<char>(kind); }

    void field(std::optional<std::string_view> value) { value ? field(*value) : absent(); }
    void field(std::string_view value)
    {
        // Most fields are a few bytes: their length takes one byte.
        if (value.size() < longLength) {
            m_batch += static_cast<char>(value.size());
        } else {
            const auto length = static_cast<std::uint32_t>(value.size());
            char bytes[1 + sizeof length] = {static_cast<char>(longLength)};
            std::memcpy(bytes + 1, &length, sizeof length);
            m_batch.append(bytes, sizeof bytes);
        }
        m_batch.append(value);
    }
    void absent() { m_batch += static_cast<char>(absentLength); }

    // Length bytes beyond the short lengths: four bytes of length follow, or the field is absent.
    static constexpr unsigned char longLength = 0xFD;
    static constexpr unsigned char absentLength = 0xFE;

private:
    std::string& m_batch;
};

// Reads back what a SheetRecordWriter wrote, record by record.
class SheetRecordReader {
public:
    explicit SheetRecordReader(std::string_view batch)
        : m_at(batch.data())
        , m_end(batch.data() + batch.size())
    {
    }

    bool next(SheetRecord& kind)
    {
        if (m_at == m_end)
            return false;
        kind = static_cast<SheetRecord>(*m_at++);
        return true;
    }

    std::optional<std::string_view> field()
    {
        const auto lead = static_cast<unsigned char>(*m_at++);
        if (lead == SheetRecordWriter::absentLength)
            return std::nullopt;
        std::uint32_t length = lead;
        if (lead == SheetRecordWriter::longLength) {
            std::memcpy(&length, m_at, sizeof length);
            m_at += sizeof length;
        }
        const std::string_view value(m_at, length);
        m_at += length;
        return value;
    }

private:
    const char* m_at;
    const char* m_end;
};

} // namespace sheet
