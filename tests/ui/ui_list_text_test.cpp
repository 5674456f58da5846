// List views and text entries: items, selection, refills, editing and the caret.
#include <gtest/gtest.h>

#include "platform/virtual_keys.h"
#include "render/sprite.h"
#include "support/us_key_translator.h"
#include "ui/ui_font.h"
#include "ui/ui_font_manager.h"
#include "ui/ui_label.h"
#include "ui/ui_list_view.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_scroll_area.h"
#include "ui/ui_text_edit.h"
#include "ui_fixture.h"

namespace {

using KX::UILabel;
using KX::UIListView;
using KX::UITextEdit;
using KX::UIWidget;
using KX::Vector2;

// Initialising this constant registers the environment before the tests run, so its set-up comes
// before the first test. GoogleTest takes ownership of the object, so nothing here may delete it.
const testing::Environment* const gMediaRoot = testing::AddGlobalTestEnvironment(new UIMediaRoot);

// The positions and sizes here feed the numbers checked below. "list" gives no lineHeight and gets
// lines of 32, so its 96 pixels show three; "plain" has lines of 20 and neither preset nor scroll
// bar. "scripted" brings its own scroll area, and only "short" sets a maxLength. Moving or
// resizing a widget means reworking the click points and caret positions in the tests.
const char* const WINDOW = R"(
W = { id = "W", class = "UIWidget", initialState = "onIdle",
    states = { { id = "onIdle", propertyChanges = { { target = "W", property = "transparency", duration = 0, value = 1 } } } },
    childs = {
        { id = "back", class = "UIProbe", size = {1024, 768} },
        { id = "list", class = "UIListView", position = {100, 100}, size = {200, 96}, progressBar = "lsb",
          fontPreset = "presets_lua:item", selectionImagename = "pic_sprites", selectionTablename = "sel" },
        { id = "lsb", class = "UIProgressBar", position = {320, 100}, orientation = 1,
          childs = { { id = "lsbTrack", class = "UIProbe", size = {16, 96} } } },
        { id = "plain", class = "UIListView", position = {600, 100}, size = {200, 96}, lineHeight = 20 },
        { id = "scripted", class = "UIListView", position = {600, 300},
          childs = { { id = "childScrollArea", class = "UIScrollArea", size = {50, 50} } } },
        { id = "edit", class = "UITextEdit", position = {100, 400}, size = {200, 40}, font = "test_fnt",
          color = {255, 255, 255, 255} },
        { id = "short", class = "UITextEdit", position = {100, 500}, maxLength = 3 },
    },
    events = { { element = "edit", slot = "textEntered", command = "log:entered" } } }
)";

// Each test gets a freshly loaded window. Tests either call a widget directly, which checks its
// own logic without any routing, or go through frame(), press() and release(), which send input
// through the UI manager and so also cover clipping, capture and event order.
class UIListTextTest : public UITest {
protected:
    // The base set-up comes first because ui() and the file helpers belong to it. The font, preset
    // and pictures are written before the window that names them is loaded. A failed assertion
    // here ends the set-up and GoogleTest skips the test body, so tests may use mWindow without
    // checking it.
    void SetUp() override
    {
        UITest::SetUp();
        registerLogCommand();
        ui().setKeyTranslator(std::make_unique<UsKeyTranslator>());
        writePicture("test_font_image", 64, 64);
        write("test_fnt", TEST_FONT);
        write("presets_lua", "item = { halign = 0, valign = 1, color = {10, 20, 30, 255}, font = 'test_fnt' }");
        writePicture("pic_png", 64, 64);
        // Half of this 180 x 20 size, 90 and 10, is what centres the picture on a line in the
        // selection test.
        write("pic_sprites", "sel = { Image0 = 'pic_png', Size = {180, 20} }");
        mWindow = loadRoot(WINDOW, "W");
        ASSERT_NE(mWindow, nullptr);
        mList = mWindow->findChild<UIListView>("list");
        mEdit = mWindow->findChild<UITextEdit>("edit");
    }

    // Items with the given texts, none selected.
    void fill(UIListView* list, std::initializer_list<const char*> texts)
    {
        for (const char* text : texts)
            list->addItem()->setText(text);
        // addItem() selects the item it adds, so without this reset the last text would stay
        // selected.
        list->mSelected = -1;
    }

    // Names come in child order, which is also the order of the lines from top to bottom.
    std::vector<std::string> names(UIListView* list)
    {
        std::vector<std::string> out;
        for (UIWidget* item : list->mScrollArea->mChildren)
            out.push_back(item->mName);
        return out;
    }

    // Hands the press straight to the entry, so no frame runs and no key has to be released
    // between two presses.
    void key(UITextEdit* edit, unsigned code) { edit->onInput(KX::uiKeyEvent(KX::UI_KEY_PRESSED, code)); }

    UIWidget* mWindow = nullptr;
    UIListView* mList = nullptr;
    UITextEdit* mEdit = nullptr;
};

TEST_F(UIListTextTest, ItemsAreNamedPlacedOneALineStyledAndTheNewOneSelected)
{
    ASSERT_NE(mList->mScrollArea, nullptr);
    EXPECT_EQ(mList->mScrollArea->mName, "childScrollArea");
    EXPECT_EQ(mList->mScrollArea->mViewSize, Vector2(200, 96));
    EXPECT_EQ(mList->mScrollArea->mScrollBarName, "lsb");
    for (int i = 0; i < 3; ++i) {
        UILabel* item = mList->addItem();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(mList->mSelected, i);
        EXPECT_EQ(item->mPosition, Vector2(0, 32.0f * float(i)));
        EXPECT_EQ(item->mSize, Vector2(200, 32));
        EXPECT_EQ(item->mParent, mList->mScrollArea);
        EXPECT_TRUE(item->mVisible);
        EXPECT_FLOAT_EQ(item->mTransparency, 1.0f);
        EXPECT_EQ(item->mFont, gUIFontManager->getFont("test_fnt"));
        // fromBytes() takes alpha first, while the preset lists red, green, blue, alpha: {10, 20,
        // 30, 255} becomes (255, 10, 20, 30).
        EXPECT_EQ(item->mTextColor, KX::Color::fromBytes(255, 10, 20, 30));
        EXPECT_EQ(item->mHAlign, 0u);
        EXPECT_EQ(item->mVAlign, 1u);
        EXPECT_TRUE(item->mClipping); // clipped to the view
    }
    EXPECT_EQ(names(mList), (std::vector<std::string>{"label_01", "label_02", "label_03"}));
    // Names are never used twice.
    mList->clearItems();
    mList->addItem();
    EXPECT_EQ(names(mList), std::vector<std::string>{"label_04"});

    // Without a preset: the system font, centred, and no colour until the game gives one.
    auto* plain = mWindow->findChild<UIListView>("plain");
    UILabel* item = plain->addItem();
    EXPECT_EQ(item->mFont, gUIFontManager->getFont("system_font_fnt"));
    EXPECT_EQ(item->mHAlign, 1u);
    EXPECT_EQ(item->mVAlign, 1u);
    EXPECT_EQ(item->mTextColor, KX::Color());
    EXPECT_EQ(item->mSize, Vector2(200, 20));
    plain->addItem();
    EXPECT_EQ(plain->mScrollArea->mChildren[1]->mPosition.y, 20.0f);

    // An area the script declares is the list's; no second one is made.
    auto* scripted = mWindow->findChild<UIListView>("scripted");
    ASSERT_NE(scripted->mScrollArea, nullptr);
    // The declared area keeps its own 50 x 50 view; only an area made by the list takes the list's
    // size.
    EXPECT_EQ(scripted->mScrollArea->mViewSize, Vector2(50, 50));
    EXPECT_EQ(scripted->mChildren.size(), 1u);

    // No area, no items.
    UIListView lonely("lonely", nullptr);
    EXPECT_EQ(lonely.addItem(), nullptr);
    EXPECT_EQ(lonely.selectedItem(), nullptr);
}

TEST_F(UIListTextTest, TheSelectedItemIsBroughtIntoRange)
{
    EXPECT_EQ(mList->selectedItem(), nullptr);
    EXPECT_EQ(mList->mSelected, -1);
    mList->mSelected = 0;
    EXPECT_EQ(mList->selectedItem(), nullptr); // no items
    EXPECT_EQ(mList->mSelected, -1);
    fill(mList, {"Ada", "Bea", "Cleo"});
    // selectedItem() writes the corrected index back, as min(mSelected, count - 1) would. With
    // three items 7 becomes 2, and with none 0 becomes -1. Negative values count as no selection
    // and are left alone, so -5 stays -5.
    for (auto [selected, item, after] : {std::tuple{7, 2, 2}, {1, 1, 1}, {-1, -1, -1}, {-5, -1, -5}}) {
        mList->mSelected = selected;
        UILabel* got = mList->selectedItem();
        EXPECT_EQ(got, item < 0 ? nullptr : mList->mScrollArea->mChildren[size_t(item)]) << selected;
        EXPECT_EQ(mList->mSelected, after) << selected;
    }
}

TEST_F(UIListTextTest, AReleaseOverAVisibleItemSelectsItWithTheClickSound)
{
    fill(mList, {"Ada", "Bea", "Cleo", "Dora", "Eva"}); // three lines show
    // The cursor is parked away from the list, so this frame lays the items out without touching
    // them.
    frame(Vector2(900, 700), false);
    // The count covers only what started since the last call, so this call discards earlier sounds
    // and each row below sees its own.
    soundsStarted();
    const struct {
        const char* name;
        Vector2 at;
        int selected;
        int sounds;
    } clicks[] = {
        {"the second line", Vector2(150, 148), 1, 1},
        {"the first line", Vector2(150, 101), 0, 1},
        {"an item below the view is clipped", Vector2(150, 220), 0, 0},
        {"beside the list", Vector2(500, 148), 0, 0},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.name);
        press(c.at);
        release(c.at);
        EXPECT_EQ(mList->mSelected, c.selected);
        EXPECT_EQ(ui().mCapturedWidget, nullptr);
        EXPECT_EQ(soundsStarted(), c.sounds);
        frame(Vector2(900, 700), false);
    }
    // Scrolled to the end, the last three show: the first line now holds the third item.
    auto* bar = mWindow->findChild<KX::UIProgressBar>("lsb");
    bar->setValue(1.0f);
    // The items move only when a frame runs after the bar has changed. Five items are 160 high in
    // a view of 96, so the end is an offset of 64; a click 1 pixel into the view is 65 pixels into
    // the content, which is index 2.
    frame(Vector2(900, 700), false);
    press(Vector2(150, 101));
    release(Vector2(150, 101));
    EXPECT_EQ(mList->mSelected, 2);

    // Fewer items than lines: a click in the empty part of the list selects nothing, silently.
    auto* plain = mWindow->findChild<UIListView>("plain");
    fill(plain, {"Ada"});
    // Starting from a valid selection shows that the click neither clears nor changes it. The only
    // item covers y 100 to 120 and the click lands at 160, still inside the list.
    plain->mSelected = 0;
    frame(Vector2(900, 700), false);
    soundsStarted();
    press(Vector2(650, 160));
    release(Vector2(650, 160));
    EXPECT_EQ(plain->mSelected, 0);
    EXPECT_EQ(soundsStarted(), 0);
}

TEST_F(UIListTextTest, TheWheelScrollsTheItemsAndTheSelectionPictureSitsOnTheSelectedLine)
{
    fill(mList, {"Ada", "Bea", "Cleo", "Dora", "Eva"}); // 160 high in a view of 96
    mList->mSelected = 1;
    // The cursor rests over the list so that the wheel step below reaches it.
    frame(Vector2(150, 150), false);
    EXPECT_EQ(mList->mSize, Vector2(200, 96));
    KX::Sprite& picture = *mList->mSelectionSprite;
    // Centred on the line: (100 + 100 - 90, 100 + 32 + 16 - 10).
    EXPECT_EQ(picture.mPosition, Vector2(110, 138));
    EXPECT_TRUE(picture.mClipEnabled);
    EXPECT_EQ(picture.mClipRect, KX::Rect(100, 100, 300, 196));

    // The scrollable part is 160 - 96 = 64, so a step of 0.15 moves the items by 9.6 pixels.
    frame(Vector2(150, 150), false, {}, -120); // one step of 0.15 down
    frame(Vector2(150, 150), false);           // the picture follows the frame after the items
    UIWidget* first = mList->mScrollArea->mChildren[0];
    EXPECT_NEAR(first->mPosition.y, -64.0f * 0.15f, 1e-4f);
    EXPECT_NEAR(picture.mPosition.y, 138.0f - 64.0f * 0.15f, 1e-4f);

    // Drawn in the list's transparency.
    recordDraws();
    mList->mTransparency = 0.5f;
    // The list's own draw() gives just the selection picture, one quad of four vertices. Alpha is
    // the top byte of the colour: 0.5 * 255 = 127.5, cut to 127. With nothing selected no vertices
    // come out at all.
    const auto vertices = drawnVertices([&] { mList->draw(); });
    ASSERT_EQ(vertices.size(), 4u);
    EXPECT_EQ(vertices[0].color >> 24, 127u);
    mList->mSelected = -1;
    EXPECT_TRUE(drawnVertices([&] { mList->draw(); }).empty());
}

// Refilling deletes the old items (the sanitizer build checks for leaks).
TEST_F(UIListTextTest, ClearingAndRemovingItemsDeletesThemAndLaysTheRestOut)
{
    // Twenty rounds of four items use up 80 names, so the last round holds label_77 to label_80,
    // and removing index 1 takes out label_78.
    for (int round = 0; round < 20; ++round) {
        mList->clearItems();
        fill(mList, {"Ada", "Bea", "Cleo", "Dora"});
    }
    EXPECT_EQ(mList->itemCount(), 4);
    auto* bar = mWindow->findChild<KX::UIProgressBar>("lsb");
    frame(Vector2(900, 700), false);
    bar->setValue(1.0f);
    frame(Vector2(900, 700), false);
    // The list must really be scrolled here, or the check below that removal returns it to the top
    // would prove nothing.
    ASSERT_NE(mList->mScrollArea->mChildren[0]->mPosition.y, 0.0f);

    mList->removeItem(1);
    EXPECT_EQ(names(mList), (std::vector<std::string>{"label_77", "label_79", "label_80"}));
    // No frame runs between the removal and these checks: removeItem() itself has to move the
    // remaining items.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(mList->mScrollArea->mChildren[i]->mPosition.y, 32.0f * float(i)) << i;
    EXPECT_FLOAT_EQ(bar->mValue, 0.0f); // the area's layout is new
    EXPECT_FLOAT_EQ(mList->mScrollArea->mContentHeight, 96.0f);
    // After the removal 3 is one past the last index, so both edges of the valid range are
    // covered; such indices are ignored.
    for (int outside : {-1, 3, 99})
        mList->removeItem(outside);
    EXPECT_EQ(mList->itemCount(), 3);

    mList->mSelected = 2;
    mList->clearItems();
    EXPECT_EQ(mList->itemCount(), 0);
    EXPECT_EQ(mList->mSelected, -1);
    frame(Vector2(150, 150), true); // input over an empty list
    frame(Vector2(150, 150), false);
}

TEST_F(UIListTextTest, EditingKeysTable)
{
    using namespace platform;
    constexpr unsigned BACK = UITextEdit::KEY_BACK, DEL = UITextEdit::KEY_DELETE, LEFT = UITextEdit::KEY_LEFT,
                       RIGHT = UITextEdit::KEY_RIGHT;
    // Text and caret are set directly, so a row can start with a caret beyond the text, as when
    // the game changes the caption. In the full-text row the caret starts at 10: K is refused,
    // LEFT moves to 9, BACK removes "i" and leaves 8, and Z then fits, giving "abcdefghzj" with
    // the caret at 9.
    const struct {
        const char* name;
        std::u16string text;
        unsigned caret;
        std::vector<unsigned> keys;
        std::u16string after;
        unsigned caretAfter;
    } cases[] = {
        {"typing", u"", 0, {'M', 'I', '7'}, u"mi7", 3},
        {"backspace at the start", u"abc", 0, {BACK}, u"abc", 0},
        {"delete at the end", u"abc", 3, {DEL}, u"abc", 3},
        {"backspace and delete inside", u"abcd", 2, {BACK, DEL}, u"ad", 1},
        {"moving and inserting", u"ac", 2, {LEFT, 'B', RIGHT, RIGHT, 'D'}, u"abcd", 4},
        {"left stops at the start", u"a", 1, {LEFT, LEFT, 'B'}, u"ba", 1},
        {"right stops at the end", u"a", 0, {RIGHT, RIGHT, 'B'}, u"ab", 2},
        {"a full text takes no letter but still edits", u"abcdefghij", 10, {'K', LEFT, BACK, 'Z'}, u"abcdefghzj", 9},
        {"cleared from outside: the next letter goes first", u"", 5, {'A'}, u"a", 1},
        {"shortened from outside: backspace takes the last", u"ab", 5, {BACK}, u"a", 1},
        {"keys that type nothing", u"", 0, {VK_F5, VK_F1, VK_LSHIFT, VK_RMENU, 0xFF}, u"", 0},
    };
    UILabel* caption = mEdit->findChild<UILabel>("caption");
    ASSERT_NE(caption, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        caption->mText = c.text;
        mEdit->mCaret = c.caret;
        for (unsigned k : c.keys)
            key(mEdit, k);
        EXPECT_EQ(caption->mText, c.after);
        EXPECT_EQ(mEdit->mCaret, c.caretAfter);
        EXPECT_EQ(mEdit->getText(), c.after);
    }
    // Held and released keys do nothing.
    caption->mText.clear();
    mEdit->mCaret = 0;
    // onInput() still returns true for events that leave the text unchanged.
    EXPECT_TRUE(mEdit->onInput(KX::uiKeyEvent(KX::UI_KEY_HELD, 'A')));
    EXPECT_TRUE(mEdit->onInput(KX::uiKeyEvent(KX::UI_KEY_RELEASED, 'A')));
    EXPECT_TRUE(mEdit->onInput(KX::UI_MOUSE_RELEASED));
    EXPECT_EQ(caption->mText, u"");

    // The length limit from the script.
    auto* shortEdit = mWindow->findChild<UITextEdit>("short");
    EXPECT_EQ(shortEdit->mMaxLength, 3u);
    for (unsigned k : {'A', 'B', 'C', 'D'})
        key(shortEdit, k);
    EXPECT_EQ(shortEdit->getText(), u"abc");

    // No caption: nothing to edit, an empty text.
    UITextEdit bare("bare", nullptr);
    key(&bare, 'A');
    key(&bare, BACK);
    key(&bare, RIGHT);
    EXPECT_EQ(bare.getText(), u"");
    // The flag records that the search for the caption was made, even when it found nothing.
    EXPECT_TRUE(bare.mCaptionLookedUp);
}

TEST_F(UIListTextTest, KeysReachTheEntryThroughItsWindowAndEnterFiresTextEntered)
{
    // This point lies outside the entry, so the keys reach it without the cursor being over it.
    const Vector2 overWindow(900, 700);
    // A frame delivers one event, and of several new keys the lowest code wins. Shift therefore
    // goes down a frame before B; pressed together, Shift would take the event and B would count
    // as held the next frame, typing nothing. The second Return frame is likewise a held key and
    // must not fire the event again.
    const struct {
        std::vector<uint8_t> keys;
        std::u16string text;
    } frames[] = {
        {{'A'}, u"a"}, {{'A'}, u"a"}, {{'A'}, u"a"}, // held: typed once
        {{}, u"a"},
        {{platform::VK_SHIFT, platform::VK_LSHIFT}, u"a"},
        {{platform::VK_SHIFT, platform::VK_LSHIFT, 'B'}, u"aB"},
        {{}, u"aB"},
        {{platform::VK_RETURN}, u"aB"},
        {{platform::VK_RETURN}, u"aB"},
    };
    int i = 0;
    for (const auto& f : frames) {
        frame(overWindow, false, f.keys);
        EXPECT_EQ(mEdit->getText(), f.text) << "frame " << i;
        ++i;
    }
    std::vector<std::string> run;
    // The probes in the window write their own entries to the same log, so only those of the log
    // command are kept.
    for (const std::string& entry : probeLog()) {
        if (entry.rfind("log ", 0) == 0)
            run.push_back(entry);
    }
    EXPECT_EQ(run, std::vector<std::string>{"log entered"}); // once, after the event
}

TEST_F(UIListTextTest, TheCaretBlinksOnceASecondAfterTheTextBeforeIt)
{
    recordDraws();
    mEdit->mTransparency = 1.0f; // shown
    UILabel* caption = mEdit->findChild<UILabel>("caption");
    caption->mText = u"ab";
    mEdit->mCaret = 1;
    // The caret's quad: glyph 0 stands in for "|" (10 wide).
    auto caret = [&]() {
        // The quad is drawn in both phases of the blink; the hidden phase shows only as alpha 0,
        // so four vertices are expected every time.
        const auto vertices = drawnVertices([&] { mEdit->drawAfterChildren(); });
        EXPECT_EQ(vertices.size(), 4u);
        return vertices.empty() ? KX::Vertex{} : vertices[0];
    };
    // Shown while the doubled time has an odd whole part.
    mEdit->mCaretTimer = 0.0f;
    for (auto [elapsed, shown] : {std::pair{0.25f, false}, {0.5f, true}, {0.75f, true}, {1.0f, false},
                                  {1.5f, true}}) {
        // The timer runs at twice real time: 0.25 s brings it to 0.5, whole part 0, hidden; 0.5 s
        // brings it to 1.0, shown; 1.0 s brings it to 2.0, hidden again. The small margin keeps
        // rounding from adding an extra step.
        while (mEdit->mCaretTimer < 2.0f * elapsed - 1e-4f)
            mEdit->update(0.125f);
        EXPECT_EQ(caret().color >> 24, shown ? 255u : 0u) << elapsed;
    }
    // In the middle: half the caption, a third of the bar glyph, the text before the caret
    // ("a" and its spacing: 25) less half the text (45), snapped to the pixel.
    EXPECT_FLOAT_EQ(caret().x, 206.0f); // 100 + 100 + 10/3 + 25 - 22.5
    EXPECT_FLOAT_EQ(caret().y, 410.0f); // centred in 40
    // No update follows the loop, so the timer stays in its shown phase and the alpha below
    // reflects the transparency alone: 127.5 cut to 127.
    mEdit->mTransparency = 0.5f;
    EXPECT_EQ(caret().color >> 24, 127u);
    // Cleared from outside: the caret comes back to the start.
    caption->mText.clear();
    // With no text only 100 + 100 + 10/3 = 203.33 remains, snapped to 203. Drawing is what pulls
    // the caret back from 1 to 0, so mCaret is checked after this call.
    EXPECT_FLOAT_EQ(caret().x, 203.0f);
    EXPECT_EQ(mEdit->mCaret, 0u);
}

} // namespace
