// The configuration-file download against the loopback HTTP server.
#include <dirent.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DownloadsFixture.h"
#include "Platform/VCfgDownload.h"
#include "Stage/Files.h"

using Reply = VLoopbackHttpServer::Reply;

namespace {

std::string List(const std::vector<std::pair<std::string, int>>& items) {
    std::string text = "<files>";
    for (const auto& [name, version] : items)
        text += "<file name=\"" + name + "\" version=\"" + std::to_string(version) + "\"/>";
    return text + "</files>";
}

// Gives bare names, folders included, without descending into them. A folder that cannot be opened
// gives an empty set, the same as an empty one.
std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        closedir(dir);
    }
    return names;
}

class CfgDownloadTest : public DownloadsFixture {
protected:
    void SetUp() override {
        // The reset comes before the base SetUp(), which fetches the Director and HttpClient
        // pointers, so that those belong to the engine the test runs on.
        stage::test::resetEngine();
        DownloadsFixture::SetUp();
        writable = files->getWritablePath();
    }
    void TearDown() override {
        DownloadsFixture::TearDown();
        stage::test::resetEngine();
    }

    // One run: the list, then every file it leads to; the done answers heard.
    std::vector<bool> Run(VCfgDownload& download) {
        // Collecting the answers in a vector lets one comparison check both the outcome and that
        // the callback ran exactly once; {true} fails for a missing or a second answer.
        std::vector<bool> heard;
        download.RequestCfgList(server.Url("/cfg/list.xml"), server.Url("/files/"),
                                [&heard](bool ok) { heard.push_back(ok); });
        DeliverHttp();
        return heard;
    }
    std::vector<bool> Run() {
        // Lives until the answers are delivered; a VCfgDownload destroyed earlier would hear
        // nothing and fetch no files.
        VCfgDownload download;
        return Run(download);
    }

    std::string Saved(const std::string& name) const { return files->getStringFromFile(writable + name); }
    bool Exists(const std::string& name) const { return files->isFileExist(writable + name); }

    stage::test::TempWritableFolder folder;
    stage::FileUtils* files = stage::FileUtils::getInstance();
    std::string writable;
};

}  // namespace

TEST(CfgList, ReadsEveryChildOfTheRootInDocumentOrder) {
    // The element names differ on purpose, as the reader ignores them and takes children by
    // position. Entries without a name are still returned, so dropping them is left to whoever
    // uses the list.
    const auto items = VCfgDownload::GetCfgList(
        "<root><a name=\"a.xml\" version=\"3\"/><b name=\"b.xml\"/><c version=\"7\"/>"
        "<d name=\"d.xml\" version=\"x\"/></root>");
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].name, "a.xml");
    EXPECT_EQ(items[0].version, 3);
    EXPECT_EQ(items[1].name, "b.xml");
    EXPECT_EQ(items[1].version, 0);  // absent
    EXPECT_EQ(items[2].name, "");    // no name
    EXPECT_EQ(items[2].version, 7);
    EXPECT_EQ(items[3].version, 0);  // not a number
}

TEST(CfgList, TextsThatHoldNoListGiveNoItems) {
    // "<root/>" is well formed and "<root>" is not, yet the result is the same, so an empty vector
    // alone does not tell a broken list from an empty one.
    for (const char* text : {"", "not xml", "<root>", "<?xml version=\"1.0\"?>", "<root/>"})
        EXPECT_TRUE(VCfgDownload::GetCfgList(text).empty()) << text;
}

TEST_F(CfgDownloadTest, NewAndRaisedVersionsAreFetchedLastFirstThenTheListIsSaved) {
    // Saved against new: a.xml 3 and 3, b.xml 1 and 2, c.xml absent and 1. So b.xml and c.xml are
    // pending, and the last of them goes first.
    ASSERT_TRUE(files->writeStringToFile(List({{"a.xml", 3}, {"b.xml", 1}}), writable + "list.xml"));
    const std::string list = List({{"a.xml", 3}, {"b.xml", 2}, {"c.xml", 1}});
    server.Set("/cfg/list.xml", VLoopbackHttpServer::Ok(list));
    server.Set("/files/a.xml", VLoopbackHttpServer::Ok("A"));
    server.Set("/files/b.xml", VLoopbackHttpServer::Ok("B2"));
    server.Set("/files/c.xml", VLoopbackHttpServer::Ok("C1"));

    VCfgDownload download;
    EXPECT_EQ(Run(download), std::vector<bool>{true});
    EXPECT_EQ(download.GetListName(), "/list.xml");
    EXPECT_EQ(server.Requests(), (std::vector<std::string>{"/cfg/list.xml", "/files/c.xml", "/files/b.xml"}));
    EXPECT_EQ(Saved("c.xml"), "C1");
    EXPECT_EQ(Saved("b.xml"), "B2");
    // a.xml was never on disk, and still is not fetched: the versions in the two lists decide, not
    // whether the file exists.
    EXPECT_FALSE(Exists("a.xml"));
    EXPECT_EQ(Saved("list.xml"), list);
    EXPECT_TRUE(download.GetPendingFiles().empty());
}

TEST_F(CfgDownloadTest, WithoutASavedListEveryFileIsFetched) {
    // Three files are the fewest that show the order. With two, going backwards throughout and
    // taking the last then the first both give b, a.
    server.Set("/cfg/list.xml", VLoopbackHttpServer::Ok(List({{"a.xml", 1}, {"b.xml", 1}, {"c.xml", 1}})));
    for (const char* name : {"a.xml", "b.xml", "c.xml"})
        server.Set(std::string("/files/") + name, VLoopbackHttpServer::Ok(std::string("body of ") + name));

    EXPECT_EQ(Run(), std::vector<bool>{true});
    // The last first, then the first remaining each time.
    EXPECT_EQ(server.Requests(),
              (std::vector<std::string>{"/cfg/list.xml", "/files/c.xml", "/files/a.xml", "/files/b.xml"}));
    for (const char* name : {"a.xml", "b.xml", "c.xml"})
        EXPECT_EQ(Saved(name), std::string("body of ") + name);
}

TEST_F(CfgDownloadTest, AnUpToDateListFetchesNothingAndLeavesTheSavedListAsItWas) {
    // a.xml is saved as 4 while the server offers 3, so a lower version counts as up to date. The
    // different tags and layout would reveal it if the server's list were written over this one.
    const std::string saved =
        "<old>\n  <f name=\"a.xml\" version=\"4\"/>\n  <f name=\"b.xml\" version=\"2\"/>\n</old>";
    ASSERT_TRUE(files->writeStringToFile(saved, writable + "list.xml"));
    server.Set("/cfg/list.xml", VLoopbackHttpServer::Ok(List({{"a.xml", 3}, {"b.xml", 2}})));

    EXPECT_EQ(Run(), std::vector<bool>{true});
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"/cfg/list.xml"});
    EXPECT_EQ(Saved("list.xml"), saved);
}

TEST_F(CfgDownloadTest, AFailedFileEndsTheRunAndTheNextRunFetchesItAgain) {
    const struct {
        const char* what;
        Reply reply;
    } cases[] = {
        {"404", VLoopbackHttpServer::Status(404, "<files/>")},
        {"500", VLoopbackHttpServer::Status(500, "oops")},
        {"302", VLoopbackHttpServer::Status(302, "")},
        {"body cut short", VLoopbackHttpServer::CutShort("<cfg>half", 400)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new server for each case starts with no recorded requests, which the exact comparison
        // below depends on.
        VLoopbackHttpServer failing;
        const std::string list = List({{"a.xml", 1}, {"b.xml", 1}});
        failing.Set("/cfg/list.xml", VLoopbackHttpServer::Ok(list));
        failing.Set("/files/b.xml", c.reply);  // fetched first
        failing.Set("/files/a.xml", VLoopbackHttpServer::Ok("A"));
        // The mended run of an earlier case leaves these behind. With its list still saved, both
        // files would look up to date and nothing would be fetched.
        files->removeFile(writable + "list.xml");
        files->removeFile(writable + "b.xml");

        VCfgDownload download;
        std::vector<bool> heard;
        download.RequestCfgList(failing.Url("/cfg/list.xml"), failing.Url("/files/"),
                                [&heard](bool ok) { heard.push_back(ok); });
        DeliverHttp();
        EXPECT_EQ(heard, std::vector<bool>{false});
        EXPECT_EQ(failing.Requests(), (std::vector<std::string>{"/cfg/list.xml", "/files/b.xml"}));
        EXPECT_FALSE(Exists("b.xml"));  // a 404 page is no configuration file
        EXPECT_FALSE(Exists("b.xml.part"));
        // Saving it now would record b.xml as version 1 without having it, and the next run would
        // skip the file.
        EXPECT_FALSE(Exists("list.xml"));

        // The server mends; the next run fetches the same files.
        failing.Set("/files/b.xml", VLoopbackHttpServer::Ok("B"));
        VCfgDownload again;
        heard.clear();
        again.RequestCfgList(failing.Url("/cfg/list.xml"), failing.Url("/files/"),
                             [&heard](bool ok) { heard.push_back(ok); });
        DeliverHttp();
        EXPECT_EQ(heard, std::vector<bool>{true});
        EXPECT_EQ(Saved("b.xml"), "B");
        EXPECT_EQ(Saved("a.xml"), "A");
        EXPECT_EQ(Saved("list.xml"), list);
    }
}

TEST_F(CfgDownloadTest, AFileThatCannotBeWrittenIsAFailureAndTheListIsNotSaved) {
    ASSERT_TRUE(files->writeStringToFile(List({{"a.xml", 1}}), writable + "list.xml"));
    server.Set("/cfg/list.xml", VLoopbackHttpServer::Ok(List({{"a.xml", 2}, {"b.xml", 1}})));
    server.Set("/files/a.xml", VLoopbackHttpServer::Ok("A2"));
    server.Set("/files/b.xml", VLoopbackHttpServer::Ok("B"));
    // A folder where a.xml (fetched second) would go: its write fails.
    ASSERT_TRUE(files->createDirectory(writable + "a.xml"));

    EXPECT_EQ(Run(), std::vector<bool>{false});
    EXPECT_EQ(server.Requests(), (std::vector<std::string>{"/cfg/list.xml", "/files/b.xml", "/files/a.xml"}));
    EXPECT_EQ(Saved("b.xml"), "B");
    // b.xml stays on disk but is not in the saved list, so a further run would fetch both files
    // again.
    EXPECT_EQ(Saved("list.xml"), List({{"a.xml", 1}}));  // still the old one
    EXPECT_FALSE(Exists("a.xml.part"));
}

TEST_F(CfgDownloadTest, AListThatCannotBeSavedIsAFailure) {
    server.Set("/cfg/list.xml", VLoopbackHttpServer::Ok(List({{"a.xml", 1}})));
    server.Set("/files/a.xml", VLoopbackHttpServer::Ok("A"));
    // The folder leaves no saved list to compare with, so a.xml counts as new, and it then blocks
    // the write of the list at the end.
    ASSERT_TRUE(files->createDirectory(writable + "list.xml"));

    EXPECT_EQ(Run(), std::vector<bool>{false});
    EXPECT_EQ(Saved("a.xml"), "A");
}

TEST_F(CfgDownloadTest, ListAnswersThatAreNoListFailAndFetchNothing) {
    const struct {
        const char* what;
        Reply reply;
    } cases[] = {
        // A 404 page that happens to read as a list is still no list.
        {"404", VLoopbackHttpServer::Status(404, List({{"a.xml", 1}}))},
        {"500", VLoopbackHttpServer::Status(500, List({{"a.xml", 1}}))},
        {"302", VLoopbackHttpServer::Status(302, "")},
        {"body cut short", VLoopbackHttpServer::CutShort("<files><file name=", 300)},
        {"not XML", VLoopbackHttpServer::Ok("a.xml 1\nb.xml 2\n")},
        {"empty", VLoopbackHttpServer::Ok("")},
        {"no root element", VLoopbackHttpServer::Ok("<?xml version=\"1.0\"?>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VLoopbackHttpServer answering;
        answering.Set("/cfg/list.xml", c.reply);
        // Served so that a wrongly started fetch would succeed and show up in the checks below.
        answering.Set("/files/a.xml", VLoopbackHttpServer::Ok("A"));
        VCfgDownload download;
        std::vector<bool> heard;
        download.RequestCfgList(answering.Url("/cfg/list.xml"), answering.Url("/files/"),
                                [&heard](bool ok) { heard.push_back(ok); });
        DeliverHttp();
        EXPECT_EQ(heard, std::vector<bool>{false});
        EXPECT_EQ(answering.Requests(), std::vector<std::string>{"/cfg/list.xml"});
        // The answer itself must not be saved either, or it would become the list that later runs
        // compare with.
        EXPECT_FALSE(Exists("list.xml"));
        EXPECT_FALSE(Exists("a.xml"));
    }
}

TEST_F(CfgDownloadTest, NamesThatLeaveTheFolderAreNeitherFetchedNorWritten) {
    // The writable folder one level down, so that a way up would land in a folder the test sees.
    const std::string parent = writable;
    writable = parent + "target/";
    ASSERT_TRUE(files->createDirectory(writable));
    files->setWritablePath(writable);

    // Besides the ways up and the absolute path, a plain subfolder is refused, and so are the
    // backslash, the '?' that would start a query, and the percent-encoded slash, which a server
    // may decode into a path.
    const std::vector<std::string> refused = {"../evil.xml", "sub/x.xml", "/tmp/abs.xml", "..", ".", "",
                                              "sub\\x.xml",  "a?b.xml",   "..%2Fevil.xml"};
    std::vector<std::pair<std::string, int>> items = {{"ok.xml", 1}};
    for (const std::string& name : refused) {
        items.emplace_back(name, 1);
        // With real answers waiting, a name that slips through would leave a file to find, not
        // just a failed request.
        server.Set("/files/" + name, VLoopbackHttpServer::Ok("evil"));
    }
    items.emplace_back("also-ok_1.xml", 1);
    server.Set("/cfg/list.xml", VLoopbackHttpServer::Ok(List(items)));
    server.Set("/files/ok.xml", VLoopbackHttpServer::Ok("fine"));
    server.Set("/files/also-ok_1.xml", VLoopbackHttpServer::Ok("fine too"));

    VCfgDownload download;
    // Refused names are skipped rather than counted as failures, so the run succeeds with the two
    // good names alone.
    EXPECT_EQ(Run(download), std::vector<bool>{true});
    EXPECT_EQ(server.Requests(),
              (std::vector<std::string>{"/cfg/list.xml", "/files/also-ok_1.xml", "/files/ok.xml"}));
    EXPECT_EQ(Entries(parent), std::set<std::string>{"target"});
    EXPECT_EQ(Entries(writable), (std::set<std::string>{"ok.xml", "also-ok_1.xml", "list.xml"}));

    // Asking for one of them directly is refused too.
    VCfgDownload direct;
    direct.Download("../evil.xml");
    // Calling the callback by hand imitates a finished download, so the name has to be checked
    // before the write and not only before the request.
    direct.OnDownloadCallback(true, "evil", "../evil.xml");
    DeliverHttp();
    EXPECT_EQ(server.Hits("/files/../evil.xml"), 0);
    EXPECT_EQ(Entries(parent), std::set<std::string>{"target"});
}

TEST_F(CfgDownloadTest, AFileAddressThatDoesNotEndAFolderIsRefused) {
    server.Set("/cfg/list.xml", VLoopbackHttpServer::Ok(List({{"a.xml", 1}})));
    VCfgDownload download;
    std::vector<bool> heard;
    // "http://127.0.0.1:<port>" + ".evil.example" would name another host.
    download.RequestCfgList(server.Url("/cfg/list.xml"), server.Url(""),
                            [&heard](bool ok) { heard.push_back(ok); });
    // Checked before DeliverHttp(): the refusal is heard inside the call itself, not from a later
    // frame.
    EXPECT_EQ(heard, std::vector<bool>{false});
    DeliverHttp();
    // Not even the list is requested: the folder address is checked first.
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(CfgDownloadTest, ADownloadDestroyedWhileWaitingHearsNothing) {
    server.Set("/cfg/list.xml", VLoopbackHttpServer::Ok(List({{"a.xml", 1}})));
    int heard = 0;
    auto download = std::make_unique<VCfgDownload>();
    download->RequestCfgList(server.Url("/cfg/list.xml"), server.Url("/files/"), [&heard](bool) { ++heard; });
    // The request has already been made, so the server still sees it, but its answer must not
    // reach the destroyed object or the callback.
    download.reset();
    DeliverHttp();
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"/cfg/list.xml"});
}
