// Avatars from addresses with their disk cache, against a small HTTP server on 127.0.0.1 run by the
// test. The server answers on threads of its own; the responses reach the sprites on the main thread
// in a frame, so the tests wait for the client to be idle and then step the frame clock.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <png.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Core/VDeploySettings.h"
#include "Stage/Files.h"
#include "Stage/Log.h"
#include "Stage/Network/HttpClient.h"
#include "Stage/Ref.h"
#include "Stage/Scheduler.h"
#include "Stage/Settings.h"
#include "Stage/Sprite.h"
#include "TableFixture.h"
#include "UI/VUrlSprite.h"

using namespace stage;
using stage::network::HttpClient;

namespace {

// Upper bound for one wait on the client or on a queued answer. A request that never ends then
// fails the assertion in Settle instead of blocking the whole run.
constexpr auto kWait = std::chrono::seconds(20);
constexpr const char* kPlaceholder = "Images/youxizhuomian-qiepian_morentouxiang.jpg";  // 104 x 104
// Set as the avatar size limit in SetUp and reused as the length of the padding of "/big", so that
// body is over the limit by the full size of the wide picture.
constexpr size_t kLimit = 4096;

// Encodes a plain RGBA picture in memory, every byte 200. A 200 x 50 picture takes 200 * 50 * 4 =
// 40000 bytes of pixels before compression.
std::string Png(int w, int h) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(static_cast<size_t>(w * h * 4), 200);
    png_alloc_size_t size = 0;
    // With a null buffer libpng only works out how many bytes the encoded picture needs and puts
    // that in `size`. The string is then made that long and the same call is repeated to fill it.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string out(size, '\0');
    png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
    // The second call sets `size` to the bytes really written. Trimming to it matters because the
    // tests compare the cache file with this string byte for byte.
    out.resize(size);
    return out;
}

// Canned answers by path, one connection each. "/slow" waits until the test opens its gate.
class AvatarServer {
public:
    // Both pictures are encoded in the initialiser list, before any thread exists, so the worker
    // threads can read them without a lock.
    AvatarServer() : mWide(Png(200, 50)), mSquare(Png(30, 30)) {
        mListen = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(mListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // The zeroed address leaves the port at 0, which lets the system pick a free one.
        // getsockname reads that port back below, and Url builds every address from it.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(mListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(mListen, reinterpret_cast<sockaddr*>(&addr), &len);
        mPort = ntohs(addr.sin_port);
        // The socket listens before the accept thread starts, so a request sent right after
        // construction waits in the queue rather than being refused.
        listen(mListen, 64);
        mThread = std::thread([this] { Serve(); });
    }
    // The order matters. The gate opens first so that a worker held by "/slow" can finish, then
    // the shutdown makes the blocked accept fail and ends Serve. The accept thread is joined
    // before the loop over mWorkers because it is the one that adds to that vector.
    ~AvatarServer() {
        OpenGate();
        mStop = true;
        shutdown(mListen, SHUT_RDWR);
        close(mListen);
        mThread.join();
        for (auto& t : mWorkers) t.join();
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(mPort) + path;
    }
    // Asking for a path nobody requested adds an entry of 0 to the map, which leaves the sum in
    // AllHits unchanged.
    int Hits(const std::string& path) {
        std::lock_guard<std::mutex> lock(mMutex);
        return mHits[path];
    }
    // Sums over all paths, so each hop of a redirect counts as a request of its own.
    int AllHits() {
        std::lock_guard<std::mutex> lock(mMutex);
        int n = 0;
        for (const auto& h : mHits) n += h.second;
        return n;
    }
    // Blocks until "/slow" has been asked for (the client's thread is then waiting on it).
    void WaitForSlowRequest() {
        std::unique_lock<std::mutex> lock(mMutex);
        // The predicate is checked before the first sleep, so a request that arrived before this
        // call is not missed.
        mChanged.wait(lock, [this] { return mHits["/slow"] > 0; });
    }
    // The flag changes under the mutex, so a worker cannot check it, find it closed and then miss
    // the notification. It is not set back: a later "/slow" request is answered without waiting.
    void OpenGate() {
        std::lock_guard<std::mutex> lock(mMutex);
        mGateOpen = true;
        mChanged.notify_all();
    }

    const std::string mWide;    // 200 x 50
    const std::string mSquare;  // 30 x 30

private:
    // The length is taken from the body actually sent. A cut picture is therefore a complete HTTP
    // answer, and its load can fail only at decoding, not as a broken transfer.
    static std::string Ok(const std::string& body) {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }
    std::string Found(const std::string& location) const {
        return "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n";
    }
    // Runs on the worker threads without the mutex. It reads only the const pictures and the port,
    // which is fixed before the accept thread starts. A path that matches nothing gets a 500 with
    // an empty body, which is what "/nowhere" relies on.
    std::string Reply(const std::string& path) {
        if (path == "/wide.png" || path == "/slow") return Ok(mWide);
        if (path == "/square.png") return Ok(mSquare);
        if (path == "/moved") return Found(Url("/wide.png"));
        if (path == "/moved-square") return Found(Url("/square.png"));
        if (path == "/to-file") return Found("file:///etc/passwd");
        // "/chain/n" answers with n redirects before the picture: "/chain/2" leads to "/chain/1",
        // then "/chain/0", then the square picture. The search from position 0 is a prefix test,
        // and 7 is the length of "/chain/".
        if (path.rfind("/chain/", 0) == 0) {
            const int n = std::stoi(path.substr(7));
            return n == 0 ? Ok(mSquare) : Found(Url("/chain/" + std::to_string(n - 1)));
        }
        if (path == "/missing") return "HTTP/1.1 404 Not Found\r\nContent-Length: 12\r\n\r\nno such page";
        // The body starts with a whole valid picture, so its length is the reason to refuse it,
        // not its content.
        if (path == "/big") return Ok(mWide + std::string(kLimit, 'x'));
        if (path == "/broken") return Ok(mWide.substr(0, mWide.size() / 2));  // a cut picture
        if (path == "/text") return Ok("<html>not a picture</html>");
        return "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n";
    }

    // Each connection gets a thread of its own. A request held at the gate therefore does not keep
    // the server from answering the others.
    void Serve() {
        while (!mStop) {
            const int fd = accept(mListen, nullptr, nullptr);
            // A failed accept ends the thread; the destructor brings this about by shutting the
            // socket down.
            if (fd < 0) return;
            mWorkers.emplace_back([this, fd] { Answer(fd); });
        }
    }
    void Answer(int fd) {
        std::string request;
        char buf[1024];
        // One recv may return only part of the request, so pieces are collected until the blank
        // line that ends the headers. A peer that closes early ends the loop too.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, static_cast<size_t>(n));
        }
        // The path lies between the first two spaces. In "GET /wide.png HTTP/1.1" they are at 3
        // and 13, so 13 - 3 - 1 = 9 characters are taken from position 4. A request without a
        // space gives an empty path.
        const size_t a = request.find(' '), b = request.find(' ', a + 1);
        const std::string path = a == std::string::npos ? "" : request.substr(a + 1, b - a - 1);
        {
            std::unique_lock<std::mutex> lock(mMutex);
            // Counted before the reply goes out, so once the client has its answer the hit is
            // already visible to the test. The wait below releases the mutex, so other requests
            // are still counted while "/slow" hangs.
            ++mHits[path];
            mChanged.notify_all();
            if (path == "/slow") mChanged.wait(lock, [this] { return mGateOpen; });
        }
        const std::string reply = Reply(path);
        size_t sent = 0;
        while (sent < reply.size()) {
            // send may take only part of the reply, hence the loop over the rest. MSG_NOSIGNAL
            // turns a connection closed by the client into an error return; without it the signal
            // would end the test process.
            const ssize_t n = send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        shutdown(fd, SHUT_RDWR);
        close(fd);
    }

    int mListen = -1;
    int mPort = 0;
    // Written by the thread that destroys the server and read by the accept thread outside the
    // mutex, hence atomic.
    std::atomic<bool> mStop{false};
    std::thread mThread;
    std::vector<std::thread> mWorkers;  // touched by the accept thread only, joined after it
    std::mutex mMutex;
    std::condition_variable mChanged;
    // Guarded by mMutex together with mGateOpen, and mChanged is notified when either of them
    // changes.
    std::map<std::string, int> mHits;
    bool mGateOpen = false;
};

// Gives each test the table scene, the small size limit and a server of its own. As the server is
// a member it is listening before SetUp runs, and its hit counts start at zero for every test.
class UrlSpriteTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        VDeploySettings::Inst().Reset();
        ASSERT_TRUE(VDeploySettings::Inst().Set(VDeploySettings::kAvatarSizeLimit, std::to_string(kLimit)));
        // Drops what the set-up itself logged, so that a later search of the log can only match
        // lines from the test body.
        LogRecorder::clear();
    }
    void TearDown() override {
        // The client goes while the server is still running: fixture members are destroyed only
        // after TearDown has returned.
        HttpClient::destroyInstance();
        VDeploySettings::Inst().Reset();
        TableFixture::TearDown();
    }

    // An avatar over a 104 x 104 placeholder at scale 1, on the running scene.
    VUrlSprite* Avatar(Node* parent = nullptr) {
        Sprite* placeholder = Sprite::create(kPlaceholder);
        // EXPECT rather than ASSERT, because a gtest ASSERT returns from the function without a
        // value and cannot be used in one that returns a pointer.
        EXPECT_NE(placeholder, nullptr);
        VUrlSprite* sprite = VUrlSprite::create(placeholder);
        EXPECT_NE(sprite, nullptr);
        (parent ? parent : scene)->addChild(sprite);
        return sprite;
    }

    // Answers (and the requests they lead to, such as redirects) delivered until nothing is left.
    void Settle() {
        // A delivered answer may start the next request, so waiting and stepping have to
        // alternate. The longest load followed here, five redirects and the picture, needs six
        // passes; twelve leaves room. A failed ASSERT leaves only this helper, and the calling
        // test goes on.
        for (int i = 0; i < 12; ++i) {
            ASSERT_TRUE(HttpClient::getInstance()->waitForIdle(kWait));
            Frames(1);
        }
    }

    static std::string CachedBytes(int id) {
        return FileUtils::getInstance()->getStringFromFile(VUrlSprite::CacheFilePath(id));
    }
    // The content size is that of the picture before scaling, so it tells the pictures apart: 200
    // x 50 for the wide one, 30 x 30 for the square one, 104 x 104 for the placeholder.
    static bool Shows(VUrlSprite* sprite, const Size& picture) { return sprite->getContentSize() == picture; }

    AvatarServer server;
};

}  // namespace

TEST_F(UrlSpriteTest, TheSpriteTakesOverThePlaceholdersLook) {
    Sprite* placeholder = Sprite::create(kPlaceholder);
    // The paired values all differ, for instance skew 10 and 20 or Z orders -1 and 3, so a copy
    // that mixes up the two axes or orders fails. The flip is set on X alone for the same reason.
    placeholder->setPosition(31, 42);
    placeholder->setAnchorPoint(Vec2(0.5f, 0.25f));
    placeholder->setScaleX(0.5f);
    placeholder->setScaleY(0.75f);
    placeholder->setScaleZ(2);
    placeholder->setRotationSkewX(10);
    placeholder->setRotationSkewY(20);
    placeholder->setFlippedX(true);
    placeholder->setOpacity(99);
    placeholder->setVisible(false);
    placeholder->setLocalZOrder(-1);
    placeholder->setGlobalZOrder(3);
    placeholder->setTag(77);
    placeholder->setName("PlayerIcon");
    VUrlSprite* s = VUrlSprite::create(placeholder);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getTextureName(), kPlaceholder);
    EXPECT_EQ(s->getContentSize(), Size(104, 104));
    EXPECT_EQ(s->getPosition(), Vec2(31, 42));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.25f));
    EXPECT_EQ(s->getScaleX(), 0.5f);
    EXPECT_EQ(s->getScaleY(), 0.75f);
    EXPECT_EQ(s->getScaleZ(), 2);
    EXPECT_EQ(s->getRotationSkewX(), 10);
    EXPECT_EQ(s->getRotationSkewY(), 20);
    EXPECT_TRUE(s->isFlippedX());
    EXPECT_FALSE(s->isFlippedY());
    EXPECT_EQ(s->getOpacity(), 99);
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(s->getLocalZOrder(), -1);
    EXPECT_EQ(s->getGlobalZOrder(), 3);
    EXPECT_EQ(s->getTag(), 77);
    EXPECT_EQ(s->getName(), "PlayerIcon");
    // The template keeps the unscaled size, 104 and not 104 * 0.5 = 52, with the two scales beside
    // it. An avatar of another size is later scaled from these values.
    EXPECT_EQ(s->GetTemplateSize(), Size(104, 104));
    EXPECT_EQ(s->GetTemplateScaleX(), 0.5f);
    EXPECT_EQ(s->GetTemplateScaleY(), 0.75f);
}

TEST_F(UrlSpriteTest, ADownloadedAvatarFillsThePlaceholderAndIsCached) {
    VUrlSprite* s = Avatar();
    s->SetUrlTexture(server.Url("/wide.png"), 7, false);
    EXPECT_EQ(s->getTextureName(), kPlaceholder);  // nothing changes before a frame delivers it
    Settle();
    ASSERT_TRUE(Shows(s, Size(200, 50)));
    // Each axis is scaled by itself to fill the placeholder's box: 104 / 200 = 0.52 across and 104
    // / 50 = 2.08 down. The picture's proportions are not kept.
    EXPECT_FLOAT_EQ(s->getScaleX(), 104.0f / 200);
    EXPECT_FLOAT_EQ(s->getScaleY(), 104.0f / 50);
    // The file holds the bytes as they came over the wire, not a picture encoded again.
    EXPECT_EQ(CachedBytes(7), server.mWide);
    EXPECT_EQ(VUrlSprite::CachedSize(7), static_cast<int>(server.mWide.size()));
    Settings::getInstance()->reload();  // the size was flushed to the store's file
    EXPECT_EQ(VUrlSprite::CachedSize(7), static_cast<int>(server.mWide.size()));
}

TEST_F(UrlSpriteTest, ACachedAvatarShowsAtOnceWithoutARequest) {
    Avatar()->SetUrlTexture(server.Url("/wide.png"), 7, false);
    Settle();
    const int hits = server.AllHits();

    VUrlSprite* again = Avatar();
    again->SetUrlTexture(server.Url("/square.png"), 7, false);  // another address: the cache decides
    // Checked before any frame runs: a cached picture is set within the call itself, unlike a
    // downloaded one.
    EXPECT_TRUE(Shows(again, Size(200, 50)));
    Settle();
    EXPECT_EQ(server.AllHits(), hits);
    EXPECT_TRUE(Shows(again, Size(200, 50)));
}

TEST_F(UrlSpriteTest, AForcedLoadDownloadsAgainAndReplacesTheCache) {
    Avatar()->SetUrlTexture(server.Url("/wide.png"), 7, false);
    Settle();
    VUrlSprite* s = Avatar();
    s->SetUrlTexture(server.Url("/square.png"), 7, true);
    Settle();
    EXPECT_TRUE(Shows(s, Size(30, 30)));
    // File and recorded size have to change together, since an entry whose file is shorter than
    // its recorded size is thrown away on the next view.
    EXPECT_EQ(CachedBytes(7), server.mSquare);
    EXPECT_EQ(VUrlSprite::CachedSize(7), static_cast<int>(server.mSquare.size()));
}

TEST_F(UrlSpriteTest, ARedirectLoadsItsLocationForTheSameAccount) {
    VUrlSprite* s = Avatar();
    s->SetUrlTexture(server.Url("/moved"), 8, false);
    Settle();
    // The second request goes to the new address but keeps the account of the first call, which is
    // why the picture is stored under 8.
    EXPECT_EQ(server.Hits("/wide.png"), 1);
    EXPECT_TRUE(Shows(s, Size(200, 50)));
    EXPECT_EQ(CachedBytes(8), server.mWide);
}

TEST_F(UrlSpriteTest, AForcedLoadThatIsRedirectedStillGoesToTheNetwork) {
    // Puts the wide picture in the cache for 8, so a wrong look into the cache would show 200 x 50
    // instead of 30 x 30.
    Avatar()->SetUrlTexture(server.Url("/wide.png"), 8, false);
    Settle();
    VUrlSprite* s = Avatar();
    s->SetUrlTexture(server.Url("/moved-square"), 8, true);
    Settle();
    // The forced flag has to travel with the redirect. If the second step dropped it, the entry
    // for account 8 would answer and "/square.png" would never be asked for.
    EXPECT_EQ(server.Hits("/square.png"), 1);
    EXPECT_TRUE(Shows(s, Size(30, 30)));  // not the stale cached picture
    EXPECT_EQ(CachedBytes(8), server.mSquare);
}

TEST_F(UrlSpriteTest, FiveRedirectsInARowAreFollowedAndTheSixthIsNot) {
    VUrlSprite* five = Avatar();
    // Five redirects, from "/chain/5" down to "/chain/1", and then the picture at "/chain/0": six
    // requests in all.
    five->SetUrlTexture(server.Url("/chain/5"), 1, false);
    Settle();
    EXPECT_TRUE(Shows(five, Size(30, 30)));

    VUrlSprite* six = Avatar();
    // From 6 the five allowed steps end at "/chain/1", whose own redirect is the sixth and is
    // dropped. Account 2 is used so that the first chain's cache entry cannot answer.
    six->SetUrlTexture(server.Url("/chain/6"), 2, false);
    Settle();
    EXPECT_EQ(server.Hits("/chain/0"), 1);  // only the first chain got there
    EXPECT_EQ(six->getTextureName(), kPlaceholder);
    EXPECT_EQ(VUrlSprite::CachedSize(2), 0);
}

TEST_F(UrlSpriteTest, RedirectsOfSeveralAvatarsAtOnceAreCountedApart) {
    std::vector<VUrlSprite*> sprites;
    for (int id = 10; id < 14; ++id) {
        sprites.push_back(Avatar());
        // Every load uses the full allowance of five. A counter shared by the four would reach 4 *
        // 5 = 20 and stop some of them short.
        sprites.back()->SetUrlTexture(server.Url("/chain/5"), id, false);
    }
    Settle();
    for (VUrlSprite* s : sprites) EXPECT_TRUE(Shows(s, Size(30, 30)));
    for (int id = 10; id < 14; ++id)
        EXPECT_EQ(VUrlSprite::CachedSize(id), static_cast<int>(server.mSquare.size()));
}

TEST_F(UrlSpriteTest, FailedLoadsKeepThePlaceholderAndRecordNothing) {
    struct Case {
        std::string url;
        std::string log;  // the line the failure writes
    };
    // The cases fail at different stages: HTTP status, size limit, decoding and connecting. A body
    // that was received is logged with its length, such as 12 for "no such page"; the oversized
    // and the unreachable one are logged without a size.
    const Case cases[] = {
        {server.Url("/missing"), "SetUrlTexture ================ ResponseData fail Size = 12"},
        {server.Url("/big"), "SetUrlTexture ================ fail"},
        {server.Url("/broken"), "SetUrlTexture ================ ResponseData fail Size = " +
                                    std::to_string(server.mWide.size() / 2)},
        {server.Url("/text"), "SetUrlTexture ================ ResponseData fail Size = 26"},
        {server.Url("/nowhere"), "SetUrlTexture ================ ResponseData fail Size = 0"},
        {"http://127.0.0.1:1/unreachable.png", "SetUrlTexture ================ fail"},
    };
    // Each case has an account of its own, so none can be answered from an entry left by another.
    int id = 100;
    for (const Case& c : cases) {
        // Two cases expect the same line, so the log is emptied each time to keep an earlier case
        // from satisfying a later one.
        LogRecorder::clear();
        VUrlSprite* s = Avatar();
        s->SetUrlTexture(c.url, id, false);
        Settle();
        EXPECT_EQ(s->getTextureName(), kPlaceholder) << c.url;
        EXPECT_EQ(s->getScaleX(), 1) << c.url;
        EXPECT_EQ(VUrlSprite::CachedSize(id), 0) << c.url;
        // hasKey tells a missing entry from one that was stored as 0.
        EXPECT_FALSE(Settings::getInstance()->hasKey(std::to_string(id))) << c.url;
        EXPECT_FALSE(FileUtils::getInstance()->isFileExist(VUrlSprite::CacheFilePath(id))) << c.url;
        EXPECT_TRUE(LogRecorder::contains(c.log)) << c.url << "\n"
                                                  << testing::PrintToString(LogRecorder::texts());
        ++id;
    }
    // Nothing was recorded, so the next view of one of them downloads again.
    const int before = server.Hits("/wide.png");
    VUrlSprite* s = Avatar();
    s->SetUrlTexture(server.Url("/wide.png"), 100, false);
    Settle();
    EXPECT_EQ(server.Hits("/wide.png"), before + 1);
    EXPECT_TRUE(Shows(s, Size(200, 50)));
}

TEST_F(UrlSpriteTest, OnlyHttpAndHttpsAddressesAreFetched) {
    // Other schemes in either letter case, a script address, and addresses with no scheme at all,
    // including a bare host and path.
    const std::string refused[] = {"file:///etc/passwd",
                                   "FILE:///etc/hostname",
                                   "ftp://127.0.0.1/a.png",
                                   "javascript:alert(1)",
                                   "/wide.png",
                                   "Photos/7",
                                   "127.0.0.1/wide.png"};
    for (const std::string& url : refused) {
        VUrlSprite* s = Avatar();
        // A running load holds a reference to its sprite, so a count unchanged right after the
        // call shows that no load began.
        const int refs = s->getReferenceCount();
        s->SetUrlTexture(url, 5, false);
        EXPECT_EQ(s->getReferenceCount(), refs) << url;  // nothing started
        Settle();
        EXPECT_EQ(s->getTextureName(), kPlaceholder) << url;
    }
    EXPECT_EQ(server.AllHits(), 0);

    // A redirect to another scheme is not followed either.
    VUrlSprite* s = Avatar();
    // This load does reach the server for its first step, so the check for zero hits has to come
    // before it.
    s->SetUrlTexture(server.Url("/to-file"), 5, false);
    Settle();
    EXPECT_EQ(s->getTextureName(), kPlaceholder);
    EXPECT_EQ(VUrlSprite::CachedSize(5), 0);
}

TEST_F(UrlSpriteTest, AnEmptyAddressChangesNothingAndRetainsNothing) {
    VUrlSprite* s = Avatar();
    const int refs = s->getReferenceCount();
    // Forced, so the cache is ruled out and the empty address alone is the reason that nothing
    // happens.
    s->SetUrlTexture("", 7, true);
    EXPECT_EQ(s->getReferenceCount(), refs);
    Settle();
    EXPECT_EQ(s->getTextureName(), kPlaceholder);
    EXPECT_EQ(server.AllHits(), 0);
}

TEST_F(UrlSpriteTest, WhenThePhotoFolderCannotBeMadeThePictureShowsAndNothingIsRecorded) {
    // A file where the folder should be.
    ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile("x", folder->path() + "Photos"));
    VUrlSprite* s = Avatar();
    s->SetUrlTexture(server.Url("/wide.png"), 7, false);
    Settle();
    EXPECT_TRUE(Shows(s, Size(200, 50)));
    EXPECT_TRUE(LogRecorder::contains("create Photo Directory error."));
    EXPECT_EQ(VUrlSprite::CachedSize(7), 0);
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist(folder->path() + "7"));  // no stray file elsewhere

    // Not forced: it goes to the network only because the first view left no recorded size behind.
    Avatar()->SetUrlTexture(server.Url("/wide.png"), 7, false);
    Settle();
    EXPECT_EQ(server.Hits("/wide.png"), 2);  // the next view downloads again
}

TEST_F(UrlSpriteTest, AFailedWriteRecordsNothingAndKeepsAnEarlierEntryWhole) {
    Avatar()->SetUrlTexture(server.Url("/wide.png"), 7, false);
    Settle();
    ASSERT_EQ(CachedBytes(7), server.mWide);
    // The side file cannot be opened for writing.
    ASSERT_EQ(::mkdir((VUrlSprite::CacheFilePath(7) + ".part").c_str(), 0777), 0);
    ASSERT_EQ(::mkdir((VUrlSprite::CacheFilePath(9) + ".part").c_str(), 0777), 0);

    VUrlSprite* forced = Avatar();
    // Account 7 already has an entry and account 9 has none, so the same failed write is tried
    // over an old picture and from nothing.
    forced->SetUrlTexture(server.Url("/square.png"), 7, true);
    VUrlSprite* fresh = Avatar();
    fresh->SetUrlTexture(server.Url("/square.png"), 9, false);
    Settle();
    EXPECT_TRUE(LogRecorder::contains("save Player 7 HeadImage error."));
    EXPECT_TRUE(LogRecorder::contains("save Player 9 HeadImage error."));
    EXPECT_TRUE(Shows(forced, Size(30, 30)));  // the picture still shows
    EXPECT_TRUE(Shows(fresh, Size(30, 30)));
    // New bytes go to the side file first, so a failure there never touches the finished file.
    EXPECT_EQ(CachedBytes(7), server.mWide);  // the earlier entry, file and size, is intact
    EXPECT_EQ(VUrlSprite::CachedSize(7), static_cast<int>(server.mWide.size()));
    EXPECT_EQ(VUrlSprite::CachedSize(9), 0);
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist(VUrlSprite::CacheFilePath(9)));

    VUrlSprite* again = Avatar();
    again->SetUrlTexture(server.Url("/wide.png"), 7, false);
    EXPECT_TRUE(Shows(again, Size(200, 50)));  // served from the intact entry
}

TEST_F(UrlSpriteTest, ABrokenCacheEntryIsForgottenSoTheNextViewDownloads) {
    Settings* settings = Settings::getInstance();
    // A size without its file.
    settings->setIntegerForKey("5", 1234);
    VUrlSprite* missing = Avatar();
    missing->SetUrlTexture(server.Url("/wide.png"), 5, false);
    EXPECT_TRUE(LogRecorder::contains("open Photo 5 file error."));
    EXPECT_EQ(missing->getTextureName(), kPlaceholder);  // a cache miss does not go to the network
    EXPECT_FALSE(settings->hasKey("5"));

    // A file that is not a picture, and one shorter than its recorded size.
    ASSERT_TRUE(FileUtils::getInstance()->createDirectory(VUrlSprite::CacheFolderPath()));
    FileUtils::getInstance()->writeStringToFile("garbage!", VUrlSprite::CacheFilePath(6));
    // "garbage!" is 8 bytes long, so the recorded size agrees with the file and the entry fails at
    // decoding. The entry for 4 has 20 bytes against the full recorded size and fails on its
    // length.
    settings->setIntegerForKey("6", 8);
    FileUtils::getInstance()->writeStringToFile(server.mWide.substr(0, 20), VUrlSprite::CacheFilePath(4));
    settings->setIntegerForKey("4", static_cast<int>(server.mWide.size()));
    for (int id : {6, 4}) {
        VUrlSprite* s = Avatar();
        s->SetUrlTexture(server.Url("/wide.png"), id, false);
        EXPECT_EQ(s->getTextureName(), kPlaceholder) << id;
        EXPECT_FALSE(settings->hasKey(std::to_string(id))) << id;
        EXPECT_FALSE(FileUtils::getInstance()->isFileExist(VUrlSprite::CacheFilePath(id))) << id;
    }
    EXPECT_TRUE(LogRecorder::contains("SetUrlTexture ================ ResponseData fail Size = 8"));
    Settle();
    EXPECT_EQ(server.AllHits(), 0);

    // With size and file both gone, the same three accounts now download, one request each.
    for (int id : {5, 6, 4}) {
        VUrlSprite* s = Avatar();
        s->SetUrlTexture(server.Url("/wide.png"), id, false);
        Settle();
        EXPECT_TRUE(Shows(s, Size(200, 50))) << id;
    }
    EXPECT_EQ(server.Hits("/wide.png"), 3);
}

TEST_F(UrlSpriteTest, ASlowAnswerOutlivesTheScreenThatAskedAndDoesNotHoldUpOthers) {
    RefPtr<Node> screen(Node::create());
    scene->addChild(screen.get());
    VUrlSprite* slow = Avatar(screen.get());
    // Keeps the sprite readable after its screen is gone, and adds one to the reference counts
    // checked below.
    RefPtr<VUrlSprite> watch(slow);
    slow->SetUrlTexture(server.Url("/slow"), 21, false);
    // Makes sure the slow request is already hanging at the server before the quick one starts;
    // otherwise the quick answer would prove nothing about waiting.
    server.WaitForSlowRequest();

    VUrlSprite* quick = Avatar();
    quick->SetUrlTexture(server.Url("/square.png"), 22, false);
    // The client is never idle while the slow answer hangs: wait for the quick answer's delivery.
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    // An answer is queued as a main-thread function and runs in the next frame. The loop watches
    // that queue and gives up at the deadline, in which case the checks after the frame fail.
    while (scheduler->pendingMainThreadFunctions() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    Frames(1);
    EXPECT_TRUE(Shows(quick, Size(30, 30)));
    EXPECT_EQ(slow->getTextureName(), kPlaceholder);

    // The screen closes while the answer is still on its way: the load keeps the sprite alive.
    screen->removeFromParent();
    // Our own reference to the screen has to go as well, or the node would live on and keep its
    // child.
    screen.reset();
    Frames(2);
    EXPECT_EQ(watch->getParent(), nullptr);
    EXPECT_EQ(watch->getReferenceCount(), 2);  // ours and the load's

    // Has to come before Settle, since waitForIdle cannot succeed while "/slow" is held.
    server.OpenGate();
    Settle();
    EXPECT_TRUE(Shows(watch.get(), Size(200, 50)));
    EXPECT_EQ(VUrlSprite::CachedSize(21), static_cast<int>(server.mWide.size()));
    EXPECT_EQ(watch->getReferenceCount(), 1);  // the load let go
}
