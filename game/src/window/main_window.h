#pragma once

#include <cstdint>
#include <memory>

#include "platform/events.h"
#include "platform/single_instance.h"
#include "platform/window.h"

// The window code of the game: the main window, its two layouts, the window procedure and the
// message loop. Everything works on gApplication and gGameProperties.

// The last desktop size seen (0 until first measured).
extern int32_t gDesktopWidth;
extern int32_t gDesktopHeight;

// The running copy's guard; the loop answers later copies' "activate" through it.
extern platform::SingleInstance* gInstanceGuard;

// The windowed style word kept in the window record.
inline constexpr uint32_t WINDOWED_STYLE = 0x10CA0000;

// The resolution the game is laid out for.
void platformResolution(int& width, int& height);

void createMainWindow();
void resetWindow();
void checkDisplayResolution();
void windowProc(const platform::Event& event);

// Gives the main window to the window code (and its handle to the window record); null drops it.
void installMainWindow(std::unique_ptr<platform::Window> window);
platform::Window* mainWindow();

// Where the loop takes its messages from.
class MessageSource {
public:
    virtual ~MessageSource() = default;
    // Removes one pending event, if there is one. Never waits.
    virtual bool peek(platform::Event& event) = 0;
    // True when another copy of the game asked this one to come to the front.
    virtual bool activationRequested() = 0;
};

// The platform's events and gInstanceGuard.
int runMessageLoop();
int runMessageLoop(MessageSource& source);
