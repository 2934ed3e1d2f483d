/*
 * Checks how a label or text field shortens a text to a display width. InstallTextClamp hooks up
 * the clamping, a measuring function answers how many characters fit, and the widget shows that
 * many, followed by dots when something was cut. The fixture puts in a measuring function that
 * records its arguments and returns a count chosen by the test, so no real font widths are
 * involved. The last test runs without that function and goes down the road of a failed Java
 * lookup.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Stage/Director.h"
#include "Stage/Files.h"
#include "Stage/Log.h"
#include "Stage/Testing/UITesting.h"
#include "Stage/UI/Text.h"
#include "Stage/UI/TextField.h"
#include "UI/VTextClamp.h"

using namespace stage;

namespace {

// Field order matters: the recorder fills this with a braced list in the order of the measuring
// function's arguments.
struct MeasureCall {
    std::string text;
    int width;
    std::string fontPath;
    int fontSize;
};

class TextClampTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetUi();
        InstallTextClamp();
        SetJavaTextMeasure(
            [this](const std::string& text, int width, const std::string& path, int size, int& count) {
                calls.push_back({text, width, path, size});
                // Read when the call comes, so a test may set the answer at any time before it
                // sets the text.
                count = answer;
                return true;
            });
        test::runEmptyScene();
    }
    void TearDown() override {
        // The measuring function holds a pointer to this fixture, so it has to be removed before
        // the fixture is destroyed.
        SetJavaTextMeasure(nullptr);
        test::resetUi();
    }
    std::string Clamped(const std::string& text, int count) {
        // Must precede the label call, which asks for the count while it sets the text. The width
        // of 100 has no influence, since the count is given.
        answer = count;
        ui::Text* label = ui::Text::create("", "fnt/FZY4JW.TTF", 20);
        label->setStringLimitDisplayWidth(text, 100);
        return label->getString();
    }

    int answer = 0;
    std::vector<MeasureCall> calls;
};

// The Java side counts characters in UTF-16 units.
TEST_F(TextClampTest, CountOfCharactersCutsOnWholeCharactersAndMarksOnlyRealCuts) {
    struct Case {
        const char* text;
        int count;
        const char* shown;
    };
    // HelloWorld12 is 12 units long, so 12 and 40 leave it whole and 5 keeps Hello, while zero or
    // a negative count leaves the dots alone. The literals are split before the letter b because b
    // is a hex digit and would otherwise be read as part of the escape.
    const Case cases[] = {
        {"HelloWorld12", 5, "Hello..."},
        {"HelloWorld12", 12, "HelloWorld12"},
        {"HelloWorld12", 40, "HelloWorld12"},
        {"HelloWorld12", 0, "..."},
        {"HelloWorld12", -3, "..."},
        // Three bytes a character: a count that covers the name shows it whole.
        {"\xE4\xB8\xAD\xE6\x96\x87\xE5\x90\x8D\xE5\xAD\x97", 4,
         "\xE4\xB8\xAD\xE6\x96\x87\xE5\x90\x8D\xE5\xAD\x97"},
        {"\xE4\xB8\xAD\xE6\x96\x87\xE5\x90\x8D\xE5\xAD\x97", 2, "\xE4\xB8\xAD\xE6\x96\x87..."},
        {"\xC3\xA9t\xC3\xA9", 2, "\xC3\xA9t..."},
        // A four-byte character is two units; a count ending inside it leaves it out.
        {"a\xF0\x9F\x98\x80"
         "b",
         4,
         "a\xF0\x9F\x98\x80"
         "b"},
        {"a\xF0\x9F\x98\x80"
         "b",
         3, "a\xF0\x9F\x98\x80..."},
        {"a\xF0\x9F\x98\x80"
         "b",
         2, "a..."},
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x81", 1, "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.count));
        EXPECT_EQ(Clamped(c.text, c.count), c.shown);
    }
}

TEST_F(TextClampTest, EmptyTextIsShownEmptyWithoutAskingJava) {
    // The count of 5 is never asked for: an empty text returns before the measuring call, and so
    // does a null one, which counts as 0.
    EXPECT_EQ(Clamped("", 5), "");
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(LimitWidthText(nullptr, 100, FontDefinition{}), 0);
    EXPECT_EQ(limitLableSize(nullptr, FontDefinition{}, TextHAlignment::LEFT), 0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(TextClampTest, FontIsScaledToTheScreenButTheWidthIsNot) {
    test::TempWritableFolder folder;
    const std::string assets = folder.path() + "pack/";
    FileUtils::getInstance()->createDirectory(assets + "fnt");
    std::ofstream(assets + "fnt/FZY4JW.TTF") << "font";
    FileUtils::getInstance()->setAssetsRoot(assets);
    Director::getInstance()->setContentScaleFactor(1.5f);

    FontDefinition def;
    def.fontName = "fnt/FZY4JW.TTF";
    def.fontSize = 25;
    // Differs from the width passed below, so the recorded 120 can only come from the argument and
    // not from the definition's dimensions.
    def.dimensions = Size(40, 10);
    answer = 3;
    EXPECT_EQ(LimitWidthText("name", 120, def), 3);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "name");
    EXPECT_EQ(calls[0].width, 120);
    EXPECT_EQ(calls[0].fontSize, 37);                // 37.5, truncated
    EXPECT_EQ(calls[0].fontPath, "fnt/FZY4JW.TTF");  // the packaged path without "assets/"
    // The director is shared by all tests in the process, so the scale goes back to 1.
    Director::getInstance()->setContentScaleFactor(1.0f);
}

TEST_F(TextClampTest, TextFieldClampsTheSameWay) {
    answer = 4;
    ui::TextField* field = ui::TextField::create("", "fnt/FZY4JW.TTF", 20);
    field->setStringLimitDisplayWidth(
        "a\xF0\x9F\x98\x80"
        "bcdef",
        80);
    // The count of 4 is used up by a (one unit), the four-byte character (two) and b (one), so the
    // cut falls right after b.
    EXPECT_EQ(field->getString(),
              "a\xF0\x9F\x98\x80"
              "b...");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].width, 80);
}

// Without a JVM the Java method cannot be found: the count is 0, so a text shows "..." alone.
TEST(TextClampWithoutJava, MissingMethodIsLoggedAndCountsZero) {
    test::resetUi();
    test::runEmptyScene();
    InstallTextClamp();
    // Empties the log first, so the message found below comes from this label's measuring attempt.
    LogRecorder::clear();
    ui::Text* label = ui::Text::create("", "", 20);
    label->setStringLimitDisplayWidth("Player", 200);
    EXPECT_EQ(label->getString(), "...");
    bool logged = false;
    for (const std::string& line : LogRecorder::texts())
        logged = logged || line.find(": error to get methodInfo") != std::string::npos;
    EXPECT_TRUE(logged);
    test::resetUi();
}

}  // namespace
