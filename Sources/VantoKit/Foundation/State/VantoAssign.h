#pragma once

#include <QObject>

#include <utility>

// Stores `value` in `field` and says whether it differed.
template <class Field, class Value>
bool vantoAssign(Field &field, Value &&value)
{
    if (field == value)
        return false;
    field = std::forward<Value>(value);
    return true;
}

// Stores `value` and emits `changed` only when it differed; a signal that takes the value gets it.
template <class Field, class Value, class Object, class Sender, class... Args>
bool vantoAssign(Field &field, Value &&value, Object *object, void (Sender::*changed)(Args...))
{
    if (!vantoAssign(field, std::forward<Value>(value)))
        return false;
    if constexpr (sizeof...(Args) == 0)
        emit(object->*changed)();
    else
        emit(object->*changed)(field);
    return true;
}
