/*
 * Defines the global settings pointer, null until the start-up code assigns it.
 */
#include "game_properties.h"

GameProperties* gGameProperties = nullptr;
