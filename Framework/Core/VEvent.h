#pragma once
// The signal: an ordered list of {owner, callback}. Raising walks a copy of the list, so callbacks may
// add or remove nodes of any signal while it runs. A node removed during a raise is skipped by the rest
// of that raise (its owner may already be gone); a node added during a raise first runs on the next one.
#include <functional>
#include <list>
#include <memory>
#include <utility>

template <class T>
struct VEventFunction {
    using type = std::function<T>;
};
template <class Sig>
struct VEventFunction<std::function<Sig>> {
    using type = std::function<Sig>;
};

// T is either a std::function type or a plain call signature: VEvent<std::function<void(int)>>
// and VEvent<void(int)> are the same signal.
template <class T>
class VEvent {
public:
    using Function = typename VEventFunction<T>::type;

    struct FuncNode {
        void* owner = nullptr;
        Function callback;
        // Shared between the list and every copy a raise takes; cleared on removal.
        std::shared_ptr<bool> alive = std::make_shared<bool>(true);
        FuncNode() = default;
        FuncNode(void* o, Function f) : owner(o), callback(std::move(f)) {}
    };

    VEvent() = default;
    ~VEvent() { Clear(); }
    VEvent(const VEvent&) = delete;
    VEvent& operator=(const VEvent&) = delete;
    VEvent(VEvent&& other) noexcept : mNodes(std::move(other.mNodes)) {}
    VEvent& operator=(VEvent&& other) noexcept {
        if (this != &other) {
            Clear();
            mNodes = std::move(other.mNodes);
        }
        return *this;
    }

    void Add(const Function& callback, void* owner) { mNodes.emplace_back(owner, callback); }

    void Remove(void* owner) {
        for (auto it = mNodes.begin(); it != mNodes.end();) {
            if (it->owner == owner) {
                *it->alive = false;
                it = mNodes.erase(it);
            } else {
                ++it;
            }
        }
    }

    template <class... Args>
    void operator()(const Args&... args) const {
        if (mNodes.empty()) return;
        const std::list<FuncNode> snapshot(mNodes);
        for (const FuncNode& node : snapshot) {
            if (*node.alive && node.callback) node.callback(args...);
        }
    }

    size_t Size() const { return mNodes.size(); }
    bool Empty() const { return mNodes.empty(); }

private:
    void Clear() {
        for (FuncNode& node : mNodes) *node.alive = false;
        mNodes.clear();
    }

    std::list<FuncNode> mNodes;
};
