#pragma once

#include <QWidget>

class QLabel;

namespace tervane {

// The side panel of the Load State dialog: the picture kept in the selected memory state,
// scaled with its aspect kept, and under it the state's machine variant and the date it
// was saved. Anything that is not a readable state shows nothing, without a message.
class CStatePreviewPanel : public QWidget {
    Q_OBJECT

public:
    explicit CStatePreviewPanel(QWidget* parent = nullptr);

    // The file now selected in the dialog (a folder, any file, or nothing).
    void ShowFile(const QString& path);

    // What the panel shows, for the tests: whether a picture, and the text under it.
    bool HasPicture() const;
    QString InfoText() const;

private:
    QLabel* m_picture = nullptr;
    QLabel* m_info = nullptr;
};

// The machine variant by its type number as the CPU menu names it, without "Run ".
QString MachineVariantName(int type);

}  // namespace tervane
