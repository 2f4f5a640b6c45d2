#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tape/TapeRecord.h"

namespace tervane {

// The name a program file's record carries in its tape header: the file name without a
// ".bin" extension, cut to 16 bytes or padded with spaces.
std::array<uint8_t, TapeHeader::kNameSize> TapeNameOf(const std::string& path);

// The tape deck: one recording (the wave: 8-bit unsigned samples, mono, 44100 a second)
// that plays into the BK's tape input and records what the BK sends to its tape output,
// with the files it is kept in (".tap", ".wav") and the program files (".bin") it codes
// and decodes. File operations report success only and leave the wave as it was when they
// fail.
class CTape {
public:
    // Recording starts with room for 4 M samples and grows 2 M at a time.
    static constexpr size_t kRecordingCapacity = 4194304;
    static constexpr size_t kRecordingGrowth = 2097152;

    bool LoadWav(const std::string& path);
    bool LoadTap(const std::string& path);
    bool SaveWav(const std::string& path) const;
    bool SaveTap(const std::string& path) const;
    // Codes the program file as one record named after the file (without a ".bin"
    // extension); sets the header and checksum of info and keeps the data bytes as decoded.
    bool LoadBin(const std::string& path, TapeRecordInfo& info);
    // Writes the address and length of info's header and that many decoded data bytes as
    // a program file; false when no record has been decoded.
    bool SaveBin(const std::string& path, const TapeRecordInfo& info) const;

    std::span<const uint8_t> GetWave() const { return m_wave; }
    size_t GetWaveLength() const { return m_wave.size(); }
    // Replaces the wave (a capture, a copy of one) and rewinds.
    void SetWave(std::vector<uint8_t> samples);

    // Replaces the wave by one record in the BK's tape signal.
    void EncodeRecord(const TapeHeader& header, std::span<const uint8_t> data);
    // Decodes the first record of the wave; unless headerOnly, its data bytes become the
    // decoded data.
    bool DecodeRecord(TapeRecordInfo& info, bool headerOnly);
    // True when the decoded data's checksum equals the one info holds as read.
    bool VerifyChecksum(const TapeRecordInfo& info) const;
    const std::optional<std::vector<uint8_t>>& GetDecodedData() const { return m_data; }

    // Playback.
    void Rewind() { m_playPosition = 0; }
    void StartPlayback() { m_playing = true; }
    void StopPlayback() { m_playing = false; }
    bool IsPlaying() const { return m_playing; }
    size_t GetPlayPosition() const { return m_playPosition; }
    // Fills the block with the next samples of the wave while playing, and the rest with
    // 0; playback stops at the end of the wave.
    void PlayBlock(uint8_t* block, size_t samples);

    // Recording. With autoStart, blocks are dropped until one holds a steady tone of 30
    // periods; with autoEnd, a block that starts with 500 equal steps ends the recording
    // without being kept.
    void StartRecording(bool autoStart, bool autoEnd);
    // The recording, if any, becomes the wave.
    void StopRecording();
    bool IsRecording() const { return m_recording; }
    // Samples kept so far by the running recording.
    size_t GetRecordedLength() const { return m_recordedLength; }
    // Appends one block of the sound output to the running recording.
    void RecordBlock(const uint8_t* block, size_t samples);
    // How strongly the last block played or recorded swings: half its peak-to-peak range,
    // 0 for a steady block; 0 when neither plays nor records.
    uint8_t GetLevel() const { return (m_playing || m_recording) ? m_level : 0; }

private:
    std::vector<uint8_t> m_wave;
    size_t m_playPosition = 0;
    bool m_playing = false;

    bool m_recording = false;
    std::vector<uint8_t> m_recordBuffer;  // its size is the capacity
    size_t m_recordedLength = 0;
    bool m_autoStartPending = false;
    bool m_autoEnd = false;
    uint8_t m_level = 0;

    std::optional<std::vector<uint8_t>> m_data;
};

}  // namespace tervane
