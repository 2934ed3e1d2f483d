// The engine downloader's task threads: a long-lived downloader does not pile up finished ones.
#include <gtest/gtest.h>

#include "DownloadsFixture.h"
#include "Stage/Files.h"
#include "Stage/Network/Downloader.h"

using stage::network::Downloader;
using stage::network::DownloadTask;

class DownloaderThreadsTest : public DownloadsFixture {
protected:
    void SetUp() override {
        stage::test::resetEngine();
        DownloadsFixture::SetUp();
    }
    void TearDown() override {
        DownloadsFixture::TearDown();
        stage::test::resetEngine();
    }
    stage::test::TempWritableFolder folder;
};

TEST_F(DownloaderThreadsTest, FinishedTaskThreadsAreJoinedWhenTheNextTaskStarts) {
    server.Set("/f", VLoopbackHttpServer::Ok("body"));
    Downloader downloader;
    int successes = 0;
    downloader.onFileTaskSuccess = [&](const DownloadTask&) { ++successes; };
    for (int i = 0; i < 8; ++i) {
        downloader.createDownloadFileTask(server.Url("/f"), folder.path() + "f" + std::to_string(i));
        EXPECT_EQ(downloader.threadCount(), 1u) << i;  // the earlier ones are over and joined
        ASSERT_TRUE(downloader.waitForIdle(kWait));
        director->step(0.025f);
    }
    EXPECT_EQ(successes, 8);
    EXPECT_EQ(downloader.threadCount(), 1u);  // the last one waits for the next start or the end
}

TEST_F(DownloaderThreadsTest, RunningTasksAreKeptUntilTheyEnd) {
    server.Set("/held", VLoopbackHttpServer::OkInParts({"first", "second"}));
    server.Set("/quick", VLoopbackHttpServer::Ok("quick"));
    Downloader downloader;
    int successes = 0;
    downloader.onFileTaskSuccess = [&](const DownloadTask&) { ++successes; };
    downloader.createDownloadFileTask(server.Url("/held"), folder.path() + "held");
    downloader.createDownloadFileTask(server.Url("/quick"), folder.path() + "quick");
    ASSERT_TRUE(StepUntil([&] { return successes == 1; }));
    // The quick one is over, the held one still runs: starting another joins only the first.
    downloader.createDownloadFileTask(server.Url("/quick"), folder.path() + "quick2");
    EXPECT_EQ(downloader.threadCount(), 2u);
    server.Release();
    ASSERT_TRUE(downloader.waitForIdle(kWait));
    director->step(0.025f);
    EXPECT_EQ(successes, 3);
    EXPECT_EQ(stage::FileUtils::getInstance()->getStringFromFile(folder.path() + "held"), "firstsecond");
}
