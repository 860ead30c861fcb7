#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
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
    CellEnd,   // the cell ends: its value, formula (absent without one) and inline text
    Overlong,  // the cell's text has grown beyond what any cell holds
};

// Writes records into a batch: a kind, then its fields, each of which may be absent.
class SheetRecordWriter {
public:
    void begin(SheetRecord kind) { put(static_cast<char>(kind)); }

    void field(std::optional<std::string_view> value) { value ? field(*value) : absent(); }
    void field(std::string_view value) {
        char* p = room(1 + sizeof(std::uint32_t) + value.size());
        // Most fields are a few bytes: their length takes one byte.
        if (value.size() < longLength) {
            *p++ = static_cast<char>(value.size());
        } else {
            const auto length = static_cast<std::uint32_t>(value.size());
            *p++ = static_cast<char>(longLength);
            std::memcpy(p, &length, sizeof length);
            p += sizeof length;
        }
        if (!value.empty())
            std::memcpy(p, value.data(), value.size());
        m_size = static_cast<std::size_t>(p - m_data.get()) + value.size();
    }
    void absent() { put(static_cast<char>(absentLength)); }

    // The records written since the last clear(); valid until the next write.
    std::string_view batch() const { return {m_data.get(), m_size}; }
    std::size_t size() const { return m_size; }
    void clear() { m_size = 0; }

    // Length bytes beyond the short lengths: four bytes of length follow, or the field is absent.
    static constexpr unsigned char longLength = 0xFD;
    static constexpr unsigned char absentLength = 0xFE;

private:
    void put(char byte) {
        *room(1) = byte;
        ++m_size;
    }

    char* room(std::size_t bytes) {
        if (m_capacity - m_size < bytes) {
            const std::size_t capacity = std::max(2 * m_capacity, m_size + bytes + 4096);
            auto data = std::make_unique<char[]>(capacity);
            if (m_size > 0)
                std::memcpy(data.get(), m_data.get(), m_size);
            m_data = std::move(data);
            m_capacity = capacity;
        }
        return m_data.get() + m_size;
    }

    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// Reads back what a SheetRecordWriter wrote, record by record.
class SheetRecordReader {
public:
    explicit SheetRecordReader(std::string_view batch)
        : m_at(batch.data())
        , m_end(batch.data() + batch.size()) {}

    bool next(SheetRecord& kind) {
        if (m_at == m_end)
            return false;
        kind = static_cast<SheetRecord>(*m_at++);
        return true;
    }

    std::optional<std::string_view> field() {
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
