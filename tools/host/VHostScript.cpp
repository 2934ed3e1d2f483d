#include "VHostScript.h"

#include <cstdlib>
#include <sstream>

#include "Stage/Director.h"
#include "Stage/Node.h"
#include "Stage/Scene.h"
#include "Stage/Testing/UITesting.h"
#include "Stage/UI/UI.h"

namespace {

constexpr double kDefaultWaitLimit = 10;
constexpr double kLongestWait = 24 * 3600;

std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool ParseSeconds(const std::string& text, double& seconds) {
    if (text.empty()) return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (!end || *end != '\0' || !(value >= 0) || value > kLongestWait) return false;
    seconds = value;
    return true;
}

std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream in(path);
    std::string part;
    while (std::getline(in, part, '/'))
        if (!part.empty()) parts.push_back(part);
    return parts;
}

bool Shows(stage::Node* node) {
    return node && node->isEffectivelyVisible();
}

}  // namespace

bool VParseHostScript(const std::string& script, std::vector<VHostAction>& actions, std::string& error) {
    actions.clear();
    int line = 0;
    std::stringstream lines(script);
    std::string physical;
    while (std::getline(lines, physical)) {
        ++line;
        const size_t hash = physical.find('#');
        if (hash != std::string::npos) physical.resize(hash);
        std::stringstream pieces(physical);
        std::string piece;
        while (std::getline(pieces, piece, ';')) {
            const std::string text = Trim(piece);
            if (text.empty()) continue;
            std::stringstream words(text);
            std::string verb, arg;
            words >> verb;
            VHostAction a;
            a.line = line;
            auto bad = [&](const std::string& why) {
                error = "script line " + std::to_string(line) + ": " + why + " (\"" + text + "\")";
                return false;
            };
            if (verb == "click" || verb == "dump") {
                a.kind = verb == "click" ? VHostAction::Click : VHostAction::Dump;
                words >> a.path;
                if (a.kind == VHostAction::Click && a.path.empty()) return bad("click needs a path");
            } else if (verb == "type") {
                a.kind = VHostAction::Type;
                words >> a.path;
                std::getline(words, a.text);
                a.text = Trim(a.text);
                if (a.path.empty()) return bad("type needs a path and a text");
            } else if (verb == "back" || verb == "quit") {
                a.kind = verb == "back" ? VHostAction::Back : VHostAction::Quit;
            } else if (verb == "wait") {
                a.kind = VHostAction::Wait;
                words >> arg;
                if (!ParseSeconds(arg, a.seconds)) return bad("wait needs a number of seconds");
            } else if (verb == "wait-for" || verb == "wait-gone") {
                a.kind = verb == "wait-for" ? VHostAction::WaitFor : VHostAction::WaitGone;
                words >> a.path >> arg;
                a.seconds = kDefaultWaitLimit;
                if (a.path.empty()) return bad(verb + " needs a path");
                if (!arg.empty() && !ParseSeconds(arg, a.seconds)) return bad("bad number of seconds");
            } else {
                return bad("unknown action \"" + verb + "\"");
            }
            std::string extra;
            if (a.kind != VHostAction::Type && (words >> extra)) return bad("too many words");
            actions.push_back(a);
        }
    }
    return true;
}

stage::Node* VFindHostPath(const std::string& path) {
    stage::Node* node = stage::Director::getInstance()->getRunningScene();
    for (const std::string& name : Split(path)) {
        if (!node) return nullptr;
        stage::Node* next = node->getChildByName(name);
        node = next ? next : node->findDescendantByName(name);
    }
    return node;
}

VHostScriptRunner::VHostScriptRunner(std::vector<VHostAction> actions, Output output)
    : mActions(std::move(actions)), mOutput(std::move(output)) {}

void VHostScriptRunner::Fail(const VHostAction& action, const std::string& why) {
    mFailed = true;
    mError = "script line " + std::to_string(action.line) + ": " + why;
    if (mOutput) mOutput(mError);
}

bool VHostScriptRunner::Tick(double dt) {
    while (!Done()) {
        const VHostAction& action = mActions[mNext];
        // The frame that starts an action does not count towards its wait.
        const double elapsed = mStarted ? dt : 0;
        if (!mStarted) {
            mStarted = true;
            mWaited = 0;
        }
        if (!Run(action, elapsed)) return !Done();
        mStarted = false;
        ++mNext;
    }
    return false;
}

bool VHostScriptRunner::Run(const VHostAction& a, double dt) {
    auto say = [this](const std::string& text) {
        if (mOutput) mOutput(text);
    };
    switch (a.kind) {
        case VHostAction::Click: {
            stage::Node* node = VFindHostPath(a.path);
            if (!node) {
                Fail(a, "no node at " + a.path);
                return true;
            }
            say("click " + a.path);
            if (!stage::test::tap(node)) Fail(a, "the click on " + a.path + " reached nothing");
            return true;
        }
        case VHostAction::Type: {
            auto* field = dynamic_cast<stage::ui::TextField*>(VFindHostPath(a.path));
            if (!field) {
                Fail(a, "no text field at " + a.path);
                return true;
            }
            say("type into " + a.path);
            if (!stage::test::typeInto(field, a.text)) Fail(a, "the text field " + a.path + " took no text");
            return true;
        }
        case VHostAction::Back:
            say("back");
            stage::test::pressBack();
            return true;
        case VHostAction::Wait:
            if (mWaited == 0 && dt == 0) {
                std::ostringstream text;
                text << "wait " << a.seconds << " s";
                say(text.str());
            }
            mWaited += dt;
            return mWaited + 1e-6 >= a.seconds;
        case VHostAction::WaitFor:
        case VHostAction::WaitGone: {
            const bool want = a.kind == VHostAction::WaitFor;
            if (Shows(VFindHostPath(a.path)) == want) {
                say(std::string(want ? "shown: " : "gone: ") + a.path);
                return true;
            }
            mWaited += dt;
            if (mWaited + 1e-6 >= a.seconds)
                Fail(a, std::string(want ? "still not shown: " : "still shown: ") + a.path);
            return mFailed;
        }
        case VHostAction::Dump: {
            stage::Node* node =
                a.path.empty() ? stage::Director::getInstance()->getRunningScene() : VFindHostPath(a.path);
            if (!node) {
                Fail(a, "no node at " + (a.path.empty() ? std::string("(scene)") : a.path));
                return true;
            }
            say("scene tree" + (a.path.empty() ? std::string() : " at " + a.path) + ":\n" +
                stage::test::dumpTree(node));
            return true;
        }
        case VHostAction::Quit:
            say("quit");
            mQuit = true;
            return true;
    }
    return true;
}
