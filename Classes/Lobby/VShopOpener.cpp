/*
 * Makes the shop through an installed creator, hangs it under the given parent and then raises the
 * tab signal.
 */
#include "Lobby/VShopOpener.h"

#include <utility>

#include "Modules/VMallModule.h"
#include "Stage/Log.h"
#include "Stage/Node.h"

namespace {
// A local static, so it exists whenever SetCreator is first called.
VShopOpener::Creator& CreatorSlot() {
    static VShopOpener::Creator creator;
    return creator;
}
}  // namespace

void VShopOpener::SetCreator(Creator creator) {
    CreatorSlot() = std::move(creator);
}

stage::Node* VShopOpener::Open(stage::Node* parent, int tab) {
    if (!parent) return nullptr;
    // A copy: the creator may replace itself while it runs.
    const Creator creator = CreatorSlot();
    stage::Node* shop = creator ? creator() : nullptr;
    if (!shop) {
        stage::log("the shop could not be opened");
        return nullptr;
    }
    parent->addChild(shop);
    // Raised after the shop is made and added, so it can already be listening.
    VMallModule::Inst()->mChangeMallTabEvent(tab);
    return shop;
}
