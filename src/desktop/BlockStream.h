#pragma once

#include <QIODevice>
#include <vector>

namespace tervane {

class CStagingQueue;

// The sound device's view of the staging queue: an endless stream of samples that takes
// one block from the staging queue each time the device has read the previous one, however
// the device cuts its reads.
class CBlockStream : public QIODevice {
    Q_OBJECT

public:
    explicit CBlockStream(CStagingQueue& staging, QObject* parent = nullptr);

    // Always unbuffered: a read ahead would take blocks before the device plays them.
    bool open(OpenMode mode) override { return QIODevice::open(mode | QIODevice::Unbuffered); }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    CStagingQueue& m_staging;
    std::vector<uint8_t> m_block;
    size_t m_position;  // bytes of m_block already read
};

}  // namespace tervane
