#pragma once

#include <string>
#include <vector>

#include "archives/archive_visitor.h"
#include "archives/nvp.h"
#include "archives/serializable.h"

namespace KX {

// Hands every pair to a visitor, in the order the serialize operations pass them.
class VisitorArchive {
public:
    explicit VisitorArchive(ArchiveVisitor* visitor) : mVisitor(visitor) {}

    template <class T>
    VisitorArchive& operator&(nvp<T> pair)
    {
        visit(std::move(pair));
        return *this;
    }

    // Leaf values and the objects the visitor takes whole go straight to it; any other object is
    // a group of its own members.
    template <class T>
    void visit(nvp<T> pair)
    {
        if constexpr (requires { mVisitor->visit(*this, pair); }) {
            mVisitor->visit(*this, std::move(pair));
        } else {
            static_assert(SerializableFor<T, VisitorArchive>, "no visitor operation for this kind");
            mVisitor->enter();
            pair.second->serialize(*this);
            mVisitor->leave();
        }
    }

    // The pointed object, bracketed as a group; a null pointer is an empty group.
    template <class T>
    void visit(nvp<T*> pair)
    {
        mVisitor->enter();
        if (T* object = *pair.second)
            visit(nvp<T>(pair.first, *object));
        mVisitor->leave();
    }

    // The elements in index order, named e0, e1, ...; the count is not passed on.
    template <class T>
    void visit(nvp<std::vector<T>> pair)
    {
        mVisitor->enter();
        std::vector<T>& elements = *pair.second;
        for (size_t i = 0; i < elements.size(); ++i)
            visit(nvp<T>("e" + std::to_string(i), elements[i]));
        mVisitor->leave();
    }

    ArchiveVisitor* visitor() const { return mVisitor; }

private:
    ArchiveVisitor* mVisitor;
};

} // namespace KX
