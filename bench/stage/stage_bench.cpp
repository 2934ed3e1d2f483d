// One frame of a 2,000-node scene with 500 running actions, and an idle frame of the same scene:
// time per frame and heap allocations per frame.
#include <benchmark/benchmark.h>

#include "Stage/Actions.h"
#include "Stage/Director.h"
#include "Stage/Node.h"
#include "Stage/Scene.h"
#include "Stage/Testing/TestDriver.h"
#include "VAllocationCounter.h"

namespace {

using namespace stage;

// 20 panels of 99 children each plus the panels themselves: 2,000 nodes under the scene.
std::vector<Node*> buildScene() {
    test::resetEngine();
    Director* d = Director::getInstance();
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    // Filled in creation order: panel p is at index p * 100 and its 99 children follow it.
    // startActions depends on this order and on the size of 2,000.
    std::vector<Node*> nodes;
    for (int p = 0; p < 20; ++p) {
        Node* panel = Node::create();
        panel->setContentSize(Size(64, 36));
        panel->setPosition(Vec2(float(p * 64), 0));
        scene->addChild(panel, p % 3);
        nodes.push_back(panel);
        for (int c = 0; c < 99; ++c) {
            Node* n = Node::create();
            n->setContentSize(Size(10, 10));
            // Lays the children out in rows of ten; the integer division gives the row, so c = 37
            // lands at (7, 3).
            n->setPosition(Vec2(float(c % 10), float(c / 10)));
            panel->addChild(n);
            nodes.push_back(n);
        }
    }
    d->step(0.025f);  // drain the creation pool
    return nodes;
}

void startActions(const std::vector<Node*>& nodes) {
    for (int i = 0; i < 500; ++i) {
        // Takes every fourth node; the last, i = 499, is index 1996, so the list needs at least
        // 1,997 nodes. Panels sit at multiples of 100, which are reached when i is a multiple of
        // 25. Those i always select case 0, so all 20 panels rotate and carry their children with
        // them.
        Node* n = nodes[size_t(i) * 4];
        // Five kinds of action in turn, 100 nodes each. All are wrapped in RepeatForever so that
        // the number of running actions does not drop during the measurement.
        switch (i % 5) {
            case 0:
                n->runAction(RepeatForever::create(RotateBy::create(0.8f, 360)));
                break;
            case 1: {
                auto* move = MoveBy::create(0.5f, Vec2(30, 0));
                // Moving out and back ends where it began, so the endless repeats do not carry the
                // node away from its place.
                n->runAction(RepeatForever::create(Sequence::create(move, move->reverse())));
                break;
            }
            case 2:
                n->runAction(
                    RepeatForever::create(Sequence::create(FadeOut::create(0.3f), FadeIn::create(0.3f))));
                break;
            case 3:
                n->runAction(RepeatForever::create(EaseSineOut::create(ScaleTo::create(0.4f, 1.2f))));
                break;
            case 4: {
                auto* jump = JumpBy::create(0.6f, Vec2(0, 20), 1.0f, 1);
                n->runAction(RepeatForever::create(Sequence::create(jump, jump->reverse())));
                break;
            }
        }
    }
}

void frameBench(benchmark::State& state, bool withActions) {
    std::vector<Node*> nodes = buildScene();
    if (withActions) startActions(nodes);
    Director* d = Director::getInstance();
    // Ten steps are 0.25 s, less than the shortest loop here (0.4 s), so loop restarts fall in the
    // measured frames and count towards the averages.
    for (int i = 0; i < 10; ++i) d->step(0.025f);  // warm up
    long allocations = 0, frames = 0;
    for (auto _ : state) {
        // Both readings enclose just the step, which keeps the benchmark's own bookkeeping out of
        // the count.
        const size_t before = VAllocationsSoFar();
        d->step(0.025f);
        allocations += VAllocationsSoFar() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(double(allocations) / double(frames ? frames : 1));
    // The pointers in nodes must not be used after this reset.
    test::resetEngine();
}

void BM_Frame2000Nodes500Actions(benchmark::State& state) {
    frameBench(state, true);
}
void BM_IdleFrame2000Nodes(benchmark::State& state) {
    frameBench(state, false);
}

BENCHMARK(BM_Frame2000Nodes500Actions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleFrame2000Nodes)->Unit(benchmark::kMicrosecond);

}  // namespace
