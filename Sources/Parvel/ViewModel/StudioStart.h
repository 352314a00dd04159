#pragma once

#include <QString>

// What the studio does once for its process, before its model is made.
namespace StudioStart {

// Tunes the heap and the thread pools for a studio's long life and clears what runs killed
// part-way left in the store at `storeRoot`.
void prepareProcess(const QString &storeRoot);

} // namespace StudioStart
