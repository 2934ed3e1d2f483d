// The version update and its progress screen against the loopback HTTP server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/VLocalize.h"
#include "DownloadsFixture.h"
#include "Lobby/VVersionUpdateView.h"
#include "Platform/VVersionUpdateModule.h"
#include "Stage/Files.h"
#include "Stage/Scene.h"
#include "Stage/Testing/UITesting.h"

using namespace stage;
using Reply = VLoopbackHttpServer::Reply;

namespace {

// Paths from a message box's root node. Boxes() also uses kLabel to tell a box from the scene's
// other children, so a changed layout makes it find no boxes.
const char* const kLabel = "Panel_root/Panel_center/Image_bg/Label";
const char* const kSingle = "Panel_root/Panel_center/Image_bg/Panel_Single/Button_sure_single";

// Builds a version answer with two entries. The second carries version_code 99, so a module that
// read past the first entry would take a file of version 5 or lower for a newer one, and the
// up-to-date test would fail.
std::string VersionFile(int code, const std::string& name, const std::string& file) {
    return "<version><info version_code=\"" + std::to_string(code) + "\" version_name=\"" + name +
           "\" file_name=\"" + file + "\"/><info version_code=\"99\"/></version>";
}

class VersionUpdateTest : public DownloadsFixture {
protected:
    void SetUp() override {
        test::resetUi();
        test::useResources(APP_RESOURCES);
        scene = test::runEmptyScene();
        ASSERT_TRUE(VLocalize::Inst()->Init());
        DownloadsFixture::SetUp();
        module = VVersionUpdateModule::Inst();
        // The listener is registered under `this`, the key TearDown removes it by. The module is
        // reached through Inst() and is not owned by the fixture, so a listener left behind would
        // write into the `progress` of a destroyed test object.
        module->mDownloadProgressEvent.Add(
            [this](long long, long long total, long long expected) {
                progress.push_back({total, expected});
            },
            this);
    }
    void TearDown() override {
        // Running downloads are waited out first, while the listener, the screen and the fixture
        // are still there for them.
        EXPECT_TRUE(module->WaitForDownloads(kWait));
        module->mDownloadProgressEvent.Remove(this);
        // A test that stopped at a failed ASSERT can leave the screen open; closing it here keeps
        // it from reaching the next test.
        if (VVersionUpdateView::mControl.GetView()) VVersionUpdateView::mControl.CloseView();
        DownloadsFixture::TearDown();
        test::resetUi();
    }

    // Starts an update from version 5 and lets the version answer arrive.
    void StartFrom5() {
        // The second address is a base: the file_name from the version answer is appended to it,
        // so "/update/" and "update.zip" are fetched as /update/update.zip.
        module->Start(server.Url("/version.xml"), server.Url("/update/"), 5, [this] { ++upToDate; });
        DeliverHttp();
    }

    // Looked up anew on each call, so it turns null once the screen is closed. It searches
    // `scene`, which is why a test that runs another scene must store it there first.
    VVersionUpdateView* View() const {
        return dynamic_cast<VVersionUpdateView*>(scene->getChildByName(VVersionUpdateView::kName));
    }
    ui::Text* Text(const char* name) const {
        return View() ? dynamic_cast<ui::Text*>(View()->findDescendantByName(name)) : nullptr;
    }
    // The placeholder lets a StepUntil condition simply stay false while no screen is open,
    // instead of dereferencing null.
    std::string Percent() const { return Text("Text_3") ? Text("Text_3")->getString() : "<no view>"; }
    // Gives -1 without a screen or bar, a value outside 0 to 100, so a missing bar cannot pass for
    // an empty one.
    float Bar() const {
        auto* bar =
            View() ? dynamic_cast<ui::LoadingBar*>(View()->findDescendantByName("LoadingBar_1")) : nullptr;
        return bar ? bar->getPercent() : -1;
    }
    // The message boxes on the running scene.
    std::vector<Node*> Boxes() const {
        std::vector<Node*> boxes;
        for (Node* child : scene->getChildren())
            if (test::find<ui::Text>(child, kLabel)) boxes.push_back(child);
        return boxes;
    }
    // One failure box is shown; answering it ends the app.
    void ExpectFailureBoxThatEndsTheApp() {
        // ASSERT_EQ leaves only this helper, not the calling test, but it does keep boxes[0] below
        // from being read out of an empty list.
        const std::vector<Node*> boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(test::find<ui::Text>(boxes[0], kLabel)->getString(),
                  VLocalize::Inst()->GetText("version_upgrade_failed"));
        // If the text were missing, both sides of the comparison above could be the same "unknown"
        // and still agree; this check rules that out.
        EXPECT_NE(VLocalize::Inst()->GetText("version_upgrade_failed"), "unknown");
        // Checked before the click as well, so that the end of the app can only be put down to the
        // answer.
        EXPECT_FALSE(director->isEnded());
        EXPECT_TRUE(test::click(boxes[0], kSingle));
        EXPECT_TRUE(director->isEnded());
    }
    std::string Written(const std::string& name) const {
        return FileUtils::getInstance()->getStringFromFile(folder.path() + name);
    }

    test::TempWritableFolder folder;
    Scene* scene = nullptr;
    VVersionUpdateModule* module = nullptr;
    int upToDate = 0;
    std::vector<std::pair<long long, long long>> progress;  // (received, expected)
};

}  // namespace

TEST_F(VersionUpdateTest, TheSameOrAnOlderVersionOnlyCallsUpToDate) {
    // Measured against the running version 5: the same code, one below it, and zero.
    for (int code : {5, 4, 0}) {
        SCOPED_TRACE(code);
        // A server for each round keeps Requests() to that round alone, so the exact comparison
        // below shows that the version file was fetched once and no update file was asked for.
        VLoopbackHttpServer answering;
        answering.Set("/version.xml",
                      VLoopbackHttpServer::Ok(VersionFile(code, "1.0." + std::to_string(code), "u.zip")));
        upToDate = 0;
        module->Start(answering.Url("/version.xml"), answering.Url("/update/"), 5, [this] { ++upToDate; });
        DeliverHttp();
        EXPECT_EQ(upToDate, 1);
        EXPECT_EQ(View(), nullptr);
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ(answering.Requests(), std::vector<std::string>{"/version.xml"});
        // The name is taken from the answer even when the version is not newer.
        EXPECT_EQ(module->GetNewVersionName(), "1.0." + std::to_string(code));
    }
    // Without a callback nothing happens at all.
    server.Set("/version.xml", VLoopbackHttpServer::Ok(VersionFile(5, "1.0.5", "u.zip")));
    module->Start(server.Url("/version.xml"), server.Url("/update/"), 5, nullptr);
    DeliverHttp();
    EXPECT_EQ(View(), nullptr);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(VersionUpdateTest, ANewerVersionShowsItsNameAndTheBarFollowsTheBytes) {
    const std::vector<std::string> parts = {std::string(512, 'a'), std::string(512, 'b'),
                                            std::string(512, 'c'), std::string(512, 'd')};
    server.Set("/version.xml", VLoopbackHttpServer::Ok(VersionFile(6, "1.0.6", "update.zip")));
    // Four parts of 512 bytes make 2048, so each is worth 25%. The first part goes out by itself
    // and the others wait for a Release(), which is why three releases are enough and each
    // percentage holds still long enough to be seen.
    server.Set("/update/update.zip", VLoopbackHttpServer::OkInParts(parts));

    StartFrom5();
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(View()->getLocalZOrder(), VVersionUpdateView::kZOrder);
    EXPECT_EQ(VVersionUpdateView::mControl.GetView(), View());
    EXPECT_EQ(Text("Text_2")->getString(), "1.0.6");
    EXPECT_EQ(Percent(), "0%");
    EXPECT_EQ(Bar(), 0.0f);
    EXPECT_EQ(upToDate, 0);

    // Each part the server lets go moves the bar by a quarter.
    ASSERT_TRUE(StepUntil([&] { return Percent() == "25%"; })) << Percent();
    EXPECT_FLOAT_EQ(Bar(), 25.0f);
    // The pair is (received, expected), and 512 * 100 / 2048 gives the 25% on the screen.
    EXPECT_EQ(progress.back(), (std::pair<long long, long long>{512, 2048}));
    server.Release();
    ASSERT_TRUE(StepUntil([&] { return Percent() == "50%"; })) << Percent();
    server.Release();
    ASSERT_TRUE(StepUntil([&] { return Percent() == "75%"; })) << Percent();
    EXPECT_FLOAT_EQ(Bar(), 75.0f);
    EXPECT_FALSE(
        FileUtils::getInstance()->isFileExist(folder.path() + "update.zip"));  // not before it is whole
    server.Release();

    // The finished download closes the screen; the file is in the writable folder.
    ASSERT_TRUE(StepUntil([&] { return View() == nullptr; }));
    // The control must forget the view as well as the scene; a stale pointer would make TearDown
    // close a screen that is gone.
    EXPECT_EQ(VVersionUpdateView::mControl.GetView(), nullptr);
    EXPECT_EQ(Written("update.zip"), parts[0] + parts[1] + parts[2] + parts[3]);
    EXPECT_EQ(progress.back(), (std::pair<long long, long long>{2048, 2048}));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(server.Requests(), (std::vector<std::string>{"/version.xml", "/update/update.zip"}));
}

TEST_F(VersionUpdateTest, AnUnknownTotalShowsZeroPercent) {
    server.Set("/version.xml", VLoopbackHttpServer::Ok(VersionFile(6, "1.0.6", "update.zip")));
    // A chunked answer announces no length, so the 300 bytes of the first part cannot be turned
    // into a share of the whole.
    server.Set("/update/update.zip",
               VLoopbackHttpServer::ChunkedParts({std::string(300, 'x'), std::string(700, 'y')}));

    StartFrom5();
    ASSERT_NE(View(), nullptr);
    ASSERT_TRUE(StepUntil([&] { return !progress.empty(); }));
    EXPECT_EQ(progress.back().first, 300);
    // Both 0 and a negative number count as an unknown total, and the table in the next test feeds
    // the screen with each.
    EXPECT_LE(progress.back().second, 0);
    EXPECT_EQ(Percent(), "0%");
    EXPECT_EQ(Bar(), 0.0f);
    server.Release();
    ASSERT_TRUE(StepUntil([&] { return View() == nullptr; }));
    EXPECT_EQ(Written("update.zip").size(), 1000u);
}

TEST_F(VersionUpdateTest, TheScreenShowsZeroForAnUnknownTotalAndNeverMoreThanTheWhole) {
    // The screen is opened through the module's event and fed by hand, so no server or download
    // takes part in the numbers below.
    module->mOpenVersionUpdateViewEvent();
    ASSERT_NE(View(), nullptr);
    // The text drops the fraction while the bar keeps it: 2047 of 2048 is 99.951%, shown as "99%",
    // so "100%" never appears before the last byte. 4096 of 2048 would be 200% and is held at 100.
    // With 1LL << 62 received, multiplying by 100 in 64-bit integers would overflow, so this row
    // guards the order of the arithmetic.
    const struct {
        long long received, expected;
        const char* text;
        float bar;
    } cases[] = {
        {512, 2048, "25%", 25},    {2047, 2048, "99%", 99.951171875f}, {100, 0, "0%", 0},
        {100, -1, "0%", 0},        {4096, 2048, "100%", 100},          {1LL << 62, 1, "100%", 100},
        {2048, 2048, "100%", 100},
    };
    for (const auto& c : cases) {
        View()->OnProgress(0, c.received, c.expected);
        EXPECT_EQ(Percent(), c.text) << c.received << " of " << c.expected;
        EXPECT_FLOAT_EQ(Bar(), c.bar) << c.received << " of " << c.expected;
    }
    module->mCloseVersionUpdateViewEvent();
    EXPECT_EQ(View(), nullptr);
}

TEST_F(VersionUpdateTest, AFailedDownloadShowsTheFailureBoxAndItsAnswerEndsTheApp) {
    const struct {
        const char* what;
        Reply reply;
    } cases[] = {
        {"404", VLoopbackHttpServer::Status(404, "no such file")},
        {"500", VLoopbackHttpServer::Status(500, "")},
        {"body cut short", VLoopbackHttpServer::CutShort(std::string(100, 'z'), 2048)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Answering the box ended the app in the round before, and
        // ExpectFailureBoxThatEndsTheApp() requires a running one at its start, so each round
        // begins with a fresh interface and scene.
        test::resetUi();
        scene = test::runEmptyScene();
        VLoopbackHttpServer failing;
        failing.Set("/version.xml", VLoopbackHttpServer::Ok(VersionFile(6, "1.0.6", "update.zip")));
        failing.Set("/update/update.zip", c.reply);
        module->Start(failing.Url("/version.xml"), failing.Url("/update/"), 5, [this] { ++upToDate; });
        DeliverHttp();
        ASSERT_NE(View(), nullptr);
        // DeliverHttp() brings only the version answer. The download fails in its own time, so
        // frames are stepped until the box appears.
        ASSERT_TRUE(StepUntil([&] { return !Boxes().empty(); }));
        EXPECT_NE(View(), nullptr);  // the screen stays; the box answers for it
        ExpectFailureBoxThatEndsTheApp();
        EXPECT_FALSE(FileUtils::getInstance()->isFileExist(folder.path() + "update.zip"));
        // The part file has to go too, or a broken download would stay behind in the writable
        // folder.
        EXPECT_FALSE(FileUtils::getInstance()->isFileExist(folder.path() + "update.zip.part"));
        // The download must be over before `failing` leaves its scope, and the screen is closed by
        // hand because a failure leaves it open.
        ASSERT_TRUE(module->WaitForDownloads(kWait));
        VVersionUpdateView::mControl.CloseView();
    }
}

TEST_F(VersionUpdateTest, AVersionThatCannotBeLearntShowsTheFailureBoxAndFetchesNothing) {
    // The rows cover three kinds of trouble: an answer that did not arrive properly, an answer
    // without a usable entry, and a file name or base address that must not be joined. A name such
    // as "../update.zip" would otherwise be stored outside the writable folder.
    const struct {
        const char* what;
        Reply reply;
        const char* base;  // the file base address's path
    } cases[] = {
        // A 404 page that would read as a newer version is still no version file.
        {"404", VLoopbackHttpServer::Status(404, VersionFile(6, "1.0.6", "update.zip")), "/update/"},
        {"500", VLoopbackHttpServer::Status(500, ""), "/update/"},
        {"body cut short", VLoopbackHttpServer::CutShort("<version><info ", 200), "/update/"},
        {"not XML", VLoopbackHttpServer::Ok("version 6"), "/update/"},
        {"no child element", VLoopbackHttpServer::Ok("<version/>"), "/update/"},
        {"a way up", VLoopbackHttpServer::Ok(VersionFile(6, "1.0.6", "../update.zip")), "/update/"},
        {"a sub-folder", VLoopbackHttpServer::Ok(VersionFile(6, "1.0.6", "sub/update.zip")), "/update/"},
        {"an absolute path", VLoopbackHttpServer::Ok(VersionFile(6, "1.0.6", "/tmp/update.zip")), "/update/"},
        {"no file name", VLoopbackHttpServer::Ok("<v><i version_code=\"6\"/></v>"), "/update/"},
        {"a base that ends no folder", VLoopbackHttpServer::Ok(VersionFile(6, "1.0.6", "update.zip")), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::resetUi();
        scene = test::runEmptyScene();
        VLoopbackHttpServer answering;
        answering.Set("/version.xml", c.reply);
        // The update file is really on offer, so a module that wrongly went on to fetch it would
        // succeed and be caught by the request list and the file check below.
        answering.Set("/update/update.zip", VLoopbackHttpServer::Ok("zip"));
        upToDate = 0;
        module->Start(answering.Url("/version.xml"), answering.Url(c.base), 5, [this] { ++upToDate; });
        DeliverHttp();
        EXPECT_EQ(View(), nullptr);
        // A version that cannot be learnt must not pass for an up-to-date one, so the callback
        // stays silent.
        EXPECT_EQ(upToDate, 0);
        ExpectFailureBoxThatEndsTheApp();
        ASSERT_TRUE(module->WaitForDownloads(kWait));
        EXPECT_EQ(answering.Requests(), std::vector<std::string>{"/version.xml"});
        EXPECT_FALSE(FileUtils::getInstance()->isFileExist(folder.path() + "update.zip"));
    }
}
