/*
 * Puts the emulation's questions, messages and file choices in front of the user as Qt dialogs
 * parented to the attached window. Message boxes run modally through exec() and their buttons are
 * mapped onto the host-dialog answers. Firmware problems and notices go to handlers the main
 * window installs, with a message box as the fallback for firmware problems only. The file dialogs
 * are Qt's own widget dialogs rather than native ones, so that a preview panel can be added to
 * their grid layout.
 */
#include "desktop/DesktopDialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>

#include "desktop/FileFilters.h"
#include "desktop/FullScreen.h"
#include "desktop/ProgramInfo.h"
#include "desktop/StatePreviewPanel.h"
#include "desktop/TapeInfoPanel.h"

namespace tervane {

namespace {

QString Caption() { return QString::fromLatin1(kProgramName); }

// The panel beside the list that shows the file under the cursor.
template <typename Panel>
void AddPanel(QFileDialog& dialog)
{
    // The dialog is the panel's parent, so the panel is deleted with the dialog.
    auto* panel = new Panel(&dialog);
    // Qt's own dialog lays itself out on a grid: the panel takes a column of its own.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(panel, 0, grid->columnCount(), grid->rowCount(), 1);
    // Each change of the highlighted entry hands its path to the panel.
    QObject::connect(&dialog, &QFileDialog::currentChanged, panel, &Panel::ShowFile);
    // Room for the list beside the panel.
    dialog.resize(QSize(dialog.fontMetrics().averageCharWidth() * 120, dialog.fontMetrics().height() * 26));
}

void AddPreviewPanel(QFileDialog& dialog, FilePreview preview)
{
    // Any other preview value, including None, adds no panel.
    if (preview == FilePreview::MemoryState) AddPanel<CStatePreviewPanel>(dialog);
    if (preview == FilePreview::Tape) AddPanel<CTapeInfoPanel>(dialog);
}

}  // namespace

void CDesktopDialogs::Attach(QWidget* window, CFullScreen* fullScreen)
{
    // m_window is a QPointer, so if the window is destroyed the dialogs lose their parent instead
    // of pointing at a dead widget.
    m_window = window;
    m_fullScreen = fullScreen;
}

AccessViolationAnswer CDesktopDialogs::AskAccessViolation(const std::string& text)
{
    QMessageBox box(QMessageBox::Critical, Caption(), QString::fromStdString(text),
                    QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, m_window);
    box.setDefaultButton(QMessageBox::Retry);
    // Escape, closing the box and Abort all fall through to the default branch and give Abort.
    switch (box.exec()) {
    case QMessageBox::Retry: return AccessViolationAnswer::Retry;
    case QMessageBox::Ignore: return AccessViolationAnswer::Ignore;
    default: return AccessViolationAnswer::Abort;
    }
}

void CDesktopDialogs::ShowError(const std::string& text)
{
    QMessageBox box(QMessageBox::Critical, Caption(), QString::fromStdString(text), QMessageBox::Ok, m_window);
    box.exec();
}

void CDesktopDialogs::ShowFirmwareProblem(const std::string& text)
{
    // Without a handler, the problem appears as an ordinary error box.
    if (m_firmwareProblemHandler)
        m_firmwareProblemHandler(text);
    else
        ShowError(text);
}

void CDesktopDialogs::ShowNotice(const std::string& text)
{
    // Without a handler the notice is dropped.
    if (m_noticeHandler) m_noticeHandler(text);
}

std::optional<std::string> CDesktopDialogs::AskOpenFile(const FileDialogRequest& request)
{
    return AskFile(request, false);
}

std::optional<std::string> CDesktopDialogs::AskSaveFile(const FileDialogRequest& request)
{
    return AskFile(request, true);
}

bool CDesktopDialogs::AskYesNo(const std::string& text)
{
    CFullScreenGuard guard(m_fullScreen);
    QMessageBox box(QMessageBox::Warning, Caption(), QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No,
                    m_window);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

std::optional<std::string> CDesktopDialogs::AskFile(const FileDialogRequest& request, bool save)
{
    CFullScreenGuard guard(m_fullScreen);
    // The start directory arrives in the local 8-bit file-name encoding and is decoded to a
    // QString here; the result is encoded back the same way before it is returned.
    QFileDialog dialog(m_window, QString(), QFile::decodeName(QByteArray::fromStdString(request.directory)));
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(NameFiltersFromTable(request.filter));
    QString suffix = QString::fromStdString(request.defaultExtension);
    // setDefaultSuffix takes the suffix without its dot: ".bin" becomes "bin", and a save of
    // "game" then yields "game.bin".
    if (suffix.startsWith(u'.')) suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    // Only open dialogs get a preview, since a file that is about to be saved may not exist yet.
    if (request.preview != FilePreview::None && !save) AddPreviewPanel(dialog, request.preview);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
}

}  // namespace tervane
