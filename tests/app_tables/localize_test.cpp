/*
 * Tests the text table: each case writes XML to the overlay, loads it through the shared VLocalize
 * and looks texts up by key. Loading adds to what the table already holds, so the fixture clears
 * it before each test. The cases fix which elements count, what a missing key returns, how
 * attribute text is decoded, and which files make the load fail.
 */
#include "Core/VLocalize.h"
#include "TablesFixture.h"

namespace {

class Localize : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        // The table outlives a single test, and Init does not empty it; without this, keys from an
        // earlier test would hide a missing one.
        VLocalize::Inst()->Clear();
    }
    bool Load(const std::string& xml) {
        WriteFile("gdf/localize.xml", xml);
        return VLocalize::Inst()->Init();
    }
    static const std::string& Text(const std::string& key) { return VLocalize::Inst()->GetText(key); }
    static const std::string& Chat(const std::string& key) { return VLocalize::Inst()->GetChatText(key); }
};

TEST_F(Localize, PackagedTableHoldsTheStartUpTexts) {
    // Nothing is written to the overlay here, so the packaged table is the one loaded.
    ASSERT_TRUE(VLocalize::Inst()->Init());
    for (const char* key :
         {"loading_tips", "server_reconnecting", "server_reconnecting_failed", "exit_game_confirm",
          "login_fail", "version_error", "login_players_full", "login_name_error", "login_password_error"}) {
        EXPECT_NE(Text(key), "unknown") << key;
        EXPECT_FALSE(Text(key).empty()) << key;
    }
}

TEST_F(Localize, MissingKeysGiveUnknownOrEmpty) {
    ASSERT_TRUE(Load("<localize><t key='a' text_en='A'/></localize>"));
    EXPECT_EQ(Text("a"), "A");
    EXPECT_EQ(Chat("a"), "A");
    // The two lookups differ only for a missing key: GetText gives the visible word "unknown",
    // GetChatText an empty string.
    EXPECT_EQ(Text("ChatText_3"), "unknown");
    EXPECT_EQ(Chat("ChatText_3"), "");
    EXPECT_EQ(Text(""), "unknown");
}

TEST_F(Localize, LastOccurrenceOfAKeyWinsWhateverTheNames) {
    ASSERT_TRUE(
        Load("<?xml version='1.0' encoding='UTF-8'?>\n"
             "<strings>\n"
             "  <row key='k' text_en='first'/>\n"
             "  <other key='k' text_en='second'/>\n"
             "  <x key='n' text_en='nested'><y key='deep' text_en='no'/></x>\n"
             "</strings>\n"));
    EXPECT_EQ(Text("k"), "second");
    EXPECT_EQ(Text("n"), "nested");
    // Only direct children of the root are read, whatever their element names, so the nested
    // element adds no key and the size stays 2.
    EXPECT_EQ(Text("deep"), "unknown");
    EXPECT_EQ(VLocalize::Inst()->Size(), 2u);
}

TEST_F(Localize, TextsAreTheAttributeValuesUntrimmed) {
    ASSERT_TRUE(
        Load("<l><t key='pad' text_en='  two sides  '/>"
             "<t key='ent' text_en='&lt;b&gt; &amp; &quot;q&quot; &#x4E2D;'/>"
             "<t key=' spaced ' text_en='k'/>"
             "<t key='line' text_en='a\r\nb'/></l>"));
    EXPECT_EQ(Text("pad"), "  two sides  ");
    // The last three bytes are U+4E2D in UTF-8: character references are decoded to UTF-8 text.
    EXPECT_EQ(Text("ent"), "<b> & \"q\" \xE4\xB8\xAD");
    EXPECT_EQ(Text(" spaced "), "k");
    EXPECT_EQ(Text("spaced"), "unknown");
    // The CR LF pair arrives as a single line feed and is not turned into a space.
    EXPECT_EQ(Text("line"), "a\nb");
}

TEST_F(Localize, ElementsWithoutKeyOrTextDoNotFailTheLoad) {
    ASSERT_TRUE(Load("<l><t text_en='no key'/><t key='no_text'/><t key='ok' text_en='fine'/></l>"));
    EXPECT_EQ(Text("no_text"), "");
    // An element without a key is stored under the empty key, so this lookup now finds a text
    // where it would otherwise give "unknown".
    EXPECT_EQ(Text(""), "no key");
    EXPECT_EQ(Text("ok"), "fine");
}

TEST_F(Localize, UnreadableTablesFailTheLoad) {
    const char* bad[] = {
        "",                                         // empty file
        "<l><t key='a' text_en='A'></l>",           // mismatched tags
        "<l><t key='a' text_en='A/></l>",           // unterminated attribute
        "<l><t key='a' key='b' text_en='A'/></l>",  // duplicate attribute
        "<?xml version='1.0'?><!-- no root -->",    // no root element
    };
    for (const char* xml : bad) {
        // Each bad file starts from an empty table, so that no entries carry over from the one
        // before.
        VLocalize::Inst()->Clear();
        EXPECT_FALSE(Load(xml)) << xml;
    }
}

TEST_F(Localize, MissingFileFailsAndAFileEarlierInTheSearchPathWins) {
    stage::FileUtils::getInstance()->setSearchPaths({overlay});  // no packaged assets
    EXPECT_FALSE(VLocalize::Inst()->Init());

    stage::test::useResources(APP_TABLES_RESOURCES, {overlay});
    ASSERT_TRUE(Load("<l><t key='loading_tips' text_en='overlay'/></l>"));
    EXPECT_EQ(Text("loading_tips"), "overlay");
    // The overlay file replaces the packaged one as a whole; keys it lacks are not filled in from
    // the packaged table.
    EXPECT_EQ(Text("login_fail"), "unknown");
}

TEST_F(Localize, ASecondInitAddsToTheTable) {
    ASSERT_TRUE(Load("<l><t key='a' text_en='1'/><t key='b' text_en='1'/></l>"));
    ASSERT_TRUE(Load("<l><t key='b' text_en='2'/></l>"));
    EXPECT_EQ(Text("a"), "1");
    EXPECT_EQ(Text("b"), "2");
}

}  // namespace
