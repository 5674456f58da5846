#pragma once

#include <type_traits>

namespace KX {

// A stored call with no arguments and no result (job bodies, callbacks, commands).
class IFunction {
public:
    virtual ~IFunction() = default;
    virtual void invoke() = 0;
};

// Class-type arguments are passed by const reference, the rest by value.
template <class A>
using FunctionArg = std::conditional_t<std::is_class_v<A>, const A&, A>;

// Every call: the member function on the object when both are set, else the free function when
// it is set, else nothing.
template <class T>
class Function : public IFunction {
public:
    using Method = void (T::*)();
    using Free = void (*)();

    Function(T* object, Method method) : mObject(object), mMethod(method) {}
    explicit Function(Free free) : mFree(free) {}
    Function() = default;

    void invoke() override { call(); }
    void call()
    {
        if (mObject && mMethod)
            (mObject->*mMethod)();
        else if (mFree)
            mFree();
    }

private:
    T* mObject = nullptr;
    Method mMethod = nullptr;
    Free mFree = nullptr;
};

template <class A, class T>
class Function1 : public IFunction {
public:
    using Method = void (T::*)(FunctionArg<A>);
    using Free = void (*)(FunctionArg<A>);

    Function1(T* object, Method method) : mObject(object), mMethod(method) {}
    explicit Function1(Free free) : mFree(free) {}
    Function1() = default;

    // With a default-constructed argument (an empty string for strings).
    void invoke() override { call(A()); }
    void call(FunctionArg<A> a)
    {
        if (mObject && mMethod)
            (mObject->*mMethod)(a);
        else if (mFree)
            mFree(a);
    }

private:
    T* mObject = nullptr;
    Method mMethod = nullptr;
    Free mFree = nullptr;
};

template <class A1, class A2, class T>
class Function2 : public IFunction {
public:
    using Method = void (T::*)(FunctionArg<A1>, FunctionArg<A2>);
    using Free = void (*)(FunctionArg<A1>, FunctionArg<A2>);

    Function2(T* object, Method method) : mObject(object), mMethod(method) {}
    explicit Function2(Free free) : mFree(free) {}
    Function2() = default;

    // With two zeros.
    void invoke() override { call(A1(), A2()); }
    void call(FunctionArg<A1> a1, FunctionArg<A2> a2)
    {
        if (mObject && mMethod)
            (mObject->*mMethod)(a1, a2);
        else if (mFree)
            mFree(a1, a2);
    }

private:
    T* mObject = nullptr;
    Method mMethod = nullptr;
    Free mFree = nullptr;
};

} // namespace KX
