#pragma once
// Every slot of every form runs inside Guard: a silent abort ends the operation quietly,
// any other error goes to the installed error handler (the error dialog once DBSync has run).
// Qt must never see an exception.
#include <exception>
#include <functional>

using ErrorHandler = std::function<void(const std::exception&)>;

// Installs the handler every guarded slot reports to; returns the previous one.
ErrorHandler SetErrorHandler(ErrorHandler handler);

// Reports an error to the installed handler (stderr when none is installed).
void ReportError(const std::exception& error) noexcept;

// Runs `action`; returns false when it ended by an abort or an error.
bool Guard(const std::function<void()>& action) noexcept;

// Wraps a callable so that it can be connected to a signal: `connect(b, &X::clicked, Guarded([=]{...}))`.
template <class F>
auto Guarded(F f)
{
    return [f = std::move(f)](auto&&... args) {
        Guard([&] { f(std::forward<decltype(args)>(args)...); });
    };
}
