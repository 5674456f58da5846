/*
 * Stands in for the platform window, so that layout and activation code can run without a display.
 * Setters store what they are given and getters hand it back, while most of the actions also add a
 * line of text to one list that tests compare with an expected sequence. It sends no events of its
 * own: a test that wants one passes it to windowProc.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/window.h"

// Records what the window code asks of the window, in order.
class FakeWindow : public platform::Window {
public:
    std::vector<std::string> mCalls;
    platform::ScreenRect mWorkArea{0, 0, 1280, 1024};
    int mDesktopWidth = 1280;
    int mDesktopHeight = 1024;
    platform::FrameMetrics mMetrics{};
    bool mMinimised = false;
    int mMinimiseCalls = 0;
    int mWidth = 0, mHeight = 0, mX = 0, mY = 0;
    bool mBordered = true, mOnTop = false;
    bool mCursorVisible = true;

    void* nativeHandle() const override { return nullptr; }
    void setTitle(const std::string&) override {}
    void setIcon(int, int, const uint32_t*) override {}
    void clientSize(int& w, int& h) const override { w = mWidth; h = mHeight; }
    void setClientSize(int w, int h) override
    {
        mWidth = w;
        mHeight = h;
        mCalls.push_back("size " + std::to_string(w) + "x" + std::to_string(h));
    }
    void position(int& x, int& y) const override { x = mX; y = mY; }
    void setPosition(int x, int y) override
    {
        mX = x;
        mY = y;
        mCalls.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    }
    // The border and on-top changes are stored but not listed in mCalls, so expected sequences
    // leave them out and tests read the two flags.
    void setBordered(bool b) override { mBordered = b; }
    void setAlwaysOnTop(bool t) override { mOnTop = t; }
    void setCursorVisible(bool visible) override
    {
        mCursorVisible = visible;
        mCalls.push_back(visible ? "cursor shown" : "cursor hidden");
    }
    void show() override { mCalls.push_back("show"); }
    void restore() override
    {
        mMinimised = false;
        mCalls.push_back("restore");
    }
    void minimise() override
    {
        mMinimised = true;
        // Counts only requests made through this call; a test that plays the user minimising sets
        // mMinimised directly.
        ++mMinimiseCalls;
        mCalls.push_back("minimise");
    }
    void raise() override { mCalls.push_back("raise"); }
    bool isMinimised() const override { return mMinimised; }
    platform::ScreenRect workArea() const override { return mWorkArea; }
    void desktopSize(int& w, int& h) const override { w = mDesktopWidth; h = mDesktopHeight; }
    platform::FrameMetrics frameMetrics() const override { return mMetrics; }

    int count(const std::string& call) const
    {
        int n = 0;
        // Whole texts are compared, so "size 1920x1080" does not match a call of any other size.
        for (const auto& c : mCalls)
            n += c == call;
        return n;
    }
};
