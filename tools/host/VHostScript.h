#pragma once
// The desktop host's script of UI actions, and the runner that plays it on the frame clock.
//
// A script is a list of actions separated by newlines or ';'; '#' starts a comment:
//   click PATH               tap the centre of the widget at PATH
//   type PATH TEXT           attach the text field at PATH and type TEXT (the rest of the line)
//   back                     press and release the back key
//   wait SECONDS             let the frame loop run that long
//   wait-for PATH [SECONDS]  wait until PATH exists and shows (at most SECONDS, 10 by default)
//   wait-gone PATH [SECONDS] wait until PATH is gone or hidden (same limit)
//   dump [PATH]              print the scene tree (or the subtree at PATH)
//   quit                     end the run now
// PATH is a chain of node names from the running scene, "A/B/C". A step that is not a direct child
// is searched for among all descendants (breadth first), so "Button_quick_start" alone is enough
// when the name is unique.
#include <functional>
#include <string>
#include <vector>

namespace stage {
class Node;
}

struct VHostAction {
    enum Kind { Click, Type, Back, Wait, WaitFor, WaitGone, Dump, Quit };
    Kind kind = Wait;
    std::string path;
    std::string text;
    double seconds = 0;
    int line = 0;  // 1-based, for messages
};

// False with a message naming the line on a malformed script.
bool VParseHostScript(const std::string& script, std::vector<VHostAction>& actions, std::string& error);

// The node at PATH under the running scene (see above), or null.
stage::Node* VFindHostPath(const std::string& path);

class VHostScriptRunner {
public:
    using Output = std::function<void(const std::string&)>;
    VHostScriptRunner(std::vector<VHostAction> actions, Output output);

    // After each frame, with that frame's dt: runs actions until one has to wait. Returns false once
    // the script has ended (finished, quit or failed).
    bool Tick(double dt);
    bool Done() const { return mNext >= mActions.size() || mFailed || mQuit; }
    bool Failed() const { return mFailed; }
    const std::string& Error() const { return mError; }

private:
    // True when the action is over and the next one may run.
    bool Run(const VHostAction& action, double dt);
    void Fail(const VHostAction& action, const std::string& why);

    std::vector<VHostAction> mActions;
    Output mOutput;
    size_t mNext = 0;
    double mWaited = 0;
    bool mStarted = false;
    bool mFailed = false;
    bool mQuit = false;
    std::string mError;
};
