/*
 * Checks the library's shared services: settings, files, audio, the log and random numbers. Each
 * is reached through a singleton or a free function, so what one line sets is still there for the
 * next. The settings and file tests put their files below the fixture's folder and read them back
 * through the service. The tests that change the search paths, the random source or the echo
 * switch set them back at their end.
 */
#include <cstdio>
#include <fstream>
#include <regex>

#include "Stage/Audio.h"
#include "Stage/Files.h"
#include "Stage/Log.h"
#include "Stage/Random.h"
#include "Stage/Settings.h"
#include "StageFixture.h"

using namespace stage;

using Services = StageTest;

TEST_F(Services, SettingsPersistAcrossARestartAndMissingKeysGiveTheCallersDefault) {
    Settings* s = Settings::getInstance();
    EXPECT_FALSE(s->getBoolForKey("Music", false));  // empty store: the caller's default, either way
    EXPECT_TRUE(s->getBoolForKey("Music", true));
    EXPECT_EQ(s->getStringForKey("DeviceGuid", ""), "");

    // Each value written here differs from the default it is read back with, so a lost key cannot
    // pass: Music is false against true, and 12345 is 2048 against 0.
    s->setBoolForKey("Music", false);
    s->setBoolForKey("Setting", true);
    s->setIntegerForKey("12345", 2048);
    // Tabs and newlines separate fields and records in the settings file, so this text survives
    // only if they and the backslash are escaped.
    s->setStringForKey("DeviceName", "tab\tand\nnewline \\ ok");
    s->reload();  // a new process reading the same file; no flush was needed

    EXPECT_FALSE(s->getBoolForKey("Music", true));
    EXPECT_TRUE(s->getBoolForKey("Setting", false));
    EXPECT_EQ(s->getIntegerForKey("12345", 0), 2048);
    EXPECT_EQ(s->getStringForKey("DeviceName", ""), "tab\tand\nnewline \\ ok");
    // Music holds a boolean, and it is not converted: the integer read gives the default 7, not 0.
    EXPECT_EQ(s->getIntegerForKey("Music", 7), 7);  // stored with another type
    EXPECT_TRUE(s->flush());
}

TEST_F(Services, DamagedSettingsLinesAreSkipped) {
    {
        std::ofstream f(folder.path() + Settings::kFileName, std::ios::binary);
        // The first and last records are sound and the four between are not: no fields, an unknown
        // type letter, a bad escape and a value that is no number. The last record has no newline
        // after it and still counts.
        f << "b\tMusic\t1\ngarbage line\nz\tbad\ttype\ns\tName\tbad escape \\q\ni\tCount\tnot a "
             "number\ns\tok\tyes";
    }
    Settings* s = Settings::getInstance();
    s->reload();
    EXPECT_TRUE(s->getBoolForKey("Music", false));
    EXPECT_EQ(s->getStringForKey("Name", "dflt"), "dflt");
    EXPECT_EQ(s->getIntegerForKey("Count", 3), 3);
    EXPECT_EQ(s->getStringForKey("ok", ""), "yes");
}

TEST_F(Services, FilesResolveSearchPathsBeforeAssetsAndWriteInTheWritableFolder) {
    FileUtils* f = FileUtils::getInstance();
    ASSERT_EQ(f->getWritablePath().back(), '/');
    std::string assets = folder.path() + "apk/", patch = folder.path() + "patch/";
    ASSERT_TRUE(f->createDirectory(assets + "gdf"));
    ASSERT_TRUE(f->createDirectory(patch + "gdf"));
    // localize.xml lies in both folders with different text and Face.xml only among the assets, so
    // the text read tells which folder answered.
    ASSERT_TRUE(f->writeStringToFile("packaged", assets + "gdf/localize.xml"));
    ASSERT_TRUE(f->writeStringToFile("only packaged", assets + "gdf/Face.xml"));
    ASSERT_TRUE(f->writeStringToFile("patched", patch + "gdf/localize.xml"));
    f->setAssetsRoot(assets);

    EXPECT_EQ(f->fullPathForFilename("gdf/Face.xml"), "assets/gdf/Face.xml");
    EXPECT_EQ(f->getStringFromFile("gdf/localize.xml"), "packaged");
    // The packaged copy was read one line earlier, so the lookup must not hold on to that answer
    // once the path is added.
    f->addSearchPath(patch, true);
    EXPECT_EQ(f->getStringFromFile("gdf/localize.xml"), "patched");
    EXPECT_EQ(f->getStringFromFile("gdf/Face.xml"), "only packaged");
    EXPECT_EQ(f->fullPathForFilename("gdf/face.xml"), "");  // case matters
    EXPECT_TRUE(f->getDataFromFile("gdf/none.xml").empty());

    std::string clip = f->getWritablePath() + "Record_3";
    ASSERT_TRUE(f->writeDataToFile(std::vector<uint8_t>{1, 2, 3}, clip));
    // One byte replaces three; overwriting in place without truncating would read back as 9, 2, 3.
    ASSERT_TRUE(f->writeDataToFile(std::vector<uint8_t>{9}, clip));  // replaces
    EXPECT_EQ(f->getDataFromFile(clip), (std::vector<uint8_t>{9}));
    EXPECT_TRUE(f->isFileExist(clip));
    EXPECT_TRUE(f->removeFile(clip));
    EXPECT_FALSE(f->isFileExist(clip));
    EXPECT_TRUE(f->createDirectory(f->getWritablePath() + "Photos/"));
    EXPECT_TRUE(f->isDirectoryExist(f->getWritablePath() + "Photos/"));
    f->reset();
}

TEST_F(Services, AudioRecordsCallsWithTheirParameters) {
    AudioEngine* a = AudioEngine::getInstance();
    a->playBackgroundMusic("sound/background_hall.mp3", true);
    a->pauseBackgroundMusic();
    EXPECT_FALSE(a->isBackgroundMusicPlaying());
    a->resumeBackgroundMusic();
    EXPECT_TRUE(a->isBackgroundMusicPlaying());
    a->stopBackgroundMusic();
    EXPECT_EQ(a->getCurrentMusic(), "sound/background_hall.mp3");  // the loaded music stays
    EXPECT_NE(a->playEffect(""), 0u);                              // harmless
    a->playEffect("Sound/deal_card.wav", false, 1.0f, 0.0f, 1.0f);
    // Four music calls and two effects make six: the state queries in between are not recorded.
    ASSERT_EQ(a->calls().size(), 6u);
    EXPECT_EQ(a->calls()[0].kind, AudioCall::Kind::PlayMusic);
    EXPECT_TRUE(a->calls()[0].loop);
    EXPECT_EQ(a->playedEffects(), (std::vector<std::string>{"", "Sound/deal_card.wav"}));
}

TEST_F(Services, LogFormatsAndRecordsLinesAndRandomIsInjectable) {
    log("Slider %d", 42);
    logWithTag(LogLevel::Debug, "main", "start %s", "ok");
    std::string big(3000, 'x');
    // The result is 3000 characters and the exclamation mark, 3001 in all, so a long line must not
    // be cut to a fixed buffer.
    log("%s!", big.c_str());
    auto lines = LogRecorder::lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "Slider 42");
    EXPECT_EQ(lines[1].tag, "main");
    EXPECT_EQ(lines[2].text.size(), 3001u);

    // The source answers 105 for the range 0 to 100, and randomInt brings it down to 100, so
    // callers stay in range whatever source is installed.
    setRandomSource([](int, int hi) { return hi + 5; });
    EXPECT_EQ(randomInt(0, 100), 100);  // clamped into the range
    // Null brings back the built-in source. Its values are unpredictable, so only the bounds are
    // checked, both included.
    setRandomSource(nullptr);
    for (int i = 0; i < 50; ++i) {
        int v = randomInt(0, 100);
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 100);
    }
}

TEST_F(Services, EchoedLinesCarryTheTimeTheLevelAndTheSourceAndKeepTheirText) {
    LogRecorder::setEcho(true);
    testing::internal::CaptureStdout();
    log("~~~~~~~~~HandleLoginResponse");
    logWithTag(LogLevel::Info, "host", "connected to the game server");
    const std::string out = testing::internal::GetCapturedStdout();
    LogRecorder::setEcho(false);
    // Date, time and milliseconds are matched by shape, as their values change with each run.
    // regex_match has to cover the whole output, so a stray extra line fails too.
    const std::string stamp = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} )";
    EXPECT_TRUE(std::regex_match(out, std::regex(stamp + "D app: ~~~~~~~~~HandleLoginResponse\n" + stamp +
                                                 "I host: connected to the game server\n")))
        << out;
    // What the tests read is the text alone.
    EXPECT_TRUE(LogRecorder::contains("~~~~~~~~~HandleLoginResponse"));
}
