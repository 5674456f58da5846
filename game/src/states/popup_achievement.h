#pragma once

#include <vector>

class Achievement;

namespace KX {
class Sprite;
class UILabel;
class UISprite;
class UIWidget;
} // namespace KX

// Announces achievements that reached a new level, one after the other: each is hidden for its
// first second (the window before it can finish hiding), shown with a sound and two effects
// until 5 s, and dropped after mDisplayTime.
class PopupAchievement {
public:
    static constexpr int BORDER_COUNT = 6;

    struct Entry {
        Achievement* mAchievement = nullptr;
        float mShownTime = 0.0f;
    };

    // Loads its window and border sprites and publishes itself as gPopupAchievement.
    PopupAchievement();
    ~PopupAchievement();
    PopupAchievement(const PopupAchievement&) = delete;
    PopupAchievement& operator=(const PopupAchievement&) = delete;

    void queue(Achievement& achievement) { mQueue.push_back(Entry{&achievement, 0.0f}); }
    void update(float dt);

    // The border of a level out of maxLevel: none at level 0, border 0 for a single level.
    static int borderIndex(unsigned level, unsigned maxLevel);

    std::vector<Entry> mQueue; // the current entry first
    float mDisplayTime = 6.0f;
    KX::UIWidget* mWindow = nullptr;
    KX::UISprite* mIcon = nullptr;
    KX::UISprite* mLevelSprite = nullptr;
    KX::UILabel* mBrief = nullptr;
    KX::UILabel* mDesc = nullptr;
    std::vector<KX::Sprite*> mBorderSprites; // the sprite manager's, given back with the pop-up
};

extern PopupAchievement* gPopupAchievement;
