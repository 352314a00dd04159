#pragma once

#include <QtGlobal>

#include <functional>

namespace Platform {

// How far a long copy, packing or unpacking has come: bytes done of the total. Called on the
// thread doing the work, after each piece, so it must be cheap; whoever shows it throttles.
using ByteProgress = std::function<void(quint64 done, quint64 total)>;

} // namespace Platform
