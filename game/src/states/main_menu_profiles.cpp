// The main menu's player name, profiles and options windows.
#include <algorithm>
#include <cmath>

#include "player/game_properties.h"
#include "sound_system/sound_manager.h"
#include "states/main_menu_impl_lm2.h"
#include "ui/text_manager.h"
#include "ui/ui_check_box.h"
#include "ui/ui_label.h"
#include "ui/ui_list_view.h"
#include "ui/ui_manager.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_scroll_area.h"
#include "ui/ui_text_edit.h"

namespace {

// The list shows this many lines at once; the scroll bar steps by that share of the list.
constexpr float LIST_PAGE_LINES = 3.0f;

// Null comes back when the list, its scroll area or the bar's name is lacking, or when the widget
// of that name is no progress bar, so callers test the result.
KX::UIProgressBar* profilesScrollBar(KX::UIListView* list)
{
    if (!list || !list->mScrollArea)
        return nullptr;
    KX::UIScrollArea& area = *list->mScrollArea;
    if (area.mScrollBar)
        return area.mScrollBar;
    // The area finds its bar at its first update; before that, by the same name.
    if (area.mScrollBarName.empty() || !KX::UIManager::instance)
        return nullptr;
    KX::UIWidget* found = KX::UIManager::instance->findInRoots(area.mScrollBarName);
    return dynamic_cast<KX::UIProgressBar*>(found);
}

// Has to run again after lines are added or removed. With 12 profiles the step is 3 / 12 = 0.25 of
// the bar; an empty list keeps its old step, which also avoids a division by zero.
void setListStep(KX::UIListView* list)
{
    KX::UIProgressBar* bar = profilesScrollBar(list);
    const int count = list ? list->itemCount() : 0;
    if (bar && count > 0)
        bar->mStep = LIST_PAGE_LINES / float(count);
}

float barValue(KX::UIWidget* window, const char* name)
{
    auto* bar = window->findChild<KX::UIProgressBar>(name);
    const float value = bar ? bar->mValue : 0.0f;
    // NaN is tested first because std::clamp compares with < and would hand a NaN straight back. A
    // missing bar reads as 0.
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

void setBar(KX::UIWidget* window, const char* name, float value)
{
    if (auto* bar = window->findChild<KX::UIProgressBar>(name))
        bar->setValue(std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f));
}

bool boxTicked(KX::UIWidget* window, const char* name)
{
    auto* box = window->findChild<KX::UICheckBox>(name);
    // A window without this box reads as unticked, so saveSettings() then stores the setting that
    // goes with an empty box.
    return box && box->mChecked;
}

void setBox(KX::UIWidget* window, const char* name, bool ticked)
{
    if (auto* box = window->findChild<KX::UICheckBox>(name))
        box->mChecked = ticked;
}

} // namespace

// The result 0 is ambiguous: the first profile is current, or none matched, or there are no
// profiles. Code that indexes mProfiles with it must check for an empty list first, as
// updateUserName() does.
int MainMenuImplLM2::currentProfileIndex() const
{
    if (!gGameProperties)
        return 0;
    const auto& profiles = gGameProperties->mProfiles;
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        if (profiles[i].mId == gGameProperties->mCurrentProfileId)
            return int(i);
    }
    return 0;
}

void MainMenuImplLM2::setProfilesScroll(float value)
{
    if (KX::UIProgressBar* bar = profilesScrollBar(mProfilesList))
        bar->setValue(value);
}

void MainMenuImplLM2::clearEdit()
{
    if (!mProfileNameEdit)
        return;
    // The caption is looked up before use because the edit may not have found it yet.
    mProfileNameEdit->findCaption();
    if (mProfileNameEdit->mCaption)
        mProfileNameEdit->mCaption->mText.clear();
    // The caret goes back with the text, or it would point past the end of an empty caption.
    mProfileNameEdit->mCaret = 0;
}

void MainMenuImplLM2::updateUserName()
{
    if (mUserNameLabel && gGameProperties && !gGameProperties->mProfiles.empty())
        mUserNameLabel->mText = gGameProperties->mProfiles[std::size_t(currentProfileIndex())].mName;
    // Runs even when there is no label or profile, since the game buttons are refreshed through
    // this call after a profile is created, renamed, deleted or changed.
    updateGameButtons();
}

void MainMenuImplLM2::promptForPlayerName()
{
    // Only a single profile that was never named gets the prompt. mProfileNameSet stays 0 here,
    // which later sends createProfile() down its renaming branch, and nothing is written to disk
    // until that happens.
    if (!gGameProperties || gGameProperties->mProfiles.size() != 1 || gGameProperties->mProfileNameSet)
        return;
    const std::u16string& name = KX::TextManager::instance->translate("DEFAULT_PLAYER_NAME");
    gGameProperties->currentProfile().mName = name;
    if (mProfileNameEdit) {
        mProfileNameEdit->findCaption();
        if (mProfileNameEdit->mCaption)
            mProfileNameEdit->mCaption->mText = name;
        // The caret stands after the last character, so typing continues the suggested name.
        mProfileNameEdit->mCaret = unsigned(name.size());
    }
    if (mProfileNameWindow)
        mProfileNameWindow->show();
    updateUserName();
}

void MainMenuImplLM2::createProfile()
{
    if (!gGameProperties || !mProfileNameEdit)
        return;
    // The first start names the default profile rather than adding a second one.
    if (!gGameProperties->mProfileNameSet) {
        renameCurrentProfile();
        return;
    }
    // A copy, because clearEdit() empties the caption before the name is handed on.
    const std::u16string name = mProfileNameEdit->getText();
    const auto& profiles = gGameProperties->mProfiles;
    // Names have to be unique since deleteProfile() and changeProfile() pass the chosen list
    // line's text, not an id. The comparison is exact, so names differing only in case count as
    // different.
    const bool duplicate = std::any_of(profiles.begin(), profiles.end(),
                                       [&](const ProfileDescriptor& profile) { return profile.mName == name; });
    if (duplicate || name.empty()) {
        if (duplicate && mNameConflictsWindow)
            mNameConflictsWindow->show();
        // The name window stays open for another try; an empty name gets no message.
        return;
    }
    clearEdit();
    gGameProperties->createProfile(name, 1);
    fillProfilesList();
    if (mProfileNameWindow)
        mProfileNameWindow->hide();
    // Comes after fillProfilesList(), which scrolls to the current profile and would otherwise
    // override this jump to the end of the list.
    setProfilesScroll(1.0f);
    setListStep(mProfilesList);
    // The new profile is the current one: the menu shows its name and its progress.
    updateUserName();
}

void MainMenuImplLM2::renameCurrentProfile()
{
    if (!gGameProperties || !mProfileNameEdit)
        return;
    const std::u16string name = mProfileNameEdit->getText();
    // An empty name leaves mProfileNameSet as it was, so on the first start the next confirmation
    // comes back here.
    if (name.empty())
        return;
    gGameProperties->currentProfile().mName = name;
    // Set before the two writes, so both run with the new name and the flag in place.
    gGameProperties->mProfileNameSet = 1;
    gGameProperties->writeProfileList();
    gGameProperties->writeProfile();
    updateUserName();
    if (mProfileNameWindow)
        mProfileNameWindow->hide();
    clearEdit();
}

void MainMenuImplLM2::fillProfilesList()
{
    if (!mProfilesList || !gGameProperties)
        return;
    mProfilesList->clearItems();
    // No line is selected while the list is rebuilt, so an old index can't refer to a line that is
    // gone.
    mProfilesList->mSelected = -1;
    for (const ProfileDescriptor& profile : gGameProperties->mProfiles) {
        if (KX::UILabel* item = mProfilesList->addItem())
            item->mText = profile.mName;
    }
    // Lines are added in the order of mProfiles, so a profile's index is also its line. The min
    // keeps the index within the lines that were really added and gives -1, no selection, for an
    // empty list.
    mProfilesList->mSelected = std::min(currentProfileIndex(), mProfilesList->itemCount() - 1);
    setListStep(mProfilesList);
    scrollProfilesToCurrent();
}

void MainMenuImplLM2::scrollProfilesToCurrent()
{
    if (!mProfilesList || !gGameProperties)
        return;
    const std::size_t count = gGameProperties->mProfiles.size();
    // The first profile maps to 0 and the last to 1: the third of five gives 2 / 4 = 0.5. A single
    // profile is treated apart because count - 1 would be 0.
    const float value = count <= 1 ? 0.0f : float(currentProfileIndex()) / float(count - 1);
    setProfilesScroll(std::clamp(value, 0.0f, 1.0f));
}

void MainMenuImplLM2::showProfilesWindow()
{
    // Refilled at each opening, which also drops a selection the player made earlier without
    // confirming it.
    fillProfilesList();
    if (mProfilesWindow)
        mProfilesWindow->show();
}

void MainMenuImplLM2::clearProfileTextEdit()
{
    clearEdit();
}

void MainMenuImplLM2::askForProfileDeletion()
{
    if (!gGameProperties)
        return;
    // Only chooses the window to show; the removal itself is deleteProfile(). With one profile
    // left the player gets the last-profile window instead of the question.
    KX::UIWidget* window = gGameProperties->mProfiles.size() >= 2 ? mAskDeletionWindow : mLastProfileWindow;
    if (window)
        window->show();
}

void MainMenuImplLM2::deleteProfile()
{
    if (!mProfilesList || !gGameProperties)
        return;
    KX::UILabel* item = mProfilesList->selectedItem();
    if (!item)
        return;
    // Copied before the line is removed, since the name is still needed afterwards and the item
    // may no longer exist.
    const std::u16string name = item->mText;
    if (mProfilesList->mSelected < mProfilesList->itemCount())
        mProfilesList->removeItem(mProfilesList->mSelected);
    // Selection moves to the last remaining line, or to -1 when none is left: removing one of four
    // lines selects index 2.
    mProfilesList->mSelected = mProfilesList->itemCount() - 1;
    // When the current profile goes, another one becomes current and is read.
    gGameProperties->deleteProfile(name);
    setListStep(mProfilesList);
    scrollProfilesToCurrent();
    updateUserName();
}

void MainMenuImplLM2::changeProfile()
{
    if (!gGameProperties)
        return;
    // The profile being left keeps what it gained.
    gGameProperties->writeProfileList();
    gGameProperties->writeProfile();
    if (!mProfilesList)
        return;
    if (KX::UILabel* item = mProfilesList->selectedItem()) {
        gGameProperties->changeProfile(item->mText);
        // The list names the new current profile at once, so a game that ends without its
        // shut-down comes back with the player who was chosen.
        gGameProperties->writeProfileList();
        updateUserName();
    }
}

void MainMenuImplLM2::updateOptionsWindow()
{
    if (!mOptionsWindow || !gGameProperties)
        return;
    setBar(mOptionsWindow, "musicProgressBar", gGameProperties->mMusicVolume);
    setBar(mOptionsWindow, "soundProgressBar", gGameProperties->mSoundVolume);
    setBox(mOptionsWindow, "fullscreenCheckbox", gGameProperties->mFullscreen != 0);
    // The box has the opposite sense of the field: ticked means mHideSystemCursor is 0.
    // saveSettings() turns it round again, and the two must stay in step.
    setBox(mOptionsWindow, "systemCursorCheckbox", gGameProperties->mHideSystemCursor == 0);
    setBox(mOptionsWindow, "relaxModeCheckbox", gGameProperties->mCurrentRecord.mRelaxMode != 0);
    setBox(mOptionsWindow, "showHintsCheckbox", gGameProperties->mCurrentRecord.mShowHints != 0);
    // Makes the stored volume the reference for the preview, so filling in the bar does not itself
    // count as a change.
    mPreviewedSoundVolume = gGameProperties->mSoundVolume;
}

// The counterpart of updateOptionsWindow(): the same widgets read back into the same fields, then
// written. A setting added to one needs its line in the other.
void MainMenuImplLM2::saveSettings()
{
    if (!mOptionsWindow || !gGameProperties)
        return;
    gGameProperties->mMusicVolume = barValue(mOptionsWindow, "musicProgressBar");
    gGameProperties->mSoundVolume = barValue(mOptionsWindow, "soundProgressBar");
    gGameProperties->mFullscreen = boxTicked(mOptionsWindow, "fullscreenCheckbox") ? 1 : 0;
    gGameProperties->mHideSystemCursor = boxTicked(mOptionsWindow, "systemCursorCheckbox") ? 0 : 1;
    gGameProperties->mCurrentRecord.mRelaxMode = boxTicked(mOptionsWindow, "relaxModeCheckbox") ? 1 : 0;
    gGameProperties->mCurrentRecord.mShowHints = boxTicked(mOptionsWindow, "showHintsCheckbox") ? 1 : 0;
    gGameProperties->writeProfileList();
    gGameProperties->writeProfile();
}

void MainMenuImplLM2::updateOptions(float dt)
{
    if (!mOptionsWindow || !mOptionsWindow->mVisible || !gGameProperties)
        return;
    // Both volumes follow the bars while the window is visible; writing them to disk is left to
    // saveSettings().
    gGameProperties->mMusicVolume = barValue(mOptionsWindow, "musicProgressBar");
    const float sound = barValue(mOptionsWindow, "soundProgressBar");
    gGameProperties->mSoundVolume = sound;
    mVolumePreviewTimer += dt;
    // The comparison is with the last previewed volume, not the last frame's, so a slow drag adds
    // up. From 0.50, moving to 0.60 is silent and 0.70 plays. The timer runs on while nothing
    // changes, so after a quiet spell the first large change is heard at once.
    if (mVolumePreviewTimer > PREVIEW_INTERVAL && std::fabs(mPreviewedSoundVolume - sound) > PREVIEW_STEP) {
        if (gSoundManager)
            gSoundManager->play("hint_ogg");
        mVolumePreviewTimer = 0.0f;
        mPreviewedSoundVolume = sound;
    }
}
