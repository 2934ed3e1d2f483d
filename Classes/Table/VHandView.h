#pragma once
// A row of card sprites with the table's card animations: hole cards dealt face down from a point
// and turned over, community cards laid out one street at a time, cards turned face up at the
// showdown, and a best hand laid out without animation.
//
// The sprites are the row's children (the scene graph owns them); mCards only refers to them, in
// row order. Sprites are made on first need and reused for every later hand: HideCards hides them,
// the next deal or layout shows them again. Every delayed step is an action on the row or on a
// card, so it stops with the row.
#include <vector>

#include "Stage/Node.h"
#include "Stage/Types.h"
#include "VCard.h"

namespace stage {
class Sprite;
}

class VHandView : public stage::Node {
public:
    static VHandView* create();
    bool init() override;
    ~VHandView() override;

    // Takes the sprite over: out of its current parent, into the row, appended to mCards. A null
    // sprite, or one the row already holds, is ignored.
    void AddToVector(stage::Sprite* sprite);

    // On a row of exactly two sprites: each card that has a sprite shows at once, face up.
    void SetCards(const std::vector<VCard>& cards, bool unused);
    // On a row of exactly two sprites: card i flies in face down from `worldPoint` after
    // i * step + delay seconds; when faceUp, all of them turn over together
    // (dealt * step + delay + 0.4 seconds after the call). Never more cards than sprites.
    void DealCards(const std::vector<VCard>& cards, const stage::Vec2& worldPoint, bool faceUp, float delay,
                   float step);

    // The community streets: each card flies from `worldPoint` to its place and turns over.
    void FlopRound(const std::vector<VCard>& cards, const stage::Vec2& worldPoint, bool unused, float delay,
                   float step);
    void TurnRound(const VCard& card, const stage::Vec2& worldPoint, bool unused, float delay, float step);
    void RiverRound(const VCard& card, const stage::Vec2& worldPoint, bool unused, float delay, float step);
    // Community card `index`: placed after index * step + delay seconds, turned over after
    // delay + step + 0.5 seconds (the same for every index).
    void CommonCards(const VCard& card, int index, const stage::Vec2& worldPoint, bool unused, float delay,
                     float step);

    // Without animation: community cards at their places, face up (a table joined mid-hand).
    void SetCommonCards(const std::vector<VCard>& cards);
    // Without animation: the best hand, face up; new sprites are overlapped along x.
    void SetHandType(const std::vector<VCard>& cards, bool unused);
    // Turns every card face up at once; nothing when the counts differ.
    void ShowHandCards(const std::vector<VCard>& cards, bool unused);
    // Hides every card; the sprites stay for the next hand.
    void HideCards();

    const std::vector<stage::Sprite*>& GetCards() const { return mCards; }

    // Community card i stands at (w * i + 50, 0), best-hand card i at x = w * i / 2.5 - 65; w is the
    // card picture's width.
    static stage::Vec2 CommonPosition(float cardWidth, int index);
    static float HandTypeX(float cardWidth, int index);

    // Seconds the card flip takes; its picture changes half-way.
    static constexpr float kFlipTime = 0.5f;
    static constexpr float kDealMoveTime = 0.3f;

private:
    VHandView() = default;
    // A new card sprite showing the card (the back when its face picture is missing); null only
    // when the back picture itself is missing.
    static stage::Sprite* NewCardSprite(const VCard& card);
    static void ShowFace(stage::Sprite* sprite, const VCard& card);
    static void ShowBack(stage::Sprite* sprite);
    static void Flip(stage::Sprite* sprite, const VCard& card);

    std::vector<stage::Sprite*> mCards;
};
