#pragma once
// Opens the shop over a lobby dialog on one of its tabs: the shop is added as a child of the dialog
// that offers it (the VIP view, the lucky wheel), then told which tab to show. The shop screen
// installs how it is made (SetCreator); without a creator nothing opens and the attempt is logged.
#include <functional>

namespace stage {
class Node;
}

class VShopOpener {
public:
    static constexpr int kExchangeTab = 2;

    // Makes a new shop screen, autoreleased as the create pattern gives it; null on failure.
    using Creator = std::function<stage::Node*()>;
    static void SetCreator(Creator creator);

    // Adds a new shop to `parent` and raises the shop module's tab signal with `tab`. Null (and
    // nothing raised) without a parent, without a creator, or when the shop could not be made.
    static stage::Node* Open(stage::Node* parent, int tab);
};
