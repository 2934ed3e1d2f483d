// The once-a-second refresh on the stage's frame clock: the table clock, the network signal and
// the next-blinds count-down; the blind level when the blinds change.
#include "MenuFixture.h"

using namespace stage;

namespace {

class Refresh : public MenuFixture {
protected:
    // Frames of 25 ms with the wall clock moving along.
    static void Run(double seconds) {
        const int frames = static_cast<int>(seconds * 40 + 0.5);
        for (int i = 0; i < frames; ++i) {
            VClock::AdvanceSeconds(0.025);
            Frames(1);
        }
    }
    // One refresh asks the device for the network once; without a Java side it logs that.
    static int Ticks() {
        int n = 0;
        for (const std::string& line : LogRecorder::texts())
            n += line.find("JniFun call getNetInfo error!") != std::string::npos;
        return n;
    }
    static std::string Clock() {
        return test::find<ui::Text>(Controls(), "Panel_wifi_and_time/lb_current_time")->getString();
    }
    static ui::TextBMFont* NextBlinds() {
        return test::find<ui::TextBMFont>(Controls(), "time-Blind/BitmapFontLabel_28");
    }
    static std::vector<bool> Wifi() {
        std::vector<bool> shown;
        for (int i = 1; i <= 4; ++i)
            shown.push_back(
                Shown(Controls()->getChildByName("Panel_wifi_and_time"), "sp_flag_wifi" + std::to_string(i)));
        return shown;
    }
};

TEST_F(Refresh, TheFirstTickComesAfterTwoSecondsThenOneEachSecond) {
    VTexasGameTableSnapshot s = CashTable();
    s.TableTime = 10 * 3600 + 5 * 60;  // 10:05
    Snapshot(s);
    LogRecorder::clear();
    Run(1.9);
    EXPECT_EQ(Ticks(), 0);
    EXPECT_EQ(Clock(), "00:00");
    Run(0.2);
    EXPECT_EQ(Ticks(), 1);
    EXPECT_EQ(Clock(), "10:05");
    Run(0.8);
    EXPECT_EQ(Ticks(), 1);
    Run(0.2);
    EXPECT_EQ(Ticks(), 2);
    Run(5);
    EXPECT_EQ(Ticks(), 7);
    // The table clock runs on from the snapshot by the seconds since it arrived.
    VClock::AdvanceSeconds(3600 + 120);
    Run(1);
    EXPECT_EQ(Clock(), "11:07");
}

TEST_F(Refresh, TheTimerIsSharedByEveryTableScreen) {
    Snapshot(CashTable());
    Run(1.5);
    VGameView::mControl.CloseView();
    Snapshot(CashTable());
    LogRecorder::clear();
    Run(0.6);  // 2.1 s of frames in all, only 0.6 s of them on this screen
    EXPECT_EQ(Ticks(), 1);
}

TEST_F(Refresh, TheNextBlindsCountDownAndTheBlindLevel) {
    Snapshot(CashTable());
    EXPECT_FALSE(NextBlinds()->isVisible());
    SCPGameNextBlindsNotify next;
    next.BigBlind = 400;
    next.SecondsLeft = 90;
    M()->HandleGameNextBlindsNotify(&next);
    EXPECT_TRUE(NextBlinds()->isVisible());
    Run(10);
    EXPECT_EQ(NextBlinds()->getString(), "In " + VHelper::DateTime4(80) + " " + VHelper::GetChipNumShow(200) +
                                             "/" + VHelper::GetChipNumShow(400));
    EXPECT_EQ(NextBlinds()->getString(), "In 01:20 200/400");
    // Past the time it stays at zero.
    VClock::AdvanceSeconds(200);
    Run(1);
    EXPECT_EQ(NextBlinds()->getString(), "In 00:00 200/400");

    SCPGameBlindsUpdate blinds;
    blinds.BigBlind = 400;
    M()->HandleGameBlindsUpdate(&blinds);
    EXPECT_FALSE(NextBlinds()->isVisible());
    EXPECT_EQ(View()->GetBigBlind(), 400);
    EXPECT_EQ(test::find<ui::Text>(View()->getChildren()[0], "sp_desk/sp_tableInfo/lb_roomBet")->getString(),
              "Stakes: 200/400");
    // Hidden, the label is no longer refreshed.
    Run(2);
    EXPECT_EQ(NextBlinds()->getString(), "In 00:00 200/400");
}

TEST_F(Refresh, ServerTimesAtTheLimitsNeitherOverflowNorCrash) {
    VTexasGameTableSnapshot s = CashTable();
    s.TableTime = INT_MAX;
    Snapshot(s);
    SCPGameNextBlindsNotify next;
    next.BigBlind = INT_MAX;
    next.SecondsLeft = INT_MAX;
    M()->HandleGameNextBlindsNotify(&next);
    VClock::AdvanceSeconds(100);
    Run(3);
    EXPECT_FALSE(Clock().empty());
    EXPECT_EQ(NextBlinds()->getString().rfind("In ", 0), 0u);
}

struct WifiCase {
    int level;
    std::vector<bool> shown;
};

TEST_F(Refresh, TheNetworkLevelShowsItsIconAlone) {
    Snapshot(CashTable());
    const std::vector<WifiCase> cases = {
        {1, {true, false, false, false}},
        {2, {false, true, false, false}},
        {3, {false, false, true, false}},
        {4, {false, false, false, true}},
        {0, {false, false, false, false}},
        // Any other level changes nothing.
        {5, {false, false, false, false}},
        {-1, {false, false, false, false}},
        {2, {false, true, false, false}},
        {7, {false, true, false, false}},
    };
    for (const WifiCase& c : cases) {
        View()->ShowWifiLevel(c.level);
        EXPECT_EQ(Wifi(), c.shown) << "level " << c.level;
    }
}

TEST_F(Refresh, ADeviceThatCannotTellLeavesTheIconsAsTheyAre) {
    Snapshot(CashTable());
    EXPECT_EQ(Wifi(), (std::vector<bool>{false, false, false, true}));  // as the set-up leaves them
    View()->ShowWifiLevel(2);
    Run(3);  // refreshes without a Java side: no level
    EXPECT_GE(Ticks(), 1);
    EXPECT_EQ(Wifi(), (std::vector<bool>{false, true, false, false}));
}

}  // namespace
