/*
 * Checks that while a THelpKey object lives, a bare F1 in a widget opens the manual file through
 * the opener installed by SetHelpOpener. The URL fragment is the help context of the widget or of
 * its nearest ancestor that has one. No message box may be raised along the way.
 */
#include "platform/widgets/Help.h"
#include "platform/widgets/MessageHandlerScope.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

TEST(HelpKey, F1OpensTheManualAtTheContextNearestTheFocusedControl) {
    QTemporaryDir dir;
    const QString manual = dir.filePath("Tavelin.html");
    QFile(manual).open(QIODevice::WriteOnly);
    std::vector<QUrl> opened;
    const THelpOpener previous = SetHelpOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    int messages = 0;
    TMessageHandlerScope scope([&](TMessageRequest&) {
        ++messages;
        return int(mrOk);
    });
    QWidget options;
    // inOptions has no context of its own and takes 300 from its parent. inPlain has none
    // anywhere, so F1 there opens nothing.
    SetHelpContext(&options, 300);
    auto* inOptions = new QLineEdit(&options);
    auto* withItsOwn = new QLineEdit(&options);
    SetHelpContext(withItsOwn, 2600);
    QWidget plain;
    auto* inPlain = new QLineEdit(&plain);
    {
        THelpKey key(manual);
        QTest::keyClick(inOptions, Qt::Key_F1);
        QTest::keyClick(withItsOwn, Qt::Key_F1);
        QTest::keyClick(inPlain, Qt::Key_F1);
        // F1 with a modifier is some other key.
        QTest::keyClick(inOptions, Qt::Key_F1, Qt::ControlModifier);
        ASSERT_EQ(opened.size(), 2u);
        EXPECT_EQ(opened[0].toLocalFile(), manual);
        EXPECT_EQ(opened[0].fragment(), "300");
        EXPECT_EQ(opened[1].fragment(), "2600");
    }
    // Without the key object, F1 is an ordinary key.
    QTest::keyClick(inOptions, Qt::Key_F1);
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(messages, 0);
    // SetHelpOpener returned the opener it replaced, so this puts back the one held before the
    // test.
    SetHelpOpener(previous);
}
