/*
 * Reports what happens in a window of sample controls as lines on standard output. The constructor
 * fills the list and takes a first snapshot of the controls' values as text. Each update() takes
 * another, prints the entries that differ and keeps the new one for the next comparison. Commands
 * arrive separately through logCommand(), and the destructor prints a last snapshot.
 */
#include "states/ui_gallery.h"

#include <cstdio>

#include "core/function.h"
#include "core/lex_binded_function_manager.h"
#include "core/lex_binder.h"
#include "core/string_utils.h"
#include "ui/ui_check_box.h"
#include "ui/ui_label.h"
#include "ui/ui_list_view.h"
#include "ui/ui_manager.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_text_edit.h"
#include "ui/ui_widget.h"

namespace {

void printLine(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout); // read while the game runs
}

std::string utf8(const std::u16string& text)
{
    return KX::ansiToUtf8(KX::wideToAnsi(text));
}

} // namespace

UIGallery::UIGallery()
{
    using Command = KX::Function1<std::string, UIGallery>;
    KX::LexBindedFunctionManager::instance->registerBinder(
        "galleryLog", new KX::LexBinder1<std::string, UIGallery>(new Command(this, &UIGallery::logCommand)));
    KX::UIManager& ui = *KX::UIManager::instance;
    mWindow = ui.loadScript("ui_gallery_ui", "UIGallery", nullptr, "default");
    // Without a window values() stays empty, so no value or exit lines appear, but capture changes
    // are still reported.
    if (!mWindow)
        return;
    if (auto* list = mWindow->findChild<KX::UIListView>("galleryList")) {
        for (const char* name : {"Ada", "Bea", "Cleo", "Dora", "Eva", "Fay", "Gia"})
            list->addItem()->setText(name);
        list->mSelected = -1;
    }
    // Taken after the list is filled, so the setup itself isn't reported as a change.
    mValues = values();
    mWindow->show();
}

// Reads the controls once more, so the window must still exist at this point.
UIGallery::~UIGallery()
{
    for (const auto& [name, value] : values())
        printLine("exit " + name + " " + value);
}

void UIGallery::logCommand(const std::string& text)
{
    printLine("command " + text);
}

// Controls that aren't found are left out. The fixed order matters, as update() pairs two
// snapshots by index.
std::vector<std::pair<std::string, std::string>> UIGallery::values() const
{
    std::vector<std::pair<std::string, std::string>> out;
    if (!mWindow)
        return out;
    if (auto* box = mWindow->findChild<KX::UICheckBox>("galleryCheck"))
        out.emplace_back(box->mName, box->mChecked ? "1" : "0");
    for (const char* name : {"gallerySlider", "galleryListBar"}) {
        // Two decimals also set the smallest reported change: moving from 0.501 to 0.504 reads
        // 0.50 both times and prints nothing.
        if (auto* bar = mWindow->findChild<KX::UIProgressBar>(name))
            out.emplace_back(name, KX::formatString("%.2f", double(bar->mValue)));
    }
    if (auto* list = mWindow->findChild<KX::UIListView>("galleryList")) {
        KX::UILabel* item = list->selectedItem();
        out.emplace_back(list->mName, item ? KX::formatString("%d %s", list->mSelected, utf8(item->mText).c_str()) : "-1");
    }
    if (auto* entry = mWindow->findChild<KX::UITextEdit>("galleryEntry"))
        out.emplace_back(entry->mName, utf8(entry->getText()));
    return out;
}

void UIGallery::update()
{
    const KX::UIWidget* captured = KX::UIManager::instance->mCapturedWidget;
    // Compared by name, not by pointer, so the remembered capture doesn't depend on the widget
    // staying alive.
    const std::string capture = captured ? captured->mName : "none";
    if (capture != mCapture) {
        mCapture = capture;
        printLine("capture " + capture);
    }
    std::vector<std::pair<std::string, std::string>> now = values();
    for (size_t i = 0; i < now.size() && i < mValues.size(); ++i) {
        if (now[i].second != mValues[i].second)
            printLine("value " + now[i].first + " " + now[i].second);
    }
    mValues = std::move(now);
}
