/*
 * Serves the sound device's reads from a private copy of one staged block. Each time that block is
 * used up, it takes the next one from the staging queue, so one read may span several blocks.
 */
#include "desktop/BlockStream.h"

#include <algorithm>
#include <cstring>

#include "desktop/StagingQueue.h"

namespace tervane {

// The position starts at the block's end, so the first read takes a block from the queue before
// copying anything.
CBlockStream::CBlockStream(CStagingQueue& staging, QObject* parent)
    : QIODevice(parent), m_staging(staging), m_block(staging.BlockLength()), m_position(m_block.size())
{
}

qint64 CBlockStream::bytesAvailable() const
{
    // There is always a next block.
    return QIODevice::bytesAvailable() + static_cast<qint64>(m_block.size() * 2 - m_position);
}

qint64 CBlockStream::readData(char* data, qint64 maxSize)
{
    // With a zero block length no copy would move the position, and the loop below would never
    // reach maxSize.
    if (m_block.empty()) return 0;
    qint64 done = 0;
    while (done < maxSize) {
        if (m_position == m_block.size()) {
            m_staging.Take(m_block.data());
            m_position = 0;
        }
        const size_t length = std::min(static_cast<size_t>(maxSize - done), m_block.size() - m_position);
        std::memcpy(data + done, m_block.data() + m_position, length);
        m_position += length;
        done += static_cast<qint64>(length);
    }
    return done;
}

}  // namespace tervane
