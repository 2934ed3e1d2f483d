#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Stage/Director.h"
#include "Stage/Events.h"
#include "Stage/Node.h"
#include "Stage/Scene.h"
#include "Stage/Testing/TestDriver.h"

// A fresh engine with a running scene and its own writable folder for every test.
class StageTest : public ::testing::Test {
protected:
    void SetUp() override {
        stage::test::resetEngine();
        director = stage::Director::getInstance();
        director->setAnimationInterval(0.025);
        scene = stage::Scene::create();
        director->runWithScene(scene);
    }
    void TearDown() override { stage::test::resetEngine(); }

    // A node of the given size at a point (anchor at its bottom left) under parent.
    stage::Node* box(stage::Node* parent, const std::string& name, stage::Rect r, int z = 0) {
        stage::Node* n = stage::Node::create();
        n->setName(name);
        n->setPosition(r.origin);
        n->setContentSize(r.size);
        parent->addChild(n, z);
        return n;
    }

    stage::test::TempWritableFolder folder;
    stage::Director* director = nullptr;
    stage::Scene* scene = nullptr;
};

// A node that reports its destruction.
class Probe : public stage::Node {
public:
    static Probe* make(bool* destroyed) {
        Probe* p = new Probe;
        p->mDestroyed = destroyed;
        p->autorelease();
        return p;
    }
    ~Probe() override {
        if (mDestroyed) *mDestroyed = true;
    }

private:
    bool* mDestroyed = nullptr;
};
