/*
 * Implements the chunked state container for both directions. Loading goes through a
 * CStateFileSource (a disk file or borrowed bytes). OpenSource checks the 12-byte header and
 * BuildDirectory records every chunk header; reads then find the first chunk of an id and are
 * checked against the source size before any buffer is allocated. Saving appends the header and
 * the chunks to m_output, and Commit writes it to m_path. The Transfer methods pick reading or
 * writing from m_loading, so the machine's side uses one call sequence for both.
 */
#include "files/StateFile.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "common/Files.h"
#include "common/LittleEndian.h"

namespace tervane {

// Where a file being loaded comes from: the disk, or bytes already in memory.
class CStateFileSource {
public:
    // The virtual destructor lets m_source, a unique_ptr to the base, destroy either derived
    // source.
    virtual ~CStateFileSource() = default;
    virtual uint64_t Size() const = 0;
    // Moves to the offset, which may lie beyond the end (reads there give nothing);
    // false only when the position cannot be set at all.
    virtual bool Seek(uint64_t offset) = 0;
    // Reads up to count bytes at the position; the number read.
    virtual size_t Read(uint8_t* destination, size_t count) = 0;
};

namespace {

// Each Read is a positioned ReadAt at the recorded offset, so Seek only stores the offset and
// cannot fail. The position advances by the bytes actually read, and a read past the end returns
// 0.
class CDiskSource : public CStateFileSource {
public:
    bool Open(const std::string& path) { return m_file.Open(path); }
    uint64_t Size() const override { return m_file.Size(); }
    bool Seek(uint64_t offset) override
    {
        m_position = offset;
        return true;
    }
    size_t Read(uint8_t* destination, size_t count) override
    {
        const size_t got = m_file.ReadAt(m_position, destination, count);
        m_position += got;
        return got;
    }

private:
    CRegularFileReader m_file;
    uint64_t m_position = 0;
};

// Only borrows the span; the caller's bytes must stay alive while the file is being loaded.
class CMemorySource : public CStateFileSource {
public:
    explicit CMemorySource(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
    uint64_t Size() const override { return m_bytes.size(); }
    bool Seek(uint64_t offset) override
    {
        m_position = offset;
        return true;
    }
    size_t Read(uint8_t* destination, size_t count) override
    {
        if (m_position >= m_bytes.size()) return 0;
        // With 100 bytes, position 96 and count 8, four bytes are copied and the position becomes
        // 100.
        const size_t available = static_cast<size_t>(std::min<uint64_t>(count, m_bytes.size() - m_position));
        std::memcpy(destination, m_bytes.data() + m_position, available);
        m_position += available;
        return available;
    }

private:
    std::span<const uint8_t> m_bytes;
    uint64_t m_position = 0;
};

uint16_t Word(const uint8_t* bytes) { return GetLittleEndian<uint16_t>(bytes); }
uint32_t Long(const uint8_t* bytes) { return GetLittleEndian<uint32_t>(bytes); }

// The image bytes of a bitmap, counted wide enough for any 32-bit width and height.
uint64_t ImageBytes(uint64_t width, uint64_t height) { return width * height * 4; }

}  // namespace

CStateFile::CStateFile() = default;

CStateFile::~CStateFile() = default;

// ---------------------------------------------------------------------------------------
// Opening

bool CStateFile::Open(const std::string& path, bool loading)
{
    // Closing first drops any source, directory or output of an earlier file. Close leaves
    // m_variant alone, so a variant set before Open goes into the saved header.
    Close();
    if (loading) {
        auto source = std::make_unique<CDiskSource>();
        return source->Open(path) && OpenSource(std::move(source));
    }
    if (path.empty()) return false;
    m_path = path;
    m_formatWord = kFormatWord;
    m_revision = kRevision;
    // The three 32-bit words written here make up the kHeaderSize (12) bytes.
    AppendLittleEndian(m_output, m_formatWord);
    AppendLittleEndian(m_output, m_revision);
    AppendLittleEndian(m_output, m_variant);
    m_loading = false;
    m_open = true;
    return true;
}

bool CStateFile::OpenBytes(std::span<const uint8_t> bytes)
{
    Close();
    return OpenSource(std::make_unique<CMemorySource>(bytes));
}

bool CStateFile::OpenSource(std::unique_ptr<CStateFileSource> source)
{
    uint8_t header[kHeaderSize];
    // On a refused header the source is destroyed here, and nothing of the object changes except
    // the header fields.
    if (!source->Seek(0) || source->Read(header, kHeaderSize) < kHeaderSize) return false;
    m_formatWord = Long(header);
    m_revision = Long(header + 4);
    m_variant = Long(header + 8);
    // Older revisions are accepted and newer ones refused; the fields stay set even on refusal.
    if (m_formatWord != kFormatWord || m_revision > kRevision) return false;

    // BuildDirectory reads through m_source, so it must be stored first.
    m_source = std::move(source);
    if (!BuildDirectory()) {
        // Discards the source and any partly built directory.
        Close();
        return false;
    }
    m_loading = true;
    m_open = true;
    return true;
}

bool CStateFile::BuildDirectory()
{
    // Every entry stands on eight bytes of the file of its own, so the directory never
    // outgrows the file.
    uint64_t offset = kHeaderSize;
    // Chunks are walked by their stored sizes. The first chunk sits at 12; one of size 26 (8 + 18
    // register bytes) puts the next header at 38. Running out of header bytes ends the walk
    // successfully, so a truncated tail is ignored.
    for (;;) {
        if (!m_source->Seek(offset)) return false;
        uint8_t header[kChunkHeaderSize];
        if (m_source->Read(header, kChunkHeaderSize) < kChunkHeaderSize) return true;
        const ChunkEntry entry{offset, Long(header), Long(header + 4)};
        // A size that does not even cover the chunk's own header cannot be stepped over:
        // what follows is no chunk.
        if (entry.size < kChunkHeaderSize) return true;
        // No file this program writes has more than a handful; a flood of tiny chunks is
        // no state file.
        if (m_directory.size() == kMaxChunks) return false;
        m_directory.push_back(entry);
        // The offset is 64-bit, so at most kMaxChunks steps of up to 2^32 each cannot wrap it.
        offset += entry.size;
    }
}

void CStateFile::Close()
{
    m_open = false;
    m_loading = false;
    m_source.reset();
    m_directory.clear();
    m_path.clear();
    m_output.clear();
}

// Fails unless the file is open for saving. m_output is kept afterwards.
bool CStateFile::Commit() { return IsSaving() && WriteFileReplacing(m_path, m_output); }

const CStateFile::ChunkEntry* CStateFile::FindChunk(uint32_t id) const
{
    const auto found = std::find_if(m_directory.begin(), m_directory.end(),
                                    [id](const ChunkEntry& entry) { return entry.id == id; });
    // The pointer points into m_directory and stays valid only until the next Close or Open.
    return found == m_directory.end() ? nullptr : &*found;
}

// ---------------------------------------------------------------------------------------
// Saving

void CStateFile::BeginChunk(uint32_t id, uint32_t dataSize)
{
    AppendLittleEndian(m_output, id);
    // The stored size includes the 8-byte header. Callers must keep dataSize at most 2^32 - 9 so
    // the sum does not wrap.
    AppendLittleEndian(m_output, dataSize + kChunkHeaderSize);
}

bool CStateFile::WriteChunk(uint32_t id, std::span<const uint8_t> data)
{
    // For example, 0xFFFFFFF7 data bytes pass and 0xFFFFFFF8 are refused.
    if (!IsSaving() || data.size() > std::numeric_limits<uint32_t>::max() - kChunkHeaderSize) return false;
    BeginChunk(id, static_cast<uint32_t>(data.size()));
    m_output.append(reinterpret_cast<const char*>(data.data()), data.size());
    return true;
}

bool CStateFile::WritePreview(const RgbPicture& bitmap)
{
    if (!IsSaving() || bitmap.width <= 0 || bitmap.height <= 0) return false;
    // Computed in 64 bits: 200 x 200 gives 160000 bytes, and the pixel count must be exactly width
    // x height.
    const uint64_t imageBytes = ImageBytes(uint64_t(bitmap.width), uint64_t(bitmap.height));
    if (bitmap.pixels.size() != imageBytes / 4 ||
        imageBytes > std::numeric_limits<uint32_t>::max() - kChunkHeaderSize - kBitmapHeaderSize)
        return false;

    // For 200 x 200 the chunk data is 40 + 160000 = kPreviewDataSize bytes.
    BeginChunk(kChunkPreview, kBitmapHeaderSize + static_cast<uint32_t>(imageBytes));
    // These fields, in BITMAPINFOHEADER order, total 4+4+4+2+2+4+4+16 = 40 bytes, matching
    // kBitmapHeaderSize.
    AppendLittleEndian(m_output, kBitmapHeaderSize);
    AppendLittleEndian(m_output, static_cast<uint32_t>(bitmap.width));
    AppendLittleEndian(m_output, static_cast<uint32_t>(bitmap.height));  // positive: bottom row first
    AppendLittleEndian(m_output, uint16_t{1});                          // planes
    AppendLittleEndian(m_output, uint16_t{32});                         // bits per pixel
    AppendLittleEndian(m_output, uint32_t{0});                          // uncompressed
    AppendLittleEndian(m_output, static_cast<uint32_t>(imageBytes));
    for (int unused = 0; unused < 4; ++unused) AppendLittleEndian(m_output, uint32_t{0});  // resolution, colours
    // Counts y down from height-1 to 0 to match the bottom-up order a positive height declares.
    for (int y = bitmap.height; y-- > 0;) {
        for (int x = 0; x < bitmap.width; ++x) {
            const uint32_t rgb = bitmap.At(x, y);
            // A pixel 0x123456 is stored as bytes 56 34 12 00: blue, green, red, then a zero byte.
            const char pixel[4] = {static_cast<char>(rgb & 0xFF), static_cast<char>(rgb >> 8 & 0xFF),
                                   static_cast<char>(rgb >> 16 & 0xFF), 0};
            m_output.append(pixel, sizeof pixel);
        }
    }
    return true;
}

bool CStateFile::WriteRegisters(const uint16_t (&words)[kRegisterCount])
{
    if (!IsSaving()) return false;
    BeginChunk(kChunkRegisters, kRegistersDataSize);
    // Nine words take 18 bytes, in array order.
    for (const uint16_t word : words) AppendLittleEndian(m_output, word);
    return true;
}

// Reads kMemoryDataSize (0x10000) bytes from image.
bool CStateFile::WriteMemory(const uint8_t* image) { return WriteChunk(kChunkMemory, {image, kMemoryDataSize}); }

bool CStateFile::WriteExtendedMemory(int32_t mappingState, const uint8_t* pages)
{
    if (!IsSaving()) return false;
    BeginChunk(kChunkExtendedMemory, kExtendedMemoryDataSize);
    // The signed state is stored as its 32-bit two's-complement pattern. ReadExtendedMemory casts
    // it back, so -1 round-trips as 0xFFFFFFFF.
    AppendLittleEndian(m_output, static_cast<uint32_t>(mappingState));
    m_output.append(reinterpret_cast<const char*>(pages), kExtendedPagesSize);
    return true;
}

bool CStateFile::WriteFloppyMemory(int32_t mappingState, const uint8_t* basic, const uint8_t* saved)
{
    if (!IsSaving()) return false;
    BeginChunk(kChunkFloppyMemory, kFloppyMemoryDataSize);
    AppendLittleEndian(m_output, static_cast<uint32_t>(mappingState));
    m_output.append(reinterpret_cast<const char*>(basic), kFloppyBlockSize);
    m_output.append(reinterpret_cast<const char*>(saved), kFloppyBlockSize);
    return true;
}

// ---------------------------------------------------------------------------------------
// Loading

bool CStateFile::HasChunkData(uint32_t id, uint32_t count) const
{
    if (!m_open || !m_loading) return false;
    const ChunkEntry* entry = FindChunk(id);
    // BuildDirectory keeps only sizes of at least 8, so the subtraction cannot wrap. The end check
    // is done in 64 bits. A chunk at 12 of size 26 read for 18 bytes needs 12+8+18 = 38 bytes of
    // file.
    return entry && entry->size - kChunkHeaderSize >= count &&
           entry->offset + kChunkHeaderSize + count <= m_source->Size();
}

std::optional<std::vector<uint8_t>> CStateFile::ReadChunkData(uint32_t id, uint32_t count)
{
    // Sizes are checked against the file before anything is allocated.
    if (!HasChunkData(id, count)) return std::nullopt;
    const ChunkEntry* entry = FindChunk(id);
    const uint64_t start = entry->offset + kChunkHeaderSize;
    if (!m_source->Seek(start)) return std::nullopt;
    // Allocated only after HasChunkData has bounded count by the actual source size.
    std::vector<uint8_t> data(count);
    // A zero count skips the read and yields an empty vector, not nullopt.
    if (count != 0 && m_source->Read(data.data(), count) < count) return std::nullopt;
    return data;
}

std::optional<std::vector<uint8_t>> CStateFile::ReadChunk(uint32_t id, uint32_t maxSize)
{
    const ChunkEntry* entry = m_open && m_loading ? FindChunk(id) : nullptr;
    // Rejects a chunk whose data exceeds maxSize before anything is allocated, then reads its
    // whole data.
    if (!entry || entry->size - kChunkHeaderSize > maxSize) return std::nullopt;
    return ReadChunkData(id, entry->size - kChunkHeaderSize);
}

std::optional<RgbPicture> CStateFile::ReadPreview()
{
    // Reads only the 40 header bytes first, to learn the dimensions before asking for the pixels.
    const std::optional<std::vector<uint8_t>> header = ReadChunkData(kChunkPreview, kBitmapHeaderSize);
    if (!header) return std::nullopt;
    const uint8_t* const info = header->data();
    const int32_t width = static_cast<int32_t>(Long(info + 4));
    const int32_t height = static_cast<int32_t>(Long(info + 8));
    // Requires biSize 40, one plane, 32 bits per pixel and no compression. INT32_MIN is refused
    // because negating it would overflow.
    if (Long(info) != kBitmapHeaderSize || Word(info + 12) != 1 || Word(info + 14) != 32 || Long(info + 16) != 0 ||
        width <= 0 || height == 0 || height == std::numeric_limits<int32_t>::min())
        return std::nullopt;
    // A negative height stores the top row first.
    const bool bottomUp = height > 0;
    const int32_t rows = bottomUp ? height : -height;
    const uint64_t imageBytes = ImageBytes(uint64_t(width), uint64_t(rows));
    // The 16 MiB cap also keeps 40 + imageBytes within the uint32_t cast below.
    if (imageBytes > kLargestPreviewBytes) return std::nullopt;
    const std::optional<std::vector<uint8_t>> data =
        ReadChunkData(kChunkPreview, kBitmapHeaderSize + static_cast<uint32_t>(imageBytes));
    if (!data) return std::nullopt;

    RgbPicture picture{width, rows, std::vector<uint32_t>(imageBytes / 4)};
    const uint8_t* pixel = data->data() + kBitmapHeaderSize;
    for (int32_t stored = 0; stored < rows; ++stored) {
        // Bottom-up with 200 rows: stored row 0 becomes y = 199.
        const int32_t y = bottomUp ? rows - 1 - stored : stored;
        for (int32_t x = 0; x < width; ++x, pixel += 4)
            picture.pixels[size_t(y) * size_t(width) + size_t(x)] = uint32_t{pixel[2]} << 16 | uint32_t{pixel[1]} << 8 | pixel[0];
    }
    return picture;
}

bool CStateFile::ReadRegisters(uint16_t (&words)[kRegisterCount])
{
    const std::optional<std::vector<uint8_t>> data = ReadChunkData(kChunkRegisters, kRegistersDataSize);
    if (!data) return false;
    // Word n comes from bytes 2n and 2n+1.
    for (uint32_t n = 0; n < kRegisterCount; ++n) words[n] = Word(data->data() + 2 * n);
    return true;
}

bool CStateFile::ReadMemory(uint8_t* image)
{
    const std::optional<std::vector<uint8_t>> data = ReadChunkData(kChunkMemory, kMemoryDataSize);
    if (!data) return false;
    // The destination is touched only after the whole chunk has been read, so a failure leaves it
    // unchanged.
    std::memcpy(image, data->data(), kMemoryDataSize);
    return true;
}

bool CStateFile::ReadExtendedMemory(int32_t& mappingState, uint8_t* pages)
{
    const std::optional<std::vector<uint8_t>> data = ReadChunkData(kChunkExtendedMemory, kExtendedMemoryDataSize);
    if (!data) return false;
    mappingState = static_cast<int32_t>(Long(data->data()));
    std::memcpy(pages, data->data() + 4, kExtendedPagesSize);
    return true;
}

bool CStateFile::ReadFloppyMemory(int32_t& mappingState, uint8_t* basic, uint8_t* saved)
{
    const std::optional<std::vector<uint8_t>> data = ReadChunkData(kChunkFloppyMemory, kFloppyMemoryDataSize);
    if (!data) return false;
    mappingState = static_cast<int32_t>(Long(data->data()));
    std::memcpy(basic, data->data() + 4, kFloppyBlockSize);
    std::memcpy(saved, data->data() + 4 + kFloppyBlockSize, kFloppyBlockSize);
    return true;
}

// ---------------------------------------------------------------------------------------
// The machine's side

bool CStateFile::SavePreview(const ScreenPicture& picture) { return WritePreview(MakePreview(picture)); }

bool CStateFile::TransferRegisters(uint16_t (&words)[kRegisterCount])
{
    // When the file is not open, both branches fail: writing needs IsSaving, and reading needs
    // HasChunkData.
    return m_loading ? ReadRegisters(words) : WriteRegisters(words);
}

bool CStateFile::TransferMemory(uint8_t* image) { return m_loading ? ReadMemory(image) : WriteMemory(image); }

bool CStateFile::TransferExtendedMemory(int32_t& mappingState, uint8_t* pages)
{
    return m_loading ? ReadExtendedMemory(mappingState, pages) : WriteExtendedMemory(mappingState, pages);
}

bool CStateFile::TransferFloppyMemory(int32_t& mappingState, uint8_t* basic, uint8_t* saved)
{
    return m_loading ? ReadFloppyMemory(mappingState, basic, saved) : WriteFloppyMemory(mappingState, basic, saved);
}

// ---------------------------------------------------------------------------------------
// The preview picture

RgbPicture MakePreview(const ScreenPicture& screen)
{
    constexpr int size = CStateFile::kPreviewSize;
    // Starts all black (zeros), which is also what an empty or missing screen returns.
    RgbPicture preview{size, size, std::vector<uint32_t>(size_t(size) * size)};
    if (!screen.pixels || screen.width <= 0 || screen.height <= 0) return preview;

    // Block j covers source lines j*n/size up to (j+1)*n/size, and at least one.
    const auto blockStart = [](int j, int n) { return static_cast<int>(int64_t{j} * n / size); };
    const auto blockEnd = [&](int j, int n) { return std::max(blockStart(j + 1, n), blockStart(j, n) + 1); };
    for (int row = 0; row < size; ++row) {
        const int top = blockStart(row, screen.height);
        const int bottom = blockEnd(row, screen.height);
        for (int column = 0; column < size; ++column) {
            const int left = blockStart(column, screen.width);
            const int right = blockEnd(column, screen.width);
            uint64_t red = 0, green = 0, blue = 0;
            for (int y = top; y < bottom; ++y) {
                // Expects width x height pixels, row after row.
                const uint32_t* line = screen.pixels + size_t(y) * size_t(screen.width);
                for (int x = left; x < right; ++x) {
                    red += line[x] >> 16 & 0xFF;
                    green += line[x] >> 8 & 0xFF;
                    blue += line[x] & 0xFF;
                }
            }
            // End always exceeds start in both directions, so the count is at least 1 and the
            // division below is defined.
            const uint64_t count = uint64_t(bottom - top) * uint64_t(right - left);
            preview.pixels[size_t(row) * size + size_t(column)] =
                static_cast<uint32_t>((red / count) << 16 | (green / count) << 8 | blue / count);
        }
    }
    return preview;
}

}  // namespace tervane
