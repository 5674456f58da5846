#pragma once

#include <string>

#include "field/drawable.h"
#include "field/objects_group.h"

class Chip;
class DrawItemSink;
class ScriptCache;

namespace KX {
class LuaScript;
}

class DrawablesGroup : public ObjectsGroup<Drawable> {
public:
    // Every element of the open table is {kind, script, table, layer}; the suffix is appended
    // to the table name. Unknown kinds are skipped.
    void load(KX::LuaScript& script, const std::string& suffix, ScriptCache& scripts);

    // Queues every drawable at the pixel position, clipped as the chip is.
    void render(DrawItemSink& sink, const Chip& chip, int x, int y) const;
    void update(float dt) const;

    void setVisible(bool visible) const;
    void setRestartOnShow(bool restart) const;
    void setCornerAlphas(const float alphas[4]) const;
    void setAlpha(float alpha) const;
};
