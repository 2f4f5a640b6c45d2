#pragma once

#include <QDialog>
#include <QUrl>

namespace tervane {

// The About box: the program's icon, name and version, origin and licence, and three rows
// of links. What each link opens is the window's to say; a row without a target shows its
// label alone.
class CAboutBox : public QDialog {
    Q_OBJECT

public:
    struct Links {
        QUrl homepage;
        QUrl games;
        QUrl mail;
    };

    CAboutBox(const Links& links, QWidget* parent = nullptr);
};

}  // namespace tervane
