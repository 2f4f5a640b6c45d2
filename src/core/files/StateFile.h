#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "machine/MachineArchive.h"
#include "video/Picture.h"

namespace tervane {

class CStateFileSource;

// The chunked container of memory-state (.msf) and compressed tape (.tap) files. All
// integers are little-endian. The file starts with three 32-bit words (format word,
// revision, machine variant); chunks follow up to the end of the file, each an id, a size
// that counts the chunk's own 8-byte header, and the data.
//
// Saving collects the whole file in memory; Commit writes it beside the target and
// renames it over the target, so an existing file is replaced only by a complete one.
// Loading reads the header and the chunk headers at Open and then reads chunk data on
// demand, never beyond the end of the file. Only regular files are read.
class CStateFile : public IMachineArchive {
public:
    static constexpr uint32_t kFormatWord = 0x00010000;
    static constexpr uint32_t kRevision = 10;
    static constexpr uint32_t kHeaderSize = 12;
    static constexpr uint32_t kChunkHeaderSize = 8;
    // A file with more chunks than this does not open; the files written here have a few.
    static constexpr size_t kMaxChunks = 256;
    // The largest preview picture read: 2048 x 2048 pixels, far beyond the saved 200 x 200.
    static constexpr uint64_t kLargestPreviewBytes = uint64_t{4} * 2048 * 2048;

    // Chunk ids.
    static constexpr uint32_t kChunkMemory = 0;
    static constexpr uint32_t kChunkRegisters = 1;
    static constexpr uint32_t kChunkPreview = 2;
    static constexpr uint32_t kChunkFloppyMemory = 3;
    static constexpr uint32_t kChunkExtendedMemory = 4;
    static constexpr uint32_t kChunkTape = 200;

    // Data sizes of the fixed chunks.
    static constexpr uint32_t kRegisterCount = 9;
    static constexpr uint32_t kRegistersDataSize = 2 * kRegisterCount;
    static constexpr uint32_t kMemoryDataSize = 0x10000;
    static constexpr uint32_t kExtendedPagesSize = 0x8000;
    static constexpr uint32_t kExtendedMemoryDataSize = 4 + kExtendedPagesSize;
    static constexpr uint32_t kFloppyBlockSize = 0x6000;
    static constexpr uint32_t kFloppyMemoryDataSize = 4 + 2 * kFloppyBlockSize;

    // The preview: a 32-bit bottom-up bitmap after a 40-byte BITMAPINFOHEADER.
    static constexpr int kPreviewSize = 200;
    static constexpr uint32_t kBitmapHeaderSize = 40;
    static constexpr uint32_t kPreviewDataSize = kBitmapHeaderSize + 4 * kPreviewSize * kPreviewSize;

    // One chunk as found on loading: where its header starts, its id and its stored size.
    struct ChunkEntry {
        uint64_t offset = 0;
        uint32_t id = 0;
        uint32_t size = 0;
    };

    CStateFile();
    ~CStateFile() override;
    CStateFile(const CStateFile&) = delete;
    CStateFile& operator=(const CStateFile&) = delete;

    // Loading: opens the file, checks the format word and a revision of at most 10, and
    // builds the chunk directory. Saving: starts a new file with the header words (the
    // variant as set before); nothing reaches the path until Commit. Closes a file that was
    // open. False when the file cannot be opened or its header is refused.
    bool Open(const std::string& path, bool loading);
    // Loading from bytes in memory, which must outlive the loading.
    bool OpenBytes(std::span<const uint8_t> bytes);
    void Close();
    // Saving: replaces the file at the path given to Open with the chunks written so far.
    // False, with an existing file left as it was, when it cannot be written whole.
    bool Commit();
    // Saving: the file as written so far.
    const std::string& Bytes() const { return m_output; }

    bool IsOpen() const { return m_open; }
    uint32_t FormatWord() const { return m_formatWord; }
    uint32_t Revision() const { return m_revision; }
    uint32_t Variant() const { return m_variant; }
    void SetVariant(uint32_t variant) { m_variant = variant; }

    // Loading: every chunk header in file order, and the first chunk of an id (null if none).
    const std::vector<ChunkEntry>& Directory() const { return m_directory; }
    const ChunkEntry* FindChunk(uint32_t id) const;

    // Saving, one chunk each. False when the file is not open for saving (or the bitmap
    // is not a whole picture).
    bool WritePreview(const RgbPicture& bitmap);
    bool WriteRegisters(const uint16_t (&words)[kRegisterCount]);
    bool WriteMemory(const uint8_t* image);
    bool WriteExtendedMemory(int32_t mappingState, const uint8_t* pages);
    bool WriteFloppyMemory(int32_t mappingState, const uint8_t* basic, const uint8_t* saved);
    // Any other chunk, the tape data among them.
    bool WriteChunk(uint32_t id, std::span<const uint8_t> data);

    // Loading, one chunk each: the first chunk of the id, which must hold at least the
    // fixed number of bytes within the file. On failure the destination is left as it was.
    std::optional<RgbPicture> ReadPreview();
    bool ReadRegisters(uint16_t (&words)[kRegisterCount]);
    bool ReadMemory(uint8_t* image);
    bool ReadExtendedMemory(int32_t& mappingState, uint8_t* pages);
    bool ReadFloppyMemory(int32_t& mappingState, uint8_t* basic, uint8_t* saved);
    // Whether the first chunk of the id holds at least count bytes within the file.
    bool HasChunkData(uint32_t id, uint32_t count) const;
    // The whole data of the first chunk of the id; empty when the chunk is missing, its
    // data is larger than maxSize or the file ends inside it.
    std::optional<std::vector<uint8_t>> ReadChunk(uint32_t id, uint32_t maxSize = UINT32_MAX);

    // IMachineArchive
    bool IsLoading() const override { return m_loading; }
    bool SavePreview(const ScreenPicture& picture) override;
    bool TransferRegisters(uint16_t (&words)[kRegisterCount]) override;
    bool TransferMemory(uint8_t* image) override;
    bool TransferExtendedMemory(int32_t& mappingState, uint8_t* pages) override;
    bool TransferFloppyMemory(int32_t& mappingState, uint8_t* basic, uint8_t* saved) override;

private:
    bool OpenSource(std::unique_ptr<CStateFileSource> source);
    bool BuildDirectory();
    // The first count data bytes of the first chunk of the id.
    std::optional<std::vector<uint8_t>> ReadChunkData(uint32_t id, uint32_t count);
    bool IsSaving() const { return m_open && !m_loading; }
    void BeginChunk(uint32_t id, uint32_t dataSize);

    bool m_open = false;
    bool m_loading = false;
    uint32_t m_formatWord = kFormatWord;
    uint32_t m_revision = kRevision;
    uint32_t m_variant = 1;

    std::unique_ptr<CStateFileSource> m_source;
    std::vector<ChunkEntry> m_directory;

    std::string m_path;
    std::string m_output;
};

// Reduces a picture of the screen to the 200 x 200 preview by area averaging: each
// preview pixel is the per-channel average of its block of source pixels (blocks of as
// equal integer sizes as possible, at least one pixel each). An empty picture gives a
// black preview.
RgbPicture MakePreview(const ScreenPicture& screen);

}  // namespace tervane
