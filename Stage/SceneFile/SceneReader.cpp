/*
 * Turns the XML of a scene file into a tree of nodes. tinyxml2 parses the text, SceneReader::build
 * checks the scene element, and a Builder walks down from its single child element: it makes the
 * node for a tag, applies the attributes, then builds and attaches the children. Attributes
 * remembers which values were asked for, so a misspelt one is an error. A fault during the walk
 * travels as a SceneError, which build turns into null, a logged line and the text in gLastError.
 * Files loaded by path keep their parsed document, from which later calls build anew.
 */
#include "Stage/SceneFile/SceneReader.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

#include "Stage/Files.h"
#include "Stage/Log.h"
#include "Stage/Sprite.h"
#include "Stage/UI/UI.h"

namespace stage {

namespace {

// Shared by all loads: each one clears it or overwrites it through fail(), so it describes the
// latest load only.
std::string gLastError;

// A fault in the file; carries the line it was found on.
struct SceneError : std::runtime_error {
    SceneError(int line, const std::string& what) : std::runtime_error(what), line(line) {}
    int line;
};

// The attributes of one element; every attribute must be read, or it is reported as unknown.
class Attributes {
public:
    // Keeps pointers into the parsed document, not copies, so the document has to outlive this
    // object. Flags start as unread; raw() sets them and finish() checks them.
    explicit Attributes(const tinyxml2::XMLElement* e) : mElement(e) {
        for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next())
            mAll.push_back({a, false});
    }
    int line() const { return mElement->GetLineNum(); }
    // The attribute's value (null when the element has none); it counts as read.
    const char* raw(const char* name) {
        for (Entry& e : mAll) {
            if (std::strcmp(e.attribute->Name(), name) == 0) {
                e.read = true;
                return e.attribute->Value();
            }
        }
        return nullptr;
    }
    bool has(const char* name) const { return mElement->Attribute(name) != nullptr; }

    // The typed readers share one contract: false means the attribute is absent and out is
    // untouched, true means out holds the new value, and a malformed value throws through fail().
    // An attribute that is present but empty counts as given here and yields an empty string.
    bool text(const char* name, std::string& out) {
        const char* v = raw(name);
        if (!v) return false;
        out = v;
        return true;
    }
    bool number(const char* name, float& out, float lo = -1e7f, float hi = 1e7f) {
        const char* v = raw(name);
        if (!v) return false;
        char* end = nullptr;
        errno = 0;
        double d = std::strtod(v, &end);
        // The whole value has to be a number: end == v catches text without one, such as an empty
        // value, and *end catches a tail, as in 12px. strtod also takes inf and nan, which
        // isfinite turns away. Both bounds are inclusive.
        if (end == v || *end != '\0' || errno == ERANGE || !std::isfinite(d) || d < lo || d > hi)
            fail(std::string("bad number in ") + name + "=\"" + v + "\"");
        out = static_cast<float>(d);
        return true;
    }
    // Two numbers that are set together (x and y, width and height); a missing one keeps its value.
    bool pair(const char* first, const char* second, float& a, float& b, float lo = -1e7f, float hi = 1e7f) {
        const bool hasFirst = number(first, a, lo, hi);
        // number() stands to the left of || so that it runs even when the first attribute was
        // found; the other way round the second would stay unread and finish() would refuse the
        // file. With a, b at 0, 5 and only the first given as 10, the result is 10, 5 and true.
        return number(second, b, lo, hi) || hasFirst;
    }
    bool integer(const char* name, int& out, long lo = -2147483647L, long hi = 2147483647L) {
        const char* v = raw(name);
        if (!v) return false;
        char* end = nullptr;
        errno = 0;
        // Base 10 is fixed, so 010 is ten and not octal eight. long can be wider than int; the
        // default bounds keep the later cast from changing the value.
        long n = std::strtol(v, &end, 10);
        if (end == v || *end != '\0' || errno == ERANGE || n < lo || n > hi)
            fail(std::string("bad integer in ") + name + "=\"" + v + "\"");
        out = static_cast<int>(n);
        return true;
    }
    bool boolean(const char* name, bool& out) {
        const char* v = raw(name);
        if (!v) return false;
        std::string s = v;
        // Spelling is exact: "True" or "yes" is a fault and does not pass for false.
        if (s == "true" || s == "1")
            out = true;
        else if (s == "false" || s == "0")
            out = false;
        else
            fail(std::string("bad boolean in ") + name + "=\"" + v + "\"");
        return true;
    }
    // "r,g,b" or "r,g,b,a", each 0..255.
    bool color(const char* name, Color4B& out, bool allowAlpha) {
        const char* v = raw(name);
        if (!v) return false;
        // Alpha starts at 255, so a colour of three parts comes out opaque.
        int c[4] = {0, 0, 0, 255};
        int n = 0;
        const char* p = v;
        while (n < 4) {
            char* end = nullptr;
            long x = std::strtol(p, &end, 10);
            if (end == p || x < 0 || x > 255) break;
            c[n++] = static_cast<int>(x);
            p = end;
            if (*p != ',') break;
            ++p;
        }
        // p stays on the first part that could not be taken, so "300,0,0" ends with n = 0 and p on
        // the 3 and is refused. "10,20,30" ends with n = 3 and p at the end of the string. A
        // fourth part passes only with allowAlpha.
        if (*p != '\0' || (n != 3 && !(allowAlpha && n == 4)))
            fail(std::string("bad colour in ") + name + "=\"" + v + "\"");
        out = Color4B(uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), uint8_t(c[3]));
        return true;
    }
    template <class E>
    bool choice(const char* name, const std::map<std::string, E>& options, E& out) {
        const char* v = raw(name);
        if (!v) return false;
        // The match is exact and case-sensitive. Callers pass an out that is not initialised,
        // which works because they use it only after a true result, when it has been written.
        auto it = options.find(v);
        if (it == options.end()) fail(std::string("bad value in ") + name + "=\"" + v + "\"");
        out = it->second;
        return true;
    }
    // To be called after the last reader has run, since an attribute not asked for by then counts
    // as unknown. The first such attribute in file order is the one reported.
    void finish() const {
        for (const Entry& e : mAll)
            if (!e.read)
                fail(std::string("unknown attribute \"") + e.attribute->Name() + "\" on <" +
                     mElement->Name() + ">");
    }
    [[noreturn]] void fail(const std::string& what) const { throw SceneError(line(), what); }

private:
    const tinyxml2::XMLElement* mElement;
    struct Entry {
        const tinyxml2::XMLAttribute* attribute;
        bool read;
    };
    std::vector<Entry> mAll;  // in file order
};

// Null counts as blank. Any byte other than the four whitespace characters of XML makes the text
// count as content.
bool onlyBlanks(const char* s) {
    for (; s && *s; ++s)
        if (*s != ' ' && *s != '\t' && *s != '\n' && *s != '\r') return false;
    return true;
}

// Used for the colours read with allowAlpha off, so the alpha dropped here is the default 255 and
// no value from the file is lost.
Color3B rgb(const Color4B& c) {
    return Color3B(c.r, c.g, c.b);
}

const std::map<std::string, TextHAlignment> kHAlign = {
    {"left", TextHAlignment::LEFT}, {"center", TextHAlignment::CENTER}, {"right", TextHAlignment::RIGHT}};
const std::map<std::string, TextVAlignment> kVAlign = {
    {"top", TextVAlignment::TOP}, {"center", TextVAlignment::CENTER}, {"bottom", TextVAlignment::BOTTOM}};

// One Builder serves one tree: the node count runs on through the whole recursion, and the origin
// names the file in warnings about pictures.
class Builder {
public:
    explicit Builder(const std::string& origin) : mOrigin(origin) {}

    // A new node (retained by the returned RefPtr) with its subtree.
    RefPtr<Node> build(const tinyxml2::XMLElement* e, int depth) {
        // The root comes in at depth 1, so 64 levels pass and the 65th throws; in the same way the
        // 5000th node passes and the next one throws. Both checks come before anything is created
        // for the element, which also bounds the recursion.
        if (depth > SceneReader::kMaxDepth) throw SceneError(e->GetLineNum(), "tree deeper than the limit");
        if (++mNodes > SceneReader::kMaxNodes) throw SceneError(e->GetLineNum(), "more nodes than the limit");
        Attributes a(e);
        const std::string type = e->Name();
        // The order matters. create reads what belongs to the tag alone, applyNode what all nodes
        // share, applyWidget what widgets add, and only then can finish() tell which attributes
        // nobody asked for. The anchor, position and size that the later steps start from are
        // those create has left on the node.
        RefPtr<Node> node = create(type, a);
        applyNode(*node, a);
        if (auto* w = dynamic_cast<ui::Widget*>(node.get())) applyWidget(*w, a, type);
        a.finish();
        for (const tinyxml2::XMLNode* c = e->FirstChild(); c; c = c->NextSibling()) {
            if (c->ToComment()) continue;
            const tinyxml2::XMLElement* ce = c->ToElement();
            if (!ce) {
                // Blank text between tags is skipped; anything else is a fault, so stray words are
                // not dropped in silence.
                if (const tinyxml2::XMLText* t = c->ToText(); t && !onlyBlanks(t->Value()))
                    throw SceneError(c->GetLineNum(), "text inside <" + type + ">");
                continue;
            }
            // The child comes back with its attributes applied and its own subtree attached, and
            // this RefPtr holds it until the parent has taken it. A fault deeper down throws
            // straight through here, and the RefPtrs on the way let go of their nodes.
            RefPtr<Node> child = build(ce, depth + 1);
            if (auto* list = dynamic_cast<ui::ListView*>(node.get())) {
                auto* item = dynamic_cast<ui::Widget*>(child.get());
                if (!item) throw SceneError(ce->GetLineNum(), "a list view holds widgets only");
                list->addChild(item);  // an item in order of arrival; laid out once below
            } else {
                node->addChild(child.get());
            }
        }
        // Placed after the loop so that a list of 100 items is laid out by one call here and not
        // by one per item.
        if (auto* list = dynamic_cast<ui::ListView*>(node.get())) list->doLayout();
        return node;
    }

private:
    // Makes the node for a tag and reads the attributes special to it. Tags are case-sensitive,
    // and an unknown one ends in fail(), which does not return, so nothing follows it. The scratch
    // variables are reused from one attribute to the next and are used only after their reader
    // returned true.
    RefPtr<Node> create(const std::string& type, Attributes& a) {
        using namespace ui;
        std::string s;
        bool b = false;
        float f = 0;
        int n = 0;
        if (type == "Node") return RefPtr<Node>(Node::create());
        if (type == "Widget") return RefPtr<Node>(Widget::create());
        if (type == "Sprite") {
            RefPtr<Sprite> sp(Sprite::create());
            // The frame is handled after the image, so with both given the frame is applied last.
            // A picture that is not found is only logged; the sprite stays in the tree.
            if (a.text("image", s) && !sp->setTexture(s)) warnMissing(a, s);
            if (a.text("frame", s)) {
                if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(s))
                    sp->setSpriteFrame(frame);
                else
                    warnMissing(a, s);
            }
            if (a.boolean("flipX", b)) sp->setFlippedX(b);
            if (a.boolean("flipY", b)) sp->setFlippedY(b);
            return RefPtr<Node>(sp.get());
        }
        if (type == "Layout") {
            RefPtr<Layout> l(Layout::create());
            applyLayout(*l, a);
            return RefPtr<Node>(l.get());
        }
        if (type == "ListView") {
            RefPtr<ListView> l(ListView::create());
            applyLayout(*l, a);
            ListView::Direction d;
            if (a.choice("direction",
                         std::map<std::string, ListView::Direction>{
                             {"vertical", ListView::Direction::VERTICAL},
                             {"horizontal", ListView::Direction::HORIZONTAL}},
                         d))
                l->setDirection(d);
            // "center" means the axis across the list, so the direction has to be set before this
            // table is built: a vertical list gets CENTER_HORIZONTAL, a horizontal one
            // CENTER_VERTICAL.
            ListView::Gravity g;
            if (a.choice("gravity",
                         std::map<std::string, ListView::Gravity>{
                             {"left", ListView::Gravity::LEFT},
                             {"right", ListView::Gravity::RIGHT},
                             {"center", l->getDirection() == ListView::Direction::VERTICAL
                                            ? ListView::Gravity::CENTER_HORIZONTAL
                                            : ListView::Gravity::CENTER_VERTICAL},
                             {"top", ListView::Gravity::TOP},
                             {"bottom", ListView::Gravity::BOTTOM}},
                         g))
                l->setGravity(g);
            if (a.number("margin", f, 0, 1e5f)) l->setItemsMargin(f);
            if (a.boolean("bounce", b)) l->setBounceEnabled(b);
            if (a.boolean("scrollBar", b)) l->setScrollBarEnabled(b);
            return RefPtr<Node>(l.get());
        }
        if (type == "ScrollView") {
            RefPtr<ScrollView> v(ScrollView::create());
            applyLayout(*v, a);
            ScrollView::Direction d;
            if (a.choice("direction",
                         std::map<std::string, ScrollView::Direction>{
                             {"none", ScrollView::Direction::NONE},
                             {"vertical", ScrollView::Direction::VERTICAL},
                             {"horizontal", ScrollView::Direction::HORIZONTAL},
                             {"both", ScrollView::Direction::BOTH}},
                         d))
                v->setDirection(d);
            if (a.boolean("bounce", b)) v->setBounceEnabled(b);
            if (a.boolean("scrollBar", b)) v->setScrollBarEnabled(b);
            return RefPtr<Node>(v.get());
        }
        if (type == "Button") {
            RefPtr<Button> bt(Button::create());
            // Success is judged by asking the button which file it now holds: if that differs from
            // the name requested, the picture is reported as unknown.
            if (a.text("normal", s))
                loadChecked(a, s, [&] {
                    bt->loadTextureNormal(s);
                    return bt->getNormalFile() == s;
                });
            if (a.text("pressed", s))
                loadChecked(a, s, [&] {
                    bt->loadTexturePressed(s);
                    return bt->getPressedFile() == s;
                });
            if (a.text("disabled", s))
                loadChecked(a, s, [&] {
                    bt->loadTextureDisabled(s);
                    return bt->getDisabledFile() == s;
                });
            if (a.text("title", s)) bt->setTitleText(s);
            if (a.number("titleFontSize", f, 0, 1000)) bt->setTitleFontSize(f);
            return RefPtr<Node>(bt.get());
        }
        if (type == "Text") {
            RefPtr<Text> t(Text::create());
            applyTextStyle(*t, a);
            if (a.text("text", s)) t->setString(s);
            return RefPtr<Node>(t.get());
        }
        if (type == "BitmapLabel") {
            RefPtr<TextBMFont> t(TextBMFont::create());
            if (a.text("fnt", s)) t->setFntFile(s);
            if (a.number("glyphSize", f, 0, 1000)) t->setGlyphSize(f);
            if (a.text("text", s)) t->setString(s);
            return RefPtr<Node>(t.get());
        }
        if (type == "ImageView") {
            RefPtr<ImageView> iv(ImageView::create());
            if (a.text("image", s) && !iv->loadTexture(s)) warnMissing(a, s);
            // PLIST makes the name that of a sprite frame and not of a file. As with sprites, a
            // frame given beside an image is applied last.
            if (a.text("frame", s) && !iv->loadTexture(s, TextureResType::PLIST)) warnMissing(a, s);
            if (a.boolean("scale9", b)) iv->setScale9Enabled(b);
            return RefPtr<Node>(iv.get());
        }
        if (type == "TextField") {
            RefPtr<TextField> t(TextField::create());
            applyTextStyle(*t, a);
            if (a.text("placeholder", s)) t->setPlaceHolder(s);
            // maxLength="0" switches the limit off, a larger value switches it on. The limit and
            // the password mode come before the text, so the text reaches a field that is already
            // set up.
            if (a.integer("maxLength", n, 0, 100000)) t->setMaxLengthEnabled(n > 0), t->setMaxLength(n);
            if (a.boolean("password", b)) t->setPasswordEnabled(b);
            if (a.text("text", s)) t->setString(s);
            return RefPtr<Node>(t.get());
        }
        if (type == "CheckBox") {
            RefPtr<CheckBox> cb(CheckBox::create());
            std::string bg, cross;
            // Both are read before the test: inside a single || the cross would stay unread
            // whenever a background is given, and finish() would refuse the file. A picture that
            // was not given goes to loadTextures as an empty name and is not checked afterwards.
            bool hasBg = a.text("background", bg), hasCross = a.text("cross", cross);
            if (hasBg || hasCross) {
                cb->loadTextures(bg, cross);
                if (hasBg && cb->getBackgroundFile() != bg) warnMissing(a, bg);
                if (hasCross && cb->getCrossFile() != cross) warnMissing(a, cross);
            }
            if (a.boolean("selected", b)) cb->setSelected(b);
            return RefPtr<Node>(cb.get());
        }
        if (type == "Slider") {
            RefPtr<Slider> sl(Slider::create());
            if (a.text("bar", s))
                loadChecked(a, s, [&] {
                    sl->loadBarTexture(s);
                    return sl->getBarFile() == s;
                });
            if (a.text("ball", s)) sl->loadSlidBallTextureNormal(s);
            // The maximum goes first, so that the percent is set against the file's own scale:
            // maxPercent 200 with percent 150 calls setMaxPercent(200), then setPercent(150).
            if (a.integer("maxPercent", n, 0)) sl->setMaxPercent(n);
            if (a.integer("percent", n)) sl->setPercent(n);
            return RefPtr<Node>(sl.get());
        }
        if (type == "LoadingBar") {
            RefPtr<LoadingBar> lb(LoadingBar::create());
            if (a.text("image", s))
                loadChecked(a, s, [&] {
                    lb->loadTexture(s);
                    return lb->getRenderFile() == s;
                });
            if (a.number("percent", f, 0, 100)) lb->setPercent(f);
            LoadingBar::Direction d;
            if (a.choice("direction",
                         std::map<std::string, LoadingBar::Direction>{
                             {"left", LoadingBar::Direction::LEFT}, {"right", LoadingBar::Direction::RIGHT}},
                         d))
                lb->setDirection(d);
            return RefPtr<Node>(lb.get());
        }
        a.fail("unknown element <" + type + ">");
    }

    // The font attributes of labels and text fields.
    template <class T>
    void applyTextStyle(T& t, Attributes& a) {
        // Works for any T that has these setters; create passes a Text and a TextField. An
        // attribute left out leaves the widget's own default alone. textColor may carry an alpha
        // part, as in 255,255,255,128, which color in applyNode refuses.
        std::string s;
        if (a.text("font", s)) t.setFontName(s);
        float f = 0;
        if (a.number("fontSize", f, 0, 1000)) t.setFontSize(f);
        Color4B c;
        if (a.color("textColor", c, true)) t.setTextColor(c);
        TextHAlignment h;
        if (a.choice("hAlign", kHAlign, h)) t.setTextHorizontalAlignment(h);
        TextVAlignment v;
        if (a.choice("vAlign", kVAlign, v)) t.setTextVerticalAlignment(v);
    }

    void applyLayout(ui::Layout& l, Attributes& a) {
        using ui::Layout;
        Layout::BackGroundColorType t;
        if (a.choice("bgColorType",
                     std::map<std::string, Layout::BackGroundColorType>{
                         {"none", Layout::BackGroundColorType::NONE},
                         {"solid", Layout::BackGroundColorType::SOLID},
                         {"gradient", Layout::BackGroundColorType::GRADIENT}},
                     t))
            l.setBackGroundColorType(t);
        Color4B c;
        // A fourth part is refused here, because the opacity of the background has an attribute of
        // its own, bgOpacity.
        if (a.color("bgColor", c, false)) l.setBackGroundColor(rgb(c));
        int n = 0;
        if (a.integer("bgOpacity", n, 0, 255)) l.setBackGroundColorOpacity(uint8_t(n));
        std::string s;
        if (a.text("bgImage", s)) {
            l.setBackGroundImage(s);
            if (l.getBackGroundImageFile() != s) warnMissing(a, s);
        }
        bool b = false;
        if (a.boolean("clip", b)) l.setClippingEnabled(b);
        Layout::ClippingType ct;
        if (a.choice("clipType",
                     std::map<std::string, Layout::ClippingType>{{"stencil", Layout::ClippingType::STENCIL},
                                                                 {"scissor", Layout::ClippingType::SCISSOR}},
                     ct))
            l.setClippingType(ct);
    }

    // load runs before this returns, so the lambdas passed in may capture the caller's locals by
    // reference. It returns whether the widget now holds the requested file.
    template <class F>
    void loadChecked(Attributes& a, const std::string& file, F load) {
        if (!load()) warnMissing(a, file);
    }

    // A picture the manifest does not know is not fatal (the widget shows nothing), but is reported.
    void warnMissing(const Attributes& a, const std::string& file) {
        log("stage: scene file \"%s\": line %d: unknown picture \"%s\"", mOrigin.c_str(), a.line(),
            file.c_str());
    }

    void applyNode(Node& node, Attributes& a) {
        std::string s;
        float f = 0;
        int n = 0;
        bool b = false;
        if (a.text("name", s)) node.setName(s);
        if (a.integer("tag", n)) node.setTag(n);
        if (a.integer("z", n, -100000, 100000)) node.setLocalZOrder(n);
        Vec2 anchor = node.getAnchorPoint();
        if (a.pair("anchorX", "anchorY", anchor.x, anchor.y, -100, 100)) node.setAnchorPoint(anchor);
        // The common factor goes first and the axes after it: scale="2" scaleX="3" calls
        // setScale(2), then setScaleX(3), so the axis has the last word. In the reverse order
        // scale would come on top of it. Negative factors are allowed.
        if (a.number("scale", f, -1000, 1000)) node.setScale(f);
        if (a.number("scaleX", f, -1000, 1000)) node.setScaleX(f);
        if (a.number("scaleY", f, -1000, 1000)) node.setScaleY(f);
        if (a.number("rotation", f)) node.setRotation(f);
        if (a.boolean("visible", b)) node.setVisible(b);
        if (a.integer("opacity", n, 0, 255)) node.setOpacity(uint8_t(n));
        Color4B c;
        if (a.color("color", c, false)) node.setColor(rgb(c));
        if (a.boolean("cascadeOpacity", b)) node.setCascadeOpacityEnabled(b);
        Vec2 position = node.getPosition();
        if (a.pair("x", "y", position.x, position.y)) node.setPosition(position);
        // Widgets apply their size with their own rule (applyWidget).
        if (!dynamic_cast<ui::Widget*>(&node)) {
            Size size = node.getContentSize();
            if (a.pair("width", "height", size.width, size.height, 0, 1e6f)) node.setContentSize(size);
        }
    }

    void applyWidget(ui::Widget& w, Attributes& a, const std::string& type) {
        bool b = false;
        if (a.boolean("touch", b)) w.setTouchEnabled(b);
        if (a.boolean("enabled", b)) w.setEnabled(b);
        if (a.boolean("swallow", b)) w.setSwallowTouches(b);
        Size size = w.getContentSize();
        const bool sized = a.pair("width", "height", size.width, size.height, 0, 1e6f);
        bool custom = false;
        bool customGiven = a.boolean("customSize", custom);
        // Labels and other widgets treat width and height differently. On a label they are read
        // but take effect only with customSize="true"; on other widgets giving one of them is
        // enough to fix the size. customSize on anything but a label is a fault, even when it is
        // false.
        const bool isLabel = type == "Text" || type == "BitmapLabel";
        if (customGiven && !isLabel) a.fail("customSize applies to <Text> and <BitmapLabel> only");
        if (isLabel) {
            if (custom && !sized) a.fail("customSize needs width and height");
            if (custom) {
                w.ignoreContentAdaptWithSize(false);
                w.setContentSize(size);
            }
        } else if (sized) {
            // The widget is told to stop taking its size from its content before it is given a
            // fixed one.
            w.ignoreContentAdaptWithSize(false);
            w.setContentSize(size);
        }
        if (auto* v = dynamic_cast<ui::ScrollView*>(&w)) {
            // Read after the size above has been set, so if only one of innerWidth and innerHeight
            // is given, the other keeps the value it has after that resize.
            Size inner = v->getInnerContainerSize();
            if (a.pair("innerWidth", "innerHeight", inner.width, inner.height, 0, 1e6f))
                v->setInnerContainerSize(inner);
        }
    }

    std::string mOrigin;
    // Nodes begun so far in the whole tree, the root included; it does not go down when a branch
    // is finished.
    int mNodes = 0;
};

Node* fail(const std::string& origin, int line, const std::string& what) {
    gLastError =
        "scene file \"" + origin + "\"" + (line > 0 ? ": line " + std::to_string(line) : "") + ": " + what;
    log("stage: %s", gLastError.c_str());
    return nullptr;
}

// Scene files parsed so far, by resolved path (main thread only). A screen loads the same files every
// time it opens, and a table loads one seat file per seat: each is read and parsed once.
std::map<std::string, std::unique_ptr<tinyxml2::XMLDocument>>& parsedFiles() {
    static std::map<std::string, std::unique_ptr<tinyxml2::XMLDocument>> files;
    return files;
}

}  // namespace

Node* SceneReader::createNode(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    // The resolved path is the key, so two paths that lead to the same file share one document.
    // When the path does not resolve, the lookup is skipped.
    const std::string full = files->fullPathForFilename(path);
    auto& parsed = parsedFiles();
    auto it = full.empty() ? parsed.end() : parsed.find(full);
    if (it == parsed.end()) {
        std::string text = files->getStringFromFile(path);
        if (text.empty()) return fail(path, 0, "missing or empty");
        auto doc = std::make_unique<tinyxml2::XMLDocument>();
        gLastError.clear();
        // Parse works on its own copy of the text, so the document can stay in the cache after
        // text is gone. A file that fails here is not cached, and the next call reads it again.
        if (doc->Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
            return fail(path, doc->ErrorLineNum(), std::string("malformed XML (") + doc->ErrorName() + ")");
        // Without a resolved path there is no key to store the document under, so it serves this
        // one build and is dropped.
        if (full.empty()) return build(*doc, path);
        it = parsed.emplace(full, std::move(doc)).first;
    }
    // build takes the document as const and leaves it unchanged, so one cached document can serve
    // any number of trees.
    return build(*it->second, path);
}

void SceneReader::purgeCache() {
    parsedFiles().clear();
}

// A reference to the shared string, which the next load changes; copy it to keep the message.
const std::string& SceneReader::lastError() {
    return gLastError;
}

// Nothing is cached here. The document is a local that lives until build has returned, which
// covers the time the Builder reads from it.
Node* SceneReader::createNodeFromString(const std::string& xml, const std::string& origin) {
    gLastError.clear();
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS)
        return fail(origin, doc.ErrorLineNum(), std::string("malformed XML (") + doc.ErrorName() + ")");
    return build(doc, origin);
}

Node* SceneReader::build(const tinyxml2::XMLDocument& doc, const std::string& origin) {
    gLastError.clear();
    const tinyxml2::XMLElement* scene = doc.RootElement();
    if (!scene || std::string(scene->Name()) != "scene")
        return fail(origin, scene ? scene->GetLineNum() : 0, "the root element must be <scene>");
    try {
        Attributes sa(scene);
        // A scene element without a version counts as version 1; any other number is a fault.
        // finish() then refuses whatever else stands on the element.
        int version = 1;
        if (sa.integer("version", version) && version != 1)
            sa.fail("unsupported version " + std::to_string(version));
        sa.finish();
        const tinyxml2::XMLElement* top = scene->FirstChildElement();
        if (!top) return fail(origin, scene->GetLineNum(), "<scene> holds no node");
        if (top->NextSiblingElement())
            return fail(origin, top->NextSiblingElement()->GetLineNum(),
                        "<scene> holds more than one root node");
        // FirstChildElement and NextSiblingElement pass over text, so loose words beside the root
        // node need a look of their own. Comments are allowed there.
        for (const tinyxml2::XMLNode* c = scene->FirstChild(); c; c = c->NextSibling())
            if (const tinyxml2::XMLText* t = c->ToText(); t && !onlyBlanks(t->Value()))
                return fail(origin, c->GetLineNum(), "text inside <scene>");
        Builder builder(origin);
        // Every node is autoreleased; the pool's reference keeps the root until the caller adopts it.
        RefPtr<Node> root = builder.build(top, 1);
        return root.get();
    } catch (const SceneError& e) {
        // By now the unwinding has released the RefPtrs of the unfinished tree, and the caller
        // gets null and no part of it.
        return fail(origin, e.line, e.what());
    } catch (const std::bad_alloc&) {
        return fail(origin, 0, "out of memory");
    }
}

}  // namespace stage
