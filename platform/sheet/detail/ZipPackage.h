#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sheet {

// A workbook file opened as a zip package. Opening recognises what the file is: a zip (read on),
// an OLE container (an encrypted workbook or a legacy .xls, named as such), or anything else
// ("Unsupported document format"). Parts are named as the package format names them: '\\' in an
// entry's name counts as '/', and letter case does not count; no two entries may share a name.
class ZipPackage {
public:
    explicit ZipPackage(const std::filesystem::path& path);
    // The same for a workbook held in memory (the bytes must outlive the package).
    struct InMemory {};
    ZipPackage(InMemory, std::string_view bytes);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    bool contains(const std::string& name) const;

    // Workbook parts inflate about 5 to 20 times; beyond this many times their compressed size,
    // past the floor, an entry is no workbook part.
    static constexpr std::uint64_t maxInflationRatio = 100;
    static constexpr std::uint64_t ratioFloorBytes = 8ull << 20;

    // Streams an entry's inflated bytes to `sink` in chunks, failing once more than `maxBytes`
    // arrive whatever the entry's header says, or when the data is damaged.
    void read(const std::string& name, std::uint64_t maxBytes,
              const std::function<void(std::string_view)>& sink) const;
    // The same as read(), with the inflating done on another thread, so that it overlaps the
    // sink's work; the sink runs on the calling thread and must not read this package meanwhile.
    // An error of either ends both.
    void readAhead(const std::string& name, std::uint64_t maxBytes,
                   const std::function<void(std::string_view)>& sink) const;
    // The entry's inflated size as its header gives it, to size buffers by: believed only as far
    // as the package could plausibly inflate, since a header may lie; 0 when not given.
    std::uint64_t expectedSize(const std::string& name) const;
    // The whole entry, for the small parts.
    std::string readAll(const std::string& name, std::uint64_t maxBytes) const;

    // The same package opened once more, for reading on another thread (a package is read by
    // one thread at a time).
    std::unique_ptr<ZipPackage> reopen() const;

private:
    void indexEntries();
    std::optional<std::uint64_t> indexOf(const std::string& name) const;

    struct Archive;
    std::unique_ptr<Archive> m_archive;
};

} // namespace sheet
