/*
 * Tests for the service mode. Typing the access code, alone or after an "@", unlocks it; losing
 * the link locks it again. The tests also check how locked editors and the used 4/6 switch explain
 * themselves, and that the lot-date calendar opens only in service mode and writes the chosen date
 * back. The access code is read from a real settings file: a usable one replaces the factory code,
 * and an unusable one locks everything with a single warning. The settings file and the port links
 * resolve the same configuration folder.
 */
#include "support/scopedenv.h"
#include "windowfixture.h"

#include "link/configfolder.h"
#include "link/portresolver.h"
#include "support/recordingmessagesink.h"
#include "window/editorpanel.h"
#include "window/locks.h"
#include "window/servicemode.h"

#include <QAccessible>

#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <optional>

class ServiceModeTest : public WindowTest
{
protected:
    // Keys go to the focused widget if there is one, else to the window, as a keyboard would
    // deliver them, so the code is seen whichever control holds the focus.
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
    // The code is case-sensitive and must be complete: uppercase and the seven-character prefix
    // both fail. A leading "x" spoils the match, but a later "@" starts it over, as "x@qhmtqhmt"
    // shows.
    const Case cases[] = {
        {"qhmtqhmt", true},  {"xqhmtqhmt", false}, {"x@qhmtqhmt", true},
        {"QHMTQHMT", false}, {"qhmtqhm", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // The "@" starts the match over, so leftovers typed by the previous case cannot combine
        // with this one. The flag is then cleared so that an earlier unlock does not carry over.
        type(QStringLiteral("@"));
        state().serviceMode = false;
        type(QString::fromLatin1(c.typed));
        EXPECT_EQ(state().serviceMode, c.unlocked);
    }
}

TEST_F(ServiceModeTest, TheFocusedControlStillGetsTheCharacters)
{
    form().Text1->setFocus();
    form().Text1->clear();
    settle();
    type(QStringLiteral("qhmtqhmt"));
    EXPECT_TRUE(state().serviceMode);
    // The typed characters still reach the line edit, so the key handling watches them without
    // consuming them.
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
        state().serviceMode = false;
        form().Text1->setFocus();
        settle();
        ASSERT_TRUE(form().Text1->hasFocus());
        // Each case sends the text "\t", Backtab included. The check below shows that this
        // character does not break the code sequence typed afterwards in the newly focused
        // control.
        QTest::sendKeyEvent(QTest::Click, form().Text1, c.key, QStringLiteral("\t"), c.modifiers);
        settle();
        EXPECT_FALSE(form().Text1->hasFocus()) << "the key still moves the focus";
        type(QStringLiteral("qhmtqhmt"));
        EXPECT_TRUE(state().serviceMode);
    }
}

TEST_F(ServiceModeTest, LinkLossNeedsAnAtSignBeforeTheCodeWorksAgain)
{
    type(QStringLiteral("qhmtqhmt"));
    ASSERT_TRUE(state().serviceMode);
    connectLink();
    // Resetting the link clears the flag. The bare code then fails until an "@" is typed, so the
    // match progress is reset along with it.
    window->session().resetLink();
    EXPECT_FALSE(state().serviceMode);
    type(QStringLiteral("qhmtqhmt"));
    EXPECT_FALSE(state().serviceMode);
    type(QStringLiteral("@qhmtqhmt"));
    EXPECT_TRUE(state().serviceMode);
}

TEST_F(ServiceModeTest, LockedEditorsAndTheUsedSwitchSayWhyWhereAPersonLooks)
{
    const auto description = [](QWidget *w) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        return iface ? iface->text(QAccessible::Description) : QStringLiteral("?");
    };
    const auto slider = [this](logic::Editor e) { return editorSlider(form(), e)->widget(); };
    const QString locked = Locks::lockedEditorText();
    connectLink();
    receive(ignitionFrame(6).bytes());
    for (const logic::Editor e : logic::kEditors) {
        SCOPED_TRACE(static_cast<int>(e));
        const bool expected = e == logic::Editor::Dwell || e == logic::Editor::Base;
        // A locked slider's accessible description ends with ". " followed by the lock text, and
        // its tooltip is exactly that text. For an ignition frame only Dwell and Base are locked;
        // every other editor has neither.
        EXPECT_EQ(description(slider(e)).endsWith(QStringLiteral(". ") + locked), expected)
            << description(slider(e)).toStdString();
        EXPECT_EQ(slider(e)->toolTip(), expected ? locked : QString());
    }
    // The exact wording is pinned so that a change to the lock text shows up here.
    EXPECT_EQ(locked, QStringLiteral("Locked: changes need the service mode"));

    // The code unlocks them, and the tooltips go.
    type(QStringLiteral("@qhmtqhmt"));
    ASSERT_TRUE(state().serviceMode);
    EXPECT_FALSE(description(slider(logic::Editor::Dwell)).contains(locked));
    EXPECT_EQ(slider(logic::Editor::Base)->toolTip(), QString());

    // The link lost takes the service mode with it: locked again once a unit answers.
    window->session().resetLink();
    connectLink();
    receive(ignitionFrame(6).bytes());
    EXPECT_TRUE(description(slider(logic::Editor::Dwell)).endsWith(locked));

    // An A/F unit has nothing locked.
    window->session().resetLink();
    connectLink();
    receive(airFuelFrame().bytes());
    for (const logic::Editor e : logic::kEditors)
        EXPECT_EQ(slider(e)->toolTip(), QString()) << static_cast<int>(e);

    // The 4/6 switch disabled by a setting sent says why.
    window->session().resetLink();
    connectLink();
    receive(ignitionFrame(6).bytes());
    EXPECT_TRUE(form().Cmd_46->toolTip().isEmpty());
    harness::focusControl(form().VSc);
    // Moving VSc through the control's own property interface sends a setting. After the next unit
    // frame, the 4/6 switch is disabled and described with the switch-used text.
    ASSERT_TRUE(form().VSc->put(dispid::SliderValue, tarvil::Variant(100)));
    settle();
    receive(ignitionFrame(6).bytes());
    ASSERT_FALSE(form().Cmd_46->isEnabled());
    EXPECT_EQ(description(form().Cmd_46), Locks::switchUsedText());
}

TEST_F(ServiceModeTest, LotDateIsPickedInTheCalendar)
{
    connectLink();
    auto f = airFuelFrame(14);
    // Puts a lot word into the A/F frame; the calendar below is expected to open on 2009-03-21
    // from it.
    f.word(17, 16, 4725);
    receive(f.bytes());

    QTest::mouseClick(form().LabLot, Qt::LeftButton);
    // Outside service mode a click on the lot label leaves the calendar hidden.
    EXPECT_TRUE(form().Calendar1->isHidden()) << "no service mode, no calendar";

    type(QStringLiteral("qhmtqhmt"));
    QTest::mouseClick(form().LabLot, Qt::LeftButton);
    ASSERT_TRUE(form().Calendar1->isVisible());
    EXPECT_EQ(form().Calendar1->selectedDate(), QDate(2009, 3, 21));

    // The click signal is emitted directly rather than through a mouse click on a day cell.
    // Another unit frame is then fed before the sent frames are read, and exactly one parameter
    // frame with the expected bytes must be among them.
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
    // Bytes 14 and 15 of the parameter image, read high byte first, must equal 1*32+2 = 34 for 2
    // January 2100. Nothing beyond the month and day is added, matching the year stored as 0.
    EXPECT_EQ(state().ParamImage[14] * 256 + state().ParamImage[15], 1 * 32 + 2);

    // A click on the window's own surface hides the calendar.
    QTest::mouseClick(form().LabLot, Qt::LeftButton);
    ASSERT_TRUE(form().Calendar1->isVisible());
    QTest::mouseClick(form().Test, Qt::LeftButton, {}, QPoint(790, 566));
    EXPECT_TRUE(form().Calendar1->isHidden());
}

namespace {

// A configuration folder of its own for the window under test, in place of the user's.
class ConfigFolder
{
public:
    bool isValid() const { return m_folder.isValid(); }
    QString settingsPath() const { return m_folder.filePath(QStringLiteral("orvane/orvane.conf")); }

    // Creates the orvane subfolder first, because opening the file fails without it. The result is
    // true only when the file opens and every byte is written.
    bool write(const QByteArray &text) const
    {
        QDir().mkpath(m_folder.filePath(QStringLiteral("orvane")));
        QFile file(settingsPath());
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    }

private:
    // The settings path is built under this folder, and the warning test below expects that same
    // path in the program's message. This is what shows the program reads its settings from here.
    harness::ScopedFolder m_folder{"XDG_CONFIG_HOME"};
};

} // namespace

// The access code comes from a real settings file, read as the program reads it at start.
TEST(ServiceModeSettings, AccessCodeIsReadAsWrittenAndAnUnusableOneLocks)
{
    struct Case
    {
        const char *name;
        std::optional<QByteArray> file; // nothing: no settings file
        const char *typed;              // a code to try besides the factory one
        bool factoryUnlocks;
        bool typedUnlocks;
        bool warned;
    };
    // Without a file, or without the key under [service], the factory code still unlocks and
    // nothing is warned. Any code present replaces the factory code. Commas, semicolons, CRLF
    // endings and spaces around "=" are accepted. A code that is not exactly 8 characters, or that
    // contains "@", a control character or quotes, locks everything and warns once. The quotes are
    // kept as part of the value, so the quoted eight letters do not unlock.
    const Case cases[] = {
        {"no settings file", {}, "zebra123", true, false, false},
        {"no access code in the file", "[other]\naccessCode=zebra123\n", "zebra123", true, false,
         false},
        {"a good code", "[service]\naccessCode=zebra123\n", "zebra123", false, true, false},
        {"a code with a comma", "[service]\naccessCode=ab,cdefg\n", "ab,cdefg", false, true, false},
        {"a code with a semicolon", "[service]\r\naccessCode = ab;cdefg\r\n", "ab;cdefg", false,
         true, false},
        {"a code too short", "[service]\naccessCode=zebra\n", "zebra", false, false, true},
        {"a code with an at sign", "[service]\naccessCode=zeb@a123\n", "zeb@a123", false, false,
         true},
        {"a code with a control character", "[service]\naccessCode=zeb\x01ra12\n", "zebra12", false,
         false, true},
        {"an empty code", "[service]\naccessCode=\n", "", false, false, true},
        {"a quoted code", "[service]\naccessCode=\"zebra123\"\n", "zebra123", false, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ConfigFolder config;
        ASSERT_TRUE(config.isValid());
        if (c.file) {
            ASSERT_TRUE(config.write(*c.file));
        }

        QStringList warnings;
        RecordingMessageSink boxes;
        MainWindow::Services services;
        services.makeSerial = [] { return std::make_unique<FakeSerial>(); };
        services.messages = &boxes;
        services.warn = [&warnings](const QString &text) { warnings.push_back(text); };
        ControlLoader loader{QStringLiteral(TARVIL_LIBRARY_PATH)};
        QString error;
        auto window =
            harness::openWindow(loader, services, &error, harness::AccessCode::FromSettings);
        ASSERT_TRUE(window) << error.toStdString();

        // Each try clears the flag and prefixes "@" so that it starts cleanly. Keys go to the
        // focused widget only when that widget belongs to this window, since a focus left over
        // from an earlier iteration's window must not receive them.
        const auto unlocks = [&](const QString &code) {
            window->linkState().serviceMode = false;
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClicks(focus && focus->window() == window.get() ? focus : window.get(),
                             QStringLiteral("@") + code);
            return window->linkState().serviceMode;
        };
        EXPECT_EQ(unlocks(QStringLiteral("qhmtqhmt")), c.factoryUnlocks);
        EXPECT_EQ(unlocks(QString::fromLatin1(c.typed)), c.typedUnlocks);

        ASSERT_EQ(warnings.size(), c.warned ? 1 : 0);
        if (c.warned) {
            const QString &w = warnings.front();
            EXPECT_TRUE(w.contains(config.settingsPath())) << w.toStdString();
            EXPECT_TRUE(w.contains(QStringLiteral("exactly 8 characters"))) << w.toStdString();
            EXPECT_TRUE(w.contains(QStringLiteral("locked"))) << w.toStdString();
            // Skipped for the empty code, because every string contains the empty string.
            if (c.typed[0] != '\0') {
                EXPECT_FALSE(w.contains(QString::fromLatin1(c.typed))) << "the code is never shown";
            }
        }
    }
}

TEST(ServiceModeSettings, AnUnreadableSettingsFileLocks)
{
    ConfigFolder config;
    ASSERT_TRUE(config.isValid());
    // A folder where the file should be cannot be read whoever runs the test.
    ASSERT_TRUE(QDir().mkpath(config.settingsPath()));
    // Asked directly, the reader returns no code together with a warning that names the path and
    // says the mode is locked.
    const ServiceMode::AccessCodeSetting setting = ServiceMode::accessCodeFromSettings();
    EXPECT_FALSE(setting.code);
    EXPECT_TRUE(setting.warning.contains(config.settingsPath())) << setting.warning.toStdString();
    EXPECT_TRUE(setting.warning.contains(QStringLiteral("locked")));
}

// The port links and the settings file are looked up in the same folder: a relative or empty
// $XDG_CONFIG_HOME counts as unset for both.
TEST(ServiceModeSettings, SettingsAndPortLinksShareTheConfigurationFolder)
{
    const QString home = QDir::homePath() + QStringLiteral("/.config");
    struct Case
    {
        // A null array stands for an unset variable, which differs from the empty but set value in
        // the case above.
        QByteArray xdg; // null: unset
        QString folder;
    };
    const Case cases[] = {
        {"/srv/cfg", QStringLiteral("/srv/cfg")},
        {"relative/cfg", home},
        {"", home},
        {QByteArray(), home},
    };
    // One scoped variable serves the whole loop, and each case overwrites it through set().
    const harness::ScopedEnv configHome("XDG_CONFIG_HOME", QByteArray());
    for (const Case &c : cases) {
        configHome.set(c.xdg);
        EXPECT_EQ(configFolder(), c.folder) << c.xdg.constData();
        EXPECT_EQ(PortResolver::fromEnvironment().configHome(), c.folder) << c.xdg.constData();
        // The settings file is always orvane/orvane.conf under the shared folder, so the fallback
        // to ~/.config applies to it as well.
        EXPECT_EQ(ServiceMode::settingsPath(), c.folder + QStringLiteral("/orvane/orvane.conf"))
            << c.xdg.constData();
    }
}
