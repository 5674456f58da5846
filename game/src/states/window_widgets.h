#pragma once

#include <string>

#include "core/engine_assert.h"
#include "core/string_utils.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

// The windows of our own media that a screen cannot do without: a missing window or widget is
// one fatal report that names it, rather than a null pointer found later.

inline KX::UIWidget* requiredWindow(const char* script, const char* table)
{
    KX::UIWidget* window = KX::UIManager::instance->loadScript(script, table, nullptr, "default");
    if (!window)
        KX_FATAL(KX::formatString("The window %s of %s exists already", table, script));
    return window;
}

template <class T>
T* requiredWidget(KX::UIWidget& window, const std::string& name)
{
    T* widget = window.findChild<T>(name);
    if (!widget)
        KX_FATAL(KX::formatString("The window %s lacks its widget %s", window.mName.c_str(), name.c_str()));
    return widget;
}
