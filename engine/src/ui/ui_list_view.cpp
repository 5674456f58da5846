/*
 * Manages text lines inside a scroll area and a sprite that marks the selected one. The area's
 * child vector is the item list itself, and mSelected is an index into it, so code that removes
 * children has to lay the lines out again. A mouse release sets mSelected, onUpdate() moves the
 * sprite to that line and draw() paints it. addItem() copies the preset into each label, so a
 * later change to mItemPreset does not restyle existing items.
 */
#include "ui/ui_list_view.h"

#include <algorithm>

#include "core/string_utils.h"
#include "render/sprite.h"
#include "render/sprite_manager.h"
#include "script/lua_script.h"
#include "ui/ui_controller.h"
#include "ui/ui_font_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_scroll_area.h"

namespace KX {

UIListView::UIListView(const std::string& name, UIWidget* parent) : UIWidget(name, parent) {}

UIListView::~UIListView()
{
    if (mSelectionSprite)
        SpriteManager::instance->destroySprite(mSelectionSprite);
}

void UIListView::load(LuaScript& script)
{
    loadProperties(script);
    std::string text;
    if (script.getString("fontPreset", &text)) {
        // loadFontPreset() leaves mItemPreset alone when it fails.
        const size_t colon = text.find(':');
        if (colon != std::string::npos)
            UIManager::instance->loadFontPreset(text.substr(0, colon), text.substr(colon + 1), mItemPreset);
    } else {
        // Centred in the system font, and transparent until the game colours the items.
        mItemPreset = UIFontPreset();
        mItemPreset.mHAlign = 1;
        mItemPreset.mVAlign = 1;
        mItemPreset.mFont = gUIFontManager->getFont("system_font_fnt");
    }
    std::string image, table;
    script.getString("selectionImagename", &image);
    script.getString("selectionTablename", &table);
    if (!image.empty() && !table.empty()) {
        // load() runs again on the same list when a table overrides an instance, so the earlier
        // sprite is given back first.
        if (mSelectionSprite)
            SpriteManager::instance->destroySprite(mSelectionSprite);
        mSelectionSprite = SpriteManager::instance->createSprite(image, table, "default");
    }
    float lineHeight = 0.0f;
    if (script.get("lineHeight", &lineHeight))
        mLineHeight = lineHeight;
}

void UIListView::attachScrollArea(UIScrollArea* area)
{
    mScrollArea = area;
    if (!area || isDescendant(area))
        return;
    // One owner: an area that belongs elsewhere leaves its old parent.
    if (area->mParent && area->mParent != this)
        area->mParent->removeChild(area);
    insertChild(area, int(mChildren.size()));
}

int UIListView::itemCount() const
{
    return mScrollArea ? int(mScrollArea->mChildren.size()) : 0;
}

UILabel* UIListView::addItem()
{
    if (!mScrollArea)
        return nullptr;
    mScrollArea->updateLayout();
    ++mItemCounter;
    // Taken before the insertion, so it is the new item's index: with three items and a line
    // height of 32, the fourth goes to y = 96.
    const int line = itemCount();
    // The counter does not go down on removal, so names are not reused: the third item ever added
    // is "label_03".
    auto* item = new UILabel(formatString("label_%.2i", mItemCounter), mScrollArea);
    item->addDefaultHideState();
    item->addDefaultIdleState();
    item->applyFontPreset(mItemPreset);
    item->mPosition = Vector2(0.0f, float(line) * mLineHeight);
    item->mSize = Vector2(mScrollArea->mViewSize.x, mLineHeight);
    mScrollArea->insertChild(item, line);
    mScrollArea->updateLayout();
    mSelected = itemCount() - 1;
    return item;
}

void UIListView::relayout()
{
    if (!mScrollArea)
        return;
    for (size_t i = 0; i < mScrollArea->mChildren.size(); ++i)
        mScrollArea->mChildren[i]->mPosition.y = float(i) * mLineHeight;
}

UILabel* UIListView::selectedItem()
{
    // With 3 items a selection of 4 becomes 2. An empty list or a missing area counts 0 and gives
    // -1, which returns before mScrollArea is used.
    mSelected = std::min(mSelected, itemCount() - 1);
    if (mSelected < 0)
        return nullptr;
    return dynamic_cast<UILabel*>(mScrollArea->mChildren[size_t(mSelected)]);
}

// Callers must have made sure that mScrollArea is set.
void UIListView::afterItemsChanged()
{
    relayout();
    mScrollArea->updateLayout();
}

void UIListView::clearItems()
{
    if (!mScrollArea)
        return;
    std::vector<UIWidget*> items;
    // The area's vector is emptied before the deletes, so nothing an item's destructor does to it
    // can disturb this loop.
    items.swap(mScrollArea->mChildren);
    for (UIWidget* item : items)
        delete item;
    mSelected = -1;
    afterItemsChanged();
}

void UIListView::removeItem(int index)
{
    // Without a scroll area the count is 0, so every index is rejected and mScrollArea is not
    // touched.
    if (index < 0 || index >= itemCount())
        return;
    UIWidget* item = mScrollArea->mChildren[size_t(index)];
    mScrollArea->removeChild(item);
    delete item;
    afterItemsChanged();
}

bool UIListView::onInput(UIEvent event)
{
    UIManager& manager = *UIManager::instance;
    const uint32_t kind = uiEventKind(event);
    if (kind == UI_MOUSE_HELD) {
        manager.pressWith(this);
    } else if (kind == UI_MOUSE_RELEASED) {
        // Given up before the hit test, so letting go outside the list ends the capture too.
        manager.releaseCapture(this);
        const Vector2 cursor = manager.mController->mCursor;
        if (mScrollArea && hitTest(cursor)) {
            for (size_t i = 0; i < mScrollArea->mChildren.size(); ++i) {
                // As for input: an item scrolled wholly out of the view is not there (its
                // clipped box would be the gap between it and the view).
                const UIWidget* item = mScrollArea->mChildren[i];
                if (!item->isClippedOut() && item->containsPoint(cursor)) {
                    mSelected = int(i);
                    manager.playClickSound(); // only for a selection, not a click beside the items
                    break;
                }
            }
        }
    }
    return true;
}

void UIListView::onUpdate(float)
{
    if (!mScrollArea)
        return;
    mSize = mScrollArea->mViewSize;
    if (mSelected < 0 || !mSelectionSprite || mScrollArea->mChildren.empty())
        return;
    // Items may have gone since the selection was made; the empty check above keeps the result at
    // 0 or more.
    mSelected = std::min(mSelected, itemCount() - 1);
    Sprite& sprite = *mSelectionSprite;
    const Vector2 line = mScrollArea->mChildren[size_t(mSelected)]->absolutePosition();
    // Centres the sprite on the line: a view width of 200 and a sprite width of 180 give an x
    // offset of 100 - 90 = 10.
    sprite.setPosition(line + Vector2(mScrollArea->mViewSize.x * 0.5f - sprite.mSize.x * 0.5f,
                                      mLineHeight * 0.5f - sprite.mSize.y * 0.5f));
    if (!sprite.mClipEnabled) {
        sprite.mClipEnabled = true;
        sprite.markDirty();
    }
    sprite.mClipRect = mScrollArea->mClipRect;
}

void UIListView::draw()
{
    if (mSelected < 0 || !mSelectionSprite)
        return;
    mSelectionSprite->setColor(Color(1.0f, 1.0f, 1.0f, mTransparency));
    mSelectionSprite->draw();
}

} // namespace KX
