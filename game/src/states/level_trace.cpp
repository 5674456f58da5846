/*
 * Turns the running level into a short text and rewrites a file when that text differs from the
 * last one written. update asks describe for the text, and describe gathers the viewport mapping,
 * the level's flags, the buttons of the windows that are up and, once settled agrees, the grid.
 * The two button lookups report by their return value whether anything is up, so their lines
 * appear either way, with a position or with "none". The only state carried from frame to frame is
 * the last text and the write counter.
 */
#include "states/level_trace.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/string_utils.h"
#include "field/chip.h"
#include "field/game_field.h"
#include "field/task_manager.h"
#include "input/input_manager.h"
#include "math/vector2.h"
#include "states/game_level.h"
#include "states/level_hints.h"
#include "states/popup_achievement.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace {

// The close button of the hint that is up, in virtual pixels.
bool hintCloseButton(GameLevel& level, KX::Vector2& centre)
{
    LevelHints* hints = level.mLevelHints.get();
    if (!hints || !hints->mCurrentHint)
        return false;
    // The search starts from the window this hint really uses, chosen by mHasArrow, so a button of
    // the same name in the other window is not taken for it.
    KX::UIWidget* window = hints->mCurrentHint->mHasArrow ? hints->mDarkWindow : hints->mPlainWindow;
    KX::UIWidget* button = window ? window->findChild<KX::UIWidget>("btnHintClose") : nullptr;
    if (!button)
        return false;
    // Half the size is added to the corner to get the middle: a button at (100, 40) sized 60 by 20
    // gives (130, 50).
    centre = button->absolutePosition() + button->contentSize() * 0.5f;
    return true;
}

bool shownRoot(const char* name)
{
    const KX::UIWidget* window = KX::UIManager::instance ? KX::UIManager::instance->findInRoots(name) : nullptr;
    return window && window->mVisible;
}

// The button of the level-complete window that is up, in virtual pixels.
bool statsContinueButton(KX::Vector2& centre)
{
    // The first pair whose window is visible and holds its button wins, so LevelStats comes before
    // LevelStatsRelax if both should be up.
    for (auto [window, button] : {std::pair{"LevelStats", "statsContinue"}, std::pair{"LevelStatsRelax", "relaxContinue"}}) {
        KX::UIWidget* root = shownRoot(window) ? KX::UIManager::instance->findInRoots(window) : nullptr;
        KX::UIWidget* widget = root ? root->findChild<KX::UIWidget>(button) : nullptr;
        if (widget) {
            centre = widget->absolutePosition() + widget->contentSize() * 0.5f;
            return true;
        }
    }
    return false;
}

} // namespace

bool LevelTrace::settled(const GameLevel& level)
{
    // The field is dereferenced without a test. update checks mField before it calls describe, and
    // any other caller must do the same.
    const GameField& field = *level.mField;
    // One task left in the manager or a rest of suspend time is enough to hold the grid back.
    return field.hasCells() && !field.isCellAppearanceRunning() && field.isAppearanceFinished() &&
           !field.mChipsFalling && field.mSuspendTime <= 0.0f && field.mTaskManager->size() == 0;
}

std::string LevelTrace::describe(GameLevel& level)
{
    GameField& field = *level.mField;
    std::string text;
    KX::Vector2 size, offset;
    float scale = 1.0f;
    if (KX::InputManager::instance)
        KX::InputManager::instance->computeViewport(size, offset, scale);
    text += KX::formatString("mapping %.3f %.3f %.5f\n", offset.x, offset.y, scale);
    const LevelInfo& info = level.mCurrentLevel;
    text += KX::formatString("level %i %i %i\n", int(info.mGameType), int(info.mEpisode), int(info.mLevel));
    text += KX::formatString("state %i %i %i %i\n", level.mPreviewMode ? 1 : 0, level.mClickable ? 1 : 0,
                             field.isLevelComplete() ? 1 : 0, level.mResultRecorded ? 1 : 0);
    KX::Vector2 close;
    if (hintCloseButton(level, close))
        text += KX::formatString("close %.1f %.1f\n", close.x, close.y);
    else
        text += "close none\n";
    // The end of the level: the level-complete window's button, the final statistics, the
    // achievement pop-up (1 while shown).
    KX::Vector2 next;
    if (statsContinueButton(next))
        text += KX::formatString("stats %.1f %.1f\n", next.x, next.y);
    else
        text += "stats none\n";
    text += KX::formatString("final %i\n", shownRoot("FinalStatsCampaign") ? 1 : 0);
    text += KX::formatString("popup %i\n", gPopupAchievement && gPopupAchievement->mWindow->mVisible ? 1 : 0);
    text += KX::formatString("movie %i %i\n", level.mPlayingMovieEpisode, level.mEpisodeMovieStarted ? 1 : 0);
    // A moving field is left out: the file changes only when there is something to act on.
    if (!settled(level)) {
        text += "grid moving\n";
        return text;
    }
    text += KX::formatString("grid %i %i %i %i %i\n", int(field.mGridWidth), int(field.mGridHeight),
                             int(field.mOffsetX), int(field.mOffsetY), int(field.mCellSize));
    // Rows are counted from 1 and columns from 0: with a height of 8, rows 1 to 8 are written and
    // row 0 is not.
    for (int row = 1; row <= int(field.mGridHeight); ++row) {
        for (int column = 0; column < int(field.mGridWidth); ++column) {
            const GameFieldCell* cell = field.cell(column, row);
            const Chip* chip = cell ? cell->mChip : nullptr;
            // Clamping to 0-9 keeps each value to one character, so the columns stay aligned.
            // Colour group 2 on solidity 1 reads "21"; with the chip missing or destroyed the same
            // cell reads ".1".
            text += chip && !chip->mDestroyed ? char('0' + std::min(std::max(int(chip->mColorGroup), 0), 9)) : '.';
            text += char('0' + std::min(std::max(cell ? int(cell->mSolidity) : 0, 0), 9));
            text += column + 1 < int(field.mGridWidth) ? ' ' : '\n';
        }
    }
    return text;
}

void LevelTrace::update(GameLevel& level)
{
    if (!level.mLoaded || !level.mField)
        return;
    std::string text = describe(level);
    // The frame number is not part of the compared text; if it were, no two descriptions would
    // match and the file would be written every frame.
    if (text == mLast)
        return;
    mLast = text;
    ++mFrame;
    const std::string temporary = mPath + ".part";
    {
        // The inner block closes the stream, and so flushes it, before the rename below moves the
        // finished file into place.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << "frame " << mFrame << "\n" << text;
    }
    std::error_code error;
    // The form with an error code does not throw, so a rename the system refuses does not stop the
    // game.
    std::filesystem::rename(temporary, mPath, error);
}
