/*
 * Holds its elements through unique_ptr, so they die with clear() or with the list, and references
 * handed out last no longer than that.
 */
#pragma once

#include <memory>
#include <vector>

// An owning list in insertion order; a copy holds clones of every element, in order.
template <class T>
class ObjectsGroup {
public:
    ObjectsGroup() = default;
    ObjectsGroup(const ObjectsGroup& other)
    {
        mItems.reserve(other.mItems.size());
        for (const auto& item : other.mItems)
            mItems.push_back(item->clone());
    }
    ObjectsGroup& operator=(const ObjectsGroup&) = delete;
    virtual ~ObjectsGroup() = default;

    // A null is dropped here, which lets copying and operator[] dereference items without a check.
    void add(std::unique_ptr<T> item)
    {
        if (item)
            mItems.push_back(std::move(item));
    }
    void clear() { mItems.clear(); }
    bool empty() const { return mItems.empty(); }
    size_t size() const { return mItems.size(); }
    // No bounds check: the index must be below size().
    T& operator[](size_t index) const { return *mItems[index]; }

    auto begin() const { return mItems.begin(); }
    auto end() const { return mItems.end(); }

protected:
    std::vector<std::unique_ptr<T>> mItems;
};
