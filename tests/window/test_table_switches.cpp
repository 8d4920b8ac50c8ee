/*
 * Drives the turbo table screen of an air/fuel unit through the window: Turbo requests the table,
 * a table frame fills the cells, and clicking a cell loads it into the HSTB slider, whose edit is
 * staged and sent with the next frame from the unit. tableFrame builds the frames the tests feed
 * in, and TurboTest connects and identifies the unit in SetUp before each test. The last test
 * covers the cylinder-switch command and the pause it starts.
 */
#include "windowfixture.h"

#include "window/turbotablepanel.h"

namespace {

// A table frame with the periods of the speed cells and the values of the step cells.
FrameBuilder tableFrame(const std::array<int, 9> &periods, const std::array<int, 9> &steps)
{
    // Speed cell c (0 to 7) takes the word at positions 30 - 2c and 29 - 2c and its step in byte
    // 14 - c; cell 8 uses positions 6 and 5 and byte 4. Steps are stored as 255 minus the value,
    // so a step of 100 is put as 155.
    FrameBuilder f(0xA5);
    for (int c = 0; c < 8; ++c) {
        f.word(static_cast<std::size_t>(30 - 2 * c), static_cast<std::size_t>(29 - 2 * c),
               periods[static_cast<std::size_t>(c)]);
        f.byte(static_cast<std::size_t>(22 - (c + 8)), 255 - steps[static_cast<std::size_t>(c)]);
    }
    f.word(6, 5, periods[8]);
    f.byte(4, 255 - steps[8]);
    return f;
}

} // namespace

class TurboTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        connectLink();
        receive(airFuelFrame(16, 252).bytes());
        // Turbo shows only once the air/fuel frame with 252 has been received after Connect.
        ASSERT_TRUE(form().Cmd_TB->isVisible());
    }

    void clickCell(int c)
    {
        QTest::mouseClick(form().Lab_KD[static_cast<std::size_t>(c)], Qt::LeftButton);
        settle();
    }
};

TEST_F(TurboTest, TurboRequestsTheTableAndShowsIt)
{
    // Turbo relabels to Main and stays disabled until the table arrives.
    QTest::mouseClick(form().Cmd_TB, Qt::LeftButton);
    settle();
    EXPECT_EQ(form().Cmd_TB->text(), "Main");
    EXPECT_FALSE(form().Cmd_TB->isEnabled());
    EXPECT_TRUE(form().Pic2->isVisible());
    EXPECT_TRUE(state().tableRequested);

    // The table request leaves with the next frame from the unit, as one parameter frame.
    receive(airFuelFrame(16, 252).bytes());
    const auto sent = parameterFramesSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], hostFrame({0xAA, 0x01, 0x0C, 0xFC, 0x00, 0xB3}));

    receive(tableFrame({3000, 3500, 4000, 4500, 5000, 5500, 7000, 30000, 2000},
                       {100, 1, 2, 3, 4, 5, 6, 7, 0})
                .bytes());
    EXPECT_TRUE(form().Cmd_TB->isEnabled());
    // The shown speeds match 15,000,000 divided by the period, rounded: 3000 gives 5000, 7000
    // gives 2143, 30000 gives 500 and cell 8's 2000 gives 7500; step cells 8 and 17 show the steps
    // 100 and 0.
    EXPECT_EQ(form().Lab_KD[0]->text(), "5000");
    EXPECT_EQ(form().Lab_KD[6]->text(), "2143");
    EXPECT_EQ(form().Lab_KD[7]->text(), "500");
    EXPECT_EQ(form().Lab_KD[16]->text(), "7500");
    EXPECT_EQ(form().Lab_KD[8]->text(), "100");
    EXPECT_EQ(form().Lab_KD[17]->text(), "0");

    // Main, then Turbo again: position 12 is staged once more.
    QTest::mouseClick(form().Cmd_TB, Qt::LeftButton);
    EXPECT_EQ(form().Cmd_TB->text(), "Turbo");
    EXPECT_TRUE(form().Pic2->isHidden());
    QTest::mouseClick(form().Cmd_TB, Qt::LeftButton);
    EXPECT_EQ(form().Cmd_TB->text(), "Main");
    EXPECT_TRUE(state().PendingWrite[12]);
}

TEST_F(TurboTest, CellClickSetsTheSliderAndADragStagesTheCell)
{
    QTest::mouseClick(form().Cmd_TB, Qt::LeftButton);
    receive(airFuelFrame(16, 252).bytes());
    receive(tableFrame({20000, 10000, 6000, 5000, 4000, 3500, 3000, 2500, 3000},
                       {10, 20, 30, 40, 100, 60, 70, 80, 90})
                .bytes());
    fake->clearOutputs();

    // Cell 3's period 5000 is loaded as offset 4000 and slider range 2000, with the slider at
    // 1000, so (2000 - 1000) + 4000 gives the period back.
    clickCell(3);
    ControlHandle *hstb = form().HSTB;
    EXPECT_TRUE(hstb->get(dispid::SliderEnabled).toBool());
    EXPECT_EQ(window->table().editState().CellPosition, 39);
    EXPECT_EQ(window->table().editState().CellOffset, 4000);
    EXPECT_EQ(sliderValue(hstb, dispid::SliderMax), 2000);
    EXPECT_EQ(sliderValue(hstb), 1000);
    // The selected cell is tinted pink; the others keep grey.
    EXPECT_EQ(form().Lab_KD[3]->palette().color(QPalette::Window), QColor(0xFF, 0xAA, 0xDD));
    EXPECT_EQ(form().Lab_KD[0]->palette().color(QPalette::Window), QColor(0xE0, 0xE0, 0xE0));

    // Another click without touching the slider stages nothing.
    clickCell(0);
    // Cell 0's period 20000 gives a range of 20000 with the slider at 10000.
    EXPECT_EQ(sliderValue(hstb, dispid::SliderMax), 20000);
    EXPECT_EQ(sliderValue(hstb), 10000);
    clickCell(3);
    EXPECT_TRUE(std::none_of(state().PendingWrite.begin(), state().PendingWrite.end(),
                             [](bool p) { return p; }));

    // Focuses the slider's first child widget, or the slider itself if it has none; the cell is
    // staged only once editFocus marks it.
    hstb->widget()->findChildren<QWidget *>().value(0, hstb->widget())->setFocus();
    settle();
    ASSERT_TRUE(state().editFocus[39]);
    // A value of 1500 means a period of (2000 - 1500) + 4000 = 4500, sent with the next frame from
    // the unit.
    hstb->put(dispid::SliderValue, tarvil::Variant(1500));
    settle();
    receive(airFuelFrame(16, 252).bytes());
    const auto sent = parameterFramesSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], hostFrame({0xAA, 0x02, 0x27, 0x11, 0x94, 0x78}));
}

TEST_F(TurboTest, CellClickBeforeAnyTableFrame)
{
    // With no table frame yet, speed cell 16 still gets offset 2000 and range 28000, and step cell
    // 12 a range of 255.
    clickCell(16);
    EXPECT_TRUE(form().HSTB->get(dispid::SliderEnabled).toBool());
    EXPECT_EQ(window->table().editState().CellPosition, 57);
    EXPECT_EQ(window->table().editState().CellOffset, 2000);
    EXPECT_EQ(sliderValue(form().HSTB, dispid::SliderMax), 28000);
    clickCell(12);
    EXPECT_EQ(window->table().editState().CellPosition, 53);
    EXPECT_EQ(sliderValue(form().HSTB, dispid::SliderMax), 255);
}

TEST_F(TurboTest, CellAndSliderClickedInAnInactiveWindowStageTheCell)
{
    QTest::mouseClick(form().Cmd_TB, Qt::LeftButton);
    receive(airFuelFrame(16, 252).bytes());
    const auto table = tableFrame({20000, 10000, 6000, 5000, 4000, 3500, 3000, 2500, 3000},
                                  {10, 20, 30, 40, 100, 60, 70, 80, 90});
    receive(table.bytes());
    fake->clearOutputs();

    // Another window takes activation, so the clicks land on an inactive window.
    OtherWindowActive other;
    ASSERT_TRUE(other.isActive());
    ASSERT_FALSE(window->isActiveWindow());
    harness::quickClick(form().Lab_KD[3]);
    // The click may be handled only later; the wait polls until the cell is selected instead of
    // relying on settle.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->table().editState().CellPosition == 39; }))
        << "the cell click was never handled";
    settle();
    ASSERT_EQ(sliderValue(form().HSTB), 1000);

    // One step right on HSTB: the period of cell 3 becomes (2000 - 1001) + 4000.
    QWidget *arrow = form().HSTB->widget()->findChild<QWidget *>(QStringLiteral("PicArrDn"));
    ASSERT_NE(arrow, nullptr);
    // The slider moves from 1000 to 1001, giving a period of 4999.
    harness::quickClick(arrow);
    settle();
    receive(airFuelFrame(16, 252).bytes());
    const auto sent = parameterFramesSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], hostFrame({0xAA, 0x02, 0x27, 0x13, 0x87, 0x6D}));
}

TEST_F(WindowTest, SwitchCommandReidentifiesTheUnit)
{
    connectLink();
    auto f = ignitionFrame(6);
    // Byte 2 set to 3 makes the button offer 4 cylinders; the 4-cylinder frame below sets 2 and is
    // offered 6.
    f.byte(2, 3);
    receive(f.bytes());
    ASSERT_TRUE(form().Cmd_46->isVisible());
    EXPECT_EQ(form().Cmd_46->text(), "Change To 4 Cly");
    // Three bytes of a frame wait in the input; pressing the button must discard them.
    fake->deliver(QByteArrayView("\x55\x01\x02", 3)); // half a frame waits
    QTest::mouseClick(form().Cmd_46, Qt::LeftButton);
    EXPECT_EQ(fake->outputs().back(), hostFrame({0xAA, 0x55, 0x48, 0x07, 0x0D, 0x5B}));
    EXPECT_EQ(fake->inBufferCount(), 0);
    EXPECT_FALSE(form().Cmd_46->isEnabled());
    EXPECT_TRUE(form().Pic1->isHidden());
    // The port stays closed for the resynchronising pause: the frame on the wire is dropped.
    EXPECT_FALSE(fake->portOpen());
    // Firing the pause timer reopens the port.
    timers.fire(form().Tim);
    EXPECT_TRUE(fake->portOpen());

    auto four = ignitionFrame(4);
    four.byte(2, 2);
    receive(four.bytes());
    EXPECT_TRUE(form().Pic1->isVisible());
    EXPECT_EQ(form().LabModel->text(), "Model: VR-404 (Ignition)");
    EXPECT_EQ(form().Cmd_46->text(), "Change To 6 Cly");
    EXPECT_FALSE(form().Cmd_46->isEnabled()); // offered once only
}
