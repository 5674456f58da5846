/*
 * Loads a behaviour's drawables from script rows and passes each call on to all of them. The
 * setters are const because they change the drawables, not the list.
 */
#include "field/drawables_group.h"

#include "field/chip.h"
#include "field/draw_item_sink.h"
#include "script/lua_script.h"

void DrawablesGroup::load(KX::LuaScript& script, const std::string& suffix, ScriptCache& scripts)
{
    for (KX::LuaTableIterator entry(script); entry; entry.next()) {
        if (!script.openCurrentTable())
            continue;
        std::string kind, scriptName, table;
        int layer = 0;
        // A row holds kind, script, table and layer by position; a row that is not a table is
        // skipped.
        script.getStringAt(1, &kind);
        script.getStringAt(2, &scriptName);
        script.getStringAt(3, &table);
        script.getIntAt(4, &layer);
        script.closeTable();
        // The colour suffix picks the table, so "Ball" with "_R" opens "Ball_R".
        add(createDrawable(kind, layer, scriptName, table + suffix, scripts));
    }
}

void DrawablesGroup::render(DrawItemSink& sink, const Chip& chip, int x, int y) const
{
    for (const auto& drawable : mItems) {
        // Clipping belongs to the chip and is copied at each render. The sink receives plain
        // pointers, so the group must live until the queue is drawn.
        drawable->mClipped = chip.mClipped;
        drawable->mClipRect = chip.mClipRect;
        sink.addDrawItem(drawable.get(), float(x), float(y));
    }
}

void DrawablesGroup::update(float dt) const
{
    for (const auto& drawable : mItems)
        drawable->update(dt);
}

void DrawablesGroup::setVisible(bool visible) const
{
    // Showing twice in a row makes mWasVisible true too, which hides that the drawable has just
    // appeared.
    for (const auto& drawable : mItems)
        drawable->setVisible(visible);
}

void DrawablesGroup::setRestartOnShow(bool restart) const
{
    for (const auto& drawable : mItems)
        drawable->setRestartOnShow(restart);
}

void DrawablesGroup::setCornerAlphas(const float alphas[4]) const
{
    for (const auto& drawable : mItems)
        drawable->setCornerAlphas(alphas[0], alphas[1], alphas[2], alphas[3]);
}

void DrawablesGroup::setAlpha(float alpha) const
{
    for (const auto& drawable : mItems)
        drawable->setAlpha(alpha);
}
