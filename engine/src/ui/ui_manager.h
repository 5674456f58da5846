#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/singleton.h"

namespace KX {

class IFunction;
class KeyTranslator;
class LuaScript;
class UIController;
class UIListView;
class UIWidget;
struct UIFontPreset;

// The functions a widget signal runs, in connection order; kept by the widget that has the
// signal and queued on the UI manager when it fires.
using UIListenerList = std::vector<std::unique_ptr<IFunction>>;

// Takes ownership of the function and appends it, unless the list holds it already.
void addListener(UIListenerList& listeners, IFunction* function);

// The user interface: builds windows from UI scripts, owns them (the roots), keeps the stack of
// shown windows that decides what is drawn and what gets input, and runs the commands widgets
// queue. Scripts are loaded on loader threads under the hand-over rule; everything else is the
// main thread's.
class UIManager : public Singleton<UIManager> {
public:
    // Makes a widget of one class for the open script table, before its keys are read. The
    // class's creation keys (a sprite's picture, an effect's file) are read here.
    using WidgetCreator = UIWidget* (*)(LuaScript& script, const std::string& name, UIWidget* parent);

    // Publishes the instance, makes the controller, registers the window commands.
    UIManager();
    ~UIManager() override;
    UIManager(const UIManager&) = delete;
    UIManager& operator=(const UIManager&) = delete;

    // The first registration of a class name stays.
    void registerWidgetClass(const std::string& className, WidgetCreator creator);
    bool hasWidgetClass(const std::string& className) const;

    // The widget of the script's table (a root when parent is null); null when a root of the
    // table's name exists already. A script or table that does not load is fatal.
    UIWidget* loadScript(const std::string& file, const std::string& table, UIWidget* parent,
                         const std::string& package);
    // The widget of the open script table and its whole tree.
    UIWidget* createWidget(LuaScript& script, UIWidget* parent);

    // A widget that is a root already is not added again.
    void addRoot(UIWidget* widget);
    void destroyRoot(UIWidget* widget);
    bool hasRoot(const std::string& name) const;
    bool isRoot(const UIWidget* widget) const;
    // Only roots go on the shown stack; for any other widget nothing happens.
    void bringToTop(UIWidget* widget);
    bool isReachable(const UIWidget* widget) const;
    // The last visible window of the shown stack, or null.
    UIWidget* topVisibleRoot() const;

    // One frame: the controller's event, then every root with the frame time capped at 0.1 s.
    void update();
    void queueCalls(const UIListenerList* listeners);
    void runPendingCalls();

    // The widget takes all mouse input while no other one has it.
    void capture(UIWidget* widget);
    // A held button over a widget that presses: it looks pressed and takes the capture.
    void pressWith(UIWidget* widget);
    // Ends the capture when it is this widget's.
    void releaseCapture(const UIWidget* widget);
    void playClickSound() const;

    // The window commands: the first widget of that name in any root.
    void show(const std::string& name);
    void showForcibly(const std::string& name);
    void hide(const std::string& name);
    void hideForcibly(const std::string& name);
    UIWidget* findInRoots(const std::string& name) const;

    // The steps of createWidget.
    void loadRelated(LuaScript& script);
    void loadChildren(LuaScript& script, UIWidget* widget);
    void attachDefaultChildren(const std::string& className, UIWidget* widget, LuaScript& script);
    void loadStates(LuaScript& script, UIWidget* widget);
    void loadPropertyChanges(LuaScript& script, UIWidget* widget, const std::string& stateName);
    void loadEvents(LuaScript& script, UIWidget* widget);
    void bindEvent(UIWidget* widget, const std::string& slot, const std::string& element,
                   const std::string& command);
    void applyInitialState(LuaScript& script, UIWidget* widget);

    // 0 when the preset table was read into the record, 1 (record untouched) when the file or
    // the table does not load. Presets live in the UI fonts' package.
    int loadFontPreset(const std::string& file, const std::string& table, UIFontPreset& preset);

    // The character the key types with the current layout and modifiers, or none.
    std::optional<char16_t> translateKey(unsigned key) const;
    void setKeyTranslator(std::unique_ptr<KeyTranslator> translator);

    std::vector<UIWidget*> mRoots; // owned, in creation order
    std::vector<UIWidget*> mShownStack; // bottom first
    std::unique_ptr<UIController> mController;
    std::deque<const UIListenerList*> mPendingCalls;
    UIWidget* mCapturedWidget = nullptr;
    std::string mClickSound = "button_clicked_ogg";

private:
    void attachCaption(UIWidget* widget, LuaScript& script);
    void attachListScrollArea(UIListView* list, LuaScript& script);

    std::map<std::string, WidgetCreator> mWidgetClasses;
    std::unique_ptr<KeyTranslator> mKeyTranslator;
};

} // namespace KX
