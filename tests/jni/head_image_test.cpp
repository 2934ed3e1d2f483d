// The avatar change of the own profile through the embedded JVM: the gallery and the camera asked
// of the Java side, the picked picture reported from a Java thread, the upload handed to Java with
// the configured credentials, and the icon change request once the upload has finished.
#include <algorithm>

#include "Core/VLocalPlayer.h"
#include "Core/VLocalize.h"
#include "JniFixture.h"
#include "Lobby/VHeadImageView.h"
#include "Lobby/VPlayerInfoView.h"
#include "Modules/VHallModule.h"
#include "Modules/VMallModule.h"
#include "Packets/VPlayerPackets.h"
#include "Stage/Scene.h"
#include "Stage/Testing/UITesting.h"
#include "UI/VLoading.h"
#include "VSessionPeer.h"

namespace {

// Must reach Java in clear in the upload call, yet TearDown fails a test when any recorded log
// line contains it.
constexpr const char* kSecret = "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY";
// Ends in a slash because the expected picture address is this text directly followed by the
// object key.
constexpr const char* kBase = "https://avatars.example.net/";

// Adds a scene, a filled player and mall state and a connected session peer to the JVM fixture, so
// one click can be followed through the Java call, the loading overlay and the packet that is
// sent.
class AvatarChange : public JniTest {
public:
    void SetUp() override {
        JniTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function; without this check the rest
        // would run with no JVM or environment.
        if (HasFatalFailure()) return;
        stage::test::useResources(APP_RESOURCES);
        scene = stage::test::runEmptyScene();
        ASSERT_TRUE(VLocalize::Inst()->Init());
        VDeploySettings& deploy = VDeploySettings::Inst();
        // The base SetUp has reset the deploy settings, so the credentials are loaded anew for
        // each test, one key=value pair a line.
        ASSERT_TRUE(deploy.LoadText(std::string("StorageAccessKeyId=AKIDEXAMPLE\nStorageSecretKey=") +
                                    kSecret + "\nStorageBaseAddress=" + kBase + "\n"));
        VPlayerData me;
        // The object key comes from this id: 12345 gives player/12345.jpg in both the upload call
        // and the icon address.
        me.Base.AccountId = 12345;
        me.Base.Name = "Me";
        me.Base.VipLevel = 1;
        VLocalPlayer::Inst()->SetData(me);
        SCPVipTemplateList templates;
        // Levels 0 to 2 include the player's own level 1. The avatar button depends on these
        // templates, as the last test shows with an empty list.
        for (int level = 0; level <= 2; ++level) {
            VVipLevelTemplate t;
            t.Level = level;
            templates.Templates.push_back(t);
        }
        VMallModule::Inst()->HandleVipTemplateList(&templates);
        // The module is a singleton, so a path left by an earlier test would still be there when a
        // test expects it to be empty.
        VHallModule::Inst()->SetHeadImagePath("");
        ASSERT_TRUE(peer.Connect());
        // Comes last, so that the log checks see lines of the test itself and not of this
        // preparation.
        stage::LogRecorder::clear();
    }
    void TearDown() override {
        // Runs before the base TearDown resets the engine, and so covers each test of this
        // fixture, including those that never look at the secret.
        for (const std::string& line : stage::LogRecorder::texts())
            EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
        JniTest::TearDown();
    }

    // The own profile on the scene with its avatar dialog open.
    stage::Node* OpenDialog() {
        profile = VPlayerInfoView::create();
        EXPECT_NE(profile, nullptr);
        if (!profile) return nullptr;
        profile->SetSelf(true);
        scene->addChild(profile);
        // This click is what creates the avatar view; the layout's Panel_1 exists before it but is
        // hidden.
        EXPECT_TRUE(
            stage::test::click(profile, "player_info/Panel_root/Panel_center/Panel_player_info/Button_3"));
        EXPECT_NE(profile->GetHeadImageView(), nullptr);
        return stage::test::find(profile, "player_info/Panel_root/Panel_1");
    }
    // Only queues the report, as the app would get it from Java; the picked path changes with the
    // next Frame().
    void Pick(const std::string& path) { OnJavaThread("imageSaved", "(Ljava/lang/String;)V", {path}); }
    static void Frame() { stage::Director::getInstance()->step(0.025f); }
    // The overlay hangs on the scene and not on the dialog, so it can be checked after the profile
    // is gone.
    bool Waiting() const { return scene->getChildByName(VLoading::kName) != nullptr; }
    bool Shows(const std::string& text) const {
        for (stage::Node* child : scene->getChildren()) {
            // Scene children without this path give null and are passed over.
            auto* label = stage::test::find<stage::ui::Text>(child, "Panel_root/Panel_center/Image_bg/Label");
            if (label && label->getString() == text) return true;
        }
        return false;
    }

    stage::Scene* scene = nullptr;
    VPlayerInfoView* profile = nullptr;
    VSessionPeer peer;
};

TEST_F(AvatarChange, APickedPictureIsUploadedAndBecomesTheIconChangeRequest) {
    stage::Node* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    // Taking the calls also empties the Java log, so the next check sees the two clicks alone.
    EXPECT_EQ(JavaCalls(), "");
    ASSERT_TRUE(stage::test::click(dialog, "Button_4_0"));
    ASSERT_TRUE(stage::test::click(dialog, "Button_4"));
    EXPECT_EQ(JavaCalls(), "openPhoto\nopenCamera\n");

    // Two picks before the upload: the second one goes.
    Pick("/sdcard/crop-1.jpg");
    Pick("/sdcard/crop-2.jpg");
    EXPECT_EQ(profile->GetHeadImageView()->GetPickedPath(), "");  // the Java threads only queued
    Frame();
    EXPECT_EQ(profile->GetHeadImageView()->GetPickedPath(), "/sdcard/crop-2.jpg");
    EXPECT_TRUE(Logged("S3~~LocalSevaImangPath path = /sdcard/crop-2.jpg"));

    ASSERT_TRUE(stage::test::click(dialog, "Button_4_1_0"));
    EXPECT_EQ(JavaCalls(),
              std::string("UploadImang|/sdcard/crop-2.jpg|player/12345.jpg|AKIDEXAMPLE|") + kSecret + "\n");
    // The address is set when the upload starts, not when it ends; the icon request later carries
    // the same text.
    EXPECT_EQ(VHallModule::Inst()->GetHeadImagePath(), std::string(kBase) + "player/12345.jpg");
    EXPECT_TRUE(Logged("S3~~BeginUploadImang"));
    EXPECT_TRUE(Waiting());
    EXPECT_TRUE(peer.NothingSentBeforeFence());  // nothing before the upload ends

    OnJavaThread("uploadFinished", "()V");
    // This frame runs the queued upload callback: it hides the dialog and sends the request, while
    // the overlay stays for the server.
    Frame();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(Waiting());  // now for the server's answer to the icon change
    CSPChangePlayerIcon request;
    ASSERT_TRUE(peer.Next(request));
    EXPECT_EQ(request.Icon, std::string(kBase) + "player/12345.jpg");
    EXPECT_TRUE(Logged("S3~~uploadimang  OK"));
}

TEST_F(AvatarChange, UploadingBeforeAnyPickAsksForAPictureAndSendsNothing) {
    stage::Node* dialog = OpenDialog();
    ASSERT_TRUE(stage::test::click(dialog, "Button_4_1_0"));
    EXPECT_TRUE(Shows(VLocalize::Inst()->GetText("headimage_put_null")));
    EXPECT_EQ(JavaCalls(), "");
    EXPECT_FALSE(Waiting());
    EXPECT_TRUE(peer.NothingSentBeforeFence());
}

TEST_F(AvatarChange, AProfileClosedDuringTheUploadAsksForNoIconChange) {
    // Counted before the dialog opens, so an equal number after its removal shows that its
    // listeners are gone.
    const size_t listeners = stage::Director::getInstance()->getEventDispatcher()->getListenerCount();
    stage::Node* dialog = OpenDialog();
    Pick("/sdcard/crop.jpg");
    Frame();
    ASSERT_TRUE(stage::test::click(dialog, "Button_4_1_0"));
    JavaCalls();
    ASSERT_TRUE(Waiting());
    profile->removeFromParent();  // the dialog goes with it, its listeners too
    VLoading::Hide();             // the overlay is the app's, not the dialog's
    Frame();
    EXPECT_EQ(stage::Director::getInstance()->getEventDispatcher()->getListenerCount(), listeners);
    // Both late reports are still queued and run by the next frame, but must not lead to a packet.
    OnJavaThread("uploadFinished", "()V");
    Pick("/sdcard/late.jpg");
    Frame();
    EXPECT_TRUE(peer.NothingSentBeforeFence());
}

TEST_F(AvatarChange, WithoutTheJavaUploadNothingWaitsAndNothingIsAsked) {
    stage::Node* dialog = OpenDialog();
    std::string path = "/sdcard/crop.jpg";
    // Dispatched directly on the main thread, so no frame is needed; the event carries a pointer
    // to the local string.
    stage::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(VJavaNatives::kImagePickerEvent,
                                                                              &path);
    // Swapped after the pick: the upload method is now missing, so the start fails and the view
    // must leave the path empty, the overlay off and the dialog open.
    UseLoader("stub");
    ASSERT_TRUE(stage::test::click(dialog, "Button_4_1_0"));
    EXPECT_FALSE(Waiting());
    EXPECT_EQ(VHallModule::Inst()->GetHeadImagePath(), "");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(peer.NothingSentBeforeFence());
}

TEST_F(AvatarChange, BeforeTheVipTemplatesArriveTheAvatarButtonDoesNothing) {
    SCPVipTemplateList none;
    VMallModule::Inst()->HandleVipTemplateList(&none);
    // Built by hand because OpenDialog() would report the missing avatar view as a failure.
    profile = VPlayerInfoView::create();
    profile->SetSelf(true);
    scene->addChild(profile);
    ASSERT_TRUE(
        stage::test::click(profile, "player_info/Panel_root/Panel_center/Panel_player_info/Button_3"));
    EXPECT_EQ(profile->GetHeadImageView(), nullptr);
    EXPECT_FALSE(stage::test::find(profile, "player_info/Panel_root/Panel_1")->isVisible());
}

}  // namespace
