#pragma once
// The stand-in's scene files: XML describing a node tree (format in Stage/SCENE_FORMAT.md).
//
// createNode reads the file at a resource path ("csb/prompt.csb", resolved by the file utilities)
// and builds a fresh tree on every call. Each file is read and parsed once, on its first load, and
// kept by its resolved path until purgeCache() (a file changed on disk afterwards needs a purge). Any fault
// (missing or empty file, malformed XML, unknown element or attribute, bad value, a tree too deep or too
// large) gives null and one logged line that names the file and the line; nothing is half built.
#include <string>

namespace tinyxml2 {
class XMLDocument;
}

namespace stage {

class Node;

class SceneReader {
public:
    static constexpr int kMaxDepth = 64;
    static constexpr int kMaxNodes = 5000;

    // The root of a new tree (autoreleased), or null.
    static Node* createNode(const std::string& path);
    // The same for a text held in memory; `origin` names it in messages.
    static Node* createNodeFromString(const std::string& xml, const std::string& origin = "<memory>");
    // The message of the last failure (empty after a success).
    static const std::string& lastError();
    // Forgets the files read so far.
    static void purgeCache();

private:
    static Node* build(const tinyxml2::XMLDocument& doc, const std::string& origin);
};

}  // namespace stage
