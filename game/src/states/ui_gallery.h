#pragma once

#include <string>
#include <utility>
#include <vector>

namespace KX {
class UIWidget;
}

// The debug window of the switch --ui-gallery: every widget class, shown at start. What happens
// in it goes to standard output, a line each, so a test can follow a session: "command TEXT"
// for each command its controls run, "capture NAME" (or "none") when the mouse capture changes,
// "value NAME VALUE" when a control's value changes, and "exit NAME VALUE" for every control
// when the gallery goes.
class UIGallery {
public:
    // Registers the command "galleryLog" (its scripts bind it), loads, fills and shows the window.
    UIGallery();
    ~UIGallery();
    UIGallery(const UIGallery&) = delete;
    UIGallery& operator=(const UIGallery&) = delete;

    // After the frame's UI update: what changed.
    void update();

private:
    void logCommand(const std::string& text);
    // Each control's name and value as text, in the window's order.
    std::vector<std::pair<std::string, std::string>> values() const;

    KX::UIWidget* mWindow = nullptr; // the UI manager's
    std::vector<std::pair<std::string, std::string>> mValues;
    std::string mCapture = "none";
};
