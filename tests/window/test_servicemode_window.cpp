#include "windowfixture.h"

#include <QCalendarWidget>
#include <QLineEdit>

class ServiceModeTest : public WindowTest
{
protected:
    void type(const QString &text)
    {
        QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(),
                         text);
    }
};

TEST_F(ServiceModeTest, AccessCodeCountsOnlyAfterStartOrAnAtSign)
{
    struct Case
    {
        const char *typed;
        bool unlocked;
    };
    const Case cases[] = {
        {"qhmtqhmt", true},  {"xqhmtqhmt", false}, {"x@qhmtqhmt", true},
        {"QHMTQHMT", false}, {"qhmtqhm", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        type(QStringLiteral("@"));
        state().ServiceMode = false;
        type(QString::fromLatin1(c.typed));
        EXPECT_EQ(state().ServiceMode, c.unlocked);
    }
}

TEST_F(ServiceModeTest, TheFocusedControlStillGetsTheCharacters)
{
    form().Text1->setFocus();
    form().Text1->clear();
    settle();
    type(QStringLiteral("qhmtqhmt"));
    EXPECT_TRUE(state().ServiceMode);
    EXPECT_EQ(form().Text1->text(), "qhmtqhmt");
}

TEST_F(ServiceModeTest, KeysThatMoveTheFocusTypeNothing)
{
    // A technician tabs from Text1 to the port list and types the code there.
    struct Case
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {"Tab", Qt::Key_Tab, Qt::NoModifier},
        {"Shift+Tab", Qt::Key_Tab, Qt::ShiftModifier},
        {"Backtab", Qt::Key_Backtab, Qt::ShiftModifier},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        type(QStringLiteral("@"));
        state().ServiceMode = false;
        form().Text1->setFocus();
        settle();
        ASSERT_TRUE(form().Text1->hasFocus());
        QTest::sendKeyEvent(QTest::Click, form().Text1, c.key, QStringLiteral("\t"), c.modifiers);
        settle();
        EXPECT_FALSE(form().Text1->hasFocus()) << "the key still moves the focus";
        type(QStringLiteral("qhmtqhmt"));
        EXPECT_TRUE(state().ServiceMode);
    }
}

TEST_F(ServiceModeTest, LinkLossNeedsAnAtSignBeforeTheCodeWorksAgain)
{
    type(QStringLiteral("qhmtqhmt"));
    ASSERT_TRUE(state().ServiceMode);
    connectLink();
    window->session().resetLink();
    EXPECT_FALSE(state().ServiceMode);
    type(QStringLiteral("qhmtqhmt"));
    EXPECT_FALSE(state().ServiceMode);
    type(QStringLiteral("@qhmtqhmt"));
    EXPECT_TRUE(state().ServiceMode);
}

TEST_F(ServiceModeTest, LotDateIsPickedInTheCalendar)
{
    connectLink();
    auto f = airFuelFrame(14);
    f.word(17, 16, 4725);
    receive(f.bytes());

    QTest::mouseClick(form().LabLot, Qt::LeftButton);
    EXPECT_TRUE(form().Calendar1->isHidden()) << "no service mode, no calendar";

    type(QStringLiteral("qhmtqhmt"));
    QTest::mouseClick(form().LabLot, Qt::LeftButton);
    ASSERT_TRUE(form().Calendar1->isVisible());
    EXPECT_EQ(form().Calendar1->selectedDate(), QDate(2009, 3, 21));

    emit form().Calendar1->clicked(QDate(2009, 3, 21));
    EXPECT_TRUE(form().Calendar1->isHidden());
    receive(f.bytes());
    const auto sent = parameterFramesSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], hostFrame({0xAA, 0x02, 0x0E, 0x12, 0x75, 0x41}));
}

TEST_F(ServiceModeTest, InvalidLotCaptionOpensTheCalendarAtToday)
{
    connectLink();
    receive(airFuelFrame(14).bytes()); // L = 0: LOT: 2000-00-00
    ASSERT_EQ(form().LabLot->text(), "LOT: 2000-00-00");
    type(QStringLiteral("qhmtqhmt"));
    QTest::mouseClick(form().LabLot, Qt::LeftButton);
    ASSERT_TRUE(form().Calendar1->isVisible());
    EXPECT_EQ(form().Calendar1->selectedDate(), QDate::currentDate());

    // The year 2100 is stored as 0.
    emit form().Calendar1->clicked(QDate(2100, 1, 2));
    EXPECT_EQ(state().ParamImage[14] * 256 + state().ParamImage[15], 1 * 32 + 2);

    // A click on the window's own surface hides the calendar.
    QTest::mouseClick(form().LabLot, Qt::LeftButton);
    ASSERT_TRUE(form().Calendar1->isVisible());
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(790, 566));
    EXPECT_TRUE(form().Calendar1->isHidden());
}
