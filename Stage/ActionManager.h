#pragma once
// Runs the actions of every node. Nodes are stepped in the order their first running action was
// added, and a node's actions in the order they were run. The manager holds a reference to each
// running action and to each node that has one, so a node stays alive while its own action (for
// example a call-back removing it) runs. Actions run whether or not their node is in the running
// scene; removal with clean-up stops them.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace stage {

class Action;
class Node;

class ActionManager {
public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // One action phase: every action started before this call advances by dt.
    void update(float dt);

private:
    struct Element {
        Node* target;
        std::vector<Action*> actions;  // null slots are finished actions awaiting compaction
        bool paused = false;
        bool dead = false;
    };
    static Element* elementOf(const Node* target);
    void releaseActions(Element* element);
    void compact();

    std::vector<Element*> mElements;
    uint64_t mPass = 0;
    bool mUpdating = false;
    bool mNeedsCompact = false;
};

}  // namespace stage
