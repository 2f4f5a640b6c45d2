/*
 * Builds the about box from one homepage URL and two empty URLs, then gathers the text of every
 * label in it. The test checks that exactly one label reads the program name followed by a dotted
 * version, that the licence and the three link captions appear, and that no label mentions
 * Windows.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include "desktop/AboutBox.h"

namespace tervane {
namespace {

QStringList LabelTexts(const QWidget& widget)
{
    QStringList texts;
    // findChildren searches recursively, so labels nested inside layouts and child widgets are
    // included.
    for (const QLabel* label : widget.findChildren<QLabel*>()) texts << label->text();
    return texts;
}

TEST(AboutBoxTest, NamesTheProgramItsVersionAndLicence)
{
    const CAboutBox box({QUrl(QStringLiteral("https://example.org/")), QUrl(), QUrl()});
    const QStringList texts = LabelTexts(box);
    EXPECT_EQ(box.windowTitle(), "About Tervane");
    // The pattern matches "Tervane 1.2" or "Tervane 1.2.3", but not "Tervane 1" or text around the
    // name.
    const QRegularExpression nameAndVersion(QStringLiteral("^Tervane \\d+(\\.\\d+)+$"));
    EXPECT_EQ(texts.filter(nameAndVersion).size(), 1) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains("GNU General Public License, version 3 or later"));
    EXPECT_TRUE(texts.contains("Visit Emulator Homepage :"));
    EXPECT_TRUE(texts.contains("Games for the BK :"));
    EXPECT_TRUE(texts.contains("Mail to author :"));
    // Nothing speaks of another system's versions.
    EXPECT_TRUE(texts.filter(QStringLiteral("Windows")).isEmpty()) << texts.join(u'|').toStdString();
}

}  // namespace
}  // namespace tervane
