#pragma once

#include <string>

#include "ui/ui_label.h"
#include "ui/ui_widget.h"

namespace KX {

class Sprite;
class UIScrollArea;

// A scrolling list of one-line text items with a selection picture. The items are labels, one
// per line, inside the list's scroll area; letting the mouse button go over an item selects it.
class UIListView : public UIWidget {
public:
    UIListView(const std::string& name, UIWidget* parent);
    ~UIListView() override;


    bool onInput(UIEvent event) override;
    void onUpdate(float dt) override;
    void draw() override;
    // The base keys and the list keys.
    void load(LuaScript& script) override;

    // The area becomes a child of the list unless it is in the list's tree already.
    void attachScrollArea(UIScrollArea* area);
    // A new item on a new last line, selected; null without a scroll area. The caller gives
    // it its text.
    UILabel* addItem();
    // Item i on line i.
    void relayout();
    // The selected item, the selection first brought into range; null when none.
    UILabel* selectedItem();
    int itemCount() const;
    // Delete every item (the selection with them) or the one at the index, and lay the rest
    // out again.
    void clearItems();
    void removeItem(int index);

    UIScrollArea* mScrollArea = nullptr;
    UIFontPreset mItemPreset;
    int mItemCounter = 0; // items ever added; names them
    int mSelected = -1;
    Sprite* mSelectionSprite = nullptr; // owned
    float mLineHeight = 32.0f;

private:
    void afterItemsChanged();
};

} // namespace KX
