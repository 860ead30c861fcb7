/*
 * Opens a workbook package, a zip archive, from a file path or from bytes in memory, and indexes
 * its entries by folded name. OLE containers are turned away first, with a message that tells an
 * encrypted workbook from a legacy one. Reads look a part up through that index and stream its
 * inflated bytes in chunks of up to 64 KiB to a sink. A read stops with an error once the total
 * passes the entry's declared size, a bound from its compressed size, or the caller's cap. The
 * Archive keeps the libzip handle and where the package came from, so reopen can build an
 * independent package from the same source.
 */
#include "detail/ZipPackage.h"

#include "detail/ChunkQueue.h"
#include "sheet/SheetError.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

namespace sheet {

namespace {

// The first eight bytes of a file or buffer are compared with this, so an OLE container is
// recognized before libzip sees it.
constexpr unsigned char oleSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// What an OLE container holds, told by the names in its directory (UTF-16LE).
bool containsUtf16(const std::string& bytes, const char* ascii) {
    // Each ASCII character followed by a zero byte is its UTF-16LE form; for example "Ab" becomes
    // 'A',0,'b',0.
    std::string wide;
    for (const char* p = ascii; *p; ++p) {
        wide.push_back(*p);
        wide.push_back('\0');
    }
    return bytes.find(wide) != std::string::npos;
}

[[noreturn]] void failOle(const std::string& head) {
    // Either stream name marks an encrypted workbook; any other OLE container is reported as a
    // legacy workbook.
    if (containsUtf16(head, "EncryptionInfo") || containsUtf16(head, "EncryptedPackage"))
        throw SheetError("The workbook is encrypted (protected with a password); save it without a "
                         "password as .xlsx and try again",
                         SheetProblem::Encrypted);
    throw SheetError("The file is a legacy Excel workbook (.xls), not an .xlsx workbook; save it "
                     "as .xlsx and try again",
                     SheetProblem::LegacyXls);
}

// The path as text for messages and for libzip, which takes UTF-8 names on Windows.
std::string nameOf(const std::filesystem::path& path) {
#ifdef _WIN32
    // u8string yields UTF-8 whatever the code page; it is copied byte by byte because char8_t
    // strings do not convert to std::string.
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
#else
    return path.string(); // the bytes the file system holds
#endif
}

// Returns the file's size.
std::uint64_t checkSignature(const std::filesystem::path& path) {
    // Only a regular file is read: a FIFO would block the open, a device would never end.
    std::error_code failed;
    // The error_code overloads report a failure in failed instead of throwing, so each failure
    // becomes a SheetError with CannotOpen.
    const std::filesystem::file_status status = std::filesystem::status(path, failed);
    if (failed)
        throw SheetError("The file " + nameOf(path) + " cannot be opened: " + failed.message(),
                         SheetProblem::CannotOpen);
    if (!std::filesystem::is_regular_file(status))
        throw SheetError("The file " + nameOf(path) + " is not a regular file",
                         SheetProblem::CannotOpen);
    const std::uintmax_t size = std::filesystem::file_size(path, failed);
    if (failed)
        throw SheetError("The file " + nameOf(path) + " cannot be opened: " + failed.message(),
                         SheetProblem::CannotOpen);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw SheetError("The file " + nameOf(path) + " cannot be opened: " + std::strerror(errno),
                         SheetProblem::CannotOpen);
    std::array<unsigned char, 8> head{};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    // A file shorter than eight bytes leaves gcount below 8 and goes on to libzip. Only a full
    // match of all eight bytes reopens the file.
    if (in.gcount() == 8 && std::memcmp(head.data(), oleSignature, 8) == 0) {
        // The directory's stream names tell what the container holds; they sit near the start.
        std::ifstream again(path, std::ios::binary);
        // At most 1 MiB is read; for a shorter file, resize trims the string to the bytes actually
        // read.
        std::string start(1 << 20, '\0');
        again.read(start.data(), static_cast<std::streamsize>(start.size()));
        start.resize(static_cast<std::size_t>(again.gcount()));
        failOle(start);
    }
    return static_cast<std::uint64_t>(size);
}

// A part name as parts are told apart: folders separated by '/' even where a writer used '\\',
// and letters compared without regard to case, as the package format compares them.
std::string foldedName(std::string_view name) {
    // Only ASCII A-Z are lowered and other bytes stay as they are; for example "XL\Workbook.XML"
    // folds to "xl/workbook.xml".
    std::string folded(name);
    for (char& c : folded) {
        if (c == '\\')
            c = '/';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

} // namespace

// Lookups go through entries, so case and slash direction do not matter. reopen uses path or
// inMemory, whichever the package was built from.
struct ZipPackage::Archive {
    zip_t* zip = nullptr;
    std::map<std::string, zip_uint64_t> entries; // folded name -> index
    std::uint64_t bytes = 0;                     // of the package itself
    // Where it came from, to open it again.
    std::filesystem::path path;
    std::optional<std::string_view> inMemory;
    // zip_discard closes the archive without writing anything, which suits an archive opened
    // read-only.
    ~Archive() {
        if (zip)
            zip_discard(zip);
    }
};

ZipPackage::ZipPackage(const std::filesystem::path& path)
    : m_archive(std::make_unique<Archive>()) {
    m_archive->path = path;
    // The signature check runs before zip_open, so OLE files and non-regular files get their own
    // messages. The size it returns bounds expectedSize.
    m_archive->bytes = checkSignature(path);
    int error = 0;
    m_archive->zip = zip_open(nameOf(path).c_str(), ZIP_RDONLY, &error);
    if (!m_archive->zip) {
        // These two codes mean the bytes are not a usable zip archive, which is reported as an
        // unsupported format rather than as an I/O failure.
        if (error == ZIP_ER_NOZIP || error == ZIP_ER_INCONS)
            throw SheetError(unsupportedFormat, SheetProblem::Unsupported);
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        const std::string why = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        throw SheetError("The file " + nameOf(path) + " cannot be opened: " + why,
                         SheetProblem::CannotOpen);
    }
    indexEntries();
}

ZipPackage::ZipPackage(InMemory, std::string_view bytes)
    : m_archive(std::make_unique<Archive>()) {
    // The same OLE test as for a file, searching at most the first 1 MiB for stream names.
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), oleSignature, 8) == 0)
        failOle(std::string(bytes.substr(0, 1 << 20)));
    zip_error_t error;
    zip_error_init(&error);
    m_archive->bytes = bytes.size();
    m_archive->inMemory = bytes;
    // Flag 0 leaves the buffer owned by the caller, so the bytes must outlive this package and any
    // package reopened from it.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source)
        m_archive->zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!m_archive->zip) {
        // When the open fails, libzip has not taken the source, so it is freed here.
        zip_source_free(source);
        zip_error_fini(&error);
        throw SheetError(unsupportedFormat, SheetProblem::Unsupported);
    }
    zip_error_fini(&error);
    indexEntries();
}

void ZipPackage::indexEntries() {
    // A negative count, which signals an error, leaves the index empty.
    const zip_int64_t count = zip_get_num_entries(m_archive->zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name =
            zip_get_name(m_archive->zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        // An entry without a name is skipped and cannot be read by any name.
        if (!name)
            continue;
        // Two names that fold alike, such as "xl/Sheet1.xml" and "XL\sheet1.xml", would make
        // lookups ambiguous, so opening fails.
        if (!m_archive->entries.emplace(foldedName(name), static_cast<zip_uint64_t>(i)).second)
            throw SheetError(std::string("The workbook holds the part ") + name +
                             " twice; it is damaged");
    }
}

ZipPackage::~ZipPackage() = default;

// The asked name is folded the same way, so any case or slash form finds the entry.
bool ZipPackage::contains(const std::string& name) const {
    return m_archive->entries.count(foldedName(name)) > 0;
}

std::optional<std::uint64_t> ZipPackage::indexOf(const std::string& name) const {
    const auto found = m_archive->entries.find(foldedName(name));
    if (found == m_archive->entries.end())
        return std::nullopt;
    return found->second;
}

void ZipPackage::read(const std::string& name, std::uint64_t maxBytes,
                      const std::function<void(std::string_view)>& sink) const {
    const std::optional<std::uint64_t> index = indexOf(name);
    // Without an index nothing is opened, and the message then says the part is missing instead of
    // quoting libzip.
    zip_file_t* file = index ? zip_fopen_index(m_archive->zip, *index, 0) : nullptr;
    if (!file)
        throw SheetError("The workbook part " + name + " cannot be read: " +
                         (index ? zip_strerror(m_archive->zip) : "the workbook does not hold it"));
    // The guard closes the entry on every exit, including an exception thrown by the sink.
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> guard(file, &zip_fclose);
    // An entry that inflates past the size it declares is damaged, or forged to exhaust memory; one
    // that inflates far more than any workbook part does is stopped long before the cap.
    zip_stat_t stat;
    zip_stat_init(&stat);
    std::optional<std::uint64_t> declared;
    // Without a known compressed size, only maxBytes bounds the read. With it, the bound is
    // maxInflationRatio times that size but never less than ratioFloorBytes, so small entries are
    // not stopped by the ratio.
    std::uint64_t ratioBound = maxBytes;
    if (zip_stat_index(m_archive->zip, *index, 0, &stat) == 0) {
        if (stat.valid & ZIP_STAT_SIZE)
            declared = stat.size;
        if (stat.valid & ZIP_STAT_COMP_SIZE)
            ratioBound = std::max(ratioFloorBytes, maxInflationRatio * stat.comp_size);
    }
    std::array<char, 1 << 16> buffer{};
    std::uint64_t total = 0;
    for (;;) {
        // zip_fread returns 0 at the end of the entry and a negative value on an error.
        const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
        if (n < 0)
            throw SheetError("The workbook part " + name +
                             " is damaged: " + zip_file_strerror(file));
        if (n == 0)
            break;
        total += static_cast<std::uint64_t>(n);
        // The checks run before the sink is called, so a chunk that crosses a bound is never
        // delivered, though earlier chunks already were. The declared size is tested first, so a
        // lying header is reported as damage.
        if (declared && total > *declared)
            throw SheetError("The workbook part " + name +
                             " is damaged: it inflates to more than the " +
                             std::to_string(*declared) + " bytes its entry declares");
        if (total > ratioBound)
            throw SheetError(
                "The workbook part " + name + " inflates to more than " +
                    std::to_string(maxInflationRatio) +
                    " times its compressed size; the file is not a workbook this program reads",
                SheetProblem::TooLarge);
        if (total > maxBytes)
            throw SheetError("The workbook part " + name + " inflates to more than " +
                                 std::to_string(maxBytes) +
                                 " bytes; the file is not a workbook this program reads",
                             SheetProblem::TooLarge);
        sink(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
}

void ZipPackage::readAhead(const std::string& name, std::uint64_t maxBytes,
                           const std::function<void(std::string_view)>& sink) const {
    // Enough chunks in hand that neither side waits for the other's hiccups; a few megabytes.
    constexpr std::size_t slots = 32;
    // read hands its chunks, each up to 64 KiB, to push; with 32 slots that is at most 2 MiB held
    // between reader and sink.
    pipeline(
        slots, [&](const ChunkSink& push) { read(name, maxBytes, push); }, sink);
}

std::unique_ptr<ZipPackage> ZipPackage::reopen() const {
    // A package from memory reopens over the same view of the caller's bytes. One from a file is
    // checked and opened again from its path.
    if (m_archive->inMemory)
        return std::make_unique<ZipPackage>(InMemory{}, *m_archive->inMemory);
    return std::make_unique<ZipPackage>(m_archive->path);
}

std::uint64_t ZipPackage::expectedSize(const std::string& name) const {
    // Workbook parts shrink 5 to 20 times: a lying header must not reserve gigabytes.
    constexpr std::uint64_t plausibleRatio = 64;
    zip_stat_t stat;
    zip_stat_init(&stat);
    const std::optional<std::uint64_t> index = indexOf(name);
    // A missing part or an unknown size gives 0, so readAll reserves nothing.
    if (!index || zip_stat_index(m_archive->zip, *index, 0, &stat) != 0 ||
        (stat.valid & ZIP_STAT_SIZE) == 0)
        return 0;
    return std::min(stat.size, plausibleRatio * m_archive->bytes);
}

std::string ZipPackage::readAll(const std::string& name, std::uint64_t maxBytes) const {
    std::string content;
    // The header's size saves growing the buffer.
    content.reserve(static_cast<std::size_t>(std::min(expectedSize(name), maxBytes)));
    // If read throws partway, the partly filled content is discarded with the exception.
    read(name, maxBytes, [&](std::string_view chunk) { content.append(chunk); });
    return content;
}

} // namespace sheet
