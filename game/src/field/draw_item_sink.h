#pragma once

class Drawable;

// Where behaviours queue their drawables for the frame; the field renderer draws the queue
// sorted by each drawable's layer.
class DrawItemSink {
public:
    virtual ~DrawItemSink() = default;
    virtual void addDrawItem(Drawable* drawable, float x, float y) = 0;
};
