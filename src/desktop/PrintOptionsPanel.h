#pragma once

#include <QWidget>

#include "debugger/Disassembler.h"
#include "session/Printing.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace tervane {

// The print dialog's "Emulator options": the title, the screen or a code listing, the
// inverted picture, the listing's addresses (octal) and the number of pages they fill.
class CPrintOptionsPanel : public QWidget {
    Q_OBJECT

public:
    // Starts with the request's values; read reads the memory the listing shows.
    CPrintOptionsPanel(const PrintRequest& request, WordReader read, QWidget* parent = nullptr);

    // The request as the panel now sets it.
    PrintRequest Request() const;
    // The pages field: the page count, or why nothing would be printed.
    QString PagesText() const;

    QLineEdit& TitleEdit() { return *m_title; }
    QRadioButton& ScreenButton() { return *m_screen; }
    QRadioButton& CodeButton() { return *m_code; }
    QLineEdit& FromEdit() { return *m_from; }
    QLineEdit& ToEdit() { return *m_to; }

private:
    void UpdateState();

    PrintRequest m_request;
    WordReader m_read;
    QLineEdit* m_title = nullptr;
    QRadioButton* m_screen = nullptr;
    QRadioButton* m_code = nullptr;
    QCheckBox* m_invers = nullptr;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_to = nullptr;
    QLineEdit* m_pages = nullptr;
    QLabel* m_problem = nullptr;
};

}  // namespace tervane
