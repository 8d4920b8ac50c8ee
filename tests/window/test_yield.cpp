// What waits for a yield to end: an action that opens a dialog runs at once outside a yield,
// after the handler that yielded inside one, never inside the next yield of the same handler,
// and not at all once the object it belongs to is gone.

#include "window/yield.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace

TEST(PendingEvents, ActionsThatOpenDialogsWaitUntilTheHandlerThatYieldedIsDone)
{
    std::vector<std::string> seen;
    std::function<void()> duringYield;
    PendingEvents events([&] {
        if (duringYield)
            std::exchange(duringYield, {})();
        QCoreApplication::processEvents();
    });

    // Outside a yield: at once.
    events.outsideYield([&] { seen.push_back("at once"); });
    EXPECT_EQ(seen, std::vector<std::string>{"at once"});

    // Inside a yield: after the handler, which yields a second time before it ends.
    seen.clear();
    duringYield = [&] { events.outsideYield([&] { seen.push_back("dialog"); }); };
    events.yield();
    seen.push_back("handler goes on");
    duringYield = [&] { seen.push_back("second yield"); };
    events.yield();
    seen.push_back("handler done");
    settle();
    EXPECT_EQ(seen, (std::vector<std::string>{"handler goes on", "second yield", "handler done",
                                              "dialog"}));

    // The object it belongs to went meanwhile: nothing runs.
    seen.clear();
    auto owner = std::make_unique<QObject>();
    duringYield = [&] { events.outsideYield([&] { seen.push_back("gone"); }, owner.get()); };
    events.yield();
    owner.reset();
    settle();
    EXPECT_TRUE(seen.empty());
}
