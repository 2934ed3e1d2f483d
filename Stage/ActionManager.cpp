/*
 * Steps the running actions once per update and keeps the lists that tie them to their nodes. A
 * node reaches its Element through mActionElement, so a lookup needs no search, while mElements
 * keeps the stepping order. During a pass, removal only clears slots or marks elements dead, and
 * compact frees them when the pass ends; outside a pass it runs at once. An element holds one
 * reference to its node and one to each listed action.
 */
#include "Stage/ActionManager.h"

#include <algorithm>

#include "Stage/Actions.h"
#include "Stage/Node.h"

namespace stage {

ActionManager::~ActionManager() {
    removeAllActions();
}

ActionManager::Element* ActionManager::elementOf(const Node* target) {
    return target ? static_cast<Element*>(target->mActionElement) : nullptr;
}

// The paused argument counts only when a new element is made; an existing one keeps its own flag.
// The action starts here, not in the next update, so it captures the node's values as they are
// now.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* e = elementOf(target);
    if (!e || e->dead) {
        if (e) {
            // Revive an element cleared during this pass.
            e->dead = false;
        } else {
            e = new Element{target, {}, paused, false};
            target->retain();
            target->mActionElement = e;
            mElements.push_back(e);
        }
    }
    action->retain();
    // mPass is raised before a pass steps anything, so 0 never matches a running pass. An action
    // added by a call-back in pass 7 is stamped 7, skipped for the rest of that pass and first
    // advanced in pass 8.
    action->mAddedInPass = mUpdating ? mPass : 0;
    e->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::releaseActions(Element* e) {
    // Take the list first: stopping may run code that touches this element again.
    std::vector<Action*> actions;
    actions.swap(e->actions);
    for (Action* a : actions) {
        if (!a) continue;
        a->stop();
        a->release();
    }
}

// Finds the element through the action's own target, so an action that is not started or already
// stopped is ignored. The slot is set to null rather than erased because update walks the list by
// index.
void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Element* e = elementOf(action->getTarget());
    if (!e) return;
    auto it = std::find(e->actions.begin(), e->actions.end(), action);
    if (it == e->actions.end()) return;
    *it = nullptr;
    mNeedsCompact = true;
    action->stop();
    action->release();
    if (!mUpdating) compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* e = elementOf(target);
    if (!e) return;
    for (Action* a : e->actions) {
        if (a && a->getTag() == tag) {
            // removeAction may compact and delete e together with the list being walked, so the
            // loop must end here. Only the first match is removed.
            removeAction(a);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* e = elementOf(target);
    if (!e || e->dead) return;
    // Marked before the actions are stopped, so that update leaves this element's loop when a
    // call-back clears its own node.
    e->dead = true;
    mNeedsCompact = true;
    releaseActions(e);
    if (!mUpdating) compact();
}

void ActionManager::removeAllActions() {
    for (Element* e : mElements) {
        if (!e->dead) e->dead = true, releaseActions(e);
    }
    mNeedsCompact = true;
    if (!mUpdating) compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* e = elementOf(target);
    if (!e || e->dead) return nullptr;
    for (Action* a : e->actions)
        if (a && a->getTag() == tag) return a;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* e = elementOf(target);
    if (!e || e->dead) return 0;
    return static_cast<size_t>(
        std::count_if(e->actions.begin(), e->actions.end(), [](Action* a) { return a; }));
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (Element* e : mElements) n += getNumberOfRunningActionsInTarget(e->target);
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* e = elementOf(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = elementOf(target)) e->paused = false;
}

void ActionManager::compact() {
    mNeedsCompact = false;
    // Collect emptied elements first; releasing a node may destroy it and re-enter this manager.
    std::vector<Node*> toRelease;
    size_t out = 0;
    for (size_t i = 0; i < mElements.size(); ++i) {
        Element* e = mElements[i];
        e->actions.erase(std::remove(e->actions.begin(), e->actions.end(), nullptr), e->actions.end());
        if (e->dead || e->actions.empty()) {
            releaseActions(e);
            // The link is cut before the node is released, so a call made during that release
            // finds no element instead of the deleted one.
            e->target->mActionElement = nullptr;
            toRelease.push_back(e->target);
            delete e;
        } else {
            // Survivors slide down in order: with A, B, C and B empty, C moves to slot 1 and the
            // list shrinks to two.
            mElements[out++] = e;
        }
    }
    mElements.resize(out);
    for (Node* n : toRelease) n->release();
}

void ActionManager::update(float dt) {
    if (mUpdating) return;  // no nested action phases
    mUpdating = true;
    ++mPass;
    // Elements appended by call-backs lie beyond this count and wait for the next pass.
    const size_t count = mElements.size();
    for (size_t i = 0; i < count; ++i) {
        Element* e = mElements[i];
        if (e->dead || e->paused) continue;
        Node* target = e->target;
        target->retain();
        const size_t actionCount = e->actions.size();
        for (size_t j = 0; j < actionCount && !e->dead; ++j) {
            Action* a = e->actions[j];
            if (!a || a->mAddedInPass == mPass) continue;
            // Keeps the action alive through advance, where a call-back may make the manager drop
            // its own reference.
            a->retain();
            a->advance(dt);
            // If a call-back removed the action, its slot no longer holds it and stop and release
            // have already run; doing them again would drop a reference too many.
            if (!e->dead && e->actions[j] == a && a->isDone()) {
                e->actions[j] = nullptr;
                mNeedsCompact = true;
                a->stop();
                a->release();
            }
            a->release();
        }
        if (e->actions.size() != actionCount || e->dead) mNeedsCompact = true;
        // Still referenced by the element unless it died; in that case compaction drops the last one.
        target->release();
    }
    mUpdating = false;
    if (mNeedsCompact) compact();
}

}  // namespace stage
