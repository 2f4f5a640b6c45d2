/*
 * Shows what a saved state file holds: its stored picture, scaled into a fixed square frame, and a
 * line naming the machine variant above the file's modification time. ShowFile clears both labels
 * first. A missing or unreadable file therefore leaves them empty, and a file without a picture
 * shows only the text. HasPicture and InfoText read back what is currently shown.
 */
#include "desktop/StatePreviewPanel.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QVBoxLayout>

#include "desktop/PictureImage.h"
#include "files/StatePreview.h"
#include "machine/MachineType.h"

namespace tervane {

namespace {

// The frame holds the stored 200 x 200 picture at its own size.
constexpr int kFrameSide = 202;

}  // namespace

// Types other than the four known variants show their number, so a file from an unknown machine
// still gets a line.
QString MachineVariantName(int type)
{
    switch (type) {
    case kMachineBasic: return QStringLiteral("BK0010(01)");
    case kMachineFocal: return QStringLiteral("BK0010(01) with Focal");
    case kMachineExtended32: return QStringLiteral("BK0010(01) extended 32K");
    case kMachineFloppy: return QStringLiteral("BK0010(01) with FDD + extended 16K");
    default: return QStringLiteral("unknown machine %1").arg(type);
    }
}

CStatePreviewPanel::CStatePreviewPanel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Preview"), this));
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("previewPicture"));
    m_picture->setFrameShape(QFrame::StyledPanel);
    m_picture->setFixedSize(kFrameSide, kFrameSide);
    m_picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_picture);
    m_info = new QLabel(this);
    m_info->setObjectName(QStringLiteral("previewInfo"));
    m_info->setWordWrap(true);
    m_info->setFixedWidth(kFrameSide);
    layout->addWidget(m_info);
    layout->addStretch(1);
}

void CStatePreviewPanel::ShowFile(const QString& path)
{
    m_picture->clear();
    m_info->clear();
    const QFileInfo file(path);
    // An empty path or something that is not a regular file, such as a folder, leaves the cleared
    // labels as they are.
    if (path.isEmpty() || !file.isFile()) return;
    // The path is handed to the reader in the file system's own encoding through
    // QFile::encodeName.
    const std::optional<StatePreview> preview = ReadStatePreview(QFile::encodeName(path).toStdString());
    if (!preview) return;
    if (preview->picture) {
        const QPixmap pixmap = QPixmap::fromImage(ImageOfPicture(*preview->picture));
        // The picture is scaled to the frame's inside, keeping its aspect ratio, with smooth
        // filtering.
        m_picture->setPixmap(
            pixmap.scaled(m_picture->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    // The file's time is when the state was saved: the emulator writes each state whole.
    m_info->setText(MachineVariantName(preview->variant) + QLatin1Char('\n') +
                    QLocale().toString(file.lastModified(), QLocale::ShortFormat));
}

// The pixmap is null after clear(), so this is true only when the file shown last had a picture.
bool CStatePreviewPanel::HasPicture() const { return !m_picture->pixmap().isNull(); }

QString CStatePreviewPanel::InfoText() const { return m_info->text(); }

}  // namespace tervane
