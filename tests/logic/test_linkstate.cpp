/*
 * Checks LinkState's start values, what resetOnLinkLoss clears and keeps, and how parameterSent,
 * writeSent and resetOnLinkLoss drive unstoredChanges.
 */
#include "logic/linkstate.h"

#include <gtest/gtest.h>

#include <vector>

TEST(LinkState, StartValues)
{
    LinkState s;
    // Every slot of the three per-parameter arrays starts at zero or false.
    for (std::size_t p = 0; p < LinkState::kImageSize; ++p) {
        EXPECT_EQ(s.ParamImage[p], 0);
        EXPECT_FALSE(s.PendingWrite[p]);
        EXPECT_FALSE(s.editFocus[p]);
    }
    EXPECT_EQ(s.modelCode, 0);
    EXPECT_TRUE(s.modeText.empty());
    EXPECT_TRUE(s.tableFrame.empty());
    EXPECT_FALSE(s.serviceMode);
    EXPECT_FALSE(s.tableRequested);
    EXPECT_FALSE(s.identified);
}

TEST(LinkState, LinkLossForgetsOnlyLowPendingWritesAndServiceMode)
{
    LinkState s;
    s.PendingWrite[3] = true;
    s.PendingWrite[15] = true;
    // Slots 3 and 15 lie below 16, and slots 16 and 40 lie at or above it. Together they bracket
    // where the reset stops clearing pending writes.
    s.PendingWrite[16] = true;
    s.PendingWrite[40] = true;
    s.serviceMode = true;
    s.tableRequested = true;
    s.modelCode = 2;
    s.ParamImage[3] = 7;
    s.identified = true;
    // Copied before the reset so that the test can see the generation change.
    const auto generation = s.unitGeneration;
    s.resetOnLinkLoss();
    EXPECT_FALSE(s.PendingWrite[3]);
    EXPECT_FALSE(s.PendingWrite[15]);
    EXPECT_TRUE(s.PendingWrite[16]);
    EXPECT_TRUE(s.PendingWrite[40]);
    EXPECT_FALSE(s.serviceMode);
    EXPECT_TRUE(s.tableRequested);
    EXPECT_EQ(s.modelCode, 2);
    EXPECT_EQ(s.ParamImage[3], 7);
    // The unit is identified anew, and a decode under way notices.
    EXPECT_FALSE(s.identified);
    EXPECT_NE(s.unitGeneration, generation);
}

TEST(LinkState, UnstoredChangesLastFromAParameterSentToTheNextWriteAcrossLinkLosses)
{
    enum class Step { Parameter, Write, LinkLoss };
    struct Case
    {
        const char *what;
        std::vector<Step> steps;
        bool unstored;
    };
    // unstoredChanges turns on with parameterSent and turns off only with writeSent; a link loss
    // leaves it as it was.
    const Case cases[] = {
        {"at start", {}, false},
        {"a parameter sent", {Step::Parameter}, true},
        {"several parameters", {Step::Parameter, Step::Parameter}, true},
        {"stored by Write", {Step::Parameter, Step::Write}, false},
        {"an edit after the Write", {Step::Parameter, Step::Write, Step::Parameter}, true},
        {"a Write with nothing sent", {Step::Write}, false},
        // The ECU was not switched off: it may still run the changes, unstored.
        {"the link lost", {Step::Parameter, Step::LinkLoss}, true},
        {"stored after the link came back", {Step::Parameter, Step::LinkLoss, Step::Write}, false},
        {"an edit on the new link", {Step::Parameter, Step::LinkLoss, Step::Parameter}, true},
        {"nothing sent, then the link lost", {Step::LinkLoss}, false},
    };
    for (const Case &c : cases) {
        LinkState s;
        // Each step maps to one LinkState call, replayed on a fresh state for every row.
        for (Step step : c.steps) {
            if (step == Step::Parameter)
                s.parameterSent();
            else if (step == Step::Write)
                s.writeSent();
            else
                s.resetOnLinkLoss();
        }
        EXPECT_EQ(s.unstoredChanges, c.unstored) << c.what;
    }
}
