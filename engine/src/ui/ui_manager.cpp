/*
 * Builds widget trees from Lua tables and runs the windows made from them. loadScript() opens a
 * table and createWidget() turns it into a widget, calling itself for the children and
 * loadScript() for instances and related windows. mRoots owns the top-level widgets, while
 * mShownStack only orders them, with the topmost at the back, and decides which widgets input can
 * reach. Script events are bound to named commands, and listener lists queued during a frame are
 * invoked later by runPendingCalls(). Widget classes have to be registered before a script that
 * names them is loaded.
 */
#include "ui/ui_manager.h"

#include <algorithm>

#include "core/engine_assert.h"
#include "core/function.h"
#include "core/lex_binded_function_manager.h"
#include "core/string_utils.h"
#include "core/timer_manager.h"
#include "script/lua_script.h"
#include "sound_system/sound_manager.h"
#include "ui/key_translator.h"
#include "ui/ui_button.h"
#include "ui/ui_check_box.h"
#include "ui/ui_controller.h"
#include "ui/ui_font_manager.h"
#include "ui/ui_label.h"
#include "ui/ui_list_view.h"
#include "ui/ui_particle_fx.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_scroll_area.h"
#include "ui/ui_sprite.h"
#include "ui/ui_text_edit.h"
#include "ui/ui_widget.h"

namespace KX {

namespace {

// The creator of a class that reads all its keys after it is made.
template <class T>
UIWidget* createWidgetOf(LuaScript&, const std::string& name, UIWidget* parent)
{
    return new T(name, parent);
}

// Makes a manager method callable from script events under the given name. The binder keeps the
// manager's pointer and supplies the method's single string from the command's arguments.
void registerWindowCommand(const std::string& name, UIManager* manager, void (UIManager::*command)(const std::string&))
{
    using Command = Function1<std::string, UIManager>;
    LexBindedFunctionManager::instance->registerBinder(
        name, new LexBinder1<std::string, UIManager>(new Command(manager, command)));
}

// The argument texts after the colon: every non-empty piece between commas, blanks removed.
std::vector<std::string> commandArguments(const std::string& text)
{
    std::vector<std::string> arguments;
    size_t start = 0;
    // "a, b,,c" gives "a", "b" and "c". The end of the text counts as a last comma: start then
    // becomes size + 1 and the loop stops, while start == size is still a valid, empty substr().
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        std::string piece = text.substr(start, end - start);
        if (!piece.empty()) {
            piece.erase(std::remove_if(piece.begin(), piece.end(), [](char c) { return c == ' ' || c == '\t'; }),
                        piece.end());
            arguments.push_back(piece);
        }
        start = end + 1;
    }
    return arguments;
}

} // namespace

// Compares by address, since a second smart pointer made from the same function object would free
// it twice. A function that is already in the list is left where it is.
void addListener(UIListenerList& listeners, IFunction* function)
{
    for (const auto& listener : listeners) {
        if (listener.get() == function)
            return;
    }
    listeners.emplace_back(function);
}

UIManager::UIManager() : mController(std::make_unique<UIPCController>()),
                         mKeyTranslator(std::make_unique<TextInputKeyTranslator>())
{
    registerWidgetClass("UIWidget", createWidgetOf<UIWidget>);
    registerWidgetClass("UISprite", UISprite::create);
    registerWidgetClass("UIButton", createWidgetOf<UIButton>);
    registerWidgetClass("UIParticleFX", UIParticleFX::create);
    registerWidgetClass("UILabel", createWidgetOf<UILabel>);
    registerWidgetClass("UIProgressBar", createWidgetOf<UIProgressBar>);
    registerWidgetClass("UIScrollArea", createWidgetOf<UIScrollArea>);
    registerWidgetClass("UICheckBox", createWidgetOf<UICheckBox>);
    registerWidgetClass("UITextEdit", createWidgetOf<UITextEdit>);
    registerWidgetClass("UIListView", createWidgetOf<UIListView>);

    registerWindowCommand("hide", this, &UIManager::hide);
    registerWindowCommand("hideForcibly", this, &UIManager::hideForcibly);
    registerWindowCommand("show", this, &UIManager::show);
    registerWindowCommand("showForcibly", this, &UIManager::showForcibly);
}

UIManager::~UIManager()
{
    mCapturedWidget = nullptr;
    for (UIWidget* root : mRoots)
        delete root;
    mRoots.clear();
    mShownStack.clear();
    mController.reset();
    // The queue holds plain pointers to listener lists, so clearing it drops the calls without
    // touching lists that went with their widgets.
    mPendingCalls.clear();
}

// The first registration of a name wins; a later one is ignored, so the classes registered in the
// constructor cannot be replaced.
void UIManager::registerWidgetClass(const std::string& className, WidgetCreator creator)
{
    mWidgetClasses.try_emplace(className, creator);
}

bool UIManager::hasWidgetClass(const std::string& className) const
{
    return mWidgetClasses.count(className) != 0;
}

// Returns null when a root already has the table's name, which lets loadRelated() name the same
// window many times and get it once. With a parent the new widget is not made a root, because
// createWidget() has put it among the parent's children.
UIWidget* UIManager::loadScript(const std::string& file, const std::string& table, UIWidget* parent,
                                const std::string& package)
{
    if (hasRoot(table))
        return nullptr;
    LuaScript script;
    if (!script.load(file, package))
        KX_FATAL(formatString("Failed to load ui script %s", file.c_str()));
    if (!script.openTable(table))
        KX_FATAL(formatString("Failed to load UI table %s from %s", table.c_str(), file.c_str()));
    UIWidget* widget = createWidget(script, parent);
    script.closeTable();
    // When the table is itself an instance, the inner loadScript() has added the widget already
    // and addRoot() ignores the second call.
    if (!parent)
        addRoot(widget);
    return widget;
}

UIWidget* UIManager::createWidget(LuaScript& script, UIWidget* parent)
{
    // Related windows are loaded first, so they are roots before this widget exists.
    loadRelated(script);

    std::string id, className, instance;
    if (!script.getString("id", &id))
        KX_FATAL("Failed to read UI identity");
    if (!script.getString("class", &className))
        KX_FATAL("Failed to read UI class name");
    script.getString("instance", &instance);

    UIWidget* widget = nullptr;
    // "#menu:Title" has its colon at 5, so the file is the 4 characters from 1, "menu", and the
    // table is "Title". Without a colon the table stays empty and is reported below.
    if (!instance.empty() && instance[0] == '#') {
        const size_t colon = instance.find(':');
        const std::string file = instance.substr(1, colon == std::string::npos ? std::string::npos : colon - 1);
        const std::string table = colon == std::string::npos ? std::string() : instance.substr(colon + 1);
        if (file.empty())
            KX_FATAL("Bad url specified in UI");
        if (table.empty())
            KX_FATAL("Bad url specified in UI");
        // The nested load uses its own LuaScript, so the position in this script is kept for the
        // reads that follow.
        widget = loadScript(file, table, parent, "default");
        if (!widget)
            KX_FATAL(formatString("UI instance %s from %s is already a root", table.c_str(), file.c_str()));
        // The instance was built under the id of its own table; from here on it is found by the id
        // given where it is used.
        widget->mName = id;
        widget->load(script); // this table's keys override the instance's
    } else {
        auto creator = mWidgetClasses.find(className);
        if (creator == mWidgetClasses.end())
            KX_FATAL(formatString("Unknown UI class %s of %s", className.c_str(), id.c_str()));
        widget = creator->second(script, id, parent);
        widget->load(script);
        // Appending keeps the children in script order. The instance branch needs no insertion, as
        // the nested createWidget() has done it.
        if (parent)
            parent->insertChild(widget, int(parent->mChildren.size()));
    }

    // The order matters. States and events look up their targets by name, so the children and the
    // caption must exist first. The default hide state follows loadStates(), which drops a state
    // whose name the widget has already; added earlier, it could keep out the script's own. The
    // initial state comes last because it may name any state added before it.
    loadChildren(script, widget);
    attachDefaultChildren(className, widget, script);
    loadStates(script, widget);
    loadEvents(script, widget);
    widget->addDefaultHideState();
    applyInitialState(script, widget);
    return widget;
}

void UIManager::loadRelated(LuaScript& script)
{
    if (!script.openTable("related"))
        return;
    for (LuaTableIterator entry(script); entry; entry.next()) {
        // An entry that is no table is skipped. One that was opened must be closed before the
        // iterator steps on, or the next reads would start at the wrong level.
        if (!script.openCurrentTable())
            continue;
        std::string file, id;
        script.getString("filename", &file);
        script.getString("id", &id);
        script.closeTable();
        // Loaded without a parent, so it becomes a root. Null for a window that is there already
        // is no error here.
        if (!file.empty() && !id.empty())
            loadScript(file, id, nullptr, "default");
    }
    script.closeTable();
}

void UIManager::loadChildren(LuaScript& script, UIWidget* widget)
{
    if (!script.openTable("childs"))
        return;
    for (LuaTableIterator entry(script); entry; entry.next()) {
        if (!script.openCurrentTable())
            continue;
        // The result can be dropped, as createWidget() has already given the child to the widget.
        createWidget(script, widget);
        script.closeTable();
    }
    script.closeTable();
}

// Goes by the class name in the table just read, which for an instance may differ from the
// widget's real class.
void UIManager::attachDefaultChildren(const std::string& className, UIWidget* widget, LuaScript& script)
{
    if (className == "UIButton" || className == "UICheckBox" || className == "UITextEdit")
        attachCaption(widget, script);
    else if (className == "UIListView") {
        // An instance of another class's table is no list.
        if (auto* list = dynamic_cast<UIListView*>(widget))
            attachListScrollArea(list, script);
    }
}

void UIManager::attachCaption(UIWidget* widget, LuaScript& script)
{
    int order = int(widget->mChildren.size());
    int captionOrder = 0;
    if (script.get("captionOrder", &captionOrder))
        order = captionOrder;
    // A caption from the script's own children, or from the instance this table overrides, is
    // restyled instead of getting a second one beside it.
    UILabel* caption = widget->findChild<UILabel>("caption");
    const bool created = caption == nullptr;
    if (created)
        caption = new UILabel("caption", widget);
    // These defaults are set before loadProperties(), so that the owner's keys can override them.
    caption->mSize = widget->contentSize();
    caption->mHAlign = 1;
    caption->mVAlign = 1;
    caption->mWordWrap = false;
    caption->loadProperties(script); // the owner's label keys style its caption
    if (created) {
        caption->addDefaultIdleState();
        // A negative order takes no child; the caption would be left without an owner.
        if (widget->insertChild(caption, order) != 0)
            delete caption;
    }
}

void UIManager::attachListScrollArea(UIListView* list, LuaScript& script)
{
    // Reuses the area of an instance, whose own table has been through here before, so a list does
    // not end up with two.
    UIScrollArea* area = list->findChild<UIScrollArea>("childScrollArea");
    const bool created = area == nullptr;
    if (created)
        area = new UIScrollArea("childScrollArea", list);
    area->loadAreaKeys(script); // the list's table gives its area the bar and the view size
    if (created)
        area->addDefaultIdleState();
    list->attachScrollArea(area);
}

void UIManager::loadStates(LuaScript& script, UIWidget* widget)
{
    if (!script.openTable("states"))
        return;
    for (LuaTableIterator entry(script); entry; entry.next()) {
        if (!script.openCurrentTable())
            continue;
        std::string id;
        // The order of the tests matters: propertyChanges is opened only for an entry with an id,
        // and closed only if it was opened.
        if (script.getString("id", &id) && script.openTable("propertyChanges")) {
            loadPropertyChanges(script, widget, id);
            script.closeTable();
        }
        script.closeTable();
    }
    script.closeTable();
    // The current state's values apply at once.
    if (widget->mCurrentState) {
        for (auto& change : widget->mCurrentState->mPropertyChanges)
            change->finish();
    }
}

void UIManager::loadPropertyChanges(LuaScript& script, UIWidget* widget, const std::string& stateName)
{
    // Owned here until its first valid change hands it to the widget. A state that gets none,
    // or whose name the widget has already, is never stored and goes with this pointer.
    auto pending = std::make_unique<UIState>(stateName);
    // Keeps the state reachable after pending has been moved into the widget, so that later
    // changes still go to the same object.
    UIState* state = pending.get();
    for (LuaTableIterator entry(script); entry; entry.next()) {
        if (!script.openCurrentTable())
            continue;
        std::string target, property, transition;
        float duration = 0.0f; // a missing duration or value reads as 0
        script.getString("target", &target);
        script.getString("property", &property);
        script.getString("transition", &transition);
        script.get("duration", &duration);
        std::unique_ptr<UIState::IPropertyChange> change;
        // Each change keeps a pointer to a field of the found widget, so that widget has to live
        // as long as the state is used.
        if (UIWidget* changed = widget->findChild<UIWidget>(target)) {
            if (property == "transparency") {
                float value = 0.0f;
                script.get("value", &value);
                change = std::make_unique<UIState::PropertyChange<float>>(changed, duration,
                                                                          &changed->mTransparency, value);
            } else if (property == "offset") {
                Vector2 value;
                script.getVector2("value", &value);
                change = std::make_unique<UIState::PropertyChange<Vector2>>(changed, duration, &changed->mOffset,
                                                                            value);
            } else if (property == "color") {
                Color value;
                script.getColor("value", &value);
                change = std::make_unique<UIState::PropertyChange<Color>>(changed, duration, &changed->mColor,
                                                                          value);
            }
        }
        script.closeTable();
        // An unknown target or property makes no change, and the other entries still count.
        if (!change)
            continue;
        state->addPropertyChange(std::move(change));
        // The first change empties pending, so a state with three changes is added once and the
        // other two only go through state. If the name is taken, pending stays full and is freed
        // on return.
        if (pending && !widget->findState(stateName))
            widget->addState(stateName, std::move(pending));
    }
}

void UIManager::loadEvents(LuaScript& script, UIWidget* widget)
{
    if (!script.openTable("events"))
        return;
    for (LuaTableIterator entry(script); entry; entry.next()) {
        if (!script.openCurrentTable())
            continue;
        std::string element, slot, command;
        script.getString("element", &element);
        script.getString("slot", &slot);
        script.getString("command", &command);
        // The three texts are copies, so the entry can be closed before they are used.
        script.closeTable();
        bindEvent(widget, slot, element, command);
    }
    script.closeTable();
}

// Ties a slot of the named element to a registered command: "show:Shop" looks up "show" and binds
// it with the one argument "Shop". A missing element, a name under two characters or an unknown
// command leaves the slot unconnected, without an error.
void UIManager::bindEvent(UIWidget* widget, const std::string& slot, const std::string& element,
                          const std::string& command)
{
    UIWidget* target = widget->findChild<UIWidget>(element);
    if (!target)
        return;
    const size_t colon = command.find(':');
    // Without a colon the length is npos, so the whole command is the name.
    const std::string name = command.substr(0, colon);
    if (name.size() < 2)
        return;
    const std::vector<std::string> arguments =
        colon == std::string::npos ? std::vector<std::string>() : commandArguments(command.substr(colon + 1));
    const ILexBinder* binder = LexBindedFunctionManager::instance->find(name);
    if (!binder)
        return;
    target->connect(slot, new LexBindedFunction(binder->bind(arguments)));
}

void UIManager::applyInitialState(LuaScript& script, UIWidget* widget)
{
    // A disabled widget goes to "onDisable" and its "initialState" is not read, so a script cannot
    // start it in an active state.
    if (!widget->mEnabled) {
        widget->setStateForcibly("onDisable");
        return;
    }
    std::string initialState;
    if (script.getString("initialState", &initialState))
        widget->setStateForcibly(initialState);
}

// Reads a preset table over the values already in preset and returns 0, or 1 with preset unchanged
// when the script or table cannot be opened. Keys that are absent keep the caller's values: valign
// 1 with a table holding only halign 2 gives 2 and 1. The font is the exception, since a table
// without one selects the system font.
int UIManager::loadFontPreset(const std::string& file, const std::string& table, UIFontPreset& preset)
{
    LuaScript script;
    // The script comes from the package in the font settings, so the same preset name can differ
    // by language.
    if (!script.load(file, gUIFontManager->getFontPackage()) || !script.openTable(table))
        return 1;
    UIFontPreset read = preset;
    unsigned number = 0;
    if (script.get("halign", &number))
        read.mHAlign = number;
    if (script.get("valign", &number))
        read.mVAlign = number;
    float factor = 0.0f;
    if (script.get("xcoeff", &factor))
        read.mXCoeff = factor;
    if (script.get("ycoeff", &factor))
        read.mYCoeff = factor;
    bool wordWrap = false;
    if (script.getBool("wordWrap", &wordWrap))
        read.mWordWrap = wordWrap;
    Color color;
    if (script.getColor("color", &color))
        read.mColor = color;
    std::string font;
    if (!script.getString("font", &font))
        font = "system_font_fnt";
    read.mFont = gUIFontManager->getFont(font);
    script.closeTable();
    preset = read;
    return 0;
}

void UIManager::addRoot(UIWidget* widget)
{
    if (!widget || isRoot(widget))
        return;
    mRoots.push_back(widget);
    // A hidden window stays off the stack until something brings it to the top.
    if (widget->mVisible)
        bringToTop(widget);
}

void UIManager::destroyRoot(UIWidget* widget)
{
    // The captured widget may be anywhere inside this window, so the capture is dropped without
    // comparing.
    mCapturedWidget = nullptr;
    auto root = std::find(mRoots.begin(), mRoots.end(), widget);
    if (root == mRoots.end())
        return;
    mRoots.erase(root);
    // Both lists must forget the widget before it is deleted, or later walks over them would
    // follow a dead pointer.
    mShownStack.erase(std::remove(mShownStack.begin(), mShownStack.end(), widget), mShownStack.end());
    delete widget;
}

bool UIManager::hasRoot(const std::string& name) const
{
    return std::any_of(mRoots.begin(), mRoots.end(), [&](const UIWidget* root) { return root->mName == name; });
}

bool UIManager::isRoot(const UIWidget* widget) const
{
    return std::find(mRoots.begin(), mRoots.end(), widget) != mRoots.end();
}

void UIManager::bringToTop(UIWidget* widget)
{
    // A child on the stack would be drawn twice, block its own window and dangle after its
    // window is destroyed.
    if (!isRoot(widget))
        return;
    // Removing it before the push keeps a window on the stack at most once, and its new place at
    // the back is the top.
    mShownStack.erase(std::remove(mShownStack.begin(), mShownStack.end(), widget), mShownStack.end());
    mShownStack.push_back(widget);
    mController->onTopRootChanged(widget);
}

// Tells whether a widget can be got at through the visible windows, from the top down. With A at
// the bottom, a modal B and C on top, widgets in C and B are reachable and those in A are not. A
// hidden modal window blocks nothing.
bool UIManager::isReachable(const UIWidget* widget) const
{
    for (auto it = mShownStack.rbegin(); it != mShownStack.rend(); ++it) {
        const UIWidget* root = *it;
        if (!root->mVisible)
            continue;
        // Tested before the modal flag, so a modal window's own widgets stay reachable.
        if (root == widget || root->isDescendant(widget))
            return true;
        if (root->mModal)
            return false;
    }
    return false;
}

UIWidget* UIManager::topVisibleRoot() const
{
    // Hidden windows may remain on the stack, so the back element alone is not the answer.
    for (auto it = mShownStack.rbegin(); it != mShownStack.rend(); ++it) {
        if ((*it)->mVisible)
            return *it;
    }
    return nullptr;
}

void UIManager::update()
{
    mController->update();
    const float frameTime = TimerManager::instance ? TimerManager::instance->mFrameTime : 0.0f;
    // A long frame is cut to 0.1, so after a stall of 0.5 the widgets advance by 0.1 instead of
    // jumping. Without a timer manager the step is 0.
    const float dt = std::min(frameTime, 0.1f);
    // Goes by index because an update may load a window, and growing the vector would invalidate
    // iterators.
    for (size_t i = 0; i < mRoots.size(); ++i)
        mRoots[i]->update(dt);
}

// Stores the pointer and not the listeners, so the list must still exist when runPendingCalls()
// gets to it.
void UIManager::queueCalls(const UIListenerList* listeners)
{
    mPendingCalls.push_back(listeners);
}

void UIManager::runPendingCalls()
{
    // Calls queued by these calls run in the same pass.
    while (!mPendingCalls.empty()) {
        const UIListenerList* listeners = mPendingCalls.front();
        // Taken off before the calls run, so that they can queue more lists, even this one. A list
        // whose calls queue it again every time would keep this loop from ending.
        mPendingCalls.pop_front();
        // The size is read anew each round, so a listener added to this list during the calls is
        // invoked too.
        for (size_t i = 0; i < listeners->size(); ++i)
            (*listeners)[i]->invoke();
    }
}

// The first widget keeps the capture; requests from others are ignored until it is released.
void UIManager::capture(UIWidget* widget)
{
    if (!mCapturedWidget)
        mCapturedWidget = widget;
}

// Can be repeated while the button is held: capturing again changes nothing, though the press
// state is requested each time.
void UIManager::pressWith(UIWidget* widget)
{
    widget->setState("onPress");
    capture(widget);
}

// Only the holder can release, so a widget that sees the button go up does not take the capture
// from another one.
void UIManager::releaseCapture(const UIWidget* widget)
{
    if (mCapturedWidget == widget)
        mCapturedWidget = nullptr;
}

void UIManager::playClickSound() const
{
    if (gSoundManager)
        gSoundManager->play(mClickSound);
}

// Searches the windows in the order they were added, not as they are stacked. If two contain the
// name, the earlier one wins.
UIWidget* UIManager::findInRoots(const std::string& name) const
{
    for (UIWidget* root : mRoots) {
        if (UIWidget* found = root->findChild<UIWidget>(name))
            return found;
    }
    return nullptr;
}

// This and the next three are the targets of the script commands registered in the constructor. A
// name that is not found does nothing.
void UIManager::show(const std::string& name)
{
    if (UIWidget* widget = findInRoots(name))
        widget->show();
}

void UIManager::showForcibly(const std::string& name)
{
    if (UIWidget* widget = findInRoots(name))
        widget->showForcibly();
}

void UIManager::hide(const std::string& name)
{
    if (UIWidget* widget = findInRoots(name))
        widget->hide();
}

void UIManager::hideForcibly(const std::string& name)
{
    if (UIWidget* widget = findInRoots(name))
        widget->hideForcibly();
}

// Gives no character when there is no translator, which is what passing null to setKeyTranslator()
// brings about.
std::optional<char16_t> UIManager::translateKey(unsigned key) const
{
    return mKeyTranslator ? mKeyTranslator->translateKey(key) : std::nullopt;
}

// Takes ownership, and the previous translator is destroyed by the assignment.
void UIManager::setKeyTranslator(std::unique_ptr<KeyTranslator> translator)
{
    mKeyTranslator = std::move(translator);
}

} // namespace KX
