#pragma once

#include "VantoKit/Credits/VantoCreditsError.h"

#include <QFuture>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>
#include <variant>

// How the credits store runs the manager's blocking operations: on a worker, with every
// failure caught there and turned into what the store publishes.
struct VantoCreditsFailure {
    QString description;    // readable, in the interface language
    std::optional<VantoCreditsError::Kind> creditsKind;
    bool cancelled = false;    // signInCancelled, or a request its stop ended

    // What any exception means to the user; logs what the text leaves out.
    static VantoCreditsFailure of(std::exception_ptr error);
    bool is(VantoCreditsError::Kind kind) const { return creditsKind == kind; }
};

template <class T>
using VantoCreditsOutcome = std::variant<std::conditional_t<std::is_void_v<T>, std::monostate, T>, VantoCreditsFailure>;

// `work` on a worker: what it returned, or why it failed.
template <class Work>
auto runCreditsWork(Work work)
{
    using Result = std::invoke_result_t<Work>;
    return QtConcurrent::run([work = std::move(work)]() -> VantoCreditsOutcome<Result> {
        try {
            if constexpr (std::is_void_v<Result>) {
                work();
                return std::monostate();
            } else {
                return work();
            }
        } catch (...) {
            return VantoCreditsFailure::of(std::current_exception());
        }
    });
}
