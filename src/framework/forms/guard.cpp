/*
 * Keeps exceptions from leaving a slot: Guard runs the action, drops an Abort and passes anything
 * else to ReportError, which calls the handler last set by SetErrorHandler or writes to stderr.
 * The handler and the reporting flag are shared by the whole program.
 */
#include "framework/forms/guard.h"

#include "framework/db/errors.h"

#include <cstdio>

namespace {
ErrorHandler& installedHandler()
{
    static ErrorHandler handler;
    return handler;
}

// An error raised while an error is being reported must not start the report again.
bool reporting = false;
}

ErrorHandler SetErrorHandler(ErrorHandler handler)
{
    ErrorHandler previous = std::move(installedHandler());
    installedHandler() = std::move(handler);
    return previous;
}

void ReportError(const std::exception& error) noexcept
{
    // A second error during a report, for instance from a guarded slot that runs while the handler
    // is busy, goes to stderr only.
    if (reporting || !installedHandler()) {
        std::fprintf(stderr, "balancao: %s\n", error.what());
        return;
    }
    reporting = true;
    try {
        installedHandler()(error);
    } catch (const Abort&) {
    } catch (const std::exception& nested) {
        std::fprintf(stderr, "balancao: %s\n", nested.what());
    } catch (...) {
        std::fprintf(stderr, "balancao: unknown error while reporting an error\n");
    }
    reporting = false;
}

bool Guard(const std::function<void()>& action) noexcept
{
    try {
        action();
        return true;
    } catch (const Abort&) {
    } catch (const std::exception& error) {
        ReportError(error);
    } catch (...) {
        ReportError(std::runtime_error("unknown error"));
    }
    return false;
}
