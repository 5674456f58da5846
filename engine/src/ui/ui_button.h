#pragma once

#include <string>

#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace KX {

// A widget that runs the commands of its "clicked" signal when the mouse button is let go over
// it. Its look comes from its states ("onPress" while held, "onSelect" while hovered).
class UIButton : public UIWidget {
public:
    using UIWidget::UIWidget;


    void connect(const std::string& signal, IFunction* function) override;
    bool onInput(UIEvent event) override;

    // Queues the "clicked" commands and plays the click sound, also on a disabled button.
    void activate();

    UIListenerList mClickedListeners;
};

} // namespace KX
