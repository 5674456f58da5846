/*
 * Shows queued achievements in a single window, reading the front entry's level, icon and texts
 * afresh on every update. The constructor looks up the widgets and creates the border sprites that
 * update() then fills in and picks from. An entry's own clock decides when the window opens, hides
 * and makes way for the next entry, so a queued Achievement must outlive its turn.
 */
#include "states/popup_achievement.h"

#include <algorithm>

#include "core/engine_assert.h"
#include "core/string_utils.h"
#include "particles/particle_fx.h"
#include "player/achievement.h"
#include "render/sprite_manager.h"
#include "sound_system/sound_manager.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"
#include "ui/ui_particle_fx.h"
#include "ui/ui_sprite.h"

PopupAchievement* gPopupAchievement = nullptr;

namespace {

constexpr float HIDDEN_LEAD = 1.0f; // seconds before the window opens
constexpr float HIDE_AT = 5.0f;

// A missing widget or effect is skipped, unlike the four widgets the constructor insists on.
void restartEffect(KX::UIWidget& window, const char* name)
{
    if (auto* widget = window.findChild<KX::UIParticleFX>(name); widget && widget->mEffect)
        widget->mEffect->restart();
}

} // namespace

PopupAchievement::PopupAchievement()
{
    gPopupAchievement = this;
    mWindow = KX::UIManager::instance->loadScript("popup_achievement_ui", "PopupAchievement", nullptr, "default");
    // Our own window: every part of it must be there.
    if (!mWindow)
        KX_FATAL("The window PopupAchievement of popup_achievement_ui exists already");
    mIcon = mWindow->findChild<KX::UISprite>("achievementSprite");
    mLevelSprite = mWindow->findChild<KX::UISprite>("achievementLevelSprite");
    mBrief = mWindow->findChild<KX::UILabel>("achievementBrief");
    mDesc = mWindow->findChild<KX::UILabel>("achievementDesc");
    if (!mIcon || !mLevelSprite || !mBrief || !mDesc)
        KX_FATAL("popup_achievement_ui lacks one of achievementSprite, achievementLevelSprite, achievementBrief, "
                 "achievementDesc");
    // Created in index order, because borderIndex() returns a position in this vector.
    for (int i = 0; i < BORDER_COUNT; ++i)
        mBorderSprites.push_back(KX::SpriteManager::instance->createSprite(
            "achievs_sprites", KX::formatString("s_achiev_border_%i_png", i), "default"));
    mQueue.reserve(12);
}

PopupAchievement::~PopupAchievement()
{
    if (KX::UIManager::instance && mWindow)
        KX::UIManager::instance->destroyRoot(mWindow);
    if (KX::SpriteManager::instance) {
        for (KX::Sprite* sprite : mBorderSprites)
            KX::SpriteManager::instance->destroySprite(sprite);
    }
    // A newer pop-up may have published itself meanwhile; its pointer must survive this one.
    if (gPopupAchievement == this)
        gPopupAchievement = nullptr;
}

int PopupAchievement::borderIndex(unsigned level, unsigned maxLevel)
{
    if (level == 0)
        return -1;
    if (maxLevel == 1)
        return 0;
    // Levels past the last border share it: with six borders, level 3 of 8 gets border 3 and level
    // 7 gets border 5.
    return int(std::min<unsigned>(level, BORDER_COUNT - 1));
}

void PopupAchievement::update(float dt)
{
    if (mQueue.empty())
        return;
    Entry& entry = mQueue.front();
    entry.mShownTime += dt;
    Achievement& achievement = *entry.mAchievement;
    const unsigned level = achievement.getLevel();
    const int border = borderIndex(level, achievement.getMaxLevel());
    mLevelSprite->setSprite(border < 0 ? nullptr : mBorderSprites[std::size_t(border)]);
    mIcon->setSprite(level > 0 ? achievement.mActiveImage : achievement.mInactiveImage);
    mBrief->mText = achievement.mBrief;
    // Levels 0 and 1 both read description 0, level 3 reads description 2.
    mDesc->mText = achievement.mSecondDescriptions[std::size_t(std::max<int>(int(level) - 1, 0))];

    // The visibility test makes the sound and the effects start once per opening instead of on
    // every frame.
    if (entry.mShownTime > HIDDEN_LEAD && entry.mShownTime < HIDE_AT && !mWindow->mVisible) {
        mWindow->show();
        if (gSoundManager)
            gSoundManager->play("achievement_showed_ogg");
        restartEffect(*mWindow, "achievWndFX");
        restartEffect(*mWindow, "achievShineFX");
    }
    if (entry.mShownTime >= HIDE_AT && mWindow->mVisible)
        mWindow->hide();
    // Erased last, since entry refers into the queue. The next entry's clock still stands at 0, as
    // time is added to the front one alone.
    if (entry.mShownTime > mDisplayTime)
        mQueue.erase(mQueue.begin());
}
