/*
 * Shows hint windows during a level and remembers for each profile which hints were seen. Hints
 * come from a Lua script plus two built-in ones; mHints owns them, while the queue and the current
 * hint are plain pointers into it. selectForLevel fills the queue, update takes its front hint
 * once time or clicks make it due, and showHint blocks the level's clicks until closeCurrentHint
 * gives them back. Until then no other hint leaves the queue. The shown flags are saved and
 * restored by position in mHints.
 */
#include "states/level_hints.h"

#include <algorithm>
#include <cstring>

#include "core/engine_assert.h"
#include "core/function.h"
#include "core/lex_binded_function_manager.h"
#include "core/lex_binder.h"
#include "core/log_system.h"
#include "core/string_utils.h"
#include "player/byte_stream.h"
#include "player/game_properties.h"
#include "player/save_file.h"
#include "render/sprite.h"
#include "render/sprite_manager.h"
#include "script/lua_script.h"
#include "sound_system/sound_manager.h"
#include "states/game_level.h"
#include "states/window_widgets.h"
#include "ui/text_manager.h"
#include "ui/ui_check_box.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"
#include "ui/ui_particle_fx.h"
#include "ui/ui_sprite.h"
#include "ui/ui_widget.h"

namespace {

// The point the built-in hints stand at: the middle of the screen.
const KX::Vector2 SCREEN_MIDDLE(512.0f, 384.0f);

bool showHintsOn()
{
    // Without game properties the answer is no, and showHint then shows nothing.
    return gGameProperties && gGameProperties->mCurrentRecord.mShowHints != 0;
}

bool relaxOn()
{
    return gGameProperties && gGameProperties->mCurrentRecord.mRelaxMode != 0;
}

void setShowHints(bool on)
{
    if (gGameProperties)
        gGameProperties->mCurrentRecord.mShowHints = on ? 1 : 0;
}

// The screen position as one relative to the window.
KX::Vector2 inWindow(const KX::Vector2& screen, const KX::UIWidget& window)
{
    // Reads the window's current position, so that must be final before children are placed with
    // this.
    return screen - window.mPosition;
}

// A missing key keeps its default (the getters write their failure value).
template <class T>
T valueOr(KX::LuaScript& script, const char* key, T fallback)
{
    T value{};
    return script.get(key, &value) ? value : fallback;
}


} // namespace

LevelHints::LevelHints(GameLevel* level) : mLevel(level)
{
    using Command = KX::Function<LevelHints>;
    KX::LexBindedFunctionManager::instance->registerBinder(
        "closeCurrentHint", new KX::LexBinder<LevelHints>(new Command(this, &LevelHints::closeCurrentHint)));
    createWindows();
    load("hints_lua", "default");
}

LevelHints::~LevelHints()
{
    clear();
    if (KX::UIManager::instance) {
        for (KX::UIWidget* window : {mDarkWindow, mPlainWindow}) {
            if (window)
                KX::UIManager::instance->destroyRoot(window);
        }
    }
}

void LevelHints::createWindows()
{
    KX::UIManager& ui = *KX::UIManager::instance;
    mDarkWindow = ui.loadScript("hint_window_dark_ui", "HintWindowDark", nullptr, "default");
    mPlainWindow = ui.loadScript("hint_window_ui", "HintWindow", nullptr, "default");
    // Each window is checked whole once, so a broken script names what it lacks.
    if (mDarkWindow) {
        mDarkText = requiredWidget<KX::UILabel>(*mDarkWindow, "hintText");
        mDarkSprite = requiredWidget<KX::UISprite>(*mDarkWindow, "hintWindowSprite");
        mDarkFX = requiredWidget<KX::UIParticleFX>(*mDarkWindow, "hintFX");
        mDarkCheckbox = requiredWidget<KX::UICheckBox>(*mDarkWindow, "showHintsCheckbox");
        // The index in the name matches row * 3 + column in darkLayout, so shading4 is the middle
        // piece.
        for (int i = 0; i < SHADINGS; ++i)
            mShadings[i] = requiredWidget<KX::UISprite>(*mDarkWindow, KX::formatString("shading%i", i).c_str());
    }
    if (mPlainWindow) {
        mPlainText = requiredWidget<KX::UILabel>(*mPlainWindow, "hintText");
        mPlainSprite = requiredWidget<KX::UISprite>(*mPlainWindow, "hintWindowSprite");
        mPlainCheckbox = requiredWidget<KX::UICheckBox>(*mPlainWindow, "showHintsCheckbox");
    }
}

void LevelHints::clear()
{
    // The queue and mCurrentHint point into mHints, so they are dropped before the hints are
    // deleted.
    mQueue.clear();
    mCurrentHint = nullptr;
    for (auto& hint : mHints) {
        // A hint does not own its mask; the sprite manager made it in readHint and has to destroy
        // it here.
        if (hint->mMask && KX::SpriteManager::instance)
            KX::SpriteManager::instance->destroySprite(hint->mMask);
    }
    mHints.clear();
    mTimePenaltyHint = nullptr;
    mComboHint = nullptr;
    mScriptHintCount = 0;
}

void LevelHints::createBuiltInHints()
{
    for (const char* text : {"#TIME_PENALTY_HINT", "#COMBO_HINT"}) {
        auto hint = std::make_unique<Hint>();
        hint->mTimeDelay = 0.0f;
        hint->mText = KX::scriptText(text);
        hint->mPosition = SCREEN_MIDDLE;
        hint->mShowInRelaxMode = 0;
        mHints.push_back(std::move(hint));
    }
    // The fixed indices hold only because load calls this with mHints empty; script hints are
    // appended afterwards.
    mTimePenaltyHint = mHints[0].get();
    mComboHint = mHints[1].get();
}

void LevelHints::load(const std::string& scriptName, const std::string& package)
{
    KX::LuaScript script;
    const bool loaded = script.load(scriptName, package) && script.openTable("Hints");
    // The level queues the built-in hints on its events whether the script is there or not.
    if (!loaded) {
        // A failed load keeps the hints already there, so the built-in ones are made only for an
        // empty list.
        if (mHints.empty())
            createBuiltInHints();
        return;
    }
    clear();
    createBuiltInHints();
    for (KX::LuaTableIterator entry(script); entry; entry.next()) {
        if (!script.openCurrentTable())
            continue;
        mHints.push_back(readHint(script));
        ++mScriptHintCount;
        // Closes the entry's table that was opened above, so the iterator goes on in "Hints".
        script.closeTable();
    }
    script.closeTable();
}

std::unique_ptr<Hint> LevelHints::readHint(KX::LuaScript& script)
{
    auto hint = std::make_unique<Hint>();
    // A puzzle hint also gets movie mode 1, because selectForLevel compares both fields with the
    // level's.
    const int gameType = valueOr(script, "gameType", 0);
    hint->mLevel.mGameType = gameType;
    hint->mLevel.mMovieMode = gameType == GAME_TYPE_PUZZLE ? 1 : 0;
    hint->mLevel.mEpisode = valueOr(script, "episode", -1);
    hint->mLevel.mLevel = valueOr(script, "level", -1);
    // A delay left out of the script becomes -1, which switches that trigger off in update.
    hint->mTimeDelay = valueOr(script, "timeDelay", -1.0f);
    hint->mClickDelay = valueOr(script, "clickDelay", -1);
    hint->mHasArrow = valueOr(script, "hasArrow", 0);
    if (script.openTable("position")) {
        float x = 0.0f, y = 0.0f;
        // The position changes only when both numbers are there; half a pair leaves the hint's
        // default.
        if (script.getNumberAt(1, &x) && script.getNumberAt(2, &y))
            hint->mPosition = KX::Vector2(x, y);
        script.closeTable();
    }
    std::string text;
    if (script.getString("text", &text))
        hint->mText = KX::scriptText(text);
    hint->mOrderNumber = valueOr(script, "orderNumber", 0u);
    hint->mShowInRelaxMode = valueOr(script, "showInRelaxMode", 1);
    std::string maskFile, maskTable;
    if (script.getString("maskfile", &maskFile) && script.getString("masktable", &maskTable))
        hint->mMask = KX::SpriteManager::instance->createSprite(maskFile, maskTable, "default");
    hint->mWindowYOffset = valueOr(script, "wndYOffset", 0.0f);
    bool particle = true;
    if (script.getBool("showParticle", &particle))
        hint->mShowParticle = particle;
    return hint;
}

void LevelHints::selectForLevel(const LevelInfo& level)
{
    mSelectedLevel = level;
    mQueue.clear();
    const bool relax = relaxOn();
    for (auto& hint : mHints) {
        const LevelInfo& own = hint->mLevel;
        // A hint without an episode or level in the script carries -1 there and is not picked for
        // a level.
        if (own.mEpisode < 0 || own.mLevel < 0)
            continue;
        if (own.mGameType != level.mGameType || own.mMovieMode != level.mMovieMode ||
            own.mEpisode != level.mEpisode || own.mLevel != level.mLevel)
            continue;
        if (relax && hint->mShowInRelaxMode == 0)
            continue;
        mQueue.push_back(hint.get());
    }
    // Stable, so equal order numbers keep the order of mHints: numbers 2, 1, 1 give both 1s in
    // script order, then the 2.
    std::stable_sort(mQueue.begin(), mQueue.end(),
                     [](const Hint* a, const Hint* b) { return a->mOrderNumber < b->mOrderNumber; });
    mHintClock = 0.0f;
    mClicksSeen = 0;
}

void LevelHints::queueFirst(Hint& hint)
{
    // Clears the flag so the hint can appear again. If it is queued twice before it shows, the
    // first showing sets the flag and update drops the second entry.
    hint.mShown = false;
    mQueue.insert(mQueue.begin(), &hint);
}

void LevelHints::update(float hintTime, const HintProgress& progress)
{
    // The clock stands still until play has begun, so a time delay does not run out before the
    // level starts.
    if (progress.mPlayTime > 0.0f)
        mHintClock += hintTime;
    if (mQueue.empty() || mCurrentHint)
        return;
    // Refers to the hint itself, not to its queue slot, so it stays valid after the erase below.
    Hint& next = *mQueue.front();
    // A restarted field counts from 0 again: the groups since then, never a wrapped difference.
    const std::int32_t groups = std::max(progress.mSuccessfulClicks - mClicksSeen, 0);
    // Either trigger is enough. A time delay of 2 is due once the clock is past 2, and only while
    // the level is incomplete; a click delay of 3 with mClicksSeen at 5 is due at 8 clicks.
    const bool byTime = next.mTimeDelay >= 0.0f && mHintClock > next.mTimeDelay && !progress.mLevelComplete;
    const bool byClicks = next.mClickDelay >= 0 && groups >= next.mClickDelay;
    if (!byTime && !byClicks)
        return;
    // The hint leaves the queue even if it was shown before; that one is dropped silently, and the
    // next gets its turn in a later update.
    mQueue.erase(mQueue.begin());
    // The next hint counts its clicks from here, not from the start of the level.
    mClicksSeen = progress.mSuccessfulClicks;
    if (!next.mShown)
        showHint(next);
}

KX::Vector2 LevelHints::plainWindowPosition(const Hint& hint, const KX::Vector2& size)
{
    // Centres the window on the hint's point: a 400 by 200 window at (512, 384) without an offset
    // starts at (312, 284).
    return {hint.mPosition.x - size.x / 2.0f, hint.mPosition.y - size.y / 2.0f + hint.mWindowYOffset};
}

LevelHints::DarkLayout LevelHints::darkLayout(const Hint& hint, const KX::Vector2& size)
{
    DarkLayout layout;
    const float x = hint.mPosition.x;
    const float y = hint.mPosition.y;
    // Centred on the point but kept on the screen: x = 100 with a width of 400 gives -100, which
    // becomes 0.
    layout.mWindow.x = std::min(std::max(x - size.x / 2.0f, 0.0f), SCREEN_WIDTH - size.x);
    const float y0 = y - size.y / 2.0f + hint.mWindowYOffset;
    // Places the window below the point if there is room, else above it. On a screen 768 high with
    // a window height of 100 and no offset, y = 200 puts its top at 250, while y = 700 puts it at
    // 550, so it ends at 650.
    layout.mWindow.y = size.y + y < SCREEN_HEIGHT ? y0 + size.y : y0 - size.y;

    // Without a mask the spot has no size; near the edges the pieces would go negative.
    const KX::Vector2 mask = hint.mMask ? hint.mMask->mSize : KX::Vector2(0.0f, 0.0f);
    const float mw = mask.x, mh = mask.y;
    const float left = x - mw / 2.0f, top = y - mh / 2.0f;
    const float right = left + mw, bottom = top + mh;
    // The nine pieces form a grid around the mask. On a screen 1024 wide, a mask 100 wide at x =
    // 512 gives columns starting at 0, 462 and 562 with widths 462, 100 and 462.
    const float xs[3] = {0.0f, left, right};
    const float ys[3] = {0.0f, top, bottom};
    const float ws[3] = {left, mw, SCREEN_WIDTH - right};
    const float hs[3] = {top, mh, SCREEN_HEIGHT - bottom};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const int i = row * 3 + column;
            layout.mPositions[i] = KX::Vector2(xs[column], ys[row]);
            layout.mSizes[i] = KX::Vector2(std::max(ws[column], 0.0f), std::max(hs[row], 0.0f));
        }
    }
    layout.mSizes[4] = mask;
    return layout;
}

void LevelHints::showHint(Hint& hint)
{
    // Reset even if nothing is shown below, so the next hint's time delay starts over here.
    mHintClock = 0.0f;
    if (!showHintsOn())
        return;
    // A hint whose window is missing would stop the level with nothing to close it.
    KX::UIWidget* window = hint.mHasArrow ? mDarkWindow : mPlainWindow;
    if (!window)
        return;
    // Set only after the checks above, so a hint held back by the setting or a missing window does
    // not count as seen.
    hint.mShown = true;
    if (gSoundManager)
        gSoundManager->play("hint_ogg");
    mCurrentHint = &hint;
    if (mLevel) {
        // Clicks on the field stay off while the window is open; closeCurrentHint turns them on
        // again.
        mLevel->mSlowDownClock = 0.0f;
        mLevel->mClickable = false;
    }
    if (!hint.mHasArrow) {
        mPlainText->mText = hint.mText;
        mPlainWindow->show();
        mPlainWindow->mPosition = plainWindowPosition(hint, mPlainSprite->contentSize());
        // The box means "no more hints", the opposite of the setting; closeCurrentHint turns it
        // back the same way.
        mPlainCheckbox->mChecked = !showHintsOn();
        return;
    }
    mDarkText->mText = hint.mText;
    mDarkWindow->show();
    mDarkCheckbox->mChecked = !showHintsOn();
    const DarkLayout layout = darkLayout(hint, mDarkSprite->contentSize());
    // Must come before the inWindow calls below, which subtract this position from the screen
    // positions of the effect and the pieces.
    mDarkWindow->mPosition = layout.mWindow;
    mDarkFX->mPosition = inWindow(hint.mPosition, *mDarkWindow);
    if (hint.mShowParticle)
        mDarkFX->show();
    else
        mDarkFX->hide();
    mShadings[4]->setSprite(hint.mMask);
    for (int i = 0; i < SHADINGS; ++i) {
        mShadings[i]->mPosition = inWindow(layout.mPositions[i], *mDarkWindow);
        // Without a mask the middle piece is left alone; the other pieces are still stretched
        // around the point.
        if (mShadings[i]->mSprite && (i != 4 || hint.mMask))
            mShadings[i]->mSprite->setSize(layout.mSizes[i]);
    }
}

void LevelHints::closeCurrentHint()
{
    if (!mCurrentHint)
        return;
    // Only the box of the window this hint used counts; the other window's box may hold an older
    // state.
    KX::UICheckBox* box = mCurrentHint->mHasArrow ? mDarkCheckbox : mPlainCheckbox;
    if (box)
        setShowHints(!box->mChecked);
    mCurrentHint = nullptr;
    for (KX::UIWidget* window : {mDarkWindow, mPlainWindow}) {
        if (window)
            window->hide();
    }
    if (mLevel) {
        mLevel->mClickable = true;
        mLevel->mPreviewLocked = false;
    }
    // The time spent reading does not count towards the next hint's delay.
    mHintClock = 0.0f;
}

std::string LevelHints::fileName(std::int32_t profileId)
{
    return KX::formatString("hints%i.sav", int(profileId));
}

std::vector<std::uint8_t> LevelHints::savedFlags() const
{
    std::vector<std::uint8_t> payload;
    ByteWriter writer(payload);
    // The count comes first, then one 32-bit word for each hint: two hints with only the second
    // shown give 2, 0, 1, which is 12 bytes. No names are stored, so the order of mHints is part
    // of the format.
    writer.putU32(std::uint32_t(mHints.size()));
    for (const auto& hint : mHints)
        writer.putU32(hint->mShown ? 1u : 0u);
    return payload;
}

void LevelHints::save() const
{
    if (!gGameProperties)
        return;
    // The container reads back no more than its payload limit.
    if (4 + 4 * mHints.size() > SaveFile::MAX_PAYLOAD_SIZE)
        KX_FATAL("Too many hints loaded");
    const std::vector<std::uint8_t> payload = savedFlags();
    if (SaveFile::write(fileName(gGameProperties->mCurrentProfileId), payload.data(), payload.size()) != 0)
        KX::logLine("The shown hints could not be saved");
}

bool LevelHints::applyFlags(const std::uint8_t* payload, std::size_t size)
{
    ByteReader reader(payload, size);
    const std::uint32_t count = reader.getU32();
    // A different number of hints means the words belong to another list, so nothing is applied
    // and the flags stay as they are.
    if (reader.failed() || count == 0 || count != mHints.size())
        return false;
    // The words must all be there before any flag changes.
    if (reader.remaining() < 4 * std::size_t(count))
        return false;
    for (auto& hint : mHints)
        hint->mShown = reader.getU32() != 0;
    return true;
}

void LevelHints::restore()
{
    if (!gGameProperties)
        return;
    std::vector<std::uint8_t> payload(SaveFile::MAX_PAYLOAD_SIZE);
    const int size = SaveFile::read(fileName(gGameProperties->mCurrentProfileId), payload.data(), payload.size());
    // A result of zero or less leaves the flags untouched, which is why followProfile clears them
    // first.
    if (size > 0)
        applyFlags(payload.data(), std::size_t(size));
}

void LevelHints::followProfile(std::int32_t profileId)
{
    if (profileId == mProfileId)
        return;
    // The id is only remembered here to notice a change; restore reads the file of the profile
    // current in gGameProperties, so that must already be the new one.
    mProfileId = profileId;
    for (auto& hint : mHints)
        hint->mShown = false;
    restore();
}
