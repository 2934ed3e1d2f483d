// The scene-file reader over arbitrary bytes: it must give a tree or null, never crash or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Stage/Log.h"
#include "Stage/Ref.h"
#include "Stage/SceneFile/SceneReader.h"
#include "Stage/Testing/UITesting.h"
#include "Stage/UI/Widget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        stage::LogRecorder::setCapacity(8);
        stage::LogRecorder::setEcho(false);
        return true;
    }();
    (void)once;
    const std::string xml(reinterpret_cast<const char*>(data), size);
    if (stage::Node* root = stage::SceneReader::createNodeFromString(xml, "fuzz.csb")) {
        // Walk and copy what was built.
        (void)stage::test::dumpTree(root);
        if (auto* w = dynamic_cast<stage::ui::Widget*>(root)) (void)w->clone();
    }
    stage::AutoreleasePool::getInstance().drain();
    return 0;
}
